// The addresses that ask an ephemeris of Miriade (IMCCE) and of JPL
// Horizons, from the parameters their documentation describes: Miriade's
// ephemcc ("-name", "-ep", "-nbd", "-step"...), Horizons' API (COMMAND,
// EPHEM_TYPE, CENTER, START_TIME... each value between single quotes).
// docs/demandes.md lists the choices and the parameters they give.

#include "request/ask.h"

#include <QLocale>
#include <QRegularExpression>

namespace eph {

namespace {

const char* const kMiriadeDefault = "https://ssp.imcce.fr/webservices/miriade/api/ephemcc.php";
const char* const kHorizonsDefault = "https://ssd.jpl.nasa.gov/api/horizons.api";
const char* const kQuaeroDefault = "https://api.ssodnet.imcce.fr/quaero/1";

// The built-in address is returned without going through IsAllowedAddress, so a new default has to
// satisfy that rule by itself. On refusal the url is empty and only the problem is filled;
// otherwise the problem is empty.
ServiceAddress AddressFrom(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable and one set to nothing both read as empty, so both give the default.
    if (value.isEmpty()) return {QUrl(QString::fromLatin1(fallback)), QString()};
    // Strict parsing makes a malformed value invalid, where the tolerant mode would try to repair
    // it and ask another address than the one typed.
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || !IsAllowedAddress(url))
        return {QUrl(), QStringLiteral("l'adresse de test %1 (« %2 ») n'est ni en https ni sur http://127.0.0.1")
                            .arg(QString::fromLatin1(variable), value)};
    return {url, QString()};
}

// Fixed notation with a point, whatever the user's locale, and no exponent: Number(2.35, 6) gives
// "2.350000". A decimal comma would split the value in Horizons' SITE_COORD, whose parts are
// separated by commas.
QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Horizons' values go between single quotes.
QString Quoted(const QString& value) { return u'\'' + value + u'\''; }

// The body between double quotes, as the clients that work send it: a
// name holds single quotes ('Oumuamua), never double ones, which are
// dropped so that nothing can end the value early.
QString QuotedBody(QString value) { return u'"' + value.remove(u'"') + u'"'; }

// The count and one letter, without a blank: 10 minutes give "10m". The final branch stands for
// seconds.
QString MiriadeStep(const Step& s)
{
    const char16_t* unit = s.unit == StepUnit::Day      ? u"d"
                           : s.unit == StepUnit::Hour   ? u"h"
                           : s.unit == StepUnit::Minute ? u"m"
                                                        : u"s";
    return QString::number(s.count) + QString::fromUtf16(unit);
}

// The text carries no time scale, which is sent apart (TIME_TYPE) for the observer tables.
// Fractions of a second are dropped.
QString HorizonsTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

// The count is widened before it is multiplied: 999999 days, the most ParseStep accepts, make 86
// 399 913 600 seconds, far beyond a 32-bit int.
qint64 Step::Seconds() const
{
    switch (unit) {
    case StepUnit::Day:
        return qint64(count) * 86400;
    case StepUnit::Hour:
        return qint64(count) * 3600;
    case StepUnit::Minute:
        return qint64(count) * 60;
    case StepUnit::Second:
        return count;
    }
    return count;
}

// The whole text must match, blanks aside, in either case. At most six digits are taken, so toInt
// cannot overflow and "1000000j" is refused.
std::optional<Step> ParseStep(QStringView text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,6})\\s*(j|d|h|min|m|s)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.toString());
    if (!m.hasMatch()) return std::nullopt;
    Step s;
    s.count = m.captured(1).toInt();
    // The pattern takes no sign, so zero is the only count refused here ("0h").
    if (s.count <= 0) return std::nullopt;
    const QString unit = m.captured(2).toLower();
    // What is left for the last branch is "m" and "min", both minutes.
    s.unit = unit == u"j" || unit == u"d" ? StepUnit::Day
             : unit == u"h"               ? StepUnit::Hour
             : unit == u"s"               ? StepUnit::Second
                                          : StepUnit::Minute;
    return s;
}

QString StepText(const Step& s)
{
    // French keeps the singular for 1.
    const bool many = s.count > 1;
    switch (s.unit) {
    case StepUnit::Day:
        return QStringLiteral("%1 %2").arg(s.count).arg(many ? QStringLiteral("jours") : QStringLiteral("jour"));
    case StepUnit::Hour:
        return QStringLiteral("%1 %2").arg(s.count).arg(many ? QStringLiteral("heures") : QStringLiteral("heure"));
    case StepUnit::Minute:
        return QStringLiteral("%1 %2").arg(s.count).arg(many ? QStringLiteral("minutes") : QStringLiteral("minute"));
    case StepUnit::Second:
        return QStringLiteral("%1 %2").arg(s.count).arg(many ? QStringLiteral("secondes") : QStringLiteral("seconde"));
    }
    return QString();
}

