// Sending to Mesurane: the destination dialog, the search for Mesurane's
// executable, the running marker, the local channel and its peer checks,
// the transfer against the test peer (a separate process playing
// Mesurane), and the program's own topic.

#include "app/constante_dlg.h"
#include "app/form_dde.h"
#include "app/main_form.h"
#include "app/user_dialogs.h"
#include "link_support.h"
#include "test_support.h"
#include "transfer/link/local_channel.h"
#include "transfer/link/local_server.h"
#include "transfer/link/locate.h"
#include "transfer/link/mesurane_link.h"
#include "transfer/link/platform.h"
#include "transfer/link/wait.h"
#include "transfer/link/wine_link.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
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
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace eph;
using eph::test::TempLink;

namespace {

QString Example(const char* name) { return QStringLiteral(EPH_SOURCE_DIR "/examples/") + QString::fromUtf8(name); }

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// --- The destination dialog ------------------------------------------------

TEST(ConstanteDlgTest, OpensOnNouveauFichierAndAnswersEnterAndEsc)
{
    TConstanteDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), u"Données vers Mesurane");
    auto* file = dlg.findChild<QPushButton*>(QStringLiteral("FileBtn"));
    auto* page = dlg.findChild<QPushButton*>(QStringLiteral("PageBtn"));
    auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    EXPECT_EQ(file->text(), u"Nouveau &fichier");
    EXPECT_EQ(page->text(), u"Nouvelle &page");
    EXPECT_EQ(cancel->text(), u"&Annuler");
    EXPECT_FALSE(dlg.NouveauFichier);
    // The question above the buttons, and room for the whole title beside
    // the title bar's buttons.
    auto* question = dlg.findChild<QLabel*>(QStringLiteral("Question"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), u"Envoyer le tableau à Mesurane comme :");
    dlg.show();
    EXPECT_GE(dlg.width(), dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 150);
    dlg.hide();

    struct Case {
        const char* name;
        int tabs;  // moves of the focus before the key
        Qt::Key key;
        int result;
        bool nouveauFichier;
    };
    const Case cases[] = {
        {"Enter on the first button", 0, Qt::Key_Return, QDialog::Accepted, true},
        {"Enter on Nouvelle page", 1, Qt::Key_Return, QDialog::Accepted, false},
        {"Esc keeps the last choice", 0, Qt::Key_Escape, QDialog::Rejected, false},
        {"Enter on Annuler", 2, Qt::Key_Enter, QDialog::Rejected, false},
        {"Enter again on the first button", 0, Qt::Key_Enter, QDialog::Accepted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_TRUE(file->hasFocus());
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(dlg.NouveauFichier, c.nouveauFichier);
    }
}

// --- Locating the executable -----------------------------------------------

