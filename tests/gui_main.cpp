// The one main of the GUI tests: a QApplication for every test of the
// program (the platform, offscreen, comes from CTest).

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
