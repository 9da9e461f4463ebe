// The main window's sending: the document on the clipboard and to
// Mesurane, the angle unit, the question on "Quitter", a send that waits.

#include "window_support.h"

using namespace eph;
using namespace eph::test;

namespace {

// Each block builds its own window, so the count of confirmations starts from zero and no table or
// sent flag carries over from the case before.
TEST(MainFormTest, QuitterAsksForATableNotYetSent)
{
    {
        Window w;
        w.form.show();
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.Trigger("ToolButton1");
        // The dialogs answer "Non" unless told otherwise: the window closes and the table stays
        // unsent.
        EXPECT_EQ(w.dialogs.confirmations, 1);
        EXPECT_EQ(w.dialogs.confirmInformative, QStringLiteral("Le tableau lu n'a pas été envoyé à Mesurane. « Oui » "
                                                               "l'envoie avant de quitter ; « Non » quitte sans "
                                                               "l'envoyer."));
        EXPECT_FALSE(w.form.isVisible());
        EXPECT_FALSE(w.form.Acq().DonneesSauvees);  // "Non"
    }
    {
        Window w;
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        // Set before the command, because the question is asked and answered while "Quitter" runs.
        w.dialogs.confirmAnswer = true;  // "Oui" sends the data
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 1);
        EXPECT_TRUE(w.form.Acq().DonneesSauvees);
        EXPECT_TRUE(Clipboard()->text().startsWith(u"Données de l'institut"));
    }
    {
        Window w;
        w.form.show();
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.Trigger("RegSaveBtn");
        w.Trigger("ToolButton1");  // the table was sent: no question
        EXPECT_EQ(w.dialogs.confirmations, 0);
    }
    {
        Window w;
        w.form.show();
        w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
        w.Trigger("RegSaveBtn");
        // The first transfer must not count for this second table: ResetForAnalysis keeps
        // DonneesSauvees, so a flag left set would let the window close without the question.
        w.Paste(QString::fromUtf8(ReadFixture(Example("tableur-point-virgule.csv"))));  // a new table, after a transfer
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 1);
        EXPECT_FALSE(w.form.isVisible());
    }
    {
        Window w;  // nothing to save: no question
        w.Trigger("ToolButton1");
        EXPECT_EQ(w.dialogs.confirmations, 0);
    }
}

TEST(MainFormTest, RadianButtonChangesThePreviewAndTheDocument)
{
    Window w;
    w.Paste(QString::fromUtf8(ReadFixture(Example("imcce-page-mars.txt"))));
    // Row 0, column 2 is the declination δ of the first date, in degrees with twelve decimals and
    // a French comma.
    EXPECT_EQ(w.Cell(0, 2), u"24,520000000000");
    w.Trigger("RadianBtn");
    EXPECT_EQ(w.Action("RadianBtn")->text(), u"Radian");
    // 24,52 × π / 180 = 0,427954732589; the preview changes at once, without the table being read
    // again.
    EXPECT_EQ(w.Cell(0, 2), u"0,427954732589");
    EXPECT_EQ(w.form.Preview().Rows().headerData(2, Qt::Horizontal).toString(), u"δ\nrad");
    w.Trigger("RegSaveBtn");
    const QStringList lines = Clipboard()->text().split(QStringLiteral("\r\n"));
    // The fourth line holds the units. Only the second and third columns turn to radians; the two
    // last angles stay in degrees, so the unit is not replaced throughout the document.
    EXPECT_EQ(lines[3], u"jour\trad\trad\tua\tmag\t°\t°\t");
    EXPECT_TRUE(lines[6].startsWith(u"0\t2,095292899760\t0,427954732589\t"));
    w.Trigger("RadianBtn");
    EXPECT_EQ(w.Action("RadianBtn")->text(), u"Degré");
    // The degrees must come back exactly. Converting the rounded 0,427954732589 back would show
    // 24,519999999999, so the displayed radians cannot serve as the source.
    EXPECT_EQ(w.Cell(0, 2), u"24,520000000000");
}

TEST(MainFormTest, MesuranePutsTheConvertersDocumentOnTheClipboard)
{
    Window w;
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    w.Trigger("RegSaveBtn");
    EXPECT_TRUE(w.form.Acq().DonneesSauvees);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    // The command carries no data: it tells Mesurane to load what is on the clipboard, so the
    // document has to be there first.
    EXPECT_EQ(w.mesurane.lines.filter(QStringLiteral("EXECUTE")), QStringList{"EXECUTE CLIP|LOAD"});
    // The converter's output for the same file, byte for byte.
    EXPECT_EQ(Clipboard()->text(), QString::fromUtf8(ReadFixture(Golden("imcce-page-mars.fr_FR.txt"))));
}

