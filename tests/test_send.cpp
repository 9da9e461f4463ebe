// Sending from the window: the destination dialog, the transfer against the
// test peer (a separate process playing Mesurane), a Mesurane chosen by the
// user, and the program's own topic.

#include "app/constante_dlg.h"
#include "app/form_dde.h"
#include "app/main_form.h"
#include "app/user_dialogs.h"
#include "link_support.h"
#include "test_support.h"
#include "transfer/link/local_channel.h"
#include "transfer/link/locate.h"
#include "transfer/link/mesurane_access.h"
#include "transfer/link/mesurane_link.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include <signal.h>
#include <sys/types.h>

#include <optional>

using namespace eph;
using eph::test::Example;
using eph::test::Golden;
using eph::test::ReadFixture;
using eph::test::ReadIfThere;
using eph::test::TempLink;
using eph::test::Touch;

namespace {

// --- The destination dialog ------------------------------------------------

TEST(ConstanteDlgTest, OpensOnNouveauFichierAndAnswersEnterAndEsc)
{
    TConstanteDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), u"Données vers Mesurane");
    // The buttons are found by object name, so renaming one in the dialog breaks this test.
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
    // The cases share one dialog and their order matters. Esc and Annuler leave NouveauFichier
    // alone, so both expect the false left by "Enter on Nouvelle page"; right after the first case
    // they would find true.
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
        // Every showing must put the focus back on the first button, even after the last one
        // closed on another. The tab counts start from there: 1 reaches Nouvelle page, 2 reaches
        // Annuler.
        EXPECT_TRUE(file->hasFocus());
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(dlg.NouveauFichier, c.nouveauFichier);
    }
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
    int ChooseItem(QWidget*, const QString&, const QStringList&) override { return -1; }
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
        // The same folder as Program sets for this process, so both sides meet there and not in
        // the runtime folder of the user's session.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), t.dir.path());
        environment.insert(QStringLiteral("MESURANE_PEER_LOG"), log);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(EPH_PEER), QStringList{"--service", "Mesurane"} + options);
        // The peer prints "ready" once started; without this wait a test could send too early and
        // find nobody.
        EXPECT_TRUE(process.waitForReadyRead(10000));
        EXPECT_EQ(process.readLine().trimmed(), "ready");
    }
    ~Peer()
    {
        process.kill();
        // Waits for the end of the process, so that it is gone before its QProcess and the next
        // peer starts afresh.
        process.waitForFinished();
    }
    QStringList Lines() const
    {
        QStringList lines = QString::fromUtf8(ReadIfThere(log)).split(u'\n', Qt::SkipEmptyParts);
        return lines.mid(1);  // after its pid
    }
};

struct Program {
    TempLink link;
    Boxes boxes;
    RegionalSettings rs = eph::test::French();
    // Declared last and so destroyed first, while the settings, dialogs and temporary folder it
    // was given still exist.
    std::unique_ptr<TMainForm> form;

    // Set before any form exists; programs started from this process inherit it.
    Program() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link.dir.path())); }
    void Open()
    {
        // The form is made here and not in the constructor, so a test can first start a peer, fill
        // in settings or prepare answers.
        form = std::make_unique<TMainForm>(rs, boxes, WebPages{}, link.Place());
        form->OpenFile(Example("imcce-page-mars.txt"));
        // A failed ASSERT leaves this function alone; the calling test goes on.
        ASSERT_TRUE(form->Acq().AcqFaite);
    }
    // Triggers the action itself, so connected slots run before this returns and callers can check
    // the outcome on the next line.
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
        // The peer started by the send inherits this variable and logs there. It is removed
        // afterwards so that later programs do not write to this log.
        qputenv("MESURANE_PEER_LOG", QFile::encodeName(log));
        Open();
        Send();
        qunsetenv("MESURANE_PEER_LOG");
        const QList<QByteArray> lines = ReadIfThere(log).split('\n');
        // The started peer has no QProcess here, so its logged pid is the way to stop it. The
        // prefix must be checked: with an empty log the number would be 0, and kill(0) signals the
        // whole process group, this test included.
        if (lines.first().startsWith("pid ")) ::kill(static_cast<pid_t>(lines.first().mid(4).toLongLong()), SIGTERM);
        return lines;
    }
};