// The forms are tried in order: the names, an observatory code, then three coordinates. The first
// that fits decides, so a new form must not shadow a later one.
std::optional<Centre> ParseCentre(QStringView text)
{
    const QString t = text.trimmed().toString();
    const QString folded = t.toLower();
    Centre c;
    // A new Centre is already geocentric, so it is returned as it is. "500" must be caught here:
    // it also fits the code pattern below, and as a SiteCode it would count as a site and let
    // ChoiceProblem accept azimuth and height.
    if (folded == u"géocentre" || folded == u"geocentre" || folded == u"terre" || folded == u"500") return c;
    if (folded == u"héliocentre" || folded == u"heliocentre" || folded == u"soleil") {
        c.kind = Centre::Kind::Heliocentre;
        return c;
    }
    // Three characters, the first a digit or a letter, the others digits. The text is put in
    // capitals first, so "i41" is kept as "I41".
    static const QRegularExpression code(QStringLiteral("^[0-9A-Z][0-9]{2}$"));
    if (code.match(t.toUpper()).hasMatch()) {
        c.kind = Centre::Kind::SiteCode;
        c.code = t.toUpper();
        return c;
    }
    // "longitude, latitude, altitude" with points as decimal marks
    const QStringList parts = t.split(u',');
    // Decimal commas are refused by this count: "2,35, 48,85, 35" splits into five parts, "2.35,
    // 48.85, 35" into three.
    if (parts.size() != 3) return std::nullopt;
    bool ok[3] = {};
    const double lon = parts[0].trimmed().toDouble(&ok[0]);
    const double lat = parts[1].trimmed().toDouble(&ok[1]);
    const double alt = parts[2].trimmed().toDouble(&ok[2]);
    // Longitudes may be counted from -180 to 180 or from 0 to 360. The value is kept as typed: 358
    // is not turned into -2.
    if (!ok[0] || !ok[1] || !ok[2] || lon < -180 || lon > 360 || lat < -90 || lat > 90 || alt < -500 || alt > 9000)
        return std::nullopt;
    c.kind = Centre::Kind::SiteCoordinates;
    c.longitude = lon;
    c.latitude = lat;
    c.altitude = alt;
    return c;
}

// Rounded for reading, to four decimals of a degree and whole metres. The addresses are built from
// the Centre itself, with more decimals, not from this text.
QString CentreText(const Centre& c)
{
    switch (c.kind) {
    case Centre::Kind::Geocentre:
        return QStringLiteral("géocentre");
    case Centre::Kind::Heliocentre:
        return QStringLiteral("héliocentre");
    case Centre::Kind::SiteCode:
        return QStringLiteral("site %1").arg(c.code);
    case Centre::Kind::SiteCoordinates:
        return QStringLiteral("site de longitude %1°, latitude %2°, altitude %3 m")
            .arg(Number(c.longitude, 4), Number(c.latitude, 4), Number(c.altitude, 0));
    }
    return QString();
}

int MaxDates(Service service) { return service == Service::Miriade ? kMiriadeMaxDates : kHorizonsMaxDates; }

QString ServiceName(Service service)
{
    return service == Service::Miriade ? QStringLiteral("Miriade") : QStringLiteral("JPL Horizons");
}

// Two cases are told apart: a body with no name at either service, and one that only the other
// service can be asked for. The remaining checks are those of ChoiceProblem.
QString RequestProblem(const EphemerisRequest& r)
{
    if (r.body.miriade.isEmpty() && r.body.horizons.isEmpty()) return QStringLiteral("aucun corps n'est choisi");
    if ((r.service == Service::Miriade ? r.body.miriade : r.body.horizons).isEmpty())
        return QStringLiteral("%1 ne connaît pas ce corps sous un nom que le programme sait lui donner")
            .arg(ServiceName(r.service));
    return ChoiceProblem(r);
}

