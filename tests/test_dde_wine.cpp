// The DDE side of the link under Wine (display driver "null", prefix made
// once for the run): the helper ephemerides-dde.exe against the DDE test
// peer, then the desktop program's link reaching a Windows Mesurane through
// them. WINEPREFIX comes from the test's environment.

#include "app/form_dde.h"
#include "link_support.h"
#include "test_support.h"
#include "transfer/link/mesurane_link.h"
#include "transfer/link/wine_link.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>
#include <utility>

using namespace eph;
using eph::test::ReadFixture;
using eph::test::ReadIfThere;
using eph::test::WindowsPathOf;

namespace {

const QString kHelper = QStringLiteral(EPH_DDE_HELPER);
const QString kPeer = QStringLiteral(EPH_DDE_PEER);

WineTools Tools()
{
    WineTools tools;
    tools.wine = QStringLiteral("wine");
    tools.helper = kHelper;
    return tools;
}

// The helper, run to its end.
HelperRun Helper(const QStringList& arguments) { return RunHelper(Tools(), arguments, 20000); }


// The DDE test peer under Wine, logging into a temporary folder.
struct Peer {
    QTemporaryDir dir;
    QString log = dir.filePath(QStringLiteral("peer.log"));
    QProcess process;

    QStringList arguments;

    explicit Peer(const QStringList& options = {}, const QString& service = QStringLiteral("Mesurane"))
        : arguments(QStringList{kPeer, WindowsPathOf(log), QStringLiteral("--service"), service,
                                QStringLiteral("--seconds"), QStringLiteral("60")} +
                    options)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("wine"), arguments);
    }
    // Wine now and then spoils a program's start on a loaded machine (the
    // peer ended at once, without a word, right after the prefix was made):
    // the peer is then started once more, and what Wine said is shown.
    bool Ready()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (process.waitForReadyRead(20000) && process.readLine().trimmed() == "ready") return true;
            process.kill();
            process.waitForFinished();
            std::fprintf(stderr, "the peer did not start under Wine (%s); once more\n",
                         process.readAllStandardError().left(400).constData());
            process.start(QStringLiteral("wine"), arguments);
        }
        return false;
    }
    QStringList Lines() const
    {
        QStringList lines = QString::fromUtf8(ReadFixture(log)).split(u'\n');
        lines.removeAll(QString());
        return lines;
    }
    // The clipboard text the peer read, once it has written it whole (the
    // answer to the command may come before the peer is done).
    QByteArray Clipboard() const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Lines().filter(QStringLiteral("CLIPBOARD ")).isEmpty(); }, 10000));
        return ReadFixture(log + QStringLiteral(".clipboard"));
    }
    // What the peer was asked, without its clipboard lines.
    QStringList Asked() const
    {
        QStringList lines = Lines();
        lines.removeIf([](const QString& l) { return l.startsWith(u"CLIPBOARD "); });
        return lines;
    }
    ~Peer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// The link's place where the settings name the DDE test peer as Mesurane,
// reached through Wine and the helper.
LinkPlace PeerAsMesurane(eph::test::TempLink& t)
{
    t.settings->setValue(QStringLiteral("Software/Mesurane/Mesurane/Path"), kPeer);
    LinkPlace place = t.Place();
    place.wine = Tools();
    return place;
}

// A document as Mesurane gets it: CR LF line ends, accents, Greek letters.
const QByteArray kDocument = "Données de l'IMCCE\r\nt\t\xCE\xB1\t\xCE\xB4\r\njour\t\xC2\xB0\t\xC2\xB0\r\n0\t120,05\t24,52\r\n";

QString WriteDocument(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kDocument);
    return path;
}

