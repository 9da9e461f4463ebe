#include "decode/vocabulary.h"

#include "model/text_helpers.h"

#include <initializer_list>

namespace eph {

namespace {

enum class Angle { Keep, Set, Clear };
// The graph axis a rule gives the channel.
enum class Axis { None, Distance, Longitude, X, Y };

struct Rule {
    std::initializer_list<const char16_t*> upper;  // U equals one of these
    const char16_t* nom;                           // or Nom equals this (exact case)
    const char16_t* signif;
    const char16_t* newNom = nullptr;    // the variable name, when the rule gives one
    const char16_t* newUnite = nullptr;  // the unit, when the rule gives one
    Angle angle = Angle::Keep;
    Axis axis = Axis::None;
    bool polarGraph = false;                        // sets AngulaireGlb
    const char16_t* heliocentricSignif = nullptr;   // the meaning instead, when HelioCentrique
    ValueForm form = ValueForm::Number;             // how the values are read
    const char16_t* centreUnknownSignif = nullptr;  // the meaning instead, when the table does not say its centre
};

// The rules are tried in this order and every rule that holds applies.
// A rule's test on Nom sees the names given by the rules above it. The
// cartesian rule is one line of the original vocabulary, cut in three here
// because each axis has its own name and graph axis; the three never hold
// together.
// clang-format off
const Rule kRules[] = {
    {{u"DATE"}, nullptr, u"durée en jours depuis le premier point", u"t", u"jour", Angle::Keep, Axis::None, false, nullptr,
     ValueForm::Date},
    // a heading the rules name alike whatever its letter case ("phase",
    // "PHASE"): the same quantity is one variable in every table sent
    {{u"DG"}, nullptr, u"Distance géocentrique", u"Dg"},
    {{u"DGEO"}, nullptr, u"Distance géocentrique", u"Dgeo"},
    {{u"DH"}, nullptr, u"Distance héliocentrique", u"Dh"},
    {{u"DHELIO"}, nullptr, u"Distance héliocentrique", u"Dhelio"},
    {{u"DOBS"}, nullptr, u"Distance entre le centre de l’astre et l’observateur", u"d", nullptr, Angle::Keep,
     Axis::Distance},
    {{u"X", u"PX"}, nullptr, u"position cartésienne", u"x", nullptr, Angle::Clear, Axis::X},
    {{u"Y", u"PY"}, nullptr, u"position cartésienne", u"y", nullptr, Angle::Clear, Axis::Y},
    {{u"Z", u"PZ"}, nullptr, u"position cartésienne", u"z", nullptr, Angle::Clear},
    {{u"ELONG", u"ELONG."}, nullptr, u"Elongation (angle entre les directions Terre/corps et Terre/Soleil)", u"Elong"},
    {{u"LONG"}, u"λ", u"Longitude", u"λ", nullptr, Angle::Set, Axis::Longitude, false, nullptr, ValueForm::Degrees},
    {{u"UTC"}, nullptr, u"Temps universel coordonné (heure en fraction de jour)", u"UTC", u"jour", Angle::Keep,
     Axis::None, false, nullptr, ValueForm::Time},
    {{u"T-L"}, nullptr, u"Temps mis par la lumière pour parcourir la distance séparant l’astre de l’observateur",
     u"TL", u"jour"},
    {{}, u"h", u"Hauteur compté de 0 à 90° à partir de l'horizon"},
    {{}, u"H", u"Angle horaire"},
    {{u"AZ"}, nullptr, u"azimut compté de 0 à 360° à partir du nord", u"Az"},
    {{u"LAT"}, u"β", u"Latitude", u"β", nullptr, Angle::Set, Axis::None, false, nullptr, ValueForm::Degrees},
    {{u"PHASE"}, nullptr, u"angle de phase en degré", u"Phase"},
    {{u"DEC"}, u"δ", u"Déclinaison", u"δ", nullptr, Angle::Set, Axis::None, true, nullptr, ValueForm::Degrees},
    {{u"RA"}, u"α", u"ascension droite", u"α", nullptr, Angle::Set, Axis::Longitude, true, nullptr, ValueForm::Hours},
    {{u"MV", u"VMAG"}, nullptr, u"magnitude visuelle apparente", u"Vmag"},
    {{u"VX"}, nullptr, u"vitesse cartésienne", u"vx"},
    {{u"VY"}, nullptr, u"vitesse cartésienne", u"vy"},
    {{u"VZ"}, nullptr, u"vitesse cartésienne", u"vz"},
    {{u"RV", u"DELDOT"}, nullptr, u"vitesse radiale : variation de la distance à l’observateur", u"vr"},
    {{u"RDOT"}, nullptr, u"variation de la distance au Soleil", u"rdot"},
    {{u"RR"}, nullptr, u"variation de la distance au centre", u"RR"},
    {{u"ILLU%"}, nullptr, u"fraction éclairée du disque", u"Illu"},
    {{u"ANG-DIAM"}, nullptr, u"diamètre apparent", u"Diam"},
    {{u"HECL-LON"}, nullptr, u"longitude écliptique héliocentrique", u"λh", nullptr, Angle::Set},
    {{u"HECL-LAT"}, nullptr, u"latitude écliptique héliocentrique", u"βh", nullptr, Angle::Set},
    {{u"TRU_ANOM"}, nullptr, u"anomalie vraie", u"ν", nullptr, Angle::Set},
    {{u"T-MAG"}, nullptr, u"magnitude totale de la comète", u"Tmag"},
    {{u"N-MAG"}, nullptr, u"magnitude du noyau de la comète", u"Nmag"},
    // a table's "LT" may be a local time: Horizons' light time only
    {{u"LIGHT_TIME", u"1-WAY_DOWN_LT"}, nullptr,
     u"Temps mis par la lumière pour parcourir la distance séparant l’astre de l’observateur", u"TL"},
    {{u"DISTANCE"}, nullptr, u"distance à la terre en unité astronomique", u"r", nullptr, Angle::Keep, Axis::Distance,
     false, u"distance au soleil en unité astronomique", ValueForm::Number, u"distance en unité astronomique"},
};
// clang-format on

// The headings of the services' files, each to the vocabulary's heading
// it stands for (the rules above then name it), letter case aside. Adding a
// column a service writes is one line here.
struct ServiceHeading {
    ServiceVocabulary service;
    const char16_t* heading;
    const char16_t* vocabulary;
    const char16_t* unit = nullptr;  // the unit the service always writes it in, when its file does not say
};
// clang-format off
const ServiceHeading kServiceHeadings[] = {
    // Miriade's text output, today's headings then older ones (R.A, Dec., V.Mag...)
    {ServiceVocabulary::MiriadeText, u"Date UTC", u"Date"}, {ServiceVocabulary::MiriadeText, u"Date TT", u"Date"},
    {ServiceVocabulary::MiriadeText, u"Date", u"Date"},     {ServiceVocabulary::MiriadeText, u"RA", u"RA"},
    {ServiceVocabulary::MiriadeText, u"DEC", u"DEC"},       {ServiceVocabulary::MiriadeText, u"Dobs", u"Dobs"},
    {ServiceVocabulary::MiriadeText, u"Dhelio", u"Dhelio"}, {ServiceVocabulary::MiriadeText, u"VMag", u"VMag"},
    {ServiceVocabulary::MiriadeText, u"Phase", u"Phase"},   {ServiceVocabulary::MiriadeText, u"Elong.", u"Elong."},
    {ServiceVocabulary::MiriadeText, u"Longitude", u"Long"}, {ServiceVocabulary::MiriadeText, u"Latitude", u"Lat"},
    {ServiceVocabulary::MiriadeText, u"px", u"px"},         {ServiceVocabulary::MiriadeText, u"py", u"py"},
    {ServiceVocabulary::MiriadeText, u"pz", u"pz"},         {ServiceVocabulary::MiriadeText, u"R.A", u"RA"},
    {ServiceVocabulary::MiriadeText, u"R.A.", u"RA"},       {ServiceVocabulary::MiriadeText, u"Dec.", u"DEC"},
    {ServiceVocabulary::MiriadeText, u"V.Mag", u"VMag"},    {ServiceVocabulary::MiriadeText, u"Mv", u"VMag"},
    {ServiceVocabulary::MiriadeText, u"Distance", u"Distance"},
    // Miriade's VOTable: the UCD's first word. Distances share one UCD and
    // are told apart by their names (below). The last two are written so
    // by Miriade, beside the IVOA's list (pos.ecliptic.lon, phot.mag).
    {ServiceVocabulary::VoTableUcd, u"time.epoch", u"Date"},      {ServiceVocabulary::VoTableUcd, u"pos.eq.ra", u"RA"},
    {ServiceVocabulary::VoTableUcd, u"pos.eq.dec", u"DEC"},       {ServiceVocabulary::VoTableUcd, u"pos.ecliptic.lon", u"Long"},
    {ServiceVocabulary::VoTableUcd, u"pos.ecliptic.lat", u"Lat"}, {ServiceVocabulary::VoTableUcd, u"pos.cartesian.x", u"px"},
    {ServiceVocabulary::VoTableUcd, u"pos.cartesian.y", u"py"},   {ServiceVocabulary::VoTableUcd, u"pos.cartesian.z", u"pz"},
    {ServiceVocabulary::VoTableUcd, u"phot.mag", u"VMag"},        {ServiceVocabulary::VoTableUcd, u"pos.phaseAng", u"Phase"},
    {ServiceVocabulary::VoTableUcd, u"pos.angDistance", u"Elong."}, {ServiceVocabulary::VoTableUcd, u"pos.ecliptic.long", u"Long"},
    {ServiceVocabulary::VoTableUcd, u"em.opt.V", u"VMag"},
    // the VOTable's distances by name, current then older (2019)
    {ServiceVocabulary::VoTableDistance, u"Dobs", u"Dobs"},       {ServiceVocabulary::VoTableDistance, u"Dhelio", u"Dhelio"},
    {ServiceVocabulary::VoTableDistance, u"Distance", u"Distance"},
    {ServiceVocabulary::VoTableDistance, u"Distance to observer", u"Dobs"},
    {ServiceVocabulary::VoTableDistance, u"Heliocentric distance", u"Dhelio"},
    // JPL Horizons
    {ServiceVocabulary::Horizons, u"delta", u"Dobs"},   {ServiceVocabulary::Horizons, u"r", u"Dhelio"},
    {ServiceVocabulary::Horizons, u"APmag", u"VMag", u"mag"},
    {ServiceVocabulary::Horizons, u"S-O-T", u"Elong."}, {ServiceVocabulary::Horizons, u"S-T-O", u"Phase"},
    {ServiceVocabulary::Horizons, u"ObsEcLon", u"Long"}, {ServiceVocabulary::Horizons, u"ObsEcLat", u"Lat"},
    {ServiceVocabulary::Horizons, u"X", u"px"},         {ServiceVocabulary::Horizons, u"Y", u"py"},
    {ServiceVocabulary::Horizons, u"Z", u"pz"},
    // what depends on the table's output units (distances, velocities,
    // light time) is said by the reader
    {ServiceVocabulary::Horizons, u"VX", u"VX"}, {ServiceVocabulary::Horizons, u"VY", u"VY"},
    {ServiceVocabulary::Horizons, u"VZ", u"VZ"}, {ServiceVocabulary::Horizons, u"RR", u"RR"},
    {ServiceVocabulary::Horizons, u"RG", u"Distance"}, {ServiceVocabulary::Horizons, u"LT", u"light_time"},
    {ServiceVocabulary::Horizons, u"deldot", u"deldot", u"km/s"},
    {ServiceVocabulary::Horizons, u"rdot", u"rdot", u"km/s"},
    {ServiceVocabulary::Horizons, u"Illu%", u"Illu%", u"%"},
    {ServiceVocabulary::Horizons, u"Ang-diam", u"Ang-diam", u"\""},
    {ServiceVocabulary::Horizons, u"hEcl-Lon", u"hEcl-Lon", u"deg"},
    {ServiceVocabulary::Horizons, u"hEcl-Lat", u"hEcl-Lat", u"deg"},
    {ServiceVocabulary::Horizons, u"Tru_Anom", u"Tru_Anom", u"deg"},
    {ServiceVocabulary::Horizons, u"T-mag", u"T-mag", u"mag"},
    {ServiceVocabulary::Horizons, u"N-mag", u"N-mag", u"mag"},
    {ServiceVocabulary::Horizons, u"1-way_down_LT", u"1-way_down_LT", u"min"},
    // Miriade's velocities
    {ServiceVocabulary::MiriadeText, u"vx", u"vx"}, {ServiceVocabulary::MiriadeText, u"vy", u"vy"},
    {ServiceVocabulary::MiriadeText, u"vz", u"vz"},
};
// clang-format on

// Headings as teachers write them in French, folded (capitals, no accent,
// single blanks), each to the English heading it stands for: "Ascension
// droite", "ascension Droite", "Declinaison" read as RA and DEC.
struct FrenchHeading {
    const char16_t* folded;
    const char16_t* twin;
};
const FrenchHeading kFrenchHeadings[] = {
    {u"HEURE", u"UTC"},      {u"ASCENSION DROITE", u"RA"}, {u"AD", u"RA"},        {u"DECLINAISON", u"DEC"},
    {u"LONGITUDE", u"Long"}, {u"LATITUDE", u"Lat"},        {u"MAGNITUDE", u"Mv"}, {u"ELONGATION", u"Elong"},
};

// A heading in capitals, without accents, its blanks made single.
QString Folded(QStringView heading)
{
    const QString decomposed = heading.trimmed().toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (IsBlank(c)) {
            if (!out.endsWith(u' ')) out.append(u' ');
            continue;
        }
        out.append(c.toUpper());
    }
    return out;
}

// The heading a rule is tried on: the English twin of a French heading,
// else the heading itself.
QString RuleHeading(const QString& heading)
{
    // The French headings are of 2 to 16 characters with their blanks and
    // accents (those of a file may be of millions, whose folding would cost
    // as much as the table): longer ones are not folded.
    if (heading.size() <= 40) {
        const QString folded = Folded(heading);
        for (const FrenchHeading& f : kFrenchHeadings)
            if (folded == QStringView(f.folded)) return QString::fromUtf16(f.twin);
    }
    return heading;
}

// Units as the files write them, to the unit sent, letter case aside: "AU"
// and "Deg" are the astronomical unit and the degree too.
struct UnitRewrite {
    const char16_t* written;
    const char16_t* sent;
};
const UnitRewrite kUnitRewrites[] = {
    {u"deg", u"°"}, {u"au", u"ua"}, {u"au/d", u"ua/j"}, {u"km/d", u"km/j"}, {u"undefined", u""}};

// Headings that are never sent.
const char16_t* const kExcluded[] = {u"DIST-DOT", u"TT", u"VR", u"TSL", u"TT - UTC"};

bool Holds(const Rule& rule, const QString& U, const QString& nom)
{
    for (const char16_t* u : rule.upper)
        if (U == QStringView(u)) return true;
    return rule.nom && nom == QStringView(rule.nom);
}

void Apply(const Rule& rule, Tvoie& v, Acquisition& acq, int i)
{
    const char16_t* signif = rule.centreUnknownSignif && !acq.CentreKnown    ? rule.centreUnknownSignif
                             : rule.heliocentricSignif && acq.HelioCentrique ? rule.heliocentricSignif
                                                                             : rule.signif;
    v.Signif = QString::fromUtf16(signif);
    if (rule.newNom) v.Nom = QString::fromUtf16(rule.newNom);
    if (rule.newUnite) v.Unite = QString::fromUtf16(rule.newUnite);
    // A distance in kilometres (Horizons' "KM-S" tables) is not in the
    // astronomical unit the meaning names.
    static const QString kInAu = QStringLiteral(" en unité astronomique");
    if (v.Signif.endsWith(kInAu) && !v.Unite.isEmpty() && v.Unite.compare(u"ua", Qt::CaseInsensitive) != 0 &&
        v.Unite.compare(u"au", Qt::CaseInsensitive) != 0)
        v.Signif.chop(kInAu.size());
    if (rule.angle != Angle::Keep) v.Angulaire = rule.angle == Angle::Set;
    switch (rule.axis) {
    case Axis::None:
        break;
    case Axis::Distance:
        acq.iDistance = i;
        break;
    case Axis::Longitude:
        acq.iLongitude = i;
        break;
    case Axis::X:
        acq.iX = i;
        break;
    case Axis::Y:
        acq.iY = i;
        break;
    }
    if (rule.polarGraph) acq.AngulaireGlb = true;
    v.Utile = true;
}

}  // namespace

