// « Calculer… » (app/compute_dialog.h).

#include "app/compute_dialog.h"

#include "transfer/link/settings_sync.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimeZone>
#include <QVBoxLayout>

namespace eph {

namespace {

// Load() and Save() both build their keys from this prefix, as in "Ephemerides/Calcul/corps". A
// key spelt differently in one of them would bring back the default without a word.
const QString kGroup = QStringLiteral("Ephemerides/Calcul");

// The layout makes the widgets children of the row, so hiding or showing the row does the same to
// all that it holds; UpdateCentre() relies on this.
QWidget* Row(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The stretch takes the spare width, so the fields stay together at the left.
    layout->addStretch(1);
    return row;
}

}  // namespace

// The widgets are made first, then the connections, then Load() fills them in: the slots that
// Load() sets off read many of the fields through Request(), so every field must exist by then.
// Widgets made without a parent get one when the layouts are installed.
TCalculDlg::TCalculDlg(QSettings* settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CalculDlg"));
    setWindowTitle(QStringLiteral("Calculer une éphéméride"));

    m_body = new QLineEdit;
    m_body->setObjectName(QStringLiteral("Corps"));
    m_body->setPlaceholderText(QStringLiteral("Mars, Lune, Cérès, Halley, 2P/Encke, 433…"));
    m_suggestions = new QStringListModel(this);
    m_completer = new QCompleter(m_suggestions, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The service has already chosen the matches. Filtering them again by prefix would hide a body
    // found under another name than the one typed.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_body->setCompleter(m_completer);
    // The IMCCE's suggestions once the typing pauses.
    m_suggestTimer.setSingleShot(true);
    m_suggestTimer.setInterval(400);
    // textEdited comes from the user's typing and not from setText(), so filling the field in
    // Load() starts no search. Each key restarts the wait: keys at 0, 300 and 600 ms give one
    // search, at 1000 ms.
    connect(m_body, &QLineEdit::textEdited, this, [this] { m_suggestTimer.start(); });
    connect(&m_suggestTimer, &QTimer::timeout, this, &TCalculDlg::Suggest);
    connect(&m_suggestFetch, &Fetch::Finished, this, [this](const FetchResult& r) {
        if (r.outcome != FetchResult::Outcome::Answer) return;  // no suggestions offline: the name is still asked
        QString error;
        // The parse error is not shown: suggestions are only a help, and an empty list opens no
        // popup.
        const QList<BodyMatch> matches = ParseQuaeroMatches(r.body, error);
        QStringList names;
        for (const BodyMatch& m : matches) {
            // Entries are added and never removed, so a name taken from an earlier list still
            // finds its body in Request() after later searches. The same name met again takes the
            // newer body.
            m_suggested[m.name] = m.body;
            names << m.name;
        }
        m_suggestions->setStringList(names);
        // The answer may come once the user has moved to another field; the list must not open
        // over it then.
        if (!names.isEmpty() && m_body->hasFocus()) m_completer->complete();
    });

    m_first = new QDateTimeEdit;
    m_first->setObjectName(QStringLiteral("Debut"));
    m_first->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    // In UTC every clock reading exists once. In local time, an hour skipped or repeated at a
    // clock change could alter the date typed.
    m_first->setTimeSpec(Qt::UTC);
    m_first->setCalendarPopup(true);
    m_first->setDateTimeRange(QDateTime(QDate(1000, 1, 1), QTime(0, 0), QTimeZone::utc()),
                              QDateTime(QDate(2999, 12, 31), QTime(23, 59), QTimeZone::utc()));

    m_stepCount = new QSpinBox;
    m_stepCount->setObjectName(QStringLiteral("Pas"));
    m_stepCount->setRange(1, 999999);
    m_stepUnit = new QComboBox;
    m_stepUnit->setObjectName(QStringLiteral("UnitePas"));
    // Request() casts the index to StepUnit, so these items must keep the order of that enum. The
    // index is also what Save() stores: a new order would change the meaning of requests already
    // kept.
    m_stepUnit->addItems(
        {QStringLiteral("jour"), QStringLiteral("heure"), QStringLiteral("minute"), QStringLiteral("seconde")});

    // No range here: the greatest number depends on the service, and UpdateLimits() sets it.
    m_count = new QSpinBox;
    m_count->setObjectName(QStringLiteral("Nombre"));
    m_countNote = new QLabel;
    m_countNote->setObjectName(QStringLiteral("NoteNombre"));

    m_scale = new QComboBox;
    m_scale->setObjectName(QStringLiteral("Echelle"));
    m_scale->addItems({QStringLiteral("UTC (temps universel)"), QStringLiteral("TT (temps terrestre)")});

    m_coordinates = new QComboBox;
    m_coordinates->setObjectName(QStringLiteral("Coordonnees"));
    // The index is cast to Coordinates in Request(): same rule of order as for the step's unit.
    m_coordinates->addItems({QStringLiteral("équatoriales (α, δ)"), QStringLiteral("écliptiques (λ, β)"),
                             QStringLiteral("rectangulaires (x, y, z et vitesses)"),
                             QStringLiteral("locales (azimut, hauteur)")});

    m_centre = new QComboBox;
    m_centre->setObjectName(QStringLiteral("Centre"));
    // The index is cast to Centre::Kind, and UpdateCentre() tests it by number: 2 shows the code,
    // 3 the coordinates. An item inserted before these must be followed in both places.
    m_centre->addItems({QStringLiteral("géocentre"), QStringLiteral("héliocentre"),
                        QStringLiteral("un site, par son code IAU"), QStringLiteral("un site, par ses coordonnées")});
    m_siteCode = new QLineEdit;
    m_siteCode->setObjectName(QStringLiteral("CodeSite"));
    m_siteCode->setPlaceholderText(QStringLiteral("007 (Paris), 511 (Haute-Provence)…"));
    m_siteCode->setMaxLength(3);
    m_longitude = new QDoubleSpinBox;
    m_longitude->setObjectName(QStringLiteral("Longitude"));
    // Both ways of counting are accepted, from -180 to 180 or from 0 to 360 towards the east: -70
    // and 290 are the same meridian.
    m_longitude->setRange(-180, 360);
    m_longitude->setDecimals(4);
    m_longitude->setSuffix(QStringLiteral(" ° E"));
    m_latitude = new QDoubleSpinBox;
    m_latitude->setObjectName(QStringLiteral("Latitude"));
    m_latitude->setRange(-90, 90);
    m_latitude->setDecimals(4);
    m_latitude->setSuffix(QStringLiteral(" ° N"));
    m_altitude = new QDoubleSpinBox;
    m_altitude->setObjectName(QStringLiteral("Altitude"));
    m_altitude->setRange(-500, 9000);
    m_altitude->setDecimals(0);
    m_altitude->setSuffix(QStringLiteral(" m"));
    m_siteCodeRow = Row({new QLabel(QStringLiteral("Code :")), m_siteCode});
    m_siteCoordinatesRow = Row({m_longitude, m_latitude, m_altitude});

    m_service = new QComboBox;
    m_service->setObjectName(QStringLiteral("Service"));
    m_service->addItems({QStringLiteral("Miriade (IMCCE)"), QStringLiteral("JPL Horizons (NASA)")});

    m_choiceNote = new QLabel;
    m_choiceNote->setObjectName(QStringLiteral("NoteChoix"));
    m_choiceNote->setWordWrap(true);

    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("Probleme"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #a00000;"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Corps :"), m_body);
    form->addRow(QStringLiteral("&Première date (UTC ou TT) :"), m_first);
    form->addRow(QStringLiteral("&Pas :"), Row({m_stepCount, m_stepUnit}));
    form->addRow(QStringLiteral("&Nombre de dates :"), Row({m_count, m_countNote}));
    form->addRow(QStringLiteral("É&chelle de temps :"), m_scale);
    form->addRow(QStringLiteral("C&oordonnées :"), m_coordinates);
    form->addRow(QStringLiteral("Cen&tre :"), m_centre);
    form->addRow(QString(), m_siteCodeRow);
    form->addRow(QString(), m_siteCoordinatesRow);
    form->addRow(QStringLiteral("&Service :"), m_service);

    auto* buttons = new QDialogButtonBox;
    QPushButton* compute = buttons->addButton(QStringLiteral("Calculer"), QDialogButtonBox::AcceptRole);
    compute->setObjectName(QStringLiteral("Calculer"));
    compute->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Annuler"));
    // With the action role, the button neither accepts nor rejects: the dialog stays open after a
    // copy.
    QPushButton* copy = buttons->addButton(QStringLiteral("Copier l'adresse"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopierAdresse"));
    connect(copy, &QPushButton::clicked, this, &TCalculDlg::CopyAddress);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog closes only when no problem is found; otherwise it stays open with the reason
    // shown. A typed name that is still unresolved does not count as an empty body here.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The name is resolved when the request is sent; the rest is
        // checked here, where it can be mended.
        const QString problem =
            TypedBody().isEmpty() ? QStringLiteral("aucun corps n'est choisi") : ChoiceProblem(Request());
        m_problem->setText(problem.isEmpty() ? QString() : QStringLiteral("Demande impossible : ") + problem + u'.');
        if (problem.isEmpty()) accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_choiceNote);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    connect(m_service, &QComboBox::currentIndexChanged, this, &TCalculDlg::UpdateLimits);
    connect(m_service, &QComboBox::currentIndexChanged, this, &TCalculDlg::UpdateNote);
    connect(m_coordinates, &QComboBox::currentIndexChanged, this, &TCalculDlg::UpdateNote);
    connect(m_centre, &QComboBox::currentIndexChanged, this, &TCalculDlg::UpdateCentre);
    Load();
    // Called again after Load(), because setCurrentIndex() emits nothing when the index does not
    // change: with the defaults, all at 0, no slot would have run and both site rows would show.
    UpdateLimits();
    UpdateCentre();
    UpdateNote();
}

void TCalculDlg::UpdateNote()
{
    const QString note = ChoiceNote(Request());
    m_choiceNote->setText(note);
    // An empty label would still take room in the layout, so it is hidden.
    m_choiceNote->setVisible(!note.isEmpty());
}

void TCalculDlg::UpdateLimits()
{
    const Service service = m_service->currentIndex() == 1 ? Service::Horizons : Service::Miriade;
    // Narrowing the range also cuts the number already entered to the new maximum, and going back
    // to the other service does not restore it.
    m_count->setRange(2, MaxDates(service));
    m_countNote->setText(QStringLiteral("(%1 : au plus %2)").arg(ServiceName(service)).arg(MaxDates(service)));
}

// Hidden fields keep their values, so changing the centre and coming back loses nothing. Request()
// copies them in any case; the centre's kind tells which ones count.
void TCalculDlg::UpdateCentre()
{
    m_siteCodeRow->setVisible(m_centre->currentIndex() == 2);
    m_siteCoordinatesRow->setVisible(m_centre->currentIndex() == 3);
}

// Runs when the typing pauses. Nothing is sent for fewer than two characters or for a name the
// program already knows, and a problem with the service's address just means no suggestions.
void TCalculDlg::Suggest()
{
    const QString typed = m_body->text().trimmed();
    if (typed.size() < 2 || KnownBody(typed)) return;
    const ServiceAddress quaero = QuaeroAddress();
    if (!quaero.problem.isEmpty()) return;
    // A suggestion that comes late is of no use, so the limits are short: 5 s of silence, 10 s in
    // all, and 1 << 20 = 1048576 bytes.
    FetchLimits quick;
    quick.silenceMs = 5000;
    quick.totalMs = 10000;
    quick.maxBytes = 1 << 20;
    m_suggestFetch.Start(QuaeroSearchUrl(quaero.url, typed, 8), QStringLiteral("le service des noms de l'IMCCE"),
                         quick);
}

// The trimmed text is what is looked up, checked and saved, so " Mars " counts as "Mars"
// throughout.
QString TCalculDlg::TypedBody() const { return m_body->text().trimmed(); }

// Built afresh from the widgets at each call, and not validated: the callers run ChoiceProblem()
// or RequestProblem() on it.
EphemerisRequest TCalculDlg::Request() const
{
    EphemerisRequest r;
    r.service = m_service->currentIndex() == 1 ? Service::Horizons : Service::Miriade;
    const QString typed = TypedBody();
    // A known name wins over a suggestion. Suggestions are matched exactly, capitals included;
    // when neither fits, the body stays empty.
    if (const std::optional<Body> known = KnownBody(typed))
        r.body = *known;
    else if (m_suggested.contains(typed))
        r.body = m_suggested.value(typed);
    // The clock reading is always labelled UTC, even for TT: 12:00 in TT goes as 12:00 with the
    // scale set to Tt. No conversion is made here.
    QDateTime first = m_first->dateTime();
    first.setTimeZone(QTimeZone::utc());
    r.first = first;
    r.step.count = m_stepCount->value();
    r.step.unit = static_cast<StepUnit>(m_stepUnit->currentIndex());
    r.count = m_count->value();
    r.scale = m_scale->currentIndex() == 1 ? TimeScale::Tt : TimeScale::Utc;
    r.coordinates = static_cast<Coordinates>(m_coordinates->currentIndex());
    r.centre.kind = static_cast<Centre::Kind>(m_centre->currentIndex());
    // Codes may hold a letter: "g96" is sent as "G96".
    r.centre.code = m_siteCode->text().trimmed().toUpper();
    r.centre.longitude = m_longitude->value();
    r.centre.latitude = m_latitude->value();
    r.centre.altitude = m_altitude->value();
    return r;
}

void TCalculDlg::CopyAddress()
{
    const EphemerisRequest r = Request();
    QString problem = RequestProblem(r);
    // A typed but unresolved name replaces whatever RequestProblem() said, since the user can mend
    // it at once by picking a suggestion. With nothing typed, the general message stands.
    if (r.body.miriade.isEmpty() && r.body.horizons.isEmpty() && !TypedBody().isEmpty())
        problem = QStringLiteral(
                      "le nom « %1 » sera cherché auprès de l'IMCCE à l'envoi : choisir une des suggestions "
                      "pour avoir l'adresse tout de suite")
                      .arg(TypedBody());
    if (!problem.isEmpty()) {
        m_problem->setText(QStringLiteral("Pas d'adresse : ") + problem + u'.');
        return;
    }
    const ServiceAddress base = r.service == Service::Miriade ? MiriadeAddress() : HorizonsAddress();
    // Fully encoded, so that spaces and accents survive the paste into a browser.
    QApplication::clipboard()->setText(RequestUrl(r, base.url).toString(QUrl::FullyEncoded));
    m_problem->setText(
        QStringLiteral("Adresse copiée : la coller dans un navigateur pour voir la réponse du service."));
}

// Without settings, each field takes its default. Numbers out of range are brought back, by clamp
// for the lists and by the spin boxes themselves: a stored "unite" of 7 gives 3, a "pas" of 0
// gives 1.
void TCalculDlg::Load()
{
    auto value = [this](const char* key, const QVariant& fallback) {
        return m_settings ? m_settings->value(kGroup + u'/' + QString::fromLatin1(key), fallback) : fallback;
    };
    m_body->setText(value("corps", QStringLiteral("Mars")).toString());
    const QDateTime today(QDate::currentDate(), QTime(0, 0), QTimeZone::utc());
    QDateTime first = QDateTime::fromString(value("debut", QString()).toString(), Qt::ISODate);
    // Nothing stored, or a date that cannot be read, gives today at midnight.
    if (!first.isValid()) first = today;
    // A stored date without a zone is read as local time; this keeps its clock reading and only
    // changes the zone to UTC.
    first.setTimeZone(QTimeZone::utc());
    m_first->setDateTime(first);
    m_stepCount->setValue(value("pas", 1).toInt());
    m_stepUnit->setCurrentIndex(std::clamp(value("unite", 0).toInt(), 0, 3));
    m_service->setCurrentIndex(std::clamp(value("service", 0).toInt(), 0, 1));
    // The service and its limits must come before the number of dates: a new spin box stops at 99,
    // so a stored 500 would be cut.
    UpdateLimits();
    m_count->setValue(value("nombre", 30).toInt());
    m_scale->setCurrentIndex(std::clamp(value("echelle", 0).toInt(), 0, 1));
    m_coordinates->setCurrentIndex(std::clamp(value("coordonnees", 0).toInt(), 0, 3));
    m_centre->setCurrentIndex(std::clamp(value("centre", 0).toInt(), 0, 3));
    m_siteCode->setText(value("code", QString()).toString());
    m_longitude->setValue(value("longitude", 0.0).toDouble());
    m_latitude->setValue(value("latitude", 0.0).toDouble());
    m_altitude->setValue(value("altitude", 0.0).toDouble());
}

// Only the name of the body is kept, not what a suggestion attached to it: in a new dialog, a name
// the program does not know has to be suggested or resolved again.
void TCalculDlg::Save() const
{
    if (!m_settings) return;
    auto set = [this](const char* key, const QVariant& v) {
        m_settings->setValue(kGroup + u'/' + QString::fromLatin1(key), v);
    };
    set("corps", TypedBody());
    set("debut", m_first->dateTime().toString(Qt::ISODate));
    set("pas", m_stepCount->value());
    set("unite", m_stepUnit->currentIndex());
    set("nombre", m_count->value());
    set("echelle", m_scale->currentIndex());
    set("coordonnees", m_coordinates->currentIndex());
    set("centre", m_centre->currentIndex());
    set("code", m_siteCode->text());
    set("longitude", m_longitude->value());
    set("latitude", m_latitude->value());
    set("altitude", m_altitude->value());
    set("service", m_service->currentIndex());
    // a request not kept is asked again next time: nothing more to say
    SyncSettings(*m_settings);
}

}  // namespace eph