TEST(DdeWineTest, TheCommandArrivesOnceWithTheDocumentOnTheClipboard)
{
    for (const char* command : {"CLIP|LOAD", "CLIP|ADD"}) {
        SCOPED_TRACE(command);
        Peer peer;
        ASSERT_TRUE(peer.Ready());
        const HelperRun run = Helper({"execute", "Mesurane", "ServeurDDE", "ServeurItem", command, "--clipboard",
                                      WindowsPathOf(WriteDocument(peer.dir))});
        EXPECT_EQ(run.exit, 0);
        EXPECT_EQ(run.output, u"accepted\n");
        EXPECT_EQ(peer.Clipboard(), kDocument);
        EXPECT_EQ(peer.Asked(), (QStringList{"CONNECT ServeurDDE", "ADVISE ServeurItem", "REQUEST ServeurItem",
                                             QStringLiteral("EXECUTE ") + command}));
    }
}

TEST(DdeWineTest, ARefusedAdviseIsSurvivedAndARefusedExecuteSaysSo)
{
    {
        Peer peer({"--refuse-advise"});
        ASSERT_TRUE(peer.Ready());
        EXPECT_EQ(Helper({"execute", "Mesurane", "ServeurDDE", "ServeurItem", "CLIP|LOAD"}).exit, 0);
        peer.Clipboard();
        // The item detached: no request, and the command still goes.
        EXPECT_EQ(peer.Asked(), (QStringList{"CONNECT ServeurDDE", "ADVISE ServeurItem", "EXECUTE CLIP|LOAD"}));
    }
    Peer peer({"--refuse-execute"});
    ASSERT_TRUE(peer.Ready());
    const HelperRun run = Helper({"execute", "Mesurane", "ServeurDDE", "ServeurItem", "CLIP|LOAD"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.output, u"refused\n");
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("EXECUTE")), QStringList{"EXECUTE CLIP|LOAD"});
}

TEST(DdeWineTest, AMissingOrSilentPeerEndsInBoundedTime)
{
    QElapsedTimer clock;
    clock.start();
    const HelperRun missing = Helper({"execute", "Absent", "ServeurDDE", "ServeurItem", "CLIP|LOAD"});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_EQ(missing.output, u"no link\n");
    EXPECT_LT(clock.elapsed(), 10000);

    Peer peer({"--silent"}, QStringLiteral("Muet"));
    ASSERT_TRUE(peer.Ready());
    clock.restart();
    // Advise, request and execute each wait 1000 ms for an answer.
    const HelperRun silent = Helper({"execute", "Muet", "ServeurDDE", "ServeurItem", "CLIP|LOAD"});
    EXPECT_EQ(silent.exit, 1);
    EXPECT_LT(clock.elapsed(), 12000);
}

TEST(DdeWineTest, TheSemaphoreSaysRunningOnlyWhileThePeerHoldsIt)
{
    {
        Peer peer;
        ASSERT_TRUE(peer.Ready());
        EXPECT_EQ(Helper({"running"}).output, u"running\n");
        EXPECT_EQ(Helper({"running"}).output, u"running\n");
    }
    // Asking releases what it created: nothing is left behind.
    EXPECT_EQ(Helper({"running"}).output, u"absent\n");
    EXPECT_EQ(Helper({"running"}).output, u"absent\n");
}

TEST(DdeWineTest, TheRegistryStepsReadWhatWasWrittenAndCreateNothing)
{
    auto reg = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("wine"), QStringList{"reg"} + arguments);
        process.waitForFinished(20000);
        return process.exitCode();
    };
    reg({"delete", "HKCU\\Software\\Mesurane", "/f"});
    reg({"delete", "HKCU\\Software\\Rizazirozudere", "/f"});
    EXPECT_EQ(Helper({"registry"}).output, u"\n\n\n");
    // Looking created no key.
    EXPECT_NE(reg({"query", "HKCU\\Software\\Mesurane"}), 0);

    ASSERT_EQ(reg({"add", "HKCU\\Software\\Mesurane\\Mesurane", "/v", "Path", "/t", "REG_SZ", "/d",
                   "C:\\Program Files\\Colvaine\\Mesurane\\Mesurane.exe", "/f"}),
              0);
    ASSERT_EQ(reg({"add", "HKCU\\Software\\Rizazirozudere", "/v", "Path", "/t", "REG_SZ", "/d",
                   "C:\\ffmpeg\\Rizazirozudere.exe", "/f"}),
              0);
    EXPECT_EQ(Helper({"registry"}).output,
              u"C:\\Program Files\\Colvaine\\Mesurane\\Mesurane.exe\n\nC:\\ffmpeg\\Rizazirozudere.exe\n");
    const std::optional<QStringList> paths = WineRegistryPaths(Tools(), QStringLiteral("/prefix"), WineDdeChannel::kHelperTimeoutMs);
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (QStringList{"/prefix/dosdevices/c:/Program Files/Colvaine/Mesurane/Mesurane.exe", QString(),
                                   "/prefix/dosdevices/c:/ffmpeg/Rizazirozudere.exe"}));
    reg({"delete", "HKCU\\Software\\Mesurane", "/f"});
    reg({"delete", "HKCU\\Software\\Rizazirozudere", "/f"});
}