TEST(TransferTest, PeerReceivesTheCommandOnceAndTheDocumentIsOnTheClipboard)
{
    Program p;
    // Declared after the Program, whose temporary folder holds its log, and so stopped before that
    // folder goes.
    Peer peer(p.link, {});
    p.Open();
    // Emptied first, so that the document found below can come from this send alone.
    QApplication::clipboard()->clear();
    p.Send();
    EXPECT_TRUE(p.boxes.messages.isEmpty()) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(p.form->Acq().DonneesSauvees);
    // The whole log is compared, so a command sent twice would fail as well as a missing one.
    EXPECT_EQ(peer.Lines(), (QStringList{"CONNECT ServeurDDE", "ADVISE ServeurItem", "REQUEST ServeurItem",
                                         "EXECUTE CLIP|LOAD"}));
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8(ReadFixture(Golden("imcce-page-mars.fr_FR.txt"))));

    p.boxes.choose = [](TConstanteDlg& dlg) { dlg.PageBtnClick(); };
    p.Send();
    // The log keeps growing over both sends. Filtering on EXECUTE compares the commands, LOAD for
    // a new file and ADD for a new page, whether or not the second send connected again.
    EXPECT_EQ(peer.Lines().filter(QStringLiteral("EXECUTE")), (QStringList{"EXECUTE CLIP|LOAD", "EXECUTE CLIP|ADD"}));
}

TEST(TransferTest, AnnulerLeavesTheClipboardAndDonneesSauvees)
{
    Program p;
    Peer peer(p.link, {});
    p.Open();
    // A known text that must still be there after the cancel, which shows that the clipboard is
    // not touched before the choice.
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    p.boxes.choose = [](TConstanteDlg& dlg) { dlg.reject(); };
    p.Send();
    EXPECT_EQ(QApplication::clipboard()->text(), u"avant");
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);
    // Not even a CONNECT: the peer is contacted after the destination is chosen.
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
        // After a refused ADVISE the item is not requested, yet the command is still sent and the
        // transfer counts as done.
        EXPECT_EQ(peer.Lines(), (QStringList{"CONNECT ServeurDDE", "ADVISE ServeurItem", "EXECUTE CLIP|LOAD"}));
    }
    {
        Program p;
        Peer peer(p.link, {"--refuse-execute"});
        p.Open();
        p.Send();
        // The peer was reached but said no, so the box gives the refusal and not the list of
        // places searched.
        EXPECT_EQ(p.boxes.messages, QStringList{"Transfert non effectué\n" + TransferDetail(TransferOutcome::Refused)});
        EXPECT_FALSE(p.form->Acq().DonneesSauvees);  // not received: "Quitter" will ask
    }
}

// The box of a Mesurane that could not be reached names every place it
// was looked for, in one text: not found (not "did not answer"), and what
// to do.
void ExpectNotFoundBox(const Program& p)
{
    ASSERT_EQ(p.boxes.messages.size(), 1);
    const QStringList lines = p.boxes.messages.first().split(u'\n');
    EXPECT_EQ(lines, (QStringList{"Impossible de lancer Mesurane", "Mesurane n'a pas été trouvé. Cherché dans :",
                                  "– les réglages de Mesurane (" + p.link.settingsFile + ")",
                                  "– le dossier de ce programme (" + p.link.ownFolder + ")",
                                  "– " + p.link.programFiles + "/Colvaine/Mesurane",
                                  "« Choisir Mesurane… » indique où il est.",
                                  "Le document reste dans le presse-papiers, à coller dans Mesurane une fois lancé."}));
}