TEST(LocateMesuraneTest, FirstNonEmptyExistingFileWinsLinksFollowedNothingWritten)
{
    struct Case {
        const char* name;
        std::function<void(TempLink&)> prepare;
        std::function<QString(const TempLink&)> expected;
    };
    auto install = [](const TempLink& t) { return DefaultInstallFolder(t.programFiles); };
    auto set = [](TempLink& t, const char* key, const QString& value) { t.settings->setValue(key, value); };
    const Case cases[] = {
        {"nothing found: Rizazirozudere.exe in the install folder", [](TempLink&) {},
         [&](const TempLink& t) { return install(t) + "Rizazirozudere.exe"; }},
        {"the first key", [&](TempLink& t) {
             Touch(t.dir.filePath("a.exe"));
             Touch(t.dir.filePath("b.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("a.exe"));
             set(t, "Software/Mesurane/Path", t.dir.filePath("b.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("a.exe"); }},
        {"a key naming a missing file is passed over", [&](TempLink& t) {
             Touch(t.dir.filePath("b.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("missing.exe"));
             set(t, "Software/Mesurane/Path", t.dir.filePath("b.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("b.exe"); }},
        {"the user's own choice comes before Mesurane's keys", [&](TempLink& t) {
             Touch(t.dir.filePath("a.exe"));
             Touch(t.dir.filePath("chosen.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("a.exe"));
             set(t, kChosenMesuraneKey, t.dir.filePath("chosen.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("chosen.exe"); }},
        {"a choice whose file is gone is passed over", [&](TempLink& t) {
             Touch(t.dir.filePath("a.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("a.exe"));
             set(t, kChosenMesuraneKey, t.dir.filePath("gone.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("a.exe"); }},
        {"the Rizazirozudere key", [&](TempLink& t) {
             Touch(t.dir.filePath("r.exe"));
             set(t, "Software/Rizazirozudere/Path", t.dir.filePath("r.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("r.exe"); }},
        {"a folder is not a program", [&](TempLink& t) { set(t, "Software/Mesurane/Path", t.dir.path()); },
         [&](const TempLink& t) { return install(t) + "Rizazirozudere.exe"; }},
        {"next to the program", [](TempLink& t) { Touch(QDir(t.ownFolder).filePath("Mesurane.exe")); },
         [](const TempLink& t) { return QDir(t.ownFolder).filePath("Mesurane.exe"); }},
        {"the install folder", [&](TempLink& t) {
             QDir().mkpath(install(t));
             Touch(install(t) + "Mesurane.exe");
         },
         [&](const TempLink& t) { return install(t) + "Mesurane.exe"; }},
        {"a link to the program counts, a broken one does not", [&](TempLink& t) {
             Touch(t.dir.filePath("real.exe"));
             QFile::link(t.dir.filePath("nowhere.exe"), t.dir.filePath("broken.exe"));
             QFile::link(t.dir.filePath("real.exe"), t.dir.filePath("link.exe"));
             set(t, "Software/Mesurane/Mesurane/Path", t.dir.filePath("broken.exe"));
             set(t, "Software/Mesurane/Path", t.dir.filePath("link.exe"));
         },
         [](const TempLink& t) { return t.dir.filePath("link.exe"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempLink t;
        c.prepare(t);
        t.settings->sync();
        const QByteArray before = ReadAll(t.settingsFile);
        const bool existed = QFileInfo::exists(t.settingsFile);
        EXPECT_EQ(LocateMesurane(t.settings.get(), t.programFiles, t.ownFolder), c.expected(t));
        t.settings->sync();
        EXPECT_EQ(QFileInfo::exists(t.settingsFile), existed);
        EXPECT_EQ(ReadAll(t.settingsFile), before);
    }
    EXPECT_EQ(LocateMesurane(nullptr, QString(), QString()), u"Rizazirozudere.exe");
}

// Wine's registry is read (seconds of Wine) only when it could change what
// is found: it fills the keys the settings leave empty.
TEST(LocateMesuraneTest, WineIsAskedOnlyWhenItsRegistryCouldMatter)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;  // key, file ("" : none)
        bool matters;
    };
    const char* first = "Software/Mesurane/Mesurane/Path";
    const char* second = "Software/Mesurane/Path";
    const char* third = "Software/Rizazirozudere/Path";
    const Case cases[] = {
        {"nothing in the settings", {}, true},
        {"the user's choice", {{kChosenMesuraneKey, "m"}}, false},
        {"a choice whose file is gone", {{kChosenMesuraneKey, "gone"}}, true},
        {"the first key", {{first, "m"}}, false},
        {"the second key, the first empty", {{second, "m"}}, true},
        {"the second key after a first naming nothing", {{first, "gone"}, {second, "m"}}, false},
        {"every key set, none found", {{first, "gone"}, {second, "gone"}, {third, "gone"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempLink t;
        Touch(t.dir.filePath("m"));
        for (const auto& [key, file] : c.keys)
            t.settings->setValue(key, t.dir.filePath(QString::fromUtf8(file)));
        EXPECT_EQ(WineRegistryCanMatter(t.settings.get()), c.matters);
    }
    EXPECT_TRUE(WineRegistryCanMatter(nullptr));
}

TEST(LocateMesuraneTest, ServiceIsRizazirozudereOnlyForMpegInLowerCase)
{
    struct Case {
        const char* path;
        const char* service;
    };
    const Case cases[] = {
        {"/opt/ffmpeg/Rizazirozudere.exe", "Rizazirozudere"},
        {"C:\\mpeg\\Mesurane.exe", "Rizazirozudere"},
        {"/opt/FFMPEG/Rizazirozudere.exe", "Mesurane"},
        {"/opt/Mpeg/Mesurane.exe", "Mesurane"},
        {"", "Mesurane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceNameFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.service)) << c.path;
}

// --- The channel folder and the marker -------------------------------------

TEST(ChannelFolderTest, PrivateFolderOfThisUserOnly)
{
    QTemporaryDir dir;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    QString error;

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    std::optional<QString> folder = ChannelFolder(error);
    ASSERT_TRUE(folder) << error.toStdString();
    EXPECT_EQ(*folder, dir.filePath("dde"));
    EXPECT_EQ(QFileInfo(*folder).permissions() & 0x0077, 0);  // nothing for group and others

    // Without a runtime folder: <temp>/dde-<uid>, refused when open to others.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString fallback = dir.filePath(QStringLiteral("dde-%1").arg(getuid()));
    QDir().mkpath(fallback);
    ::chmod(QFile::encodeName(fallback).constData(), 0755);
    EXPECT_FALSE(ChannelFolder(error));
    EXPECT_EQ(error, QStringLiteral("Le dossier de communication %1 est ouvert à d'autres utilisateurs.").arg(fallback));
    ::chmod(QFile::encodeName(fallback).constData(), 0700);
    EXPECT_EQ(ChannelFolder(error), fallback);
    if (getuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        EXPECT_FALSE(ChannelFolder(error));
        EXPECT_EQ(error, QStringLiteral("Le dossier de communication %1 appartient à un autre utilisateur.").arg(fallback));
    }
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
}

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
        EXPECT_EQ(link.EnvoieDonnees(true), TransferOutcome::Sent);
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
    EXPECT_EQ(link.EnvoieDonnees(false), TransferOutcome::Sent);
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
    EXPECT_EQ(link.EnvoieDonnees(true), TransferOutcome::Sent);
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
    EXPECT_EQ(refused.EnvoieDonnees(true), TransferOutcome::Refused);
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
        EXPECT_EQ(link.EnvoieDonnees(true), c.outcome);
        EXPECT_EQ(starts.size(), 1);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(channel.calls.filter(QRegularExpression(QStringLiteral("^connect "))).size(), c.waits.size());
    }
}

TEST(MesuraneLinkTest, AWineThatHangsCostsOneTimeBudget)
{
    // A wine that never ends, and a helper that is there.
    TempLink t;
    const QString wine = t.dir.filePath(QStringLiteral("wine"));
    {
        QFile script(wine);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    QFile::setPermissions(wine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString helper = t.dir.filePath(QStringLiteral("ephemerides-dde.exe"));
    QFile(helper).open(QIODevice::WriteOnly);
    const WineTools tools = WineToolsFrom(wine, helper);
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
    EXPECT_EQ(link.EnvoieDonnees(true), TransferOutcome::NoLink);
    EXPECT_LT(clock.elapsed(), 3000 + 1500);
    EXPECT_EQ(starts, 1);
}

// --- The transfer, against the test peer -----------------------------------

struct Boxes : UserDialogs {
    QStringList messages;
    std::function<void(TConstanteDlg&)> choose = [](TConstanteDlg& dlg) { dlg.FileBtnClick(); };
    // "Choisir Mesurane…" is taken while programs are left to give.
    QStringList programs;
    QStringList folders;
    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    bool Confirm(QWidget*, const QString&, const QString&) override { return false; }
    bool MessageWithChoice(QWidget*, const QString& text, const QString& choice) override
    {
        EXPECT_EQ(choice, u"Choisir Mesurane…");
        messages << text;
        return !programs.isEmpty();
    }
    QString OpenFileName(QWidget*) override { return QString(); }
    QString ProgramFileName(QWidget*, const QString& folder) override
    {
        folders << folder;
        return programs.isEmpty() ? QString() : programs.takeFirst();
    }
    int Exec(QDialog& dialog) override
    {
        dialog.setResult(QDialog::Rejected);
        if (auto* destination = qobject_cast<TConstanteDlg*>(&dialog)) choose(*destination);
        return dialog.result();
    }
    bool OpenUrl(const QUrl&) override { return true; }
};

// The test peer, started on the temporary channel.
struct Peer {
    QProcess process;
    QString log;

    Peer(const TempLink& t, const QStringList& options)
        : log(t.dir.filePath(QStringLiteral("peer.log")))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), t.dir.path());
        environment.insert(QStringLiteral("MESURANE_PEER_LOG"), log);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(EPH_PEER), QStringList{"--service", "Mesurane"} + options);
        EXPECT_TRUE(process.waitForReadyRead(10000));
        EXPECT_EQ(process.readLine().trimmed(), "ready");
    }
    ~Peer()
    {
        process.kill();
        process.waitForFinished();
    }
    QStringList Lines() const
    {
        QStringList lines = QString::fromUtf8(ReadAll(log)).split(u'\n', Qt::SkipEmptyParts);
        return lines.mid(1);  // after its pid
    }
};

struct Program {
    TempLink link;
    Boxes boxes;
    RegionalSettings rs = eph::test::French();
    std::unique_ptr<TMainForm> form;

    Program() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link.dir.path())); }
    void Open()
    {
        form = std::make_unique<TMainForm>(rs, boxes, WebPages{}, link.Place());
        form->OpenFile(Example("imcce-page-mars.txt"));
        ASSERT_TRUE(form->Acq().AcqFaite);
    }
    void Send() { form->findChild<QAction*>(QStringLiteral("RegSaveBtn"))->trigger(); }

    // Mesurane as a program to start: a link named Mesurane to the test
    // peer, which then serves "Mesurane".
    QString PeerAsMesurane()
    {
        const QString program = link.dir.filePath(QStringLiteral("Mesurane"));
        EXPECT_TRUE(QFile::link(QStringLiteral(EPH_PEER), program));
        return program;
    }
    // Opens the example and sends it; the lines the peer started by the
    // send logged (its pid first). That peer is stopped whatever the
    // outcome.
    QList<QByteArray> OpenAndSendToAStartedPeer()
    {
        const QString log = link.dir.filePath(QStringLiteral("started.log"));
        qputenv("MESURANE_PEER_LOG", QFile::encodeName(log));
        Open();
        Send();
        qunsetenv("MESURANE_PEER_LOG");
        const QList<QByteArray> lines = ReadAll(log).split('\n');
        if (lines.first().startsWith("pid ")) ::kill(static_cast<pid_t>(lines.first().mid(4).toLongLong()), SIGTERM);
        return lines;
    }
};

TEST(TransferTest, PeerReceivesTheCommandOnceAndTheDocumentIsOnTheClipboard)
{
    Program p;
    Peer peer(p.link, {});
    p.Open();
    QApplication::clipboard()->clear();
    p.Send();
    EXPECT_TRUE(p.boxes.messages.isEmpty()) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(p.form->Acq().DonneesSauvees);
    EXPECT_EQ(peer.Lines(), (QStringList{"CONNECT ServeurDDE", "ADVISE ServeurItem", "REQUEST ServeurItem",
                                         "EXECUTE CLIP|LOAD"}));
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8(ReadAll(QStringLiteral(EPH_SOURCE_DIR "/tests/golden/imcce-page-mars.fr_FR.txt"))));

    p.boxes.choose = [](TConstanteDlg& dlg) { dlg.PageBtnClick(); };
    p.Send();
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("EXECUTE")), (QStringList{"EXECUTE CLIP|LOAD", "EXECUTE CLIP|ADD"}));
}

TEST(TransferTest, AnnulerLeavesTheClipboardAndDonneesSauvees)
{
    Program p;
    Peer peer(p.link, {});
    p.Open();
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    p.boxes.choose = [](TConstanteDlg& dlg) { dlg.reject(); };
    p.Send();
    EXPECT_EQ(QApplication::clipboard()->text(), u"avant");
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);
    EXPECT_TRUE(peer.Lines().isEmpty());
}

TEST(TransferTest, RefusedAdviseIsSurvivedAndARefusedExecuteIsSaid)
{
    {
        Program p;
        Peer peer(p.link, {"--refuse-advise"});
        p.Open();
        p.Send();
        EXPECT_TRUE(p.boxes.messages.isEmpty());
        EXPECT_EQ(peer.Lines(), (QStringList{"CONNECT ServeurDDE", "ADVISE ServeurItem", "EXECUTE CLIP|LOAD"}));
    }
    {
        Program p;
        Peer peer(p.link, {"--refuse-execute"});
        p.Open();
        p.Send();
        EXPECT_EQ(p.boxes.messages, QStringList{"Transfert non effectué\n" + TransferDetail(TransferOutcome::Refused)});
        EXPECT_FALSE(p.form->Acq().DonneesSauvees);  // not received: "Quitter" will ask
    }
}

// The box of a Mesurane that could not be reached names every place it
// was looked for.
void ExpectNotFoundBox(const Program& p)
{
    ASSERT_EQ(p.boxes.messages.size(), 1);
    const QStringList lines = p.boxes.messages.first().split(u'\n');
    EXPECT_EQ(lines, (QStringList{"Impossible de lancer Mesurane", TransferDetail(TransferOutcome::NoLink),
                                  "Mesurane n'a pas été trouvé. Cherché dans :",
                                  "– les réglages de Mesurane (" + p.link.settingsFile + ")",
                                  "– le dossier de ce programme (" + p.link.ownFolder + ")",
                                  "– " + p.link.programFiles + "/Colvaine/Mesurane",
                                  "« Choisir Mesurane… » indique où il est."}));
}

TEST(TransferTest, MesuraneAbsentAndNotStartable)
{
    Program p;
    p.Open();
    QElapsedTimer clock;
    clock.start();
    p.Send();
    EXPECT_LT(clock.elapsed(), 3500);
    ExpectNotFoundBox(p);
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);  // not received: "Quitter" will ask
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"Données de l'institut"));
}

TEST(TransferTest, WithoutAChannelFolderNothingIsLookedForElsewhere)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TFormDDE holder(LinkPlace{});
    EXPECT_EQ(holder.EnvoieDonnees(true, QString()), TransferOutcome::NoLink);
    EXPECT_EQ(holder.ChannelError(), u"Aucun dossier de communication avec Mesurane.");
    EXPECT_EQ(holder.FailureDetail(), u"Aucun dossier de communication avec Mesurane.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QDir::setCurrent(before);
}

TEST(TransferTest, APeerThatNeverAnswersCostsBoundedTimeAndTheWindowKeepsRunning)
{
    Program p;
    Peer peer(p.link, {"--silent"});
    p.Open();
    int ticks = 0;
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { ++ticks; });
    repaint.start(50);
    QElapsedTimer clock;
    clock.start();
    p.Send();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(ticks, 10);  // the event loop ran throughout
    ExpectNotFoundBox(p);
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);  // not received: "Quitter" will ask
}

TEST(TransferTest, MesuraneIsStartedWhenItsMarkerIsFree)
{
    Program p;
    // Mesurane, as its settings record it.
    const QString program = p.PeerAsMesurane();
    p.link.settings->setValue("Software/Mesurane/Path", program);
    const QList<QByteArray> lines = p.OpenAndSendToAStartedPeer();
    EXPECT_TRUE(lines.first().startsWith("pid "));
    EXPECT_TRUE(p.boxes.messages.isEmpty()) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains("EXECUTE CLIP|LOAD"));
}

TEST(TransferTest, AMesuraneChosenAfterAFailureGetsTheTableAndIsKept)
{
    Program p;
    // A file that is not a program, then Mesurane (the test peer, which
    // serves "Mesurane" once started).
    const QString text = p.link.dir.filePath(QStringLiteral("notes.txt"));
    Touch(text);
    const QString program = p.PeerAsMesurane();
    p.boxes.programs = {text, program};
    const QList<QByteArray> lines = p.OpenAndSendToAStartedPeer();

    // Nothing found; the text file refused, and the box back; the
    // program chosen, and the table sent to it.
    ASSERT_EQ(p.boxes.messages.size(), 3) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(p.boxes.messages[0].startsWith(u"Impossible de lancer Mesurane\n"));
    EXPECT_EQ(p.boxes.messages[2], p.boxes.messages[0]);
    EXPECT_EQ(p.boxes.messages[1], "« " + text + " » n'est pas un programme : choisir Mesurane.exe (ou le programme "
                                                 "Mesurane).");
    EXPECT_EQ(p.boxes.folders.first(), p.link.programFiles);  // where the dialog opened
    EXPECT_TRUE(lines.contains("EXECUTE CLIP|LOAD")) << lines.join('|').toStdString();
    EXPECT_TRUE(p.form->Acq().DonneesSauvees);
    EXPECT_EQ(p.form->FormDDE().WhereMesurane(),
              "Mesurane utilisé : " + program + " ; « Choisir Mesurane… » en indique un autre.");

    // Kept in the settings, and used by the next start.
    p.link.settings->sync();
    EXPECT_EQ(p.link.settings->value(kChosenMesuraneKey).toString(), program);
    const TFormDDE next(p.link.Place());
    EXPECT_EQ(next.ServiceApplication(), program);
}

TEST(TransferTest, ChoosingMesuraneIsReachableWithoutAFailedSend)
{
    Program p;
    const QString program = p.link.dir.filePath(QStringLiteral("Mesurane.exe"));
    Touch(program);
    p.boxes.programs = {program};
    TMainForm form(p.rs, p.boxes, WebPages{}, p.link.Place());
    // From the about box, before any table.
    auto* about = form.findChild<QDialog*>(QStringLiteral("AboutBox"));
    ASSERT_NE(about, nullptr);
    about->findChild<QPushButton*>(QStringLiteral("ChoisirMesurane"))->click();
    EXPECT_EQ(form.FormDDE().ServiceApplication(), program);
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("MesuraneNote"))->text(),
              "Mesurane utilisé : " + program + " ; « Choisir Mesurane… » en indique un autre.");
    // And from a right click on "Mesurane".
    auto* send = form.findChild<QWidget*>(QStringLiteral("RegSaveBtn"), Qt::FindChildrenRecursively);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->contextMenuPolicy(), Qt::CustomContextMenu);
    auto* choose = form.findChild<QAction*>(QStringLiteral("ChoisirMesurane"));
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->text(), u"Choisir Mesurane…");
    p.boxes.programs = {QString()};  // cancelled: nothing changes
    choose->trigger();
    EXPECT_EQ(form.FormDDE().ServiceApplication(), program);
    EXPECT_TRUE(p.boxes.messages.isEmpty());
}

// --- The program's own topic, and the channel's rules ----------------------

TEST(OwnTopicTest, ExecuteWithACommandBringsTheWindowForward)
{
    TempLink t;
    Boxes boxes;
    const RegionalSettings rs = eph::test::French();
    TMainForm form(rs, boxes, WebPages{}, t.Place(QStringLiteral("ephemerides")));
    ASSERT_TRUE(form.FormDDE().ServerError().isEmpty()) << form.FormDDE().ServerError().toStdString();
    QSignalSpy raised(&form.FormDDE(), &TFormDDE::ServeurDDEExecuteMacro);

    LocalChannel client(t.channel);
    ASSERT_TRUE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("serveurdde")));
    EXPECT_TRUE(client.Execute(QString()));
    EXPECT_EQ(raised.count(), 0);  // an empty command does nothing
    EXPECT_TRUE(client.Execute(QStringLiteral("Bonjour")));
    EXPECT_EQ(raised.count(), 1);
    EXPECT_FALSE(client.Advise(QStringLiteral("ServeurItem")));
    client.Disconnect();

    // A window's title is a topic too, but only "ServeurDDE" acts.
    ASSERT_TRUE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("LECTURE D'UN FICHIER D'ÉPHÉMÉRIDES")));
    EXPECT_TRUE(client.Execute(QStringLiteral("Bonjour")));
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("Acquisition")));
    EXPECT_FALSE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("Autre")));
    EXPECT_FALSE(client.Connect(QStringLiteral("../ephemerides"), QStringLiteral("ServeurDDE")));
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
        const char request[] = "CONNECT ServeurDDE\n";
        if (write(fd, request, sizeof request - 1) < 0) _exit(12);
        char answer[16];
        const ssize_t got = read(fd, answer, sizeof answer);
        // Closed without a word: the end of the stream, or a reset since
        // the request was left unread.
        _exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 13);
    }
    int status = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 5000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

