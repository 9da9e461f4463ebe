// A user's journey on a real X11 display (run under xvfb-run, a display
// of its own): what happens between commands, where the clipboard the
// program writes is also the one it watches.

#include "app/main_form.h"
#include "bench/generator.h"
#include "test_support.h"
#include "x11_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolButton>

using namespace eph;
using namespace eph::test;

namespace {

// A user's journey: a table pasted, "RàZ" (which watches the clipboard
// again), a file opened with "Ouvrir...", then "Mesurane" twice. The
// document put on the clipboard is never taken back for a table (it is
// longer than 128 characters), and Mesurane receives it twice, each time
// the converter's document for the file.
TEST(DesktopX11Test, TableRazOpenThenMesuraneTwiceSendsTheFileTwice)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString page = QStringLiteral(EPH_SOURCE_DIR "/examples/imcce-page-mars.txt");
    const QString sheet = QStringLiteral(EPH_SOURCE_DIR "/examples/tableur-point-virgule.csv");
    const RegionalSettings rs = eph::test::French();
    Boxes boxes;
    boxes.fileToOpen = page;
    PeerMesurane peer;
    ASSERT_TRUE(peer.Start());
    TMainForm form(rs, boxes, WebPages{}, peer.link.Place());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto click = [&](const char* button) {
        QTest::mouseClick(form.findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    };

    RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", sheet});
    // xclip serves the table from its own process once it owns the
    // clipboard: "Coller" once the table is there.
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text().startsWith(u"Date;"); }, 5000));
    click("PasteBtn");
    ASSERT_TRUE(form.Acq().AcqFaite);
    click("RazBtn");
    ASSERT_TRUE(form.WatchActive());
    click("ToolButton2");  // "Ouvrir..."
    EXPECT_FALSE(form.WatchActive());
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), u"12 données");

    const QByteArray expected = RunToEnd(QStringLiteral(EPH_CONVERT), {"--locale", "fr_FR", page});
    for (int transfer = 1; transfer <= 2; ++transfer) {
        SCOPED_TRACE(transfer);
        click("RegSaveBtn");
        // Two ticks of the watch, were it running.
        QTest::qWait(2 * ClipboardWatch::kIntervalMs + 200);
        EXPECT_TRUE(form.Acq().AcqFaite);
        EXPECT_TRUE(form.findChild<QToolButton*>(QStringLiteral("RegSaveBtn"))->isEnabled());
        EXPECT_EQ(RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"}), expected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ReadIfThere(peer.log).count("EXECUTE CLIP|LOAD\n") == transfer; }, 5000));
    }
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join(u'|').toStdString();
    EXPECT_EQ(ReadFixture(peer.log + QStringLiteral(".clipboard")), expected + expected);
    EXPECT_TRUE(form.Acq().DonneesSauvees);
}

// A copied page of several megabytes (more rows than the table holds): the
// counts and the "Données" tab come with the click, the pane fills in
// pieces while the window keeps answering; "RàZ" in the middle of the
// filling leaves the pane empty, and a second paste fills it with the
// whole text, the table holding the first 10 001 rows.
TEST(DesktopX11Test, LargePasteShowsTheTableAtOnceAndFillsThePaneInPieces)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString page = bench::GenerateEphemeris(Layout::ImccePage, 10001);
    const qsizetype header = page.indexOf(QStringLiteral("2024-"));
    const qsizetype footer = page.lastIndexOf(QStringLiteral("\n\n"));
    const QString rows = page.sliced(header, footer - header + 1);
    const QString text = page.first(header) + rows.repeated(4) + page.sliced(footer);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(text.toUtf8());
    file.close();

    const RegionalSettings rs = eph::test::French();
    Boxes boxes;
    TMainForm form(rs, boxes, WebPages{}, LinkPlace{});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* pane = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("Tabs"));
    auto shown = [&] { return pane->document()->characterCount() - 1; };
    auto paste = [&] {
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("PasteBtn")), Qt::LeftButton);
    };

    RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", file.fileName()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text().size() == text.size(); }, 10000));
    paste();
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), u"10001 données");
    EXPECT_TRUE(form.Acq().AcqFaite);
    EXPECT_LT(shown(), text.size() / 2);  // the rest comes from the event loop
    // The window answers while the pane fills.
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_LT(shown(), text.size());

    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("RazBtn")), Qt::LeftButton);
    QTest::qWait(200);
    EXPECT_EQ(shown(), 0);

    RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", file.fileName()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text().size() == text.size(); }, 10000));
    paste();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == text.size(); }, 30000));
    EXPECT_EQ(pane->toPlainText(), text);
    EXPECT_EQ(form.Acq().NbreData, kRowCapacity);
    // Each paste says that only the first rows were read.
    const QString cut = QStringLiteral(
        "Le tableau compte plus de 10001 lignes de données : seules les 10001 premières ont été lues.\n"
        "pour un tableau entier, demander au plus 10001 dates : un pas plus grand, ou deux demandes l'une après "
        "l'autre");
    EXPECT_EQ(boxes.messages, QStringList({cut, cut}));
}

