// « Calculer… » in the window, against a server on the loopback: the
// dialog's choices become the request, the answer is read as a paste and
// titled by its request, the failures say what to do (the address to
// copy, an answer kept from before), Échap cancels, several bodies of one
// name are offered to choose from; « Exemples » opens the examples; the
// dialog keeps the last request.

#include "app/compute_dialog.h"
#include "service_server.h"
#include "window_support.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace eph;
using namespace eph::test;

namespace {

// The services on the loopback, and a cache of answers of this test alone.
struct Services {
    QTemporaryDir cache;
    ServiceServer server;
    Services()
    {
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        qputenv("EPH_MIRIADE_URL", server.Url(QStringLiteral("/miriade")).toEncoded());
        qputenv("EPH_HORIZONS_URL", server.Url(QStringLiteral("/horizons")).toEncoded());
        qputenv("EPH_QUAERO_URL", server.Url(QStringLiteral("/quaero/1")).toEncoded());
    }
    ~Services()
    {
        for (const char* v : {"EPH_MIRIADE_URL", "EPH_HORIZONS_URL", "EPH_QUAERO_URL", "XDG_CACHE_HOME"})
            qunsetenv(v);
    }
};

// The dialog filled as a teacher would, then "Calculer".
std::function<int(QDialog&)> Fill(const QString& body, int service = 0, int count = 5)
{
    return [=](QDialog& dialog) {
        auto* d = qobject_cast<TCalculDlg*>(&dialog);
        EXPECT_NE(d, nullptr);
        if (!d) return int(QDialog::Rejected);
        d->findChild<QLineEdit*>(QStringLiteral("Corps"))->setText(body);
        d->findChild<QDateTimeEdit*>(QStringLiteral("Debut"))
            ->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
        d->findChild<QComboBox*>(QStringLiteral("Service"))->setCurrentIndex(service);
        d->findChild<QSpinBox*>(QStringLiteral("Nombre"))->setValue(count);
        return int(QDialog::Accepted);
    };
}

// Waits until the question ends (the command is enabled again).
void WaitForTheAnswer(Window& w)
{
    QTRY_VERIFY_WITH_TIMEOUT(w.Enabled("CalculBtn"), 20000);
}

TEST(MainFormComputeTest, TheAnswerIsReadAsAPasteAndTitledByItsRequest)
{
    Services services;
    services.server.AnswerFrom(QStringLiteral("/miriade"), MiriadeStandIn);
    Window w;
    w.dialogs.answer = Fill(QStringLiteral("Cérès"));
    // The watch armed by "IMCCE" stops: what the dialog copies is no page.
    w.Trigger("BdlBtn");
    ASSERT_TRUE(w.form.WatchActive());
    w.Trigger("CalculBtn");
    EXPECT_FALSE(w.form.WatchActive());
    EXPECT_FALSE(w.Enabled("CalculBtn"));  // one question at a time
    EXPECT_TRUE(w.form.statusBar()->currentMessage().startsWith(u"Demande à Miriade : Cérès, 5 dates…"));
    WaitForTheAnswer(w);
    ASSERT_TRUE(w.form.Acq().AcqFaite) << w.dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(w.form.Acq().Titre, u"Cérès, 5 dates depuis le 01/01/2025 — Miriade");
    EXPECT_EQ(w.form.Acq().Commentaire, u"Miriade (IMCCE) : Cérès, centre géocentre, échelle UTC, coordonnées "
                                        u"équatoriales (repère ICRF, positions astrométriques), pas de 1 jour");
    EXPECT_TRUE(w.form.windowTitle().endsWith(u"Cérès, 5 dates depuis le 01/01/2025 — Miriade"));
    EXPECT_TRUE(w.Enabled("RegSaveBtn"));
    // the answer's table is shown, not its XML
    EXPECT_EQ(w.form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->currentIndex(), 1);
    ASSERT_EQ(services.server.requests.size(), 1);
    EXPECT_EQ(QUrlQuery(services.server.requests[0]).queryItemValue(QStringLiteral("-name")), u"dp:Ceres");

    // A paste afterwards is a paste: no request's title.
    Clipboard()->setText(QString::fromUtf8(ServiceFixture("horizons-observer.txt")));
    w.Trigger("PasteBtn");
    EXPECT_EQ(w.form.Acq().Titre, u"Données de JPL Horizons (Jet Propulsion Laboratory, NASA)");
}

// Without any network, the box says what a class can still do.
TEST(MainFormComputeTest, WithoutNetworkTheBoxOffersTheExamplesAndOpen)
{
    Services services;
    // nothing listens there: no HTTP answer at all
    qputenv("EPH_HORIZONS_URL", "http://127.0.0.1:9/horizons");
    Window w;
    w.dialogs.answer = Fill(QStringLiteral("Mars"), 1);
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    ASSERT_FALSE(w.dialogs.messages.isEmpty());
    EXPECT_TRUE(w.dialogs.messages[0].contains(
        u"\nSans réseau : « Exemples » ouvre des tableaux tout faits, et « Ouvrir… » un tableau enregistré."))
        << w.dialogs.messages[0].toStdString();
}

TEST(MainFormComputeTest, FailuresOfferTheAddressThenTheAnswerKept)
{
    Services services;
    Window w;
    w.dialogs.answer = Fill(QStringLiteral("Mars"), 1);

    // Nothing kept: the address is offered, and copied when asked.
    services.server.Answer(QStringLiteral("/horizons"), {503, "busy"});
    w.dialogs.takeExtraButton = true;
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(w.dialogs.messages[0].startsWith(
        u"Impossible de récupérer les données\nJPL Horizons est occupé (HTTP 503, service momentanément "
        u"indisponible) ; le service dit : « busy » : réessayer dans quelques minutes.\n\nAdresse de la demande : "
        u"http://127.0.0.1:"))
        << w.dialogs.messages[0].toStdString();
    EXPECT_EQ(w.dialogs.extraButtons.value(0), u"Copier l'adresse");
    EXPECT_TRUE(Clipboard()->text().contains(u"COMMAND=%22499%22")) << Clipboard()->text().toStdString();
    EXPECT_FALSE(w.form.Acq().AcqFaite);

    // Answered once, then the service fails: the answer kept is offered.
    services.server.AnswerFrom(QStringLiteral("/horizons"), HorizonsStandIn);
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    ASSERT_TRUE(w.form.Acq().AcqFaite);
    w.Trigger("RazBtn");
    services.server.Answer(QStringLiteral("/horizons"), {500, "down"});
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    EXPECT_EQ(w.dialogs.extraButtons.value(1), u"Ouvrir la réponse gardée");
    EXPECT_TRUE(w.dialogs.messages.value(1).contains(u"Une réponse à la même demande est gardée : Mars, 5 dates depuis "
                                                     u"le 01/01/2025 — JPL Horizons (gardée le "));
    EXPECT_TRUE(w.form.Acq().AcqFaite);
    EXPECT_TRUE(w.form.windowTitle().endsWith(u"(réponse gardée)"));
    EXPECT_EQ(w.form.Acq().Titre, u"Mars, 5 dates depuis le 01/01/2025 — JPL Horizons");

    // Another request, no network: the answers kept are offered to choose from.
    w.dialogs.answer = Fill(QStringLiteral("Jupiter"), 1);
    w.dialogs.choiceTaken = 0;
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    EXPECT_EQ(w.dialogs.extraButtons.value(2), u"Ouvrir une réponse gardée…");
    ASSERT_EQ(w.dialogs.choicesOffered.size(), 1);
    EXPECT_TRUE(w.dialogs.choicesOffered[0].startsWith(
        u"Les réponses gardées des demandes récentes :\nMars, 5 dates depuis le 01/01/2025 — JPL Horizons (gardée le"))
        << w.dialogs.choicesOffered[0].toStdString();

    // The service refuses the request: its reason, and the address; no
    // answer of another request stands in for it.
    services.server.Answer(QStringLiteral("/miriade"),
                           {200, "<VOTABLE><INFO name=\"QUERY_STATUS\" value=\"ERROR\">bad epoch</INFO></VOTABLE>"});
    w.dialogs.answer = Fill(QStringLiteral("Mars"), 0);
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    EXPECT_EQ(w.dialogs.extraButtons.last(), u"Copier l'adresse");
    EXPECT_TRUE(w.dialogs.messages.last().startsWith(
        u"Impossible de récupérer les données\nMiriade refuse la demande : « bad epoch »."));
}

TEST(MainFormComputeTest, EscapeCancelsAndSeveralBodiesAreOffered)
{
    Services services;
    ServedAnswer slow(200, ServiceFixture("miriade-votable-rectangular.xml"));
    slow.delayMs = 5000;
    services.server.Answer(QStringLiteral("/miriade"), slow);
    Window w;
    w.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form));
    w.dialogs.answer = Fill(QStringLiteral("Mars"));
    w.Trigger("CalculBtn");
    QTest::keyClick(&w.form, Qt::Key_Escape);
    WaitForTheAnswer(w);
    EXPECT_EQ(w.form.statusBar()->currentMessage(), u"Demande annulée");
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    // Another table while the answer is awaited: the question ends, the
    // answer does not replace the table chosen.
    w.Trigger("CalculBtn");
    Clipboard()->setText(QString::fromUtf8(ServiceFixture("horizons-observer.txt")));
    w.Trigger("PasteBtn");
    WaitForTheAnswer(w);
    QTest::qWait(100);
    EXPECT_EQ(w.form.Acq().Titre, u"Données de JPL Horizons (Jet Propulsion Laboratory, NASA)");

    services.server.Answer(QStringLiteral("/quaero/1/sso/search"),
                           {200, R"j({"data": [{"id": "Juno", "name": "Juno", "type": "Asteroid"},
                                              {"id": "Junona", "name": "Junona", "type": "Asteroid"}]})j"});
    services.server.AnswerFrom(QStringLiteral("/miriade"), MiriadeStandIn);
    w.dialogs.answer = Fill(QStringLiteral("Jun"));
    w.dialogs.choiceTaken = 1;
    w.Trigger("CalculBtn");
    WaitForTheAnswer(w);
    ASSERT_EQ(w.dialogs.choicesOffered.size(), 1);
    EXPECT_EQ(w.dialogs.choicesOffered[0],
              u"Plusieurs corps portent ce nom : lequel demander ?\nJuno (astéroïde) | Junona (astéroïde)");
    ASSERT_TRUE(w.form.Acq().AcqFaite);
    EXPECT_EQ(QUrlQuery(services.server.requests.last()).queryItemValue(QStringLiteral("-name")), u"a:Junona");
}

