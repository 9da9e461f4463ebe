// The bodies' names for each service (request/names.h).

#include "request/names.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace eph {

namespace {

struct KnownName {
    const char16_t* names;  // the names it is typed as, folded, "|"-separated
    const char16_t* label;
    const char16_t* miriade;
    const char16_t* horizons;
};

// The bodies teachers ask most, under their French and English names.
// Horizons numbers the major bodies (399 the Earth, 301 the Moon); a ";"
// after a name or a number asks for a small body.
const KnownName kKnown[] = {
    {u"soleil|sun", u"Soleil", u"p:Sun", u"10"},        {u"mercure|mercury", u"Mercure", u"p:Mercury", u"199"},
    {u"venus", u"Vénus", u"p:Venus", u"299"},           {u"terre|earth", u"Terre", u"p:Earth", u"399"},
    {u"lune|moon", u"Lune", u"s:Moon", u"301"},         {u"mars", u"Mars", u"p:Mars", u"499"},
    {u"jupiter", u"Jupiter", u"p:Jupiter", u"599"},     {u"saturne|saturn", u"Saturne", u"p:Saturn", u"699"},
    {u"uranus", u"Uranus", u"p:Uranus", u"799"},        {u"neptune", u"Neptune", u"p:Neptune", u"899"},
    {u"pluton|pluto", u"Pluton", u"dp:Pluto", u"999"},  {u"phobos", u"Phobos", u"s:Phobos", u"401"},
    {u"deimos", u"Déimos", u"s:Deimos", u"402"},        {u"io", u"Io", u"s:Io", u"501"},
    {u"europe|europa", u"Europe", u"s:Europa", u"502"}, {u"ganymede", u"Ganymède", u"s:Ganymede", u"503"},
    {u"callisto", u"Callisto", u"s:Callisto", u"504"},  {u"titan", u"Titan", u"s:Titan", u"606"},
    {u"ceres", u"Cérès", u"dp:Ceres", u"1;"},           {u"pallas", u"Pallas", u"a:Pallas", u"2;"},
    {u"junon|juno", u"Junon", u"a:Juno", u"3;"},        {u"vesta", u"Vesta", u"a:Vesta", u"4;"},
    {u"eris", u"Éris", u"dp:Eris", u"136199;"},         {u"halley|1p|1p/halley", u"1P/Halley", u"c:1P", u"DES=1P;CAP"},
};

Body Known(const KnownName& k)
{
    return {QString::fromUtf16(k.label), QString::fromUtf16(k.miriade), QString::fromUtf16(k.horizons)};
}

QString FrenchType(const QString& type)
{
    if (type == u"Planet") return QStringLiteral("planète");
    if (type == u"Dwarf Planet") return QStringLiteral("planète naine");
    if (type == u"Satellite") return QStringLiteral("satellite");
    if (type == u"Asteroid") return QStringLiteral("astéroïde");
    if (type == u"Comet") return QStringLiteral("comète");
    if (type == u"Interstellar Object") return QStringLiteral("objet interstellaire");
    if (type == u"Spacecraft") return QStringLiteral("engin spatial");
    if (type == u"Star") return QStringLiteral("étoile");
    return type;
}

// The start of Miriade's names for bodies of a quaero type.
QString MiriadePrefix(const QString& type)
{
    if (type == u"Planet") return QStringLiteral("p:");
    if (type == u"Dwarf Planet") return QStringLiteral("dp:");
    if (type == u"Satellite") return QStringLiteral("s:");
    if (type == u"Asteroid") return QStringLiteral("a:");
    return QStringLiteral("c:");
}

// A designation as Horizons writes it: quaero writes its blanks as "_"
// ("C/1995_O1", "2021_JB32").
QString HorizonsDesignation(const QString& id) { return QString(id).replace(u'_', u' '); }

// Whether a designation is a periodic comet's ("2P", "73P-B"): Horizons
// then gives the apparition closest to now (CAP).
bool IsPeriodicComet(const QString& designation)
{
    static const QRegularExpression periodic(QStringLiteral("^\\d{1,4}P(-[A-Z]{1,2})?$"));
    return periodic.match(designation).hasMatch();
}

// A provisional designation ("2021 JB32", "1997 XF11").
bool IsProvisional(const QString& designation)
{
    static const QRegularExpression provisional(QStringLiteral("^\\d{4} [A-Z]{2}\\d*$"));
    return provisional.match(designation).hasMatch();
}

}  // namespace

