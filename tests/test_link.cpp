// The conversation with Mesurane and the local service: when Mesurane is
// started and waited for, within one time budget, against a scripted
// channel; the local channel's rules; a service that outlives its clients.

#include "link_support.h"
#include "test_support.h"
#include "transfer/link/channel.h"
#include "transfer/link/local_channel.h"
#include "transfer/link/local_server.h"
#include "transfer/link/locate.h"
#include "transfer/link/mesurane_access.h"
#include "transfer/link/mesurane_link.h"
#include "transfer/link/platform.h"
#include "transfer/link/wait.h"
#include "transfer/link/wine_link.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace eph;
using eph::test::ReadFixture;
using eph::test::TempLink;
using eph::test::Touch;

namespace {

// A channel that answers as told and records what it was asked.
struct ScriptedChannel : Channel {
    QStringList calls;
    int connectsRefused = 0;  // the first ones fail
    bool adviseAccepted = true;
    bool executeAccepted = true;

    bool Connect(const QString& service, const QString& topic) override
    {
        calls << "connect " + service + ' ' + topic;
        return connectsRefused-- <= 0;
    }
    bool Advise(const QString& item) override
    {
        calls << "advise " + item;
        return adviseAccepted;
    }
    bool Request(const QString& item) override
    {
        calls << "request " + item;
        return true;
    }
    bool Execute(const QString& command) override
    {
        calls << "execute " + command;
        return executeAccepted;
    }
    void Disconnect() override { calls << "disconnect"; }
};

// What a link asked of the system: the programs it started (each start
// succeeds) and the waits.
struct Recorded {
    QStringList starts;
    QList<int> waits;
    std::function<bool(const QString&)> Start()
    {
        return [this](const QString& path) {
            starts << path;
            return true;
        };
    }
    std::function<void(int)> Wait()
    {
        return [this](int ms) { waits << ms; };
    }
};

TEST(MesuraneLinkTest, StartsMesuraneOnlyWhenItsMarkerIsFree)
{
    TempLink t;
    Recorded r;
    QStringList& starts = r.starts;
    QList<int>& waits = r.waits;
    const auto start = r.Start();
    const auto wait = r.Wait();
    {
        const MarkerHold marker(t.channel);  // Mesurane runs
        ASSERT_TRUE(marker.Held());
        EXPECT_TRUE(MesuraneRunning(t.channel));
        ScriptedChannel channel;
        MesuraneLink link(channel, QStringLiteral("/opt/Mesurane.exe"), t.Running(), start, wait);
        EXPECT_EQ(link.EnvoieDonnees(Destination::NewFile), TransferOutcome::Sent);
        EXPECT_TRUE(starts.isEmpty());
        EXPECT_TRUE(waits.isEmpty());
        EXPECT_EQ(channel.calls, (QStringList{"connect Mesurane ServeurDDE", "advise ServeurItem",
                                              "request ServeurItem", "execute CLIP|LOAD", "disconnect"}));
    }
    // Released when Mesurane quits: asking does not keep it either.
    EXPECT_FALSE(MesuraneRunning(t.channel));
    EXPECT_FALSE(MesuraneRunning(t.channel));
    ScriptedChannel channel;
    MesuraneLink link(channel, QStringLiteral("/opt/ffmpeg/Rizazirozudere.exe"), t.Running(), start, wait);
    EXPECT_EQ(link.EnvoieDonnees(Destination::NewPage), TransferOutcome::Sent);
    EXPECT_EQ(starts, QStringList{"/opt/ffmpeg/Rizazirozudere.exe"});
    EXPECT_EQ(waits, QList<int>{2000});
    EXPECT_EQ(channel.calls.first(), u"connect Rizazirozudere ServeurDDE");
    EXPECT_EQ(channel.calls.filter("execute"), QStringList{"execute CLIP|ADD"});
}

TEST(MesuraneLinkTest, SecondAttemptAfterAWaitWithoutItsItem)
{
    TempLink t;
    const MarkerHold marker(t.channel);
    Recorded r;
    const QStringList& starts = r.starts;
    const QList<int>& waits = r.waits;
    ScriptedChannel channel;
    channel.connectsRefused = 2;  // the first attempt and its own start fail
    MesuraneLink link(channel, QStringLiteral("/opt/Mesurane.exe"), t.Running(), r.Start(), r.Wait());
    EXPECT_EQ(link.EnvoieDonnees(Destination::NewFile), TransferOutcome::Sent);
    EXPECT_EQ(starts.size(), 1);  // the link's own start, after the first refusal, once
    // its first wait, then it is looked for until it answers
    EXPECT_EQ(waits, (QList<int>{MesuraneLink::kStartWaitMs, MesuraneLink::kPollMs, MesuraneLink::kPollMs}));
    EXPECT_EQ(channel.calls, (QStringList{"connect Mesurane ServeurDDE", "connect Mesurane ServeurDDE",
                                          "connect Mesurane ServeurDDE", "execute CLIP|LOAD", "disconnect"}));

    ScriptedChannel refusing;
    refusing.adviseAccepted = false;
    refusing.executeAccepted = false;
    MesuraneLink refused(refusing, QStringLiteral("/opt/Mesurane.exe"), t.Running(), [](const QString&) { return false; },
                         [](int) {});
    EXPECT_EQ(refused.EnvoieDonnees(Destination::NewFile), TransferOutcome::Refused);
    EXPECT_EQ(refusing.calls, (QStringList{"connect Mesurane ServeurDDE", "advise ServeurItem", "execute CLIP|LOAD",
                                           "disconnect"}));
    EXPECT_EQ(TransferMessage(TransferOutcome::Refused), u"Transfert non effectué");
    EXPECT_EQ(TransferMessage(TransferOutcome::NoLink), u"Impossible de lancer Mesurane");
}

TEST(MesuraneLinkTest, ASlowMesuraneIsStartedOnceThenWaitedFor)
{
    TempLink t;  // the marker is free: Mesurane does not run
    struct Case {
        const char* name;
        int connectsRefused;
        TransferOutcome outcome;
        QList<int> waits;
    };
    const QList<int> allPolls(MesuraneLink::kPolls, MesuraneLink::kPollMs);
    const Case cases[] = {
        // it opens its service after a while
        {"slow", 5, TransferOutcome::Sent, QList<int>{2000} + QList<int>(5, 500)},
        // it never does: still started once, and the send ends
        {"never", 1000, TransferOutcome::NoLink, QList<int>{2000} + allPolls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r;
        const QStringList& starts = r.starts;
        const QList<int>& waits = r.waits;
        ScriptedChannel channel;
        channel.connectsRefused = c.connectsRefused;
        MesuraneLink link(channel, QStringLiteral("/opt/Mesurane.exe"), t.Running(), r.Start(), r.Wait());
        EXPECT_EQ(link.EnvoieDonnees(Destination::NewFile), c.outcome);
        EXPECT_EQ(starts.size(), 1);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(channel.calls.filter(QRegularExpression(QStringLiteral("^connect "))).size(), c.waits.size());
    }
}

// A wine that runs `script`, and a helper that is there, in the link's
// folder.
WineTools FakeWine(const TempLink& t, const char* script)
{
    const QString wine = t.dir.filePath(QStringLiteral("wine"));
    QFile file(wine);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString helper = t.dir.filePath(QStringLiteral("ephemerides-dde.exe"));
    QFile(helper).open(QIODevice::WriteOnly);
    return WineToolsFrom(wine, helper);
}

TEST(MesuraneLinkTest, AWineThatHangsCostsOneTimeBudget)
{
    // A wine that never ends.
    TempLink t;
    const WineTools tools = FakeWine(t, "#!/bin/sh\nexec sleep 60\n");
    ASSERT_TRUE(tools.Ready());
    WineDdeChannel channel(tools);
    int starts = 0;
    MesuraneLink link(
        channel, QStringLiteral("/opt/Mesurane.exe"), [&channel] { return channel.MesuraneRunning(); },
        [&](const QString&) {
            ++starts;
            return true;
        },
        WaitRunningEvents);
    link.sendBudgetMs = 3000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(link.EnvoieDonnees(Destination::NewFile), TransferOutcome::NoLink);
    EXPECT_LT(clock.elapsed(), 3000 + 1500);
    EXPECT_EQ(starts, 1);
}

// A Windows Mesurane that does not answer: in a Wine prefix not yet made
// (the send is Wine's first run there), the box says Wine was building it
// and that a later send will do; in a made one, the usual words.
TEST(MesuraneAccessTest, AFailedSendWhileWineMakesItsPrefixSaysSo)
{
    TempLink t;
    const WineTools wine = FakeWine(t, "#!/bin/sh\nexit 1\n");
    const QString mesurane = t.dir.filePath(QStringLiteral("Mesurane.exe"));
    QFile(mesurane).open(QIODevice::WriteOnly);
    t.settings->setValue(QStringLiteral("Software/Mesurane/Mesurane/Path"), mesurane);
    // No wine to start Mesurane with: the send ends after one retry.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(t.dir.filePath(QStringLiteral("bin"))));
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "prefix made" : "prefix being made");
        QTemporaryDir prefix;
        if (made) QFile(QDir(prefix.path()).filePath(QStringLiteral("system.reg"))).open(QIODevice::WriteOnly);
        LinkPlace place = t.Place();
        place.wine = wine;
        place.winePrefix = prefix.path();
        MesuraneAccess holder(place);
        EXPECT_EQ(holder.EnvoieDonnees(Destination::NewFile, QStringLiteral("t\n")), TransferOutcome::NoLink);
        if (made)
            EXPECT_EQ(holder.FailureDetail(), QString());
        else
            EXPECT_EQ(holder.FailureDetail(),
                      QStringLiteral("Wine préparait son dossier %1 pour la première fois (jusqu'à une minute) : "
                                     "Mesurane n'a pas encore répondu. Le document reste dans le presse-papiers ; "
                                     "renvoyer avec « Mesurane » dans un moment.")
                          .arg(prefix.path()));
    }
    qputenv("PATH", path);
}