// The checks stop at the first failure, so one reason is given at a time.
QString ChoiceProblem(const EphemerisRequest& r)
{
    // Tested before the year, which means nothing for an invalid date.
    if (!r.first.isValid()) return QStringLiteral("la première date n'est pas une date");
    // These years have four digits, as the "yyyy" of the address formats expects.
    if (r.first.date().year() < 1000 || r.first.date().year() > 2999)
        return QStringLiteral("la première date doit être entre l'an 1000 et l'an 2999");
    if (r.step.count <= 0) return QStringLiteral("le pas doit être d'au moins une unité");
    // HorizonsUrl relies on this too: it sends count - 1 as the number of intervals for a step in
    // seconds, which a single date would make 0.
    if (r.count < 2) return QStringLiteral("il faut au moins 2 dates pour un tableau");
    if (r.count > MaxDates(r.service))
        return QStringLiteral("%1 calcule au plus %2 dates : un pas plus grand, ou deux demandes l'une après l'autre")
            .arg(ServiceName(r.service))
            .arg(MaxDates(r.service));
    // The geocentre and the heliocentre have no horizon to measure a height from; both kinds of
    // site pass.
    if (r.coordinates == Coordinates::Local && !r.centre.IsSite())
        return QStringLiteral(
            "l'azimut et la hauteur se calculent depuis un lieu : choisir un site (code IAU, ou longitude, latitude "
            "et altitude)");
    return QString();
}

// The host is compared as text, so "localhost" is refused over http. The port is not looked at,
// and a test server may use whichever it likes.
bool IsAllowedAddress(const QUrl& url)
{
    if (url.scheme() == u"https") return !url.host().isEmpty();
    return url.scheme() == u"http" && url.host() == u"127.0.0.1";
}

// The environment is read again at each call; nothing is kept between calls.
ServiceAddress MiriadeAddress() { return AddressFrom("EPH_MIRIADE_URL", kMiriadeDefault); }
ServiceAddress HorizonsAddress() { return AddressFrom("EPH_HORIZONS_URL", kHorizonsDefault); }
ServiceAddress QuaeroAddress() { return AddressFrom("EPH_QUAERO_URL", kQuaeroDefault); }

// Each control character gives one blank, so the length does not change: a CR LF pair becomes two
// blanks. The ranges are those below 0x20, DEL, and 0x80 to 0x9F.
QString PlainText(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) c = u' ';
    return text;
}

// Replaces the query the address had, if any, and keeps the order of the items. A Horizons body
// sent as "DES=2P;CAP" between double quotes becomes %22DES%3D2P%3BCAP%22.
void SetEncodedQuery(QUrl& url, const QueryItems& items)
{
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) query += '&';
        // ":", "/", "@" and "," mean nothing in a query's value to a server,
        // and keep the address readable where it is shown (« Copier
        // l'adresse »)
        query += QUrl::toPercentEncoding(name, ":/@,") + '=' + QUrl::toPercentEncoding(value, ":/@,");
    }
    // The text is already encoded, hence plain ASCII, and the strict mode takes its percent signs
    // as encoding rather than as characters to repair.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
}

// Nothing is checked here: the request is expected to have passed RequestProblem.
QUrl MiriadeUrl(const EphemerisRequest& r, const QUrl& base)
{
    QueryItems q;
    q.append({QStringLiteral("-name"), r.body.miriade});
    // The date is written without its scale, which "-tscale" gives below; the two must stay in
    // agreement.
    q.append({QStringLiteral("-ep"), r.first.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))});
    q.append({QStringLiteral("-nbd"), QString::number(r.count)});
    q.append({QStringLiteral("-step"), MiriadeStep(r.step)});
    q.append({QStringLiteral("-tscale"), r.scale == TimeScale::Tt ? QStringLiteral("TT") : QStringLiteral("UTC")});
    QString observer;
    switch (r.centre.kind) {
    case Centre::Kind::Geocentre:
        observer = QStringLiteral("500");
        break;
    case Centre::Kind::Heliocentre:
        observer = QStringLiteral("@sun");
        break;
    case Centre::Kind::SiteCode:
        observer = r.centre.code;
        break;
    case Centre::Kind::SiteCoordinates:
        // longitude (east positive), latitude in degrees, altitude in metres
        observer = QStringLiteral("%1 %2 %3")
                       .arg(Number(r.centre.longitude, 6), Number(r.centre.latitude, 6), Number(r.centre.altitude, 1));
        break;
    }
    q.append({QStringLiteral("-observer"), observer});
    q.append({QStringLiteral("-theory"), QStringLiteral("INPOP")});
    q.append({QStringLiteral("-teph"), QStringLiteral("1")});
    // Equatorial and ecliptic share the type 1; "-rplane" below tells them apart.
    const char16_t* tcoor = r.coordinates == Coordinates::Rectangular ? u"2"
                            : r.coordinates == Coordinates::Local     ? u"3"
                                                                      : u"1";
    q.append({QStringLiteral("-tcoor"), QString::fromUtf16(tcoor)});
    // the rectangular coordinates in the ecliptic of J2000, as Horizons
    // gives them: one plane for one choice
    q.append(
        {QStringLiteral("-rplane"), r.coordinates == Coordinates::Ecliptic || r.coordinates == Coordinates::Rectangular
                                        ? QStringLiteral("2")
                                        : QStringLiteral("1")});
    q.append({QStringLiteral("-mime"), QStringLiteral("votable")});
    q.append({QStringLiteral("-output"), QStringLiteral("--jd")});
    q.append({QStringLiteral("-from"), QStringLiteral("Ephemerides")});
    QUrl url = base;
    SetEncodedQuery(url, q);
    return url;
}