// Tables that used to go through as a success or name the wrong cause, on a
// real display: a wide table whose values hold blanks is refused in one
// box and cannot be sent; spreadsheet dates over a right ascension that
// does not read name the right ascension; the same wide table with plain
// values reaches Mesurane as the converter writes it.
TEST(DesktopX11Test, WideShiftedTablesAndTheirCauseInOneBox)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    auto wide = [](const char* ra) {
        QStringList headings = {"Date", "RA(h)"};
        for (int k = 1; k <= 26; ++k)
            headings << QStringLiteral("C%1").arg(k);
        QString text = headings.join(u';') + u'\n';
        for (int r = 0; r < 4; ++r) {
            QStringList row = {QStringLiteral("2024-12-2%1T00:00:00").arg(r), QString::fromUtf8(ra)};
            for (int k = 1; k <= 26; ++k)
                row << QString::number(k);
            text += row.join(u';') + u'\n';
        }
        return text;
    };
    const RegionalSettings rs = eph::test::French();
    Boxes boxes;
    PeerMesurane peer;
    ASSERT_TRUE(peer.Start());
    TMainForm form(rs, boxes, WebPages{}, peer.link.Place());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto pasteText = [&](const QString& text) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(text.toUtf8());
        file.close();
        RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", file.fileName()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == text; }, 5000));
        boxes.messages.clear();
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("PasteBtn")), Qt::LeftButton);
    };
    auto* send = form.findChild<QToolButton*>(QStringLiteral("RegSaveBtn"));

    pasteText(wide("9:04:46;1"));  // a cell more on every row
    EXPECT_FALSE(form.Acq().AcqFaite);
    EXPECT_FALSE(send->isEnabled());
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].contains(u"28 titres de colonnes, mais 4 lignes de données sur 4"));

    pasteText(QStringLiteral("Date;RA(h);DEC(deg)\n25/12/2024 00:00;8:0O:12;24.5\n26/12/2024 00:00;8:00:14,34;24.5\n"
                             "27/12/2024 00:00;8:00:16,34;24.5\n"));
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].startsWith(u"'8:0O:12' n'est pas une heure correcte\nligne 2, colonne 2 (α)"))
        << boxes.messages[0].toStdString();

    const QString plain = wide("9:04:46");
    pasteText(plain);
    ASSERT_TRUE(form.Acq().AcqFaite);
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join(u'|').toStdString();
    QTemporaryFile input;
    ASSERT_TRUE(input.open());
    input.write(plain.toUtf8());
    input.close();
    const QByteArray expected = RunToEnd(QStringLiteral(EPH_CONVERT), {"--locale", "fr_FR", input.fileName()});
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadIfThere(peer.log).count("EXECUTE CLIP|LOAD\n") == 1; }, 5000));
    EXPECT_EQ(ReadFixture(peer.log + QStringLiteral(".clipboard")), expected);
}

}  // namespace
