#pragma once
// What the end-to-end tests on a real X11 display share: boxes that record
// instead of waiting for a click, running another program (xclip, the
// converter) while this one serves the clipboard, and Mesurane played by
// the test peer on the window's channel.

#include "app/constante_dlg.h"
#include "app/user_dialogs.h"
#include "link_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace eph::test {

// The real browser seam (EPHEMERIDES_BROWSER), with boxes that record
// instead of waiting for a click.
struct Boxes : QtUserDialogs {
    QStringList messages;
    QString fileToOpen;
    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    bool Confirm(QWidget*, const QString&, const QString&) override { return false; }
    bool MessageWithChoice(QWidget*, const QString& text, const QString&) override
    {
        messages << text;
        return false;
    }
    QString OpenFileName(QWidget*) override { return fileToOpen; }
    QString ProgramFileName(QWidget*, const QString&) override { return QString(); }
    // The destination dialog takes "Nouveau fichier".
    int Exec(QDialog& dialog) override
    {
        if (auto* destination = qobject_cast<TConstanteDlg*>(&dialog)) destination->FileBtnClick();
        return dialog.result();
    }
};

// Runs a program to its end while this one keeps serving the clipboard.
inline QByteArray RunToEnd(const QString& program, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(5000)) << program.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs));
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}


// Mesurane, played by the test peer on the window's channel, reads the X
// clipboard when it is told to load it.
struct PeerMesurane {
    eph::test::TempLink link;
    QString log = link.dir.filePath(QStringLiteral("peer.log"));
    QProcess process;
    bool Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), link.dir.path());
        environment.insert(QStringLiteral("MESURANE_PEER_LOG"), log);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(EPH_PEER), {"--service", "Mesurane"});
        return process.waitForReadyRead(10000) && process.readLine().trimmed() == "ready";
    }
    ~PeerMesurane()
    {
        process.kill();
        process.waitForFinished();
    }
};

}  // namespace eph::test
