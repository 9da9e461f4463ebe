// End to end on a real X11 display (run under xvfb-run): the program's
// window, the X clipboard shared with other programs, xclip as the other
// program, and the converter as the reference for the document.

#include "app/compute_dialog.h"
#include "app/constante_dlg.h"
#include "app/main_form.h"
#include "app/user_dialogs.h"
#include "link_support.h"
#include "service_server.h"
#include "x11_support.h"
#include "test_support.h"
#include "transfer/link/wine_link.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace eph;
using namespace eph::test;

namespace {

// "Mesurane" with "Nouveau fichier": the X clipboard and what the peer
// read from it are the converter's document for the same input.
void ExpectMesuraneReceivesTheConvertersDocument(TMainForm& form, PeerMesurane& peer,
                                                 const QStringList& converterArguments, const Boxes& boxes)
{
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("RegSaveBtn")), Qt::LeftButton);
    const QByteArray sent = RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"});
    const QByteArray expected =
        RunToEnd(QStringLiteral(EPH_CONVERT), QStringList{"--locale", "fr_FR"} + converterArguments);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join(u'|').toStdString();
    EXPECT_EQ(ReadFixture(peer.log).count("EXECUTE CLIP|LOAD\n"), 1);
    EXPECT_EQ(ReadFixture(peer.log + QStringLiteral(".clipboard")), expected);
    EXPECT_TRUE(form.Acq().DonneesSauvees);
}
void ExpectMesuraneReceivesTheConvertersDocument(TMainForm& form, PeerMesurane& peer, const QString& input,
                                                 const Boxes& boxes)
{
    ExpectMesuraneReceivesTheConvertersDocument(form, peer, QStringList{input}, boxes);
}

TEST(DesktopX11Test, WatchTakesAPageCopiedElsewhereAndMesuraneReceivesTheConvertersDocument)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    qputenv("EPHEMERIDES_BROWSER", "true");
    const QString page = QStringLiteral(EPH_SOURCE_DIR "/examples/imcce-page-mars.txt");

    const RegionalSettings rs = eph::test::French();
    Boxes boxes;
    PeerMesurane peer;
    ASSERT_TRUE(peer.Start());
    eph::test::TempLink& link = peer.link;

    TMainForm form(rs, boxes, WebPages{QUrl(QStringLiteral("https://ssp.imcce.fr/forms/ephemeris")), QUrl()},
                   link.Place());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("BdlBtn")), Qt::LeftButton);
    ASSERT_TRUE(form.WatchActive());

    // Another program copies the page; within two ticks the pane holds it.
    RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", page});
    auto* pane = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->toPlainText().isEmpty(); }, 2 * ClipboardWatch::kIntervalMs + 400));
    EXPECT_TRUE(pane->toPlainText().startsWith(u"Aller au contenu principal"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(), u"30 lignes");
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), u"12 données");
    EXPECT_TRUE(boxes.messages.isEmpty());

    ExpectMesuraneReceivesTheConvertersDocument(form, peer, page, boxes);
}

// A file saved from JPL Horizons, opened with "Ouvrir...": the window reads
// it as the converter does, and Mesurane receives the same document. In
// CSV, and as its web application saves them, in aligned columns.
TEST(DesktopX11Test, OpensAHorizonsFileAndMesuraneReceivesTheConvertersDocument)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    struct Case {
        const char* file;
        const char16_t* lines;
        const char16_t* data;
    };
    for (const Case& c : {Case{"horizons-observer.txt", u"511 lignes", u"4 données"},
                          Case{"horizons-observer-aligned.txt", u"54 lignes", u"15 données"}}) {
        SCOPED_TRACE(c.file);
        const QString file = QStringLiteral(EPH_SOURCE_DIR "/tests/data/services/") + QString::fromUtf8(c.file);
        const RegionalSettings rs = eph::test::French();
        Boxes boxes;
        boxes.fileToOpen = file;
        PeerMesurane peer;
        ASSERT_TRUE(peer.Start());
        TMainForm form(rs, boxes, WebPages{}, peer.link.Place());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("ToolButton2")), Qt::LeftButton);
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(), QStringView(c.lines));
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), QStringView(c.data));
        EXPECT_TRUE(form.Acq().AcqFaite);
        ExpectMesuraneReceivesTheConvertersDocument(form, peer, file, boxes);
    }
}