QUrl HorizonsUrl(const EphemerisRequest& r, const QUrl& base)
{
    QueryItems q;
    // Quotes the value as it adds it. The format goes without quotes and the body between double
    // ones, so those two are appended directly.
    auto add = [&](const char* name, const QString& value) { q.append({QString::fromLatin1(name), Quoted(value)}); };
    q.append({QStringLiteral("format"), QStringLiteral("text")});
    q.append({QStringLiteral("COMMAND"), QuotedBody(r.body.horizons)});
    add("OBJ_DATA", QStringLiteral("NO"));
    add("MAKE_EPHEM", QStringLiteral("YES"));
    // This choice also decides which group of parameters is added at the end.
    const bool vectors = r.coordinates == Coordinates::Rectangular;
    add("EPHEM_TYPE", vectors ? QStringLiteral("VECTORS") : QStringLiteral("OBSERVER"));
    // The site comes before the "@" and the body it stands on after it: 399 is the Earth, 10 the
    // Sun.
    switch (r.centre.kind) {
    case Centre::Kind::Geocentre:
        add("CENTER", QStringLiteral("500@399"));
        break;
    case Centre::Kind::Heliocentre:
        add("CENTER", QStringLiteral("500@10"));
        break;
    case Centre::Kind::SiteCode:
        add("CENTER", r.centre.code + QStringLiteral("@399"));
        break;
    case Centre::Kind::SiteCoordinates:
        add("CENTER", QStringLiteral("coord@399"));
        add("COORD_TYPE", QStringLiteral("GEODETIC"));
        // longitude east, latitude, altitude in km
        add("SITE_COORD", QStringLiteral("%1,%2,%3")
                              .arg(Number(r.centre.longitude, 6), Number(r.centre.latitude, 6),
                                   Number(r.centre.altitude / 1000.0, 4)));
        break;
    }
    // N dates span N - 1 steps: 30 dates a day apart from 25/12/2024 end on 23/01/2025. The
    // product is made in 64 bits, since Seconds() returns a qint64.
    const QDateTime last = r.first.addSecs(r.step.Seconds() * (r.count - 1));
    add("START_TIME", HorizonsTime(r.first));
    add("STOP_TIME", HorizonsTime(last));
    // Horizons steps in days, hours or minutes; seconds as the number of
    // equal intervals between the first date and the last.
    QString step;
    switch (r.step.unit) {
    case StepUnit::Day:
        step = QStringLiteral("%1 d").arg(r.step.count);
        break;
    case StepUnit::Hour:
        step = QStringLiteral("%1 h").arg(r.step.count);
        break;
    case StepUnit::Minute:
        step = QStringLiteral("%1 m").arg(r.step.count);
        break;
    // A bare number, without a unit: 20 dates 30 s apart span 570 s, sent as 19 intervals of 30 s
    // each.
    case StepUnit::Second:
        step = QString::number(r.count - 1);
        break;
    }
    add("STEP_SIZE", step);
    add("CSV_FORMAT", QStringLiteral("YES"));
    // The vectors are sent no time scale, so the request's choice has no effect on them;
    // AnswerScaleText says TDB for this case.
    if (vectors) {
        add("VEC_TABLE", QStringLiteral("2"));
        add("OUT_UNITS", QStringLiteral("AU-D"));
        add("REF_PLANE", QStringLiteral("ECLIPTIC"));
        add("REF_SYSTEM", QStringLiteral("ICRF"));
    } else {
        add("TIME_TYPE", r.scale == TimeScale::Tt ? QStringLiteral("TT") : QStringLiteral("UT"));
        // 1 right ascension and declination, 4 azimuth and elevation, 31
        // ecliptic longitude and latitude; 9 magnitude, 19 and 20 the
        // distances to the Sun and to the observer, 23 and 24 elongation
        // and phase.
        const char* quantities = r.coordinates == Coordinates::Ecliptic ? "31,9,19,20,23,24"
                                 : r.coordinates == Coordinates::Local  ? "4,1,9,20"
                                                                        : "1,9,19,20,23,24";
        add("QUANTITIES", QString::fromLatin1(quantities));
        add("ANG_FORMAT", QStringLiteral("DEG"));
        // A step in seconds gives dates that differ only by their seconds, so the answer has to
        // print them.
        add("TIME_DIGITS", QStringLiteral("SECONDS"));
    }
    QUrl url = base;
    SetEncodedQuery(url, q);
    return url;
}