TEST(DdeWineTest, OurServerTakesTheFocusOnlyOnACommandThatHoldsALine)
{
    QProcess server;
    server.start(QStringLiteral("wine"), {kHelper, "serve", "ephemerides", "--seconds", "30"});
    ASSERT_TRUE(server.waitForReadyRead(20000));
    ASSERT_EQ(server.readLine().trimmed(), "ready");
    // An empty command: accepted, no focus.
    EXPECT_EQ(Helper({"execute", "ephemerides", "ServeurDDE", "", ""}).exit, 0);
    // Another topic: no conversation.
    EXPECT_EQ(Helper({"execute", "ephemerides", "Autre", "", "CLIP|LOAD"}).exit, 2);
    // The topic in other letters, with a command: the focus.
    EXPECT_EQ(Helper({"execute", "ephemerides", "serveurdde", "", "CLIP|LOAD"}).exit, 0);
    // (The helper's runs served the event loop: the line may be in already.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.canReadLine(); }, 5000));
    EXPECT_EQ(server.readLine().trimmed(), "focus");
    QTest::qWait(500);
    EXPECT_FALSE(server.canReadLine());
    server.kill();
    server.waitForFinished(5000);
}

// The desktop program's link to a Windows Mesurane found in the registry
// of its Wine prefix: the peer receives the command and the document.
TEST(DdeWineTest, TheDocumentCanComeOnTheStandardInput)
{
    Peer peer;
    ASSERT_TRUE(peer.Ready());
    const HelperRun run = RunHelper(
        Tools(), {"execute", "Mesurane", "ServeurDDE", "ServeurItem", "CLIP|LOAD", "--clipboard", "-"}, 20000, kDocument);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(peer.Clipboard(), kDocument);
}

// A user whose temporary folder has a name Windows' code page cannot spell
// (Japanese letters): Wine and Mesurane run there too, and the document,
// which goes on the helper's standard input, never passes through it.
TEST(DdeWineTest, ATemporaryFolderWindowsCannotSpellIsNoObstacle)
{
    QTemporaryDir logs;  // where the peer writes, named in letters Windows can spell
    QTemporaryDir japanese(QDir::temp().filePath(QStringLiteral("一時-XXXXXX")));
    ASSERT_TRUE(japanese.isValid());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(japanese.path()));
    {
        const QString log = logs.filePath(QStringLiteral("peer.log"));
        QProcess peer;
        peer.start(QStringLiteral("wine"), {kPeer, WindowsPathOf(log), "--service", "Mesurane", "--seconds", "60"});
        ASSERT_TRUE(peer.waitForReadyRead(30000));
        ASSERT_EQ(peer.readLine().trimmed(), "ready");
        eph::test::TempLink t;
        LinkPlace place = PeerAsMesurane(t);
        TFormDDE holder(place);
        EXPECT_EQ(holder.EnvoieDonnees(Destination::NewFile, QString::fromUtf8(kDocument)), TransferOutcome::Sent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ReadIfThere(log).contains("CLIPBOARD "); }, 10000));
        EXPECT_EQ(ReadFixture(log + QStringLiteral(".clipboard")), kDocument);
        EXPECT_TRUE(QDir(japanese.path()).entryList({QStringLiteral("ephemerides-*")}, QDir::Files).isEmpty());
        peer.kill();
        peer.waitForFinished(5000);
    }
    // The Wine server that ran there goes with it.
    QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
}