// « Calculer… » with the mouse for a body the program does not know by
// heart: its name asked of the name service, the dialog filled and sent,
// Miriade (a server on the loopback, answering what is asked) answers, and
// Mesurane receives the document the converter writes for the same request,
// titled with the body.
TEST(DesktopX11Test, CalculerAsksMiriadeAndMesuraneReceivesTheConvertersDocument)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    ServiceServer server;
    server.AnswerFrom(QStringLiteral("/miriade"), MiriadeStandIn);
    ServedAnswer apophis{200, R"({"data": [{"id": "Apophis", "name": "Apophis", "type": "Asteroid"}], "total": 1})"};
    apophis.contentType = "application/json";
    server.Answer(QStringLiteral("/quaero/1/sso/search"), apophis);
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    qputenv("EPH_MIRIADE_URL", server.Url(QStringLiteral("/miriade")).toEncoded());
    qputenv("EPH_QUAERO_URL", server.Url(QStringLiteral("/quaero/1")).toEncoded());

    // The dialog shows for real; the other boxes record.
    struct DialogBoxes : Boxes {
        int Exec(QDialog& dialog) override
        {
            if (qobject_cast<TCalculDlg*>(&dialog)) return QtUserDialogs::Exec(dialog);
            return Boxes::Exec(dialog);
        }
    } boxes;
    const RegionalSettings rs = eph::test::French();
    PeerMesurane peer;
    ASSERT_TRUE(peer.Start());
    TMainForm form(rs, boxes, WebPages{}, peer.link.Place());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    bool filled = false;
    QTimer::singleShot(300, &form, [&] {
        auto* dialog = qobject_cast<TCalculDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* body = dialog->findChild<QLineEdit*>(QStringLiteral("Corps"));
        body->clear();
        QTest::keyClicks(body, QStringLiteral("Apophis"));
        dialog->findChild<QDateTimeEdit*>(QStringLiteral("Debut"))
            ->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
        dialog->findChild<QSpinBox*>(QStringLiteral("Nombre"))->setValue(5);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Calculer")), Qt::LeftButton);
        filled = true;
    });
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("CalculBtn")), Qt::LeftButton);
    EXPECT_TRUE(filled);
    QTRY_VERIFY_WITH_TIMEOUT(form.Acq().AcqFaite, 20000);
    EXPECT_EQ(form.Acq().Titre, u"Apophis, 5 dates depuis le 01/01/2025 — Miriade");
    ExpectMesuraneReceivesTheConvertersDocument(
        form, peer, {"--miriade", "Apophis", "--debut", "2025-01-01", "--nombre", "5"}, boxes);
    // the window's question, then the converter's (the name's suggestions
    // while typing aside)
    const auto miriade = std::count_if(server.requests.cbegin(), server.requests.cend(),
                                       [](const QUrl& u) { return u.path() == u"/miriade"; });
    EXPECT_EQ(miriade, 2);
    qunsetenv("EPH_MIRIADE_URL");
    qunsetenv("EPH_QUAERO_URL");
    qunsetenv("XDG_CACHE_HOME");
}