// Sends raw bytes to a service and returns all it answered until it closed
// (or a second passed).
QByteArray Exchange(const QString& socketPath, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    EXPECT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState;
        },
        1000);
    return answer + socket.readAll();
}

TEST(LocalChannelTest, UnknownVerbsAndOverlongLinesAreRefusedAndClosed)
{
    TempLink t;
    LocalServer server(LocalServer::Handlers{[](const QString&) { return true; }, nullptr, nullptr, nullptr});
    QString error;
    ASSERT_TRUE(server.Listen(t.channel, QStringLiteral("Service"), error)) << error.toStdString();
    EXPECT_EQ(Exchange(server.SocketPath(), "CONNECT ServeurDDE\nHELLO\nCONNECT x\n"), "OK\nNO verbe inconnu\n");
    EXPECT_EQ(Exchange(server.SocketPath(), "CONNECT " + QByteArray(70 * 1024, 'x')), "NO ligne trop longue\n");
    EXPECT_EQ(Exchange(server.SocketPath(), "CONNECT " + QByteArray(70 * 1024, 'x') + "\nCONNECT a\n"),
              "NO ligne trop longue\n");
    EXPECT_EQ(Exchange(server.SocketPath(), "ADVISE ServeurItem\nEXECUTE x\n"), "NO\nNO\n");  // before CONNECT
    // A second server on the same service is refused; the first goes on.
    LocalServer second(LocalServer::Handlers{});
    EXPECT_FALSE(second.Listen(t.channel, QStringLiteral("Service"), error));
    EXPECT_EQ(Exchange(server.SocketPath(), "CONNECT a\n"), "OK\n");
}