TEST(MainFormTest, TheWatchNeverTakesBackOurDocument)
{
    // "IMCCE" (which starts the watch), a file, "RàZ" (which starts it
    // again), "Mesurane", "Mesurane".
    Window w;
    w.Trigger("BdlBtn");
    ASSERT_TRUE(w.form.WatchActive());
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    EXPECT_FALSE(w.form.WatchActive());  // opening a file stops the watch
    w.Trigger("RazBtn");
    ASSERT_TRUE(w.form.WatchActive());
    // "RàZ" leaves the table ready to send: this transfer and the next one both still work from
    // the file opened above.
    w.Trigger("RegSaveBtn");
    EXPECT_FALSE(w.form.WatchActive());  // so does a transfer
    // Our document on the clipboard is no table to read, even for a tick.
    ASSERT_GT(Clipboard()->text().size(), 128);
    // The tick is called by hand with the watch already stopped, so the test waits for no timer;
    // the table read before must survive it.
    w.form.TimerTimer();
    EXPECT_TRUE(w.form.Acq().AcqFaite);
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    w.Trigger("RegSaveBtn");
    EXPECT_EQ(w.mesurane.lines.filter(QStringLiteral("EXECUTE")),
              QStringList({"EXECUTE CLIP|LOAD", "EXECUTE CLIP|LOAD"}));
    EXPECT_TRUE(w.dialogs.messages.isEmpty()) << w.dialogs.messages.join(u'|').toStdString();
    EXPECT_EQ(Clipboard()->text(), QString::fromUtf8(ReadFixture(Golden("imcce-page-mars.fr_FR.txt"))));
}

TEST(MainFormTest, TheStatusBarSaysThatASendIsWaiting)
{
    Window w;
    QString during;
    // The message is gone once the transfer returns, so it is caught from the server's side, at
    // the moment the command arrives.
    w.mesurane.server.onLine = [&](const QByteArray& line) {
        if (line.startsWith("EXECUTE")) during = w.form.statusBar()->currentMessage();
    };
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    w.Trigger("RegSaveBtn");
    EXPECT_EQ(during, QStringLiteral("Envoi à Mesurane… (au plus 20 s ; Échap pour annuler)"));
    EXPECT_TRUE(w.form.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(w.Panel(1), u"12 données");
}

TEST(MainFormTest, EchapEndsAWaitingSendAndNothingElseActsMeanwhile)
{
    Window w;
    w.mesurane.server.silent = true;  // a Mesurane that never answers
    w.form.OpenFile(Example("imcce-page-mars.txt"));
    const QString pane = w.Pane();
    Clipboard()->setText(QStringLiteral("x").repeated(200));
    // Armed before the transfer, because Trigger returns only when the send is over; the timer
    // fires inside that wait.
    QTimer::singleShot(200, [&] {
        // A click on "Coller" during the wait goes nowhere; Échap ends it.
        QTest::mouseClick(w.form.findChild<QToolButton*>(QStringLiteral("PasteBtn")), Qt::LeftButton);
        QTest::keyClick(&w.form, Qt::Key_Escape);
    });
    QElapsedTimer clock;
    clock.start();
    w.Trigger("RegSaveBtn");
    // The bound lies between the 200 ms at which Échap is pressed and the 1000 ms of one
    // unanswered wait, so passing it shows that the key ended the send, not a timeout.
    EXPECT_LT(clock.elapsed(), 900);  // one answer alone would have taken 1000 ms
    EXPECT_EQ(w.dialogs.messages,
              QStringList{QStringLiteral("Envoi annulé\nL'envoi a été interrompu (Échap) ; le document reste dans le "
                                         "presse-papiers, à coller dans Mesurane.")});
    EXPECT_EQ(w.Pane(), pane);
    // A cancelled send does not count as sent, and the button is enabled again for another try.
    EXPECT_FALSE(w.form.Acq().DonneesSauvees);
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
}

TEST(MainFormTest, AServiceThatCannotStartIsSaidInTheStatusBarAndTheAboutBox)
{
    const RegionalSettings rs = French();
    RecordingDialogs dialogs;
    eph::test::TempLink link;
    LinkPlace place = link.Place();
    // The error has to be in the place before the form is built, since the note is expected in the
    // status bar as soon as the constructor returns.
    place.channelFolder.clear();
    place.channelError = QStringLiteral("Le dossier /tmp/dde-0 appartient à un autre utilisateur.");
    TMainForm form(rs, dialogs, WebPages{kImcceForm, QUrl()}, place);
    const QString note = QStringLiteral("Service du programme arrêté (les autres programmes ne peuvent pas rappeler "
                                        "cette fenêtre) : Le dossier /tmp/dde-0 appartient à un autre utilisateur.");
    EXPECT_EQ(form.statusBar()->currentMessage(), note);
    // The label is looked up without opening the box: the form already owns it, with the note
    // filled in.
    auto* label = form.findChild<TAboutBox*>()->findChild<QLabel*>(QStringLiteral("ServiceNote"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), note);
    EXPECT_TRUE(dialogs.messages.isEmpty());  // no box for it
    // A service that runs says nothing.
    Window w;
    EXPECT_TRUE(w.form.statusBar()->currentMessage().isEmpty());
}

}  // namespace