TEST(DdeWineTest, TheProgramsLinkReachesAWindowsMesurane)
{
    Peer peer;
    ASSERT_TRUE(peer.Ready());

    eph::test::TempLink t;
    LinkPlace place = PeerAsMesurane(t);
    TFormDDE holder(place);
    EXPECT_EQ(holder.ServiceApplication(), kPeer);
    EXPECT_EQ(holder.EnvoieDonnees(Destination::NewFile, QString::fromUtf8(kDocument)), TransferOutcome::Sent);
    EXPECT_EQ(peer.Clipboard(), kDocument);
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("EXECUTE")), QStringList{"EXECUTE CLIP|LOAD"});

    // Without Wine, or without the helper, the user is told what to do.
    place.wine = WineToolsFrom(QString(), kHelper);
    TFormDDE withoutWine(place);
    EXPECT_EQ(withoutWine.EnvoieDonnees(Destination::NewFile, QString::fromUtf8(kDocument)), TransferOutcome::NoLink);
    EXPECT_EQ(withoutWine.FailureDetail(),
              u"Mesurane est un programme Windows, et Wine n'est pas installé : installer Wine (paquet « wine ») "
              u"pour que le programme puisse lui parler.");
    place.wine = WineToolsFrom(QStringLiteral("/usr/bin/wine"), QStringLiteral("/nulle/part/ephemerides-dde.exe"));
    TFormDDE withoutHelper(place);
    EXPECT_EQ(withoutHelper.EnvoieDonnees(Destination::NewFile, QString::fromUtf8(kDocument)), TransferOutcome::NoLink);
    EXPECT_TRUE(withoutHelper.FailureDetail().contains(u"ephemerides-dde.exe"));
}

// A send made while every processor of the machine is busy: its outcome
// and how long it took, in milliseconds.
std::pair<TransferOutcome, qint64> SendWithEveryProcessorBusy(TFormDDE& holder)
{
    const eph::test::BusyProcessors busy;
    QElapsedTimer clock;
    clock.start();
    const TransferOutcome outcome = holder.EnvoieDonnees(Destination::NewFile, QString::fromUtf8(kDocument));
    return {outcome, clock.elapsed()};
}

// The send's 20 s are a clock through Wine too: a Windows Mesurane that
// never answers, with every processor of the machine busy.
TEST(DdeWineTest, ASilentWindowsMesuraneOnALoadedMachineKeepsTheBudget)
{
    Peer peer({"--silent"});
    ASSERT_TRUE(peer.Ready());
    eph::test::TempLink t;
    LinkPlace place = PeerAsMesurane(t);
    TFormDDE holder(place);
    const auto [outcome, elapsed] = SendWithEveryProcessorBusy(holder);
    std::fprintf(stderr, "a silent Windows Mesurane under load: %lld ms\n", static_cast<long long>(elapsed));
    EXPECT_NE(outcome, TransferOutcome::Sent);
    EXPECT_LE(elapsed, MesuraneLink::kSendBudgetMs + 1000);
}