// A table copied elsewhere with blanks inside an angle: "Coller" takes it,
// its row cut at the ";" alone keeps every value under its heading (said
// as information, with no box), and the document sent says the angle is in
// degrees.
TEST(DesktopX11Test, PastedTableWithBlanksInsideAnAngleIsReadInPlace)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    eph::test::TempLink link;
    const QString table = link.dir.filePath(QStringLiteral("table.csv"));
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Date;DEC;Mv\n2024-12-25T00:00:00;+24\xC2\xB0 31' 12\";1\n2024-12-26T00:00:00;24.5;1\n"
                   "2024-12-27T00:00:00;24.5;1\n");
    }
    const RegionalSettings rs = eph::test::French();
    Boxes boxes;
    TMainForm form(rs, boxes, WebPages{}, link.Place());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-i", table});
    // xclip serves the table once it owns the clipboard: "Coller" then.
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text().startsWith(u"Date;"); }, 5000));
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("PasteBtn")), Qt::LeftButton);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), u"3 données");
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("StatusPanel2"))->text().isEmpty());
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join(u'|').toStdString();
    ASSERT_TRUE(form.Acq().AcqFaite);
    EXPECT_EQ(form.Acq().Voie(1).Valeur[0], u"24,520000000000");
    EXPECT_EQ(form.Acq().Voie(2).Valeur[0], u"1");

    // No Mesurane here: the document stays on the X clipboard, and says so.
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("RegSaveBtn")), Qt::LeftButton);
    const QList<QByteArray> lines = RunToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-o"}).split('\n');
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[3], "jour\t\xC2\xB0\t\t\r");
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].startsWith(u"Impossible de lancer Mesurane\n"));
}

#ifdef EPH_DDE_HELPER
// Mesurane as a Windows program under Wine with its X11 driver, sharing
// this display's clipboard: "Mesurane" then "Nouveau fichier" reaches the
// DDE test peer through the helper, and the text the peer reads from Wine's
// clipboard is the converter's document byte for byte (CR LF, accents,
// Greek letters), where Wine's own sharing would have turned each LF of the
// desktop's text into CR LF.
TEST(DesktopX11Test, AWindowsMesuraneUnderWineReceivesTheConvertersDocument)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QString prefix = QStringLiteral(EPH_WINE_X11_PREFIX);
    qputenv("WINEPREFIX", prefix.toLocal8Bit());
    qputenv("WINEDEBUG", "-all");
    const QString script = QStringLiteral(EPH_SOURCE_DIR "/scripts/wine-prefix");
    // Made once (about 15 s), then only its server is started.
    RunToEnd(script, {"setup", prefix, "x11"}, 120000);

    eph::test::TempLink link;
    const QString log = link.dir.filePath(QStringLiteral("peer.log"));
    QProcess peer;
    peer.start(QStringLiteral("wine"), {EPH_DDE_PEER, WindowsPathOf(log), "--seconds", "120"});
    ASSERT_TRUE(peer.waitForReadyRead(30000));
    ASSERT_EQ(peer.readLine().trimmed(), "ready");

    link.settings->setValue(QStringLiteral("Software/Mesurane/Mesurane/Path"), QStringLiteral(EPH_DDE_PEER));
    LinkPlace place = link.Place();
    place.wine = WineToolsFrom(QStandardPaths::findExecutable(QStringLiteral("wine")), EPH_DDE_HELPER);
    const QString page = QStringLiteral(EPH_SOURCE_DIR "/examples/imcce-page-mars.txt");
    const RegionalSettings rs = eph::test::French();  // the window keeps a reference
    Boxes boxes;
    boxes.fileToOpen = page;
    TMainForm form(rs, boxes, WebPages{}, place);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("ToolButton2")), Qt::LeftButton);
    ASSERT_TRUE(form.Acq().AcqFaite);
    QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("RegSaveBtn")), Qt::LeftButton);

    const QByteArray expected = RunToEnd(QStringLiteral(EPH_CONVERT), {"--locale", "fr_FR", page});
    EXPECT_TRUE(expected.contains("\r\n") && expected.contains("\xCE\xB1") && expected.contains("\xC3\xA9"));
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join(u'|').toStdString();
    // The answer to the command may come before the peer has written what
    // it read: it logs CLIPBOARD once it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadIfThere(log).contains("CLIPBOARD "); }, 10000));
    EXPECT_EQ(ReadFixture(log).count("EXECUTE CLIP|LOAD\n"), 1);
    EXPECT_EQ(ReadFixture(log + QStringLiteral(".clipboard")), expected);
    peer.kill();
    peer.waitForFinished(5000);
    RunToEnd(script, {"cleanup", prefix});
}
#endif

}  // namespace