namespace {
const ServiceHeading* FindServiceHeading(ServiceVocabulary service, QStringView heading)
{
    for (const ServiceHeading& h : kServiceHeadings)
        if (h.service == service && heading.compare(QStringView(h.heading), Qt::CaseInsensitive) == 0) return &h;
    return nullptr;
}
}  // namespace

QString VocabularyHeading(ServiceVocabulary service, QStringView heading)
{
    const ServiceHeading* h = FindServiceHeading(service, heading);
    return h ? QString::fromUtf16(h->vocabulary) : QString();
}

QString ServiceUnit(ServiceVocabulary service, QStringView heading)
{
    const ServiceHeading* h = FindServiceHeading(service, heading);
    return h && h->unit ? QString::fromUtf16(h->unit) : QString();
}

ValueForm FormOf(const QString& headingOrName)
{
    const QString U = UpperCase(RuleHeading(headingOrName));
    for (const Rule& rule : kRules)
        if (Holds(rule, U, headingOrName) || (rule.newNom && headingOrName == QStringView(rule.newNom)))
            return rule.form;
    return ValueForm::Number;
}

QStringList IdentifyColumns(Acquisition& acq)
{
    QStringList unknown;
    int distance = -1;  // the polar graph's radius, when a column is one
    const auto channels = acq.Channels();
    for (size_t c = 0; c < channels.size(); ++c) {
        Tvoie& v = channels[c];
        const int i = static_cast<int>(c);
        for (const UnitRewrite& r : kUnitRewrites)
            if (v.Unite.compare(QStringView(r.written), Qt::CaseInsensitive) == 0) v.Unite = QString::fromUtf16(r.sent);

        const QString U = UpperCase(RuleHeading(v.Nom));
        v.Utile = false;
        bool excluded = v.Nom.contains(u'Δ');
        for (const char16_t* e : kExcluded)
            excluded = excluded || U == QStringView(e);
        if (excluded) continue;

        for (const Rule& rule : kRules) {
            if (!Holds(rule, U, v.Nom)) continue;
            Apply(rule, v, acq, i);
            if (rule.axis == Axis::Distance) distance = i;
        }
        if (!v.Utile) unknown << v.Nom;
    }

    // The graph the document proposes. A longitude (α, λ) and a distance
    // are the polar graph's angle and radius. Without both, the polar graph
    // would draw some other channel (a magnitude, a declination) as one of
    // them, or name channels the document does not send: a cartesian table
    // (x and y) gets y against x, any other the first sent channel against
    // t, or against the first sent channel when there is no t.
    bool x = false, y = false, angular = false;
    int t = -1, first = -1, second = -1;  // t, then the first two other sent channels
    for (size_t c = 0; c < channels.size(); ++c) {
        const Tvoie& v = channels[c];
        if (!v.Utile) continue;
        x = x || v.Nom == u"x";
        y = y || v.Nom == u"y";
        angular = angular || v.Nom == u"α" || v.Nom == u"λ";
        const int i = static_cast<int>(c);
        if (t < 0 && v.Nom == u"t")
            t = i;
        else if (first < 0)
            first = i;
        else if (second < 0)
            second = i;
    }
    if (angular && distance >= 0) return unknown;
    if (x && y) {
        acq.AngulaireGlb = false;
        return unknown;
    }
    const int horizontal = t >= 0 ? t : first, vertical = t >= 0 ? first : second;
    if (vertical >= 0) {
        acq.iX = horizontal;
        acq.iY = vertical;
        acq.AngulaireGlb = false;
    }
    return unknown;
}

QStringList NameEachChannelOnce(Acquisition& acq, const QStringList& labels)
{
    QStringList notes;
    QStringList taken{acq.VoieDateTexte.Nom};
    const auto channels = acq.Channels();
    for (size_t c = 0; c < channels.size(); ++c) {
        Tvoie& v = channels[c];
        if (!v.Utile) continue;
        if (!taken.contains(v.Nom)) {
            taken << v.Nom;
            continue;
        }
        QString name;
        for (int n = 2; name.isEmpty() || taken.contains(name); ++n)
            name = v.Nom + u'_' + QString::number(n);
        const qsizetype i = static_cast<qsizetype>(c);
        notes << QStringLiteral("deux colonnes sont nommées %1 : la %2 est envoyée sous le nom %3")
                     .arg(v.Nom, i < labels.size() ? labels[i] : QStringLiteral("colonne %1").arg(i + 1), name);
        v.Nom = name;
        taken << name;
    }
    return notes;
}

}  // namespace eph