// The base must be the address of the request's own service; the two are not compared.
QUrl RequestUrl(const EphemerisRequest& r, const QUrl& base)
{
    return r.service == Service::Miriade ? MiriadeUrl(r, base) : HorizonsUrl(r, base);
}

QString RequestTitle(const EphemerisRequest& r)
{
    return QStringLiteral("%1, %2 dates depuis le %3 — %4")
        .arg(r.body.label)
        .arg(r.count)
        .arg(r.first.toString(QStringLiteral("dd/MM/yyyy")), ServiceName(r.service));
}

// Only the ecliptic choice depends on the service; the other texts hold for both.
QString FrameText(const EphemerisRequest& r)
{
    switch (r.coordinates) {
    case Coordinates::Equatorial:
        return QStringLiteral("repère ICRF, positions astrométriques");
    case Coordinates::Ecliptic:
        // Horizons' observer ecliptic (quantity 31) is of date and apparent
        return r.service == Service::Miriade
                   ? QStringLiteral("écliptique J2000, positions astrométriques")
                   : QStringLiteral("écliptique et équinoxe de la date, positions apparentes");
    case Coordinates::Rectangular:
        return QStringLiteral("écliptique J2000, repère ICRF");
    case Coordinates::Local:
        return QStringLiteral("positions apparentes");
    }
    return QString();
}

QString AnswerScaleText(const EphemerisRequest& r)
{
    // Horizons dates its vectors in TDB, whatever the scale asked.
    if (r.service == Service::Horizons && r.coordinates == Coordinates::Rectangular) return QStringLiteral("TDB");
    return r.scale == TimeScale::Tt ? QStringLiteral("TT") : QStringLiteral("UTC");
}

// The texts go in through a single arg call, so a "%3" inside a body's label is left alone rather
// than replaced by the next text.
QString RequestComment(const EphemerisRequest& r)
{
    const char16_t* coordinates = r.coordinates == Coordinates::Ecliptic      ? u"coordonnées écliptiques"
                                  : r.coordinates == Coordinates::Rectangular ? u"coordonnées rectangulaires"
                                  : r.coordinates == Coordinates::Local       ? u"azimut et hauteur"
                                                                              : u"coordonnées équatoriales";
    return QStringLiteral("%1 : %2, centre %3, échelle %4, %5 (%6), pas de %7")
        .arg(r.service == Service::Miriade ? QStringLiteral("Miriade (IMCCE)") : QStringLiteral("JPL Horizons (NASA)"),
             r.body.label, CentreText(r.centre), AnswerScaleText(r), QString::fromUtf16(coordinates), FrameText(r),
             StepText(r.step));
}

QString ChoiceNote(const EphemerisRequest& r)
{
    if (r.service != Service::Horizons) return QString();
    // The 0,35° is the precession since J2000: about 50.3 arcseconds a year over 25 years make
    // some 1257 arcseconds. The figure grows with the date.
    if (r.coordinates == Coordinates::Ecliptic)
        return QStringLiteral(
            "JPL Horizons donne λ et β dans l'écliptique de la date (positions apparentes), Miriade dans "
            "l'écliptique J2000 (astrométriques) : la longitude diffère d'environ 0,35° en 2025.");
    // The 69 s are the 37 leap seconds between UTC and TAI plus the 32.184 s from TAI to TT, which
    // TDB follows within milliseconds.
    if (r.coordinates == Coordinates::Rectangular)
        return QStringLiteral(
            "JPL Horizons date ses vecteurs en TDB (69 s après UTC en 2025), quelle que soit "
            "l'échelle choisie.");
    return QString();
}

}  // namespace eph