TEST(TransferTest, MesuraneAbsentAndNotStartable)
{
    Program p;
    p.Open();
    QElapsedTimer clock;
    clock.start();
    p.Send();
    // Nothing runs and nothing can be started, so the send must give up within 3.5 seconds.
    EXPECT_LT(clock.elapsed(), 3500);
    ExpectNotFoundBox(p);
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);  // not received: "Quitter" will ask
    // The document reaches the clipboard even when the transfer fails, so it can still be pasted
    // by hand.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(u"Données de l'institut"));
}

TEST(TransferTest, APeerThatNeverAnswersCostsBoundedTimeAndTheWindowKeepsRunning)
{
    Program p;
    Peer peer(p.link, {"--silent"});
    p.Open();
    int ticks = 0;
    QTimer repaint;
    // Counts the turns of the event loop while the send is waiting. If the wait blocked the
    // window, the timer could not fire.
    QObject::connect(&repaint, &QTimer::timeout, [&] { ++ticks; });
    repaint.start(50);
    QElapsedTimer clock;
    clock.start();
    p.Send();
    EXPECT_LT(clock.elapsed(), 5000);
    // More than 10 ticks of 50 ms mean that the loop kept turning for about half a second or
    // longer.
    EXPECT_GT(ticks, 10);  // the event loop ran throughout
    // A peer that accepts nothing is reported like one that is absent.
    ExpectNotFoundBox(p);
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);  // not received: "Quitter" will ask
}

TEST(TransferTest, MesuraneIsStartedWhenItsMarkerIsFree)
{
    Program p;
    // Mesurane, as its settings record it.
    const QString program = p.PeerAsMesurane();
    // No peer runs yet: the send has to find this path and start the program itself.
    p.link.settings->setValue("Software/Mesurane/Path", program);
    const QList<QByteArray> lines = p.OpenAndSendToAStartedPeer();
    // The pid line is written by the peer, so it proves that the program was really started.
    EXPECT_TRUE(lines.first().startsWith("pid "));
    EXPECT_TRUE(p.boxes.messages.isEmpty()) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains("EXECUTE CLIP|LOAD"));
}

// The send's 20 s are a clock: a Mesurane started by the send whose every
// answer comes later than it is awaited, on a machine whose processors are
// all busy, still ends the send on time.
TEST(TransferTest, ASlowMesuraneOnALoadedMachineKeepsTheBudget)
{
    Program p;
    p.link.settings->setValue("Software/Mesurane/Path", p.PeerAsMesurane());
    qputenv("MESURANE_PEER_SLOW_MS", "1500");
    std::optional<eph::test::BusyProcessors> busy(std::in_place);
    QElapsedTimer clock;
    clock.start();
    const QList<QByteArray> lines = p.OpenAndSendToAStartedPeer();
    const qint64 elapsed = clock.elapsed();
    busy.reset();
    qunsetenv("MESURANE_PEER_SLOW_MS");
    EXPECT_TRUE(lines.first().startsWith("pid "));
    EXPECT_LE(elapsed, MesuraneLink::kSendBudgetMs + 500);
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);
}

TEST(TransferTest, AMesuraneChosenAfterAFailureGetsTheTableAndIsKept)
{
    Program p;
    // A file that is not a program, then Mesurane (the test peer, which
    // serves "Mesurane" once started).
    const QString text = p.link.dir.filePath(QStringLiteral("notes.txt"));
    Touch(text);
    const QString program = p.PeerAsMesurane();
    // The answers of the two program dialogs, in order. Once both are used, a further box would be
    // declined and the send would end.
    p.boxes.programs = {text, program};
    const QList<QByteArray> lines = p.OpenAndSendToAStartedPeer();

    // Nothing found; the text file refused, and the box back; the
    // program chosen, and the table sent to it.
    ASSERT_EQ(p.boxes.messages.size(), 3) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(p.boxes.messages[0].startsWith(u"Impossible de lancer Mesurane\n"));
    // The first box takes notes.txt, the second message refuses it, and the third is the first box
    // again, which takes the program.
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
    // A fresh object built on the same place, as at the next start: it can know the choice from
    // the settings alone.
    const MesuraneAccess next(p.link.Place());
    EXPECT_EQ(next.ServiceApplication(), program);
}