// Connects without a word, and keeps the connection.
std::unique_ptr<QLocalSocket> Idle(const QString& path)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    EXPECT_TRUE(socket->waitForConnected(1000));
    return socket;
}

TEST(LocalChannelTest, TheServiceOutlivesItsClients)
{
    TempLink t;
    LocalServer server(LocalServer::Handlers{[](const QString&) { return true; }, nullptr, nullptr, nullptr});
    server.idleTimeoutMs = 300;
    QString error;
    ASSERT_TRUE(server.Listen(t.channel, QStringLiteral("Service"), error)) << error.toStdString();

    // More connections than the cap: the extra ones are closed, the service
    // goes on listening and answers once some are gone.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < LocalServer::kMaxConnections + 8; ++i)
        idle.push_back(Idle(server.SocketPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.ConnectionCount() == LocalServer::kMaxConnections; }, 2000));
    EXPECT_TRUE(server.IsListening());
    // Idle ones are closed after the idle time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.ConnectionCount() == 0; }, 3000));
    EXPECT_EQ(Exchange(server.SocketPath(), "CONNECT a\n"), "OK\n");

    // A client that asks and never reads: closed once its answers pile up.
    QLocalSocket greedy;
    greedy.setReadBufferSize(1024);  // what it does not read stays with the server
    greedy.connectToServer(server.SocketPath());
    ASSERT_TRUE(greedy.waitForConnected(1000));
    const QByteArray requests = QByteArray("CONNECT ServeurDDE\n").repeated(4096);
    bool closed = false;
    for (int round = 0; round < 200 && !closed; ++round) {
        greedy.write(requests);
        closed = QTest::qWaitFor([&] { return greedy.state() != QLocalSocket::ConnectedState; }, 20);
    }
    EXPECT_TRUE(closed) << "a client that never reads is served for ever";
    EXPECT_EQ(Exchange(server.SocketPath(), "CONNECT a\n"), "OK\n");
}