QString FoldedName(QStringView name)
{
    QString out;
    for (QChar c : name.toString().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out.append(c.toLower());
    return out.trimmed();
}

std::optional<Body> KnownBody(QStringView typed)
{
    const QString folded = FoldedName(typed);
    if (folded.isEmpty()) return std::nullopt;
    for (const KnownName& k : kKnown)
        for (QStringView name : QStringView(k.names).split(u'|'))
            if (folded == name) return Known(k);
    const QString text = PlainText(typed.trimmed().toString());
    // a periodic comet: "2P", "2P/Encke", "67P/Churyumov-Gerasimenko"
    static const QRegularExpression periodic(QStringLiteral("^(\\d{1,4})P(?:/.*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = periodic.match(text); m.hasMatch()) {
        const QString designation = m.captured(1) + u'P';
        return Body{text, QStringLiteral("c:") + designation, QStringLiteral("DES=%1;CAP").arg(designation)};
    }
    // a numbered asteroid: "433"
    static const QRegularExpression number(QStringLiteral("^\\d{1,7}$"));
    if (number.match(text).hasMatch())
        return Body{QStringLiteral("(%1)").arg(text), QStringLiteral("a:") + text, text + u';'};
    return std::nullopt;
}

QUrl QuaeroSearchUrl(const QUrl& base, const QString& typed, int limit)
{
    QUrl url = base;
    url.setPath(url.path() + QStringLiteral("/sso/search"));
    SetEncodedQuery(url, {{QStringLiteral("q"), typed.trimmed()}, {QStringLiteral("limit"), QString::number(limit)}});
    return url;
}

QString BodyMatch::Description() const { return QStringLiteral("%1 (%2)").arg(name, FrenchType(type)); }

QList<BodyMatch> ParseQuaeroMatches(const QByteArray& json, QString& error, QStringList* withoutEphemeris)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (doc.isNull() || !doc.isObject()) {
        error =
            QStringLiteral("la réponse du service des noms de l'IMCCE n'est pas lisible (%1)").arg(parse.errorString());
        return {};
    }
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    if (!data.isArray()) {
        error = QStringLiteral("la réponse du service des noms de l'IMCCE ne contient pas de liste de corps");
        return {};
    }
    QList<BodyMatch> matches;
    for (const QJsonValue& v : data.toArray()) {
        const QJsonObject o = v.toObject();
        BodyMatch m;
        m.name = PlainText(o.value(QStringLiteral("name")).toString());
        m.type = o.value(QStringLiteral("type")).toString();
        const QString id = o.value(QStringLiteral("id")).toString();
        if (m.name.isEmpty() || id.isEmpty()) continue;
        // a spacecraft, a star: not an ephemeris the services give here
        if (m.type != u"Planet" && m.type != u"Satellite" && m.type != u"Dwarf Planet" && m.type != u"Asteroid" &&
            m.type != u"Comet" && m.type != u"Interstellar Object") {
            if (withoutEphemeris) *withoutEphemeris << m.Description();
            continue;
        }
        const QString designation = HorizonsDesignation(id);
        m.body.label = m.name;
        // a body the program knows by name, of the same kind (the asteroid
        // 85 Io is not Jupiter's satellite)
        const std::optional<Body> known = KnownBody(m.name);
        if (known && m.type != u"Comet" && known->miriade.startsWith(MiriadePrefix(m.type))) {
            m.body = *known;
            m.body.label = m.name;
        } else if (m.type == u"Planet") {
            m.body.miriade = QStringLiteral("p:") + id;
            m.body.horizons = m.name;
        } else if (m.type == u"Satellite") {
            m.body.miriade = QStringLiteral("s:") + id;
            m.body.horizons = m.name;
        } else if (m.type == u"Dwarf Planet") {
            m.body.miriade = QStringLiteral("dp:") + id;
            m.body.horizons = m.name + u';';
        } else if (m.type == u"Asteroid") {
            m.body.miriade = QStringLiteral("a:") + id;
            // a provisional designation asked as such, not as a name
            m.body.horizons = IsProvisional(designation) ? QStringLiteral("DES=%1;").arg(designation) : m.name + u';';
        } else if (m.type == u"Interstellar Object") {
            // Horizons by its designation ("1I"); Miriade's name for it is
            // not one the program knows
            m.body.horizons = QStringLiteral("DES=%1;").arg(designation);
        } else {
            m.body.miriade = QStringLiteral("c:") + id;
            m.body.horizons = IsPeriodicComet(designation) ? QStringLiteral("DES=%1;CAP").arg(designation)
                                                           : QStringLiteral("DES=%1;").arg(designation);
        }
        matches.append(m);
    }
    return matches;
}

}  // namespace eph