// A program chosen that does not answer as Mesurane ("true") is not kept:
// the box says so, and the settings forget it.
TEST(TransferTest, AProgramThatDoesNotAnswerAsMesuraneIsNotKept)
{
    Program p;
    const QString wrong = QStringLiteral("/bin/true");
    p.boxes.programs = {wrong};
    p.Open();
    p.Send();
    ASSERT_EQ(p.boxes.messages.size(), 2) << p.boxes.messages.join(u'|').toStdString();
    EXPECT_TRUE(p.boxes.messages[1].startsWith(
        u"Impossible de lancer Mesurane\nLe programme choisi (/bin/true) n'a pas répondu comme Mesurane : il n'est pas "
        u"gardé.\nMesurane n'a pas été trouvé."))
        << p.boxes.messages[1].toStdString();
    p.link.settings->sync();
    EXPECT_FALSE(p.link.settings->contains(kChosenMesuraneKey));
    EXPECT_FALSE(p.form->FormDDE().Found());
    EXPECT_FALSE(p.form->Acq().DonneesSauvees);
}

TEST(TransferTest, ChoosingMesuraneIsReachableWithoutAFailedSend)
{
    Program p;
    const QString program = p.link.dir.filePath(QStringLiteral("Mesurane.exe"));
    Touch(program);
    p.boxes.programs = {program};
    // A form of its own, since Open() would also load a table and this test needs none.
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
    // With this policy a right click emits a signal instead of opening a default menu. The test
    // triggers the action directly and opens no menu.
    EXPECT_EQ(send->contextMenuPolicy(), Qt::CustomContextMenu);
    auto* choose = form.findChild<QAction*>(QStringLiteral("ChoisirMesurane"));
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->text(), u"Choisir Mesurane…");
    // One empty answer: the dialog is opened and cancelled, and the earlier choice must survive.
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
    // If the program could not serve its topic, the client calls below would fail for another
    // reason, so the test stops here.
    ASSERT_TRUE(form.FormDDE().ServerError().isEmpty()) << form.FormDDE().ServerError().toStdString();
    // Has to listen before the first command, as a spy records just the signals emitted after it
    // is made.
    QSignalSpy raised(&form.FormDDE(), &TFormDDE::ServeurDDEExecuteMacro);

    LocalChannel client(t.channel);
    // The topic is written in lower case on purpose: names are matched without regard to case.
    ASSERT_TRUE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("serveurdde")));
    // An empty command is still answered as accepted, though it raises no signal.
    EXPECT_TRUE(client.Execute(QString()));
    EXPECT_EQ(raised.count(), 0);  // an empty command does nothing
    EXPECT_TRUE(client.Execute(QStringLiteral("Bonjour")));
    EXPECT_EQ(raised.count(), 1);
    // The program's own topic takes commands but offers no item to follow.
    EXPECT_FALSE(client.Advise(QStringLiteral("ServeurItem")));
    client.Disconnect();

    // A window's title is a topic too, but only "ServeurDDE" acts.
    ASSERT_TRUE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("LECTURE D'UN FICHIER D'ÉPHÉMÉRIDES")));
    EXPECT_TRUE(client.Execute(QStringLiteral("Bonjour")));
    // Still 1: the command on the window's title was accepted without raising the signal.
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("Acquisition")));
    // A topic that is neither "ServeurDDE" nor a window's title is refused.
    EXPECT_FALSE(client.Connect(QStringLiteral("ephemerides"), QStringLiteral("Autre")));
    // A service name must be a plain name; one with a path in it is refused even though it ends in
    // the right name.
    EXPECT_FALSE(client.Connect(QStringLiteral("../ephemerides"), QStringLiteral("ServeurDDE")));
}

}  // namespace