TEST(LocalChannelTest, TheServiceListensAgainWhenItsSocketWasClosed)
{
    TempLink t;
    LocalServer server(LocalServer::Handlers{[](const QString&) { return true; }, nullptr, nullptr, nullptr});
    QString error;
    ASSERT_TRUE(server.Listen(t.channel, QStringLiteral("Service"), error)) << error.toStdString();
    const QString path = server.SocketPath();
    // Out of files, the system refuses to accept and the socket is closed:
    // the process is given no file to spare while clients knock.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Three numbers free below the limit: the fourth client cannot be
    // accepted.
    int limit = 0;
    for (int free = 0; free < 3; ++limit)
        if (fcntl(limit, F_GETFD) == -1) ++free;
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(limit);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another process, with files of its own, knocks forty times.
        rlimit wide = saved;
        setrlimit(RLIMIT_NOFILE, &wide);
        const QByteArray p = QFile::encodeName(path);
        for (int i = 0; i < 40; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, p.constData(), sizeof address.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
        }
        ::sleep(1);
        _exit(0);
    }
    int status = 0;
    bool stopped = false;
    (void)QTest::qWaitFor(
        [&] {
            stopped = stopped || !server.IsListening();
            return waitpid(child, &status, WNOHANG) == child;
        },
        5000);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(stopped) << "the system never refused to accept: the test shows nothing";
    // Whatever happened meanwhile, the service answers again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.IsListening(); }, 3 * LocalServer::kRelistenIntervalMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 3 * LocalServer::kRelistenIntervalMs));
    EXPECT_EQ(Exchange(path, "CONNECT a\n"), "OK\n");
}

TEST(LocalChannelTest, AnotherUsersConnectionIsClosedAtOnce)
{
    if (getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The channel is opened to everybody here only so that the other user
    // reaches the server; the server's own check must still turn it away.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    LocalServer server(LocalServer::Handlers{[](const QString&) { return true; }, nullptr, nullptr, nullptr});
    QString error;
    ASSERT_TRUE(server.Listen(dir.path(), QStringLiteral("Service"), error)) << error.toStdString();
    const QByteArray path = QFile::encodeName(server.SocketPath());
    ::chmod(path.constData(), 0777);

    const pid_t child = fork();
    if (child == 0) {
        // The other user: connect, ask, and report what came back.
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(10);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(11);
        // Closed without a word: the request finds the connection already
        // closed, or the answer is the end of the stream, or a reset since
        // the request was left unread.
        auto closed = [](ssize_t result) { return result < 0 && (errno == EPIPE || errno == ECONNRESET); };
        const char request[] = "CONNECT ServeurDDE\n";
        const ssize_t sent = send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        if (closed(sent)) _exit(0);
        if (sent < 0) _exit(12);
        char answer[16];
        const ssize_t got = read(fd, answer, sizeof answer);
        _exit(got == 0 || closed(got) ? 0 : 13);
    }
    int status = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 5000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