TEST(MainFormComputeTest, TheDialogKeepsTheLastRequestAndSaysWhatIsWrong)
{
    TempLink link;
    {
        TCalculDlg d(link.settings.get());
        d.findChild<QLineEdit*>(QStringLiteral("Corps"))->setText(QStringLiteral("Lune"));
        d.findChild<QComboBox*>(QStringLiteral("Service"))->setCurrentIndex(1);
        d.findChild<QSpinBox*>(QStringLiteral("Nombre"))->setValue(8000);
        d.findChild<QComboBox*>(QStringLiteral("Coordonnees"))->setCurrentIndex(3);
        d.findChild<QComboBox*>(QStringLiteral("Centre"))->setCurrentIndex(2);
        d.findChild<QLineEdit*>(QStringLiteral("CodeSite"))->setText(QStringLiteral("511"));
        d.Save();
    }
    TCalculDlg d(link.settings.get());
    const EphemerisRequest r = d.Request();
    EXPECT_EQ(d.TypedBody(), u"Lune");
    EXPECT_EQ(r.body.horizons, u"301");
    EXPECT_EQ(r.service, Service::Horizons);
    EXPECT_EQ(r.count, 8000);
    EXPECT_EQ(r.coordinates, Coordinates::Local);
    EXPECT_EQ(r.centre.code, u"511");

    // What Horizons gives otherwise than Miriade for the same choice is said.
    auto* note = d.findChild<QLabel*>(QStringLiteral("NoteChoix"));
    d.findChild<QComboBox*>(QStringLiteral("Coordonnees"))->setCurrentIndex(1);
    EXPECT_TRUE(note->text().startsWith(u"JPL Horizons donne λ et β dans l'écliptique de la date"));
    EXPECT_FALSE(note->isHidden());
    d.findChild<QComboBox*>(QStringLiteral("Coordonnees"))->setCurrentIndex(3);
    EXPECT_TRUE(note->isHidden());

    // Miriade computes at most 5000 dates: the dialog says so before asking.
    d.findChild<QComboBox*>(QStringLiteral("Service"))->setCurrentIndex(0);
    EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("Nombre"))->maximum(), 5000);
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("NoteNombre"))->text(), u"(Miriade : au plus 5000)");
    // Local coordinates from the geocentre: refused in the dialog.
    d.findChild<QComboBox*>(QStringLiteral("Centre"))->setCurrentIndex(0);
    d.findChild<QPushButton*>(QStringLiteral("Calculer"))->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("Probleme"))->text().startsWith(u"Demande impossible : l'azimut"));
}