// A teacher's first Windows program under Wine is often Mesurane itself:
// the first send makes Wine build its prefix, every processor busy. The
// send keeps its budget, whatever Wine's first boot takes, and the prefix it
// leaves (half-made when a run was cut) serves the next send.
TEST(DdeWineTest, AFirstSendIntoAPrefixWineMustMakeKeepsTheBudget)
{
    QTemporaryDir home;
    const QString prefix = home.filePath(QStringLiteral("wine"));
    // Only the display driver chosen, as the tests' own prefix has it (no
    // display here): the rest Wine makes at its first run.
    ASSERT_TRUE(QDir().mkpath(prefix));
    {
        QFile reg(QDir(prefix).filePath(QStringLiteral("user.reg")));
        ASSERT_TRUE(reg.open(QIODevice::WriteOnly));
        reg.write("WINE REGISTRY Version 2\n\n[Software\\\\Wine\\\\Drivers]\n\"Graphics\"=\"null\"\n");
    }
    const QByteArray previousPrefix = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    // Mesurane as the send starts it, by its path alone.
    const QString log = home.filePath(QStringLiteral("peer.log"));
    qputenv("DDE_PEER_LOG", WindowsPathOf(log).toUtf8());

    eph::test::TempLink t;
    LinkPlace place = PeerAsMesurane(t);
    place.winePrefix = prefix;
    TFormDDE holder(place);
    const auto [first, elapsed] = SendWithEveryProcessorBusy(holder);
    std::fprintf(stderr, "a first send into a prefix Wine must make, under load: %lld ms (%s)\n",
                 static_cast<long long>(elapsed),
                 first == TransferOutcome::Sent ? "sent" : qPrintable(TransferMessage(first)));
    EXPECT_LE(elapsed, MesuraneLink::kSendBudgetMs + 1000);
    EXPECT_TRUE(QFileInfo(QDir(prefix).filePath(QStringLiteral("drive_c/windows"))).isDir());

    // The Mesurane started then may still be coming up: the next send
    // reaches it, or starts it in the prefix now made.
    if (first != TransferOutcome::Sent) {
        EXPECT_TRUE(holder.FailureDetail().contains(u"pour la première fois")) << qPrintable(holder.FailureDetail());
        EXPECT_EQ(holder.EnvoieDonnees(Destination::NewFile, QString::fromUtf8(kDocument)), TransferOutcome::Sent);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadIfThere(log).contains("EXECUTE CLIP|LOAD"); }, 10000));

    QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    qunsetenv("DDE_PEER_LOG");
    qputenv("WINEPREFIX", previousPrefix);
}

// Nothing in the user's settings: the Wine prefix's registry says where
// Mesurane is, read at the first transfer.
TEST(DdeWineTest, TheProgramFindsMesuraneInTheWinePrefixsRegistry)
{
    Peer peer;
    ASSERT_TRUE(peer.Ready());
    QProcess reg;
    reg.start(QStringLiteral("wine"), {"reg", "add", "HKCU\\Software\\Mesurane\\Mesurane", "/v", "Path", "/t",
                                       "REG_SZ", "/d", WindowsPathOf(kPeer), "/f"});
    ASSERT_TRUE(reg.waitForFinished(20000));
    eph::test::TempLink t;
    LinkPlace place = t.Place();
    place.wine = Tools();
    place.winePrefix = qEnvironmentVariable("WINEPREFIX");
    TFormDDE holder(place);
    // At start only the settings file is read: nothing there.
    EXPECT_TRUE(holder.ServiceApplication().endsWith(u"Rizazirozudere.exe"));
    EXPECT_EQ(holder.EnvoieDonnees(Destination::NewPage, QString::fromUtf8(kDocument)), TransferOutcome::Sent);
    EXPECT_EQ(QFileInfo(holder.ServiceApplication()).canonicalFilePath(), QFileInfo(kPeer).canonicalFilePath());
    EXPECT_EQ(peer.Clipboard(), kDocument);
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("EXECUTE")), QStringList{"EXECUTE CLIP|ADD"});
    reg.start(QStringLiteral("wine"), {"reg", "delete", "HKCU\\Software\\Mesurane", "/f"});
    reg.waitForFinished(20000);
}

TEST(DdeWineTest, ARefusingWindowsMesuraneGivesTransfertNonEffectue)
{
    Peer peer({"--refuse-execute"});
    ASSERT_TRUE(peer.Ready());
    WineDdeChannel channel(Tools());
    MesuraneLink link(
        channel, kPeer, [] { return WineMesuraneRunning(Tools(), WineDdeChannel::kHelperTimeoutMs); }, [](const QString&) { return false; }, [](int) {});
    const TransferOutcome outcome = link.EnvoieDonnees(Destination::NewPage);
    EXPECT_EQ(outcome, TransferOutcome::Refused);
    EXPECT_EQ(TransferMessage(outcome), u"Transfert non effectué");
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("EXECUTE")), QStringList{"EXECUTE CLIP|ADD"});
}

}  // namespace