// While the name is typed, the IMCCE's resolver suggests bodies; one taken
// is named for the service at once (its address can be copied).
TEST(MainFormComputeTest, TheDialogSuggestsNamesWhileTyping)
{
    Services services;
    services.server.Answer(QStringLiteral("/quaero/1/sso/search"),
                           {200, R"j({"data": [{"id": "Apophis", "name": "Apophis", "type": "Asteroid"}]})j"});
    TCalculDlg d(nullptr);
    auto* body = d.findChild<QLineEdit*>(QStringLiteral("Corps"));
    body->clear();
    QTest::keyClicks(body, QStringLiteral("Apop"));
    QTRY_COMPARE_WITH_TIMEOUT(body->completer()->model()->rowCount(), 1, 5000);
    EXPECT_EQ(body->completer()->model()->index(0, 0).data().toString(), u"Apophis");
    EXPECT_EQ(QUrlQuery(services.server.requests.last()).queryItemValue(QStringLiteral("q")), u"Apop");
    EXPECT_TRUE(d.Request().body.miriade.isEmpty());  // "Apop" is no body yet
    body->setText(QStringLiteral("Apophis"));
    EXPECT_EQ(d.Request().body.miriade, u"a:Apophis");
    d.findChild<QPushButton*>(QStringLiteral("CopierAdresse"))->click();
    EXPECT_TRUE(Clipboard()->text().contains(u"-name=a:Apophis")) << Clipboard()->text().toStdString();
}

TEST(MainFormComputeTest, ExamplesOpenWithoutANetwork)
{
    Window w;
    auto* example = w.form.findChild<QAction*>(QStringLiteral("imcce-page-mars.txt"));
    ASSERT_NE(example, nullptr);
    example->trigger();
    EXPECT_TRUE(w.form.Acq().AcqFaite);
    EXPECT_TRUE(w.form.windowTitle().endsWith(u"exemple imcce-page-mars.txt"));
    EXPECT_EQ(w.form.findChild<QMenu*>(QStringLiteral("MenuExemples"))->actions().size(), 5);
}

}  // namespace
