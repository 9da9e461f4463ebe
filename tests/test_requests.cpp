// Asking the services: the requests' parameters against the services'
// documentation (docs/demandes.md holds the same table), the question over
// the network against a server on the loopback (answers, errors, slow, cut,
// huge and redirected answers), the services' own refusals and the bodies'
// names. No test reaches the internet.

#include "request/answer.h"
#include "request/answer_cache.h"
#include "request/ask.h"
#include "request/fetch.h"
#include "request/names.h"
#include "request/question.h"
#include "service_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrlQuery>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace eph;
using eph::test::MiriadeStandIn;
using eph::test::ServedAnswer;
using eph::test::ServiceFixture;
using eph::test::ServiceServer;

namespace {

// The request the tests start from and then alter: 30 daily steps from midnight UTC. Centre,
// coordinates and time scale stay at the type's defaults, which the first table case below pins as
// geocentre, equatorial and UTC. A change here shifts the expected stop time, title and comments
// further down.
EphemerisRequest Mars(Service service)
{
    EphemerisRequest r;
    r.service = service;
    // KnownBody gives an optional, and it is dereferenced unchecked: a body named this way must be
    // one the built-in names resolve without a search.
    r.body = *KnownBody(u"Mars");
    r.first = QDateTime(QDate(2024, 12, 25), QTime(0, 0), QTimeZone::utc());
    r.step = {1, StepUnit::Day};
    // The count is of dates, not of steps: 30 daily dates span 29 days, so the Horizons stop time
    // expected below falls 29 days after the start.
    r.count = 30;
    return r;
}

// The parameters as a server decodes them (application/x-www-form-urlencoded,
// as PHP and the like read a query): cut at "&" and at the first "=", "+"
// a blank, then the percent-escapes.
QMap<QString, QString> Parameters(const QUrl& url)
{
    // One value is kept per name, so a parameter sent twice would show here with its last value.
    QMap<QString, QString> out;
    // The order matters: "+" becomes a blank before the percent-escapes are decoded. For "a%2Bb+c"
    // this gives "a%2Bb c", then "a+b c"; the other way round, the escaped plus would end up a
    // blank too. The part is taken by value because replace changes it in place.
    auto decode = [](QByteArray part) { return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' '))); };
    // The query is cut while still encoded, so a "&" inside a value is still %26 and does not
    // split it. An encoded query is plain ASCII, which toLatin1 carries without loss.
    for (const QByteArray& item : url.query(QUrl::FullyEncoded).toLatin1().split('&')) {
        // The first "=" alone separates name from value: "a=b=c" gives the name "a" and the value
        // "b=c". An item without "=" becomes a name with a null value.
        const qsizetype equals = item.indexOf('=');
        out[decode(item.first(equals < 0 ? item.size() : equals))] = equals < 0 ? QString() : decode(item.sliced(equals + 1));
    }
    return out;
}

// Each case: the choices, and the parameters the documentation gives for
// them (Miriade's ephemcc, Horizons' API). Parameters not listed are not
// checked.
TEST(RequestsTest, ParametersAreTheDocumentedOnes)
{
    // choose alters the baseline request, and expected holds the decoded parameters to look for in
    // the address built from it.
    struct Case {
        const char* name;
        std::function<void(EphemerisRequest&)> choose;
        QMap<QString, QString> expected;
    };
    const Case cases[] = {
        {"Miriade, Mars, equatorial, geocentre",
         [](EphemerisRequest&) {},
         {{"-name", "p:Mars"},
          {"-ep", "2024-12-25T00:00:00"},
          {"-nbd", "30"},
          {"-step", "1d"},
          {"-tscale", "UTC"},
          {"-observer", "500"},
          {"-theory", "INPOP"},
          {"-teph", "1"},
          {"-tcoor", "1"},
          {"-rplane", "1"},
          {"-mime", "votable"},
          {"-from", "Ephemerides"}}},
        {"Miriade, the Moon, ecliptic, TT, hourly",
         [](EphemerisRequest& r) {
             r.body = *KnownBody(u"Lune");
             r.coordinates = Coordinates::Ecliptic;
             r.scale = TimeScale::Tt;
             r.step = {6, StepUnit::Hour};
         },
         {{"-name", "s:Moon"}, {"-step", "6h"}, {"-tscale", "TT"}, {"-tcoor", "1"}, {"-rplane", "2"}}},
        {"Miriade, Ceres, rectangular, heliocentre",
         [](EphemerisRequest& r) {
             r.body = *KnownBody(u"Cérès");
             r.coordinates = Coordinates::Rectangular;
             r.centre.kind = Centre::Kind::Heliocentre;
         },
         {{"-name", "dp:Ceres"}, {"-observer", "@sun"}, {"-tcoor", "2"}}},
        {"Miriade, Jupiter, local, from Paris (007), every 10 minutes",
         [](EphemerisRequest& r) {
             r.body = *KnownBody(u"jupiter");
             r.coordinates = Coordinates::Local;
             // A site code stays text all the way: as a number, "007" would lose its zeros and the
             // -observer expected here would not match.
             r.centre = *ParseCentre(u"007");
             r.step = {10, StepUnit::Minute};
         },
         {{"-name", "p:Jupiter"}, {"-observer", "007"}, {"-tcoor", "3"}, {"-step", "10m"}}},
        {"Miriade, a comet", [](EphemerisRequest& r) { r.body = *KnownBody(u"2P/Encke"); }, {{"-name", "c:2P"}}},
        {"Horizons, Mars, equatorial, geocentre",
         [](EphemerisRequest& r) { r.service = Service::Horizons; },
         {{"format", "text"},
          {"COMMAND", "\"499\""},
          {"OBJ_DATA", "'NO'"},
          {"MAKE_EPHEM", "'YES'"},
          {"EPHEM_TYPE", "'OBSERVER'"},
          {"CENTER", "'500@399'"},
          {"START_TIME", "'2024-12-25 00:00:00'"},
          {"STOP_TIME", "'2025-01-23 00:00:00'"},
          {"STEP_SIZE", "'1 d'"},
          {"QUANTITIES", "'1,9,19,20,23,24'"},
          {"CSV_FORMAT", "'YES'"},
          {"ANG_FORMAT", "'DEG'"},
          {"TIME_DIGITS", "'SECONDS'"},
          {"TIME_TYPE", "'UT'"}}},
        {"Horizons, Ceres, vectors from the Sun",
         [](EphemerisRequest& r) {
             r.service = Service::Horizons;
             // Typed without its accents, the name resolves to the same body as "Cérès" above.
             // Horizons is given a small body's number followed by a semicolon, which tells it
             // from a major body of the same number.
             r.body = *KnownBody(u"ceres");
             r.coordinates = Coordinates::Rectangular;
             r.centre.kind = Centre::Kind::Heliocentre;
         },
         {{"COMMAND", "\"1;\""},
          {"EPHEM_TYPE", "'VECTORS'"},
          {"CENTER", "'500@10'"},
          {"VEC_TABLE", "'2'"},
          {"OUT_UNITS", "'AU-D'"},
          {"REF_PLANE", "'ECLIPTIC'"}}},
        {"Horizons, the Moon, local, from a site by its coordinates, every 30 s",
         [](EphemerisRequest& r) {
             r.service = Service::Horizons;
             r.body = *KnownBody(u"Moon");
             r.coordinates = Coordinates::Local;
             // Longitude, latitude, then altitude. The 35 typed goes out as 0.0350, a thousandth
             // of it, because Horizons takes a site's altitude in kilometres.
             r.centre = *ParseCentre(u"2.35, 48.85, 35");
             r.step = {30, StepUnit::Second};
             // 11 dates make 10 intervals of 30 s, or 300 s, hence a stop five minutes after the
             // start. The STEP_SIZE expected is the bare number of intervals, 10, where the daily
             // case above sends a duration with its unit.
             r.count = 11;
         },
         {{"COMMAND", "\"301\""},
          {"CENTER", "'coord@399'"},
          {"COORD_TYPE", "'GEODETIC'"},
          {"SITE_COORD", "'2.350000,48.850000,0.0350'"},
          {"STOP_TIME", "'2024-12-25 00:05:00'"},
          {"STEP_SIZE", "'10'"},
          {"QUANTITIES", "'4,1,9,20'"}}},
        {"Horizons, a comet",
         [](EphemerisRequest& r) {
             r.service = Service::Horizons;
             r.body = *KnownBody(u"Halley");
         },
         {{"COMMAND", "\"DES=1P;CAP\""}}},
        // a quote in a name cannot end the value; reserved characters reach
        // the server as written
        {"Horizons, a name with a quote",
         [](EphemerisRequest& r) {
             r.service = Service::Horizons;
             // The body is filled in by hand, without KnownBody, to put a chosen text in the name
             // sent to Horizons, the third field; the case after this one does the same with
             // Miriade's, the second field.
             r.body = {QStringLiteral("'Oumuamua"), QString(), QStringLiteral("'Oumuamua;")};
         },
         {{"COMMAND", "\"'Oumuamua;\""}}},
        {"Miriade, a name with a plus and an escape",
         [](EphemerisRequest& r) { r.body = {QStringLiteral("a+b"), QStringLiteral("a:a+b p%26q"), QString()}; },
         {{"-name", "a:a+b p%26q"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh request, so no choice leaks into the next one. It starts at
        // Miriade; the Horizons cases switch the service in choose.
        EphemerisRequest r = Mars(Service::Miriade);
        c.choose(r);
        // The address is built only from a request without a problem. A null QString equals an
        // empty one, so this asks for no message at all; being an ASSERT in a loop, a failure here
        // also ends the cases that follow.
        ASSERT_EQ(RequestProblem(r), QString());
        const QUrl base(QStringLiteral("https://example.org/api"));
        // Nothing is sent: the base only has to come through with its scheme and path unchanged
        // while the parameters are added behind it.
        const QUrl url = RequestUrl(r, base);
        EXPECT_EQ(url.scheme(), u"https");
        EXPECT_EQ(url.path(), u"/api");
        const QMap<QString, QString> got = Parameters(url);
        // The loop runs over the expected parameters, not over those received, so an additional
        // parameter in the address passes unnoticed. One that is missing reads as an empty string
        // and fails against its expected text.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// A name with an "&", a "=" or a "#" stays one value: it cannot add a
// parameter of its own.
TEST(RequestsTest, ValuesCannotChangeTheAddress)
{
    EphemerisRequest r = Mars(Service::Miriade);
    // Pasted in unescaped, this name would break into three: a name "a:x", a second -mime asking
    // for html, and a fragment "y". The checks below look at each of the three places.
    r.body.miriade = QStringLiteral("a:x&-mime=html#y");
    const QUrl url = MiriadeUrl(r, QUrl(QStringLiteral("https://example.org/api")));
    EXPECT_EQ(Parameters(url).value(QStringLiteral("-name")), u"a:x&-mime=html#y");
    EXPECT_EQ(Parameters(url).value(QStringLiteral("-mime")), u"votable");
    // A bare "#" would end the query there, and what follows it would not be sent to the server at
    // all.
    EXPECT_TRUE(url.fragment().isEmpty());
    // every reserved character travels encoded, as Horizons' documentation
    // asks: ";" as %3B, "'" as %27, "+" as %2B, a blank as %20
    EphemerisRequest h = Mars(Service::Horizons);
    h.body = *KnownBody(u"67P/Churyumov-Gerasimenko");
    const QString query = HorizonsUrl(h, QUrl(QStringLiteral("https://example.org/api"))).query(QUrl::FullyEncoded);
    // Checked in encoded form, since Parameters would decode a well escaped and a barely escaped
    // query alike. The text here stands for "DES=67P;CAP" with its double quotes.
    EXPECT_TRUE(query.contains(u"COMMAND=%22DES%3D67P%3BCAP%22")) << query.toStdString();
    EXPECT_TRUE(query.contains(u"STEP_SIZE=%271%20d%27")) << query.toStdString();
    const QUrl search = QuaeroSearchUrl(QUrl(QStringLiteral("https://example.org/quaero/1")), QStringLiteral("a+b p%26q"));
    EXPECT_EQ(Parameters(search).value(QStringLiteral("q")), u"a+b p%26q");
    // The name typed holds a literal "%26". Its percent sign must itself be escaped, giving %2526,
    // which decodes once to "%26"; left alone, the server would read "&". The closing "&" shows
    // that q is the first of several parameters.
    EXPECT_TRUE(search.query(QUrl::FullyEncoded).startsWith(u"q=a%2Bb%20p%2526q&")) << search.toString().toStdString();
}

TEST(RequestsTest, StepsCentresAndProblems)
{
    struct StepCase {
        const char* text;
        int count;
        StepUnit unit;
    };
    // Days are accepted as the French "j" and as "d", in either case, and a blank may stand
    // between number and unit.
    for (const StepCase& c :
         {StepCase{"1j", 1, StepUnit::Day}, StepCase{"6h", 6, StepUnit::Hour}, StepCase{"10min", 10, StepUnit::Minute},
          StepCase{"30s", 30, StepUnit::Second}, StepCase{"2 J", 2, StepUnit::Day}, StepCase{"1d", 1, StepUnit::Day}}) {
        SCOPED_TRACE(c.text);
        const std::optional<Step> s = ParseStep(QString::fromUtf8(c.text));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->count, c.count);
        EXPECT_EQ(s->unit, c.unit);
    }
    // Refused in turn: nothing, a unit without a number, a zero step, an unknown unit, a negative
    // step and a fraction. A step is a whole number of at least 1.
    for (const char* bad : {"", "j", "0j", "1 an", "-1j", "1.5h"})
        EXPECT_FALSE(ParseStep(QString::fromUtf8(bad))) << bad;

    // Centres are recognised with or without capitals, and a site code is put in capitals: "i41"
    // comes back as "I41".
    EXPECT_EQ(ParseCentre(u"Géocentre")->kind, Centre::Kind::Geocentre);
    EXPECT_EQ(ParseCentre(u"heliocentre")->kind, Centre::Kind::Heliocentre);
    EXPECT_EQ(ParseCentre(u"i41")->code, u"I41");
    // The order is longitude, latitude, altitude: the middle number is the latitude, and a
    // negative longitude is accepted.
    EXPECT_EQ(ParseCentre(u"-1.5, 43.6, 150")->latitude, 43.6);
    // Among those refused, "1, 2" lacks the altitude and "1, 95, 0" has a latitude beyond 90
    // degrees.
    for (const char16_t* bad : {u"", u"Paris", u"1, 2", u"1, 95, 0", u"a, b, c"})
        EXPECT_FALSE(ParseCentre(bad)) << QString::fromUtf16(bad).toStdString();

    struct ProblemCase {
        const char* name;
        std::function<void(EphemerisRequest&)> choose;
        const char* problem;
    };
    // Each case breaks one rule of an otherwise valid request, so the message can come from that
    // rule alone. The counts sit just outside the range, 5001 above Miriade's 5000 and 1 below the
    // minimum of 2; the local case keeps the default geocentre, which is not a site.
    const ProblemCase problems[] = {
        {"too many dates for Miriade", [](EphemerisRequest& r) { r.count = 5001; },
         "Miriade calcule au plus 5000 dates : un pas plus grand, ou deux demandes l'une après l'autre"},
        {"one date", [](EphemerisRequest& r) { r.count = 1; }, "il faut au moins 2 dates pour un tableau"},
        {"local coordinates without a site", [](EphemerisRequest& r) { r.coordinates = Coordinates::Local; },
         "l'azimut et la hauteur se calculent depuis un lieu : choisir un site (code IAU, ou longitude, latitude et "
         "altitude)"},
        {"no body", [](EphemerisRequest& r) { r.body = Body(); }, "aucun corps n'est choisi"},
    };
    for (const ProblemCase& c : problems) {
        SCOPED_TRACE(c.name);
        EphemerisRequest r = Mars(Service::Miriade);
        c.choose(r);
        EXPECT_EQ(RequestProblem(r), QString::fromUtf8(c.problem));
    }
    EXPECT_EQ(RequestTitle(Mars(Service::Miriade)), u"Mars, 30 dates depuis le 25/12/2024 — Miriade");
    EXPECT_EQ(RequestComment(Mars(Service::Horizons)),
              u"JPL Horizons (NASA) : Mars, centre géocentre, échelle UTC, coordonnées équatoriales (repère ICRF, "
              u"positions astrométriques), pas de 1 jour");
    // One choice, one frame and plane at both services, or the difference
    // said; the comment names the scale the answer is dated in.
    struct Meaning {
        Service service;
        Coordinates coordinates;
        const char16_t* comment;  // its end, from the scale on
        // Whether ChoiceNote has something to say about this choice at this service.
        bool note;
    };
    // Horizons is the service with a note in both pairs: its ecliptic is that of the date where
    // Miriade's is J2000, and its rectangular coordinates are dated in TDB although the request
    // still says UTC.
    const Meaning meanings[] = {
        {Service::Miriade, Coordinates::Ecliptic,
         u"échelle UTC, coordonnées écliptiques (écliptique J2000, positions astrométriques), pas de 1 jour", false},
        {Service::Horizons, Coordinates::Ecliptic,
         u"échelle UTC, coordonnées écliptiques (écliptique et équinoxe de la date, positions apparentes), pas de 1 "
         u"jour",
         true},
        {Service::Miriade, Coordinates::Rectangular,
         u"échelle UTC, coordonnées rectangulaires (écliptique J2000, repère ICRF), pas de 1 jour", false},
        {Service::Horizons, Coordinates::Rectangular,
         u"échelle TDB, coordonnées rectangulaires (écliptique J2000, repère ICRF), pas de 1 jour", true},
    };
    for (const Meaning& m : meanings) {
        EphemerisRequest r = Mars(m.service);
        r.coordinates = m.coordinates;
        // The end of the comment is compared because its beginning names the service and the
        // centre, which are not the subject here.
        EXPECT_TRUE(RequestComment(r).endsWith(QStringView(m.comment))) << RequestComment(r).toStdString();
        EXPECT_EQ(!ChoiceNote(r).isEmpty(), m.note);
    }
    // rectangular coordinates in the ecliptic plane at both services
    EphemerisRequest rectangular = Mars(Service::Miriade);
    // The plane follows the coordinates: -rplane is 1 for the equatorial default and must turn to
    // 2 here.
    rectangular.coordinates = Coordinates::Rectangular;
    EXPECT_EQ(Parameters(MiriadeUrl(rectangular, QUrl(QStringLiteral("https://example.org/api")))).value("-rplane"),
              u"2");
    // The same request is handed to the other builder, so the two planes are compared on identical
    // choices.
    rectangular.service = Service::Horizons;
    EXPECT_EQ(Parameters(HorizonsUrl(rectangular, QUrl(QStringLiteral("https://example.org/api")))).value("REF_PLANE"),
              u"'ECLIPTIC'");
}

// Only the test variables may name a plain http address, and only on this
// computer.
TEST(RequestsTest, TestAddresses)
{
    EXPECT_EQ(MiriadeAddress().url.toString(), u"https://ssp.imcce.fr/webservices/miriade/api/ephemcc.php");
    // The variables are read again at each call: this address and the one set a few lines below
    // both take effect within one process.
    qputenv("EPH_HORIZONS_URL", "http://127.0.0.1:8080/api/horizons.api");
    EXPECT_EQ(HorizonsAddress().url.toString(), u"http://127.0.0.1:8080/api/horizons.api");
    EXPECT_TRUE(HorizonsAddress().problem.isEmpty());
    // Plain http to a host other than this computer gives no address at all, and the problem names
    // the variable to correct. A caller must therefore look at problem before it uses url.
    qputenv("EPH_HORIZONS_URL", "http://ssd.jpl.nasa.gov/api/horizons.api");
    EXPECT_TRUE(HorizonsAddress().url.isEmpty());
    EXPECT_TRUE(HorizonsAddress().problem.contains(u"EPH_HORIZONS_URL"));
    // The environment belongs to the whole process; left set, the variable would redirect the
    // Horizons questions of later tests.
    qunsetenv("EPH_HORIZONS_URL");
    EXPECT_FALSE(IsAllowedAddress(QUrl(QStringLiteral("http://example.org/"))));
    // The loopback is not enough by itself: the exception is for http, and another scheme is
    // refused there too.
    EXPECT_FALSE(IsAllowedAddress(QUrl(QStringLiteral("ftp://127.0.0.1/"))));
    EXPECT_TRUE(IsAllowedAddress(QUrl(QStringLiteral("https://example.org/"))));
}

// Asks and waits, returning the result directly where Fetch::Start reports through its Finished
// signal. The service's name is passed because the error messages are worded with it.
FetchResult Ask(const QUrl& url, FetchLimits limits = FetchLimits())
{
    return Fetch::Ask(url, QStringLiteral("Miriade"), limits);
}

TEST(RequestsTest, FetchAnswersAndFailures)
{
    ServiceServer server;
    server.Answer(QStringLiteral("/ok"), {200, "<VOTABLE/>"});
    server.Answer(QStringLiteral("/busy"), {503, "busy"});
    server.Answer(QStringLiteral("/missing"), {404, "no"});
    server.Answer(QStringLiteral("/broken"), {500, "oops"});
    ServedAnswer slow{200, "late"};
    // Ten times the 300 ms of silence allowed below, so the limit is reached well before the
    // answer.
    slow.delayMs = 3000;
    server.Answer(QStringLiteral("/slow"), slow);
    ServedAnswer cut{200, "0123456789"};
    // Ten bytes are sent where 100 are announced, so the body ends short of its declared length.
    cut.declaredLength = 100;
    server.Answer(QStringLiteral("/cut"), cut);
    // One block of 1 MiB, sent 100 times: about three times the 32 Mo at which an answer is given
    // up.
    ServedAnswer huge{200, QByteArray(1 << 20, 'x')};
    huge.repeat = 100;  // 100 MB announced
    server.Answer(QStringLiteral("/huge"), huge);
    ServedAnswer endless = huge;
    // Without a length in the headers, the size limit can act only on the bytes as they arrive;
    // /huge and /endless together cover both ways of reaching it.
    endless.declaredLength = ServiceServer::kNoLength;  // 100 MB without a length
    server.Answer(QStringLiteral("/endless"), endless);
    ServedAnswer here{302, ""};
    here.location = server.Url(QStringLiteral("/ok")).toEncoded();
    server.Answer(QStringLiteral("/moved-here"), here);
    ServedAnswer away{302, ""};
    away.location = "https://elsewhere.example.org/api";
    server.Answer(QStringLiteral("/moved-away"), away);
    // Once C++ has read its own escapes, the body is JSON whose inner quotes are still escaped.
    // The message expected below shows them as plain quotes, so the error text must be taken out
    // of the JSON and not copied raw.
    server.Answer(QStringLiteral("/refused"),
                  {400, "{\"error\": \"Cannot interpret date. Type \\\"?!\\\" or try YYYY-MMM-DD {HH:MN} format.\"}"});
    server.Answer(QStringLiteral("/proxy-page"), {403, "<html><body>Blocked by the school's filter</body></html>"});
    ServedAnswer relative{302, ""};
    relative.location = "/ok";
    server.Answer(QStringLiteral("/moved-relative"), relative);
    ServedAnswer loop{302, ""};
    // Relative and without a slash, "loop" resolves against /loop to /loop itself.
    loop.location = "loop";
    server.Answer(QStringLiteral("/loop"), loop);

    FetchResult r = Ask(server.Url(QStringLiteral("/ok")));
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Answer);
    EXPECT_EQ(r.body, "<VOTABLE/>");

    // A redirection is followed as long as it stays on the same host; /moved-away below shows the
    // other case.
    r = Ask(server.Url(QStringLiteral("/moved-here")));
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Answer) << r.error.toStdString();
    EXPECT_EQ(r.body, "<VOTABLE/>");
    // a relative address on the same host is followed
    r = Ask(server.Url(QStringLiteral("/moved-relative")));
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Answer) << r.error.toStdString();
    EXPECT_EQ(r.body, "<VOTABLE/>");

    // The short silence limit keeps the failing questions quick, and it shows in the message for
    // /slow, where 300 ms reads as 0.3 s.
    FetchLimits quick;
    quick.silenceMs = 300;
    struct Failure {
        const char* path;
        const char* error;
    };
    // The advice follows the kind of status: a 503 says to try again in a few minutes, another
    // server error to try later, and a 4xx to check the body, the dates and the step. A short
    // plain body is quoted after the status; an HTML page is left out.
    const Failure failures[] = {
        {"/busy",
         "Miriade est occupé (HTTP 503, service momentanément indisponible) ; le service dit : « busy » : réessayer "
         "dans quelques minutes."},
        {"/missing",
         "Miriade refuse la demande (HTTP 404, adresse inconnue du service) ; le service dit : « no » : vérifier le "
         "corps, les dates et le pas demandés."},
        {"/broken", "Miriade a une erreur (HTTP 500, erreur du service) ; le service dit : « oops » : réessayer plus "
                    "tard."},
        // Horizons' refusal says why in its body
        {"/refused",
         "Miriade refuse la demande (HTTP 400, demande jugée incorrecte) ; le service dit : « Cannot interpret date. "
         "Type \"?!\" or try YYYY-MMM-DD {HH:MN} format. » : vérifier le corps, les dates et le pas demandés."},
        // a page of a proxy says nothing of the request
        {"/proxy-page", "Miriade refuse la demande (HTTP 403, accès refusé) : vérifier le corps, les dates et le pas "
                        "demandés."},
        // a relative address to itself is asked once, not six times
        {"/loop", "Miriade renvoie vers l'adresse même de la demande : la demande est abandonnée ; réessayer plus tard."},
        {"/slow",
         "Miriade ne répond plus depuis 0.3 s : le service est lent ou le réseau coupé ; réessayer plus "
         "tard, ou demander moins de dates."},
        {"/huge", "la réponse de Miriade dépasse 32 Mo : demander moins de dates."},
        {"/endless", "la réponse de Miriade dépasse 32 Mo : demander moins de dates."},
        {"/moved-away",
         "Miriade renvoie vers une autre adresse (elsewhere.example.org) : la demande est abandonnée ; l'adresse de "
         "la demande peut s'ouvrir dans un navigateur."},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.path);
        r = Ask(server.Url(QString::fromUtf8(f.path)), quick);
        EXPECT_EQ(r.outcome, FetchResult::Outcome::Failed);
        EXPECT_EQ(r.error, QString::fromUtf8(f.error)) << r.error.toStdString();
    }
    r = Ask(server.Url(QStringLiteral("/cut")), quick);
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Failed);
    // Either wording will do: a body cut short may be noticed as incomplete or as a lost
    // connection.
    EXPECT_TRUE(r.error.contains(u"incomplète") || r.error.contains(u"coupée")) << r.error.toStdString();

    // nothing listens there any more
    QUrl nobody;
    {
        // A server that lived for a moment supplies a port that was really free; once it is
        // destroyed at the end of the block, nothing answers there.
        ServiceServer gone;
        nobody = gone.Url(QStringLiteral("/x"));
    }
    r = Ask(nobody, quick);
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());

    // The address is refused before a connection is tried, so this case needs neither a server nor
    // the short limits.
    r = Ask(QUrl(QStringLiteral("http://example.org/api")));
    EXPECT_EQ(r.error,
              u"l'adresse de Miriade n'est pas en https (http://example.org/api) : la demande n'est pas "
              u"envoyée.");
}

// A certificate no system trusts (a network that intercepts the
// connections, a false server) is refused, whatever the server answers.
TEST(RequestsTest, AnUntrustedCertificateIsRefused)
{
#ifdef _WIN32
    GTEST_SKIP() << "the Windows kit's TLS backend serves no certificate of its own";
#else
    QFile cert(QStringLiteral(EPH_SOURCE_DIR "/tests/data/tls/self-signed.pem"));
    QFile key(QStringLiteral(EPH_SOURCE_DIR "/tests/data/tls/self-signed.key"));
    // The fixtures are found through the source directory set at build time, whatever directory
    // the tests run from. Both are needed, so the test stops here if one does not open.
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert.readAll()));
    // The key is read as RSA; a key of another kind in the fixture would give a null QSslKey and
    // the handshake would fail for a different reason than the one tested.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    // With no port given the system picks a free one, which is why the address below asks the
    // server for it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const FetchResult r = Ask(QUrl(QStringLiteral("https://127.0.0.1:%1/api").arg(server.serverPort())));
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Failed);
    // The start of the message tells a refused certificate from other connection failures; what
    // follows it is left unchecked.
    EXPECT_TRUE(r.error.startsWith(u"la connexion sûre avec Miriade a échoué, le certificat du serveur est refusé"))
        << r.error.toStdString();
#endif
}

// A proxy that refuses: said as the proxy's fault, with whom to see. (The
// proxy is on the loopback, where nothing listens: the service's own
// address is never reached.)
TEST(RequestsTest, AProxyThatRefusesIsNamed)
{
    QUrl closed;
    {
        ServiceServer gone;
        // Host and port of a server already gone, used below as the proxy's.
        closed = gone.Url(QString());
    }
    Fetch fetch;  // the program takes the system's settings once: the test gives its own after
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // This proxy applies to the whole process, as does the setting above it. Both are put back as
    // soon as the question has ended, before the result is examined, so that a failed expectation
    // does not leave them in place.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, closed.host(), quint16(closed.port())));
    // The spy is connected before Start, so the signal is caught however early the failure comes.
    QSignalSpy finished(&fetch, &Fetch::Finished);
    fetch.Start(QUrl(QStringLiteral("https://ssp.imcce.fr/webservices/miriade/api/ephemcc.php")),
                QStringLiteral("Miriade"));
    ASSERT_TRUE(finished.wait(10000));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // The first argument of the first signal emitted; the result travels through a QVariant.
    const FetchResult r = finished[0][0].value<FetchResult>();
    EXPECT_EQ(r.outcome, FetchResult::Outcome::Failed);
    EXPECT_TRUE(r.error.startsWith(u"le proxy du réseau n'a pas transmis la demande à Miriade")) << r.error.toStdString();
}

TEST(RequestsTest, ACancelledQuestionSaysSo)
{
    ServiceServer server;
    ServedAnswer slow{200, "late"};
    // The three delays go together: cancelled after 200 ms, waited for up to 3 s, answered after 5
    // s. A Finished seen within the wait therefore comes from the cancellation and not from the
    // answer.
    slow.delayMs = 5000;
    server.Answer(QStringLiteral("/slow"), slow);
    Fetch fetch;
    QSignalSpy finished(&fetch, &Fetch::Finished);
    fetch.Start(server.Url(QStringLiteral("/slow")), QStringLiteral("Miriade"));
    // The timer has fetch as its context, so the call is dropped if fetch is destroyed first.
    QTimer::singleShot(200, &fetch, [&] { fetch.Cancel(); });
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_EQ(finished[0][0].value<FetchResult>().outcome, FetchResult::Outcome::Cancelled);
    EXPECT_FALSE(fetch.Running());
}

TEST(RequestsTest, TheServicesOwnRefusals)
{
    // Real tables must raise no problem, or the checks below could pass by refusing everything.
    EXPECT_EQ(AnswerProblem(Service::Miriade, ServiceFixture("miriade-votable-rectangular.xml")), QString());
    EXPECT_EQ(AnswerProblem(Service::Horizons, ServiceFixture("horizons-observer.txt")), QString());
    struct Case {
        Service service;
        const char* answer;
        const char* problem;
    };
    // The refusals arrive as ordinary bodies, so they are recognised by their text: for Miriade an
    // INFO of status ERROR or a web page, for Horizons a line of prose after its API header. The
    // header lines are skipped and the first line of the message is quoted, even when a more
    // precise one follows, as in the "ERROR/Unexpected" case.
    const Case cases[] = {
        {Service::Miriade,
         "<?xml version=\"1.0\"?><VOTABLE><RESOURCE><INFO name=\"QUERY_STATUS\" value=\"ERROR\">Target name "
         "p:Mras not found</INFO></RESOURCE></VOTABLE>",
         "Miriade refuse la demande : « Target name p:Mras not found ». Vérifier le corps, les dates et le centre "
         "demandés."},
        {Service::Miriade, "<html><body>Connexion au réseau de l'établissement</body></html>",
         "la réponse est une page web, pas un tableau de Miriade : le réseau demande peut-être de se connecter "
         "(ouvrir un navigateur), ou le service a changé d'adresse."},
        {Service::Horizons,
         "API VERSION: 1.1\nAPI SOURCE: NASA/JPL Horizons API\n\n Cannot interpret date. Type \"?!\" or try "
         "YYYY-MMM-DD "
         "{HH:MN} format.\n",
         "JPL Horizons refuse la demande : « Cannot interpret date. Type \"?!\" or try YYYY-MMM-DD {HH:MN} format. ». "
         "Vérifier le corps, les dates, le pas et le centre demandés."},
        {Service::Horizons,
         "API VERSION: 1.1\n\n*** Horizons ERROR/Unexpected ... \n No ephemeris for target \"Mars\" after A.D. "
         "2600-JAN-01\n",
         "JPL Horizons refuse la demande : « *** Horizons ERROR/Unexpected ... ». Vérifier le corps, les dates, le "
         "pas et le centre demandés."},
        {Service::Horizons,
         "API VERSION: 1.1\n Projected output length (~100000) exceeds 90024 line max -- change "
         "step-size\n",
         "JPL Horizons refuse la demande : « Projected output length (~100000) exceeds 90024 line max -- change "
         "step-size ». Vérifier le corps, les dates, le pas et le centre demandés."},
        {Service::Horizons,
         "API VERSION: 1.1\n Multiple major-bodies match string \"JUP*\"\n  ID#  Name\n  5  Jupiter Barycenter\n",
         "JPL Horizons connaît plusieurs corps sous ce nom (« Multiple major-bodies match string \"JUP*\" ») : "
         "préciser "
         "le corps (son numéro, ou son nom complet)."},
        {Service::Horizons, "", "JPL Horizons a répondu sans rien envoyer : réessayer plus tard."},
        // a search that found nothing is no list of several bodies
        {Service::Horizons,
         "API VERSION: 1.2\nAPI SOURCE: NASA/JPL Horizons API\n\n*****\nJPL/DASTCOM            Small-body Index "
         "Search Results\n\n Comet AND asteroid index search:\n\n    NAME = XYZZY;\n\n   Matching small-bodies: \n\n"
         "    No matches found.\n*****\n",
         "JPL Horizons ne connaît aucun corps sous ce nom : vérifier l'orthographe (en anglais : « Apophis », "
         "« Encke »), ou donner son numéro ou sa désignation (« 433 », « 2P », « C/1995 O1 »)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(AnswerProblem(c.service, QByteArray(c.answer)), QString::fromUtf8(c.problem));
    }
}

TEST(RequestsTest, BodiesByTheirNames)
{
    struct Case {
        const char16_t* typed;
        const char16_t* label;
        const char16_t* miriade;
        const char16_t* horizons;
    };
    // The label is the French name whichever language was typed ("Saturn" gives "Saturne"), and a
    // bare number is taken as a numbered asteroid: 433 becomes "(433)", "a:433" and "433;". No
    // name service is involved.
    for (const Case& c :
         {Case{u"mars", u"Mars", u"p:Mars", u"499"}, Case{u"LUNE", u"Lune", u"s:Moon", u"301"},
          Case{u"Cérès", u"Cérès", u"dp:Ceres", u"1;"}, Case{u"ceres", u"Cérès", u"dp:Ceres", u"1;"},
          Case{u"Halley", u"1P/Halley", u"c:1P", u"DES=1P;CAP"}, Case{u"2P/Encke", u"2P/Encke", u"c:2P", u"DES=2P;CAP"},
          Case{u"433", u"(433)", u"a:433", u"433;"}, Case{u"Saturn", u"Saturne", u"p:Saturn", u"699"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        const std::optional<Body> b = KnownBody(c.typed);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->label, QStringView(c.label));
        EXPECT_EQ(b->miriade, QStringView(c.miriade));
        EXPECT_EQ(b->horizons, QStringView(c.horizons));
    }
    // An asteroid known by its name alone is not among the built-in names: it has to be looked up
    // in quaero, as the search below does.
    EXPECT_FALSE(KnownBody(u"Apophis"));

    const QUrl search =
        QuaeroSearchUrl(QUrl(QStringLiteral("https://api.ssodnet.imcce.fr/quaero/1")), QStringLiteral("Apophis & co"));
    EXPECT_EQ(search.path(), u"/quaero/1/sso/search");
    // The name comes back whole although it holds a "&", and /sso/search has been added to the
    // base's own path.
    EXPECT_EQ(QUrlQuery(search).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), u"Apophis & co");

    QString error;
    const QList<BodyMatch> matches = ParseQuaeroMatches(
        R"({"data": [{"id": "Apophis", "name": "Apophis", "type": "Asteroid", "aliases": ["99942", "2004 MN4"]},
                     {"id": "Voyager_1", "name": "Voyager 1", "type": "Spacecraft"},
                     {"id": "2P", "name": "2P/Encke", "type": "Comet"}], "total": 3})",
        error);
    EXPECT_TRUE(error.isEmpty());
    // Three entries are sent and two come back: the spacecraft has no ephemeris to ask for here.
    // The reply's total of 3 plays no part in it.
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].body.miriade, u"a:Apophis");
    EXPECT_EQ(matches[0].body.horizons, u"Apophis;");
    EXPECT_EQ(matches[0].Description(), u"Apophis (astéroïde)");
    EXPECT_EQ(matches[1].body.miriade, u"c:2P");
    // An empty list is a valid reply, with no matches and no error; a caller tells "nothing found"
    // from "not readable" by the error text.
    EXPECT_TRUE(ParseQuaeroMatches(R"({"data": [], "total": 0})", error).isEmpty());
    EXPECT_TRUE(error.isEmpty());

    // Designations as each service writes them: quaero's "_" is Horizons'
    // blank; a periodic comet (a fragment too) at its closest apparition;
    // an interstellar object by its designation; a spacecraft said apart.
    struct Designation {
        const char* id;
        const char* name;
        const char* type;
        const char16_t* miriade;
        const char16_t* horizons;
    };
    // Horizons' form depends on the designation: a numbered periodic comet gets "DES=" and ";CAP",
    // a provisional designation "DES=" with its "_" turned into a blank, and a named small body
    // its name and ";". A satellite goes by its bare name. The interstellar object has no Miriade
    // name at all.
    const Designation designations[] = {
        {"C/1995_O1", "Hale-Bopp", "Comet", u"c:C/1995_O1", u"DES=C/1995 O1;"},
        {"73P-B", "73P-B/Schwassmann-Wachmann", "Comet", u"c:73P-B", u"DES=73P-B;CAP"},
        {"67P", "Churyumov-Gerasimenko", "Comet", u"c:67P", u"DES=67P;CAP"},
        {"2021_JB32", "2021 JB32", "Asteroid", u"a:2021_JB32", u"DES=2021 JB32;"},
        {"Apophis", "Apophis", "Asteroid", u"a:Apophis", u"Apophis;"},
        {"Haumea", "Haumea", "Dwarf Planet", u"dp:Haumea", u"Haumea;"},
        {"Miranda", "Miranda", "Satellite", u"s:Miranda", u"Miranda"},
        {"1I", "'Oumuamua", "Interstellar Object", u"", u"DES=1I;"},
    };
    for (const Designation& d : designations) {
        SCOPED_TRACE(d.id);
        // The three values go in through one call of arg, which fills the places in a single pass:
        // a "%" followed by a digit inside a value would not be taken for another place.
        const QByteArray json = QStringLiteral(R"({"data": [{"id": "%1", "name": "%2", "type": "%3"}]})")
                                    .arg(QString::fromUtf8(d.id), QString::fromUtf8(d.name), QString::fromUtf8(d.type))
                                    .toUtf8();
        const QList<BodyMatch> one = ParseQuaeroMatches(json, error);
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(one[0].body.miriade, QStringView(d.miriade));
        EXPECT_EQ(one[0].body.horizons, QStringView(d.horizons));
    }
    QStringList without;
    // The entries left out are not lost: their descriptions go to the optional list, from which a
    // message can say what the name is.
    EXPECT_TRUE(ParseQuaeroMatches(R"({"data": [{"id": "Voyager_1", "name": "Voyager 1", "type": "Spacecraft"}]})",
                                   error, &without)
                    .isEmpty());
    EXPECT_EQ(without, QStringList{"Voyager 1 (engin spatial)"});
    // names carry no control characters: the document's lines stay in order
    const QList<BodyMatch> odd =
        ParseQuaeroMatches(R"({"data": [{"id": "Io", "name": "Io\r\nX\u001b[2J", "type": "Satellite"}]})", error);
    ASSERT_EQ(odd.size(), 1);
    // The JSON escapes are decoded first, then the carriage return, the line feed and the escape
    // character become one blank each, hence two blanks after "Io" and one before "[2J".
    EXPECT_EQ(odd[0].name, u"Io  X [2J");
    // Text typed after a comet's number is kept in the label, so it goes through the same
    // replacement.
    EXPECT_EQ(KnownBody(u"2P/a\rb")->label, u"2P/a b");
    ParseQuaeroMatches("<html>", error);
    EXPECT_TRUE(error.startsWith(u"la réponse du service des noms de l'IMCCE n'est pas lisible"));
}

}  // namespace

#ifndef _WIN32
// An answer kept whole or not at all: a disk that fills up while it is
// written (here, the largest file size allowed made a few bytes) leaves
// the answer kept before it as it was, and nothing cut beside it.
TEST(AnswerCacheTest, ADiskThatFillsUpLeavesTheAnswersKeptAsTheyWere)
{
    QTemporaryDir dir;
    AnswerCache cache(dir.path());
    const QUrl url(QStringLiteral("https://example.invalid/ephemcc?-name=p:Mars"));
    cache.Store(url, QStringLiteral("Mars"), QByteArray("first answer\n"));
    // The first answer must be there to begin with, or the comparison at the end would prove
    // nothing.
    ASSERT_TRUE(cache.Find(url));

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error, as it would on a full disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered; the hard one stays as it was, so the process can raise its
    // own limit again. 64 bytes are far fewer than the 4096 of the answer stored next.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    cache.Store(url, QStringLiteral("Mars"), QByteArray(4096, 'x'));
    // The limit applies to every file the process writes, so it is lifted before the checks, whose
    // failures may have to go to a report.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    const std::optional<CachedAnswer> kept = cache.Find(url);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, QByteArray("first answer\n"));
    // Hidden files are counted too, so a partly written temporary file left beside the entry would
    // show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The cache is the user's alone: its folder 0700 and its entries 0600
// whatever the umask (they hold the observer's site); an entry planted as a
// link is never written through, and an entry larger than the cache keeps
// is not read.
TEST(AnswerCacheTest, TheCacheIsTheUsersAloneAndReadsOnlyWhatItWrote)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("reponses"));
    // Under this umask a plain creation would give 0755 to the folder and 0644 to the file,
    // readable by others. The modes expected below must therefore be set by the cache itself; the
    // folder does not exist yet.
    const mode_t before = umask(022);
    AnswerCache cache(folder, 1 << 20);
    const QUrl url(QStringLiteral("https://example.invalid/ephemcc?-name=p:Mars&-observer=007"));
    cache.Store(url, QStringLiteral("Mars"), QByteArray("answer\n"));
    umask(before);
    auto mode = [](const QString& path) {
        // Only the permission bits are kept. 0xFFFF, returned when stat fails, lies outside them
        // and so cannot pass for an expected mode.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
    };
    EXPECT_EQ(mode(folder), 0700u);
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    // The entry is found by listing the folder, so the test does not depend on how the cache names
    // its files.
    const QString entry = folder + u'/' + entries[0];
    EXPECT_EQ(mode(entry), 0600u);

    // a link planted in place of the entry: removed, its target untouched
    const QString target = dir.filePath(QStringLiteral("victime"));
    {
        QFile victim(target);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("precious");
    }
    QFile::remove(entry);
    ASSERT_TRUE(QFile::link(target, entry));
    // A link is not read as an entry, though its target exists and can be read.
    EXPECT_FALSE(cache.Find(url));
    cache.Store(url, QStringLiteral("Mars"), QByteArray("answer again\n"));
    // Three things must hold after the store: the target has kept its text, the entry is an
    // ordinary file again, and the new answer is found. Removing the link before writing gives all
    // three.
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "precious");
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    EXPECT_EQ(cache.Find(url)->body, "answer again\n");

    // an entry of 1 GB planted there (sparse): not read
    {
        QFile big(entry);
        // Append leaves the entry's content in place. It still begins as a valid answer, so its
        // size alone can be the reason for refusing it.
        ASSERT_TRUE(big.open(QIODevice::Append));
        // 2^30 bytes against the 2^20 given to the cache's constructor. Growing the file writes no
        // data, so the test costs next to no disk space.
        ASSERT_TRUE(big.resize(qint64(1) << 30));
    }
    EXPECT_FALSE(cache.Find(url));
    // The list of recent answers applies the same limit as Find.
    EXPECT_TRUE(cache.Recent().isEmpty());
}
#endif

namespace {

// A name that is no body of the solar system says what it is, rather than
// that nothing bears it.
TEST(RequestsTest, ANameThatIsNoSolarSystemBodySaysWhatItIs)
{
    ServiceServer server;
    ServedAnswer voyager{200, R"({"data": [{"id": "Voyager_1", "name": "Voyager 1", "type": "Spacecraft"}]})"};
    voyager.contentType = "application/json";
    server.Answer(QStringLiteral("/quaero/1/sso/search"), voyager);
    qputenv("EPH_QUAERO_URL", server.Url(QStringLiteral("/quaero/1")).toString().toLatin1());
    EphemerisRequest r = Mars(Service::Miriade);
    // With no body chosen, the question has to look up the name typed; with one, the lookup would
    // not be needed.
    r.body = Body{};
    // No address is set for Miriade because the question ends at the name: the one match is a
    // spacecraft, so there is nothing to ask an ephemeris for.
    const QuestionResult result = Question::Ask(r, QStringLiteral("Voyager 1"));
    qunsetenv("EPH_QUAERO_URL");
    EXPECT_EQ(result.outcome, QuestionResult::Outcome::Failed);
    EXPECT_EQ(result.error,
              u"« Voyager 1 » est, pour le service des noms de l'IMCCE, Voyager 1 (engin spatial) : Miriade et JPL "
              u"Horizons n'en calculent pas les éphémérides ici, seulement celles des corps du système solaire "
              u"(planètes, satellites, astéroïdes, comètes).");
}

}  // namespace

namespace {

// A match offered as the converter lists it ("Io (astéroïde)") is taken
// when typed so; a service that gives more matches than asked for is
// offered its first ten; the name's search and the ephemeris share one
// clock.
TEST(RequestsTest, TheNameOfferedIsTakenAndTheQuestionHasOneClock)
{
    ServiceServer server;
    // Both matches have the same id and name, so the type in brackets is all that tells them
    // apart.
    ServedAnswer two{200, R"({"data": [{"id": "Io", "name": "Io", "type": "Satellite"},
                                       {"id": "Io", "name": "Io", "type": "Asteroid"}]})"};
    two.contentType = "application/json";
    server.Answer(QStringLiteral("/quaero/1/sso/search"), two);
    server.Answer(QStringLiteral("/miriade"), {200, "<VOTABLE><INFO name=\"QUERY_STATUS\" value=\"OK\"/></VOTABLE>"});
    qputenv("EPH_QUAERO_URL", server.Url(QStringLiteral("/quaero/1")).toString().toLatin1());
    qputenv("EPH_MIRIADE_URL", server.Url(QStringLiteral("/miriade")).toString().toLatin1());
    EphemerisRequest r = Mars(Service::Miriade);
    r.body = Body{};
    QuestionResult result = Question::Ask(r, QStringLiteral("Io (astéroïde)"));
    // One request for the name, one for the ephemeris. The test stops if the count differs,
    // because the two lines below read them by index.
    ASSERT_EQ(server.requests.size(), 2);
    // The type in brackets is taken off before the search, then used to choose: "a:Io" and not
    // "s:Io".
    EXPECT_EQ(Parameters(server.requests[0]).value(QStringLiteral("q")), u"Io");
    EXPECT_EQ(Parameters(server.requests[1]).value(QStringLiteral("-name")), u"a:Io");

    // 25 matches for a limit of 10: ten offered
    QByteArray many = R"({"data": [)";
    // Builds X0 to X24, with a comma before each entry but the first.
    for (int k = 0; k < 25; ++k)
        many += QStringLiteral(R"(%1{"id": "X%2", "name": "X%2", "type": "Asteroid"})").arg(k ? "," : "").arg(k).toUtf8();
    many += "]}";
    ServedAnswer lots{200, many};
    lots.contentType = "application/json";
    server.Answer(QStringLiteral("/quaero/1/sso/search"), lots);
    result = Question::Ask(r, QStringLiteral("X"));
    // Several matches and none equal to the text typed: the choice is handed back to the user, and
    // no ephemeris is asked for.
    EXPECT_EQ(result.outcome, QuestionResult::Outcome::Choose);
    EXPECT_EQ(result.matches.size(), 10);

    // a slow name and a slow ephemeris: one clock for both
    ServedAnswer slowName{200, R"({"data": [{"id": "Apophis", "name": "Apophis", "type": "Asteroid"}]})"};
    slowName.contentType = "application/json";
    slowName.delayMs = 600;
    server.Answer(QStringLiteral("/quaero/1/sso/search"), slowName);
    ServedAnswer slowTable{200, "<VOTABLE/>"};
    slowTable.delayMs = 600;
    server.Answer(QStringLiteral("/miriade"), slowTable);
    FetchLimits limits;
    // Each answer takes 600 ms and fits within 1000 ms by itself, but the two together need 1200.
    // The name leaves about 400 ms, so it is the ephemeris that runs out of time and the message
    // names Miriade. A clock started afresh for the second request would let it through.
    limits.totalMs = 1000;
    result = Question::Ask(r, QStringLiteral("Apophis"), limits);
    qunsetenv("EPH_QUAERO_URL");
    qunsetenv("EPH_MIRIADE_URL");
    EXPECT_EQ(result.outcome, QuestionResult::Outcome::Failed);
    EXPECT_TRUE(result.error.startsWith(u"la réponse de Miriade dure plus de ")) << result.error.toStdString();
}

}  // namespace

namespace {

// What an answer says of itself, read from real answers of each service.
TEST(RequestsTest, WhatAnAnswerSaysOfItself)
{
    const AnswerFacts miriade = DescribeAnswer(Service::Miriade, ServiceFixture("miriade-votable-rectangular.xml"));
    EXPECT_EQ(miriade.rows, 1);
    ASSERT_TRUE(miriade.firstJulianDay);
    // Near 2.46 million, neighbouring doubles lie about 4.7e-10 apart: the tolerance is some two
    // of those steps, enough for rounding and little else.
    EXPECT_NEAR(*miriade.firstJulianDay, 2461025.113368, 1e-9);
    // The asteroid's name and its number are both listed, so a request made under either one can
    // be recognised.
    EXPECT_TRUE(miriade.targets.contains(u"Don Quixote")) << miriade.targets.join(u'|').toStdString();
    EXPECT_TRUE(miriade.targets.contains(u"3552"));

    const AnswerFacts horizons = DescribeAnswer(Service::Horizons, ServiceFixture("horizons-observer.txt"));
    EXPECT_EQ(horizons.rows, 4);
    // Horizons' text gives a calendar date, read here as UTC, where the Miriade answer above gives
    // a Julian day: the two facts are separate fields.
    EXPECT_EQ(horizons.firstTime, QDateTime(QDate(2022, 6, 10), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(horizons.targets, QStringList{"1 Ceres (A801 AA)"});

    const AnswerFacts vectors = DescribeAnswer(Service::Horizons, ServiceFixture("horizons-vectors-text.txt"));
    EXPECT_EQ(vectors.targets, QStringList{"Pluto (999)"});

    // the first table is the one read: its rows alone are counted
    const AnswerFacts two = DescribeAnswer(
        Service::Miriade, "<VOTABLE><RESOURCE><TABLE><FIELD name=\"Date\"/><DATA><TABLEDATA><TR><TD>2460000.5</TD></TR>"
                          "<TR><TD>2460001.5</TD></TR></TABLEDATA></DATA></TABLE><TABLE><FIELD name=\"X\"/><DATA>"
                          "<TABLEDATA><TR><TD>1</TD></TR></TABLEDATA></DATA></TABLE></RESOURCE></VOTABLE>");
    // Three rows in all, two in the first table and one in the second: 2 shows that the second is
    // left out.
    EXPECT_EQ(two.rows, 2);
    EXPECT_EQ(two.firstJulianDay, 2460000.5);
}

// An answer that is not the one asked for (a stand-in that always answers
// comet 2P, 61 daily rows from 16 Aug 2024) is refused with what differs,
// never titled with the request; the same answer to its own question is
// read.
TEST(RequestsTest, AnAnswerToAnotherQuestionIsRefused)
{
    ServiceServer server;
    // The answer is built by a direct call from the parameters in this address; nothing is asked
    // over the network. The server then gives it whatever the request says.
    const QByteArray other =
        MiriadeStandIn(QUrl(QStringLiteral("http://127.0.0.1/m?-name=c:2P&-ep=2024-08-16T00:00:00&-nbd=61&-step=1d")))
            .body;
    server.Answer(QStringLiteral("/miriade"), ServedAnswer{200, other});
    qputenv("EPH_MIRIADE_URL", server.Url(QStringLiteral("/miriade")).toString().toLatin1());
    EphemerisRequest r = Mars(Service::Miriade);
    r.first = QDateTime(QDate(2027, 1, 4), QTime(0, 0), QTimeZone::utc());
    r.count = 31;
    // No name is typed, so the body already set in the request is used and the name service is not
    // asked.
    QuestionResult result = Question::Ask(r, QString());
    EXPECT_EQ(result.outcome, QuestionResult::Outcome::Failed);
    // The differences are gathered into one message and not cut off at the first: the body, the
    // number of dates and the start.
    EXPECT_EQ(result.error,
              u"la réponse de Miriade ne répond pas à la demande : elle porte sur « 2P » et non sur « Mars » ; elle "
              u"donne 61 dates au lieu des 31 demandées ; elle commence le 16/08/2024 00:00:00 au lieu du 04/01/2027 "
              u"00:00:00. Ce peut être la page d'un proxy, une réponse d'une autre demande, ou un service qui a "
              u"changé : réessayer, ou ouvrir l'adresse de la demande dans un navigateur.");

    // a numbered asteroid may come back under its name alone: not refused
    // for it
    const QByteArray eros =
        MiriadeStandIn(QUrl(QStringLiteral("http://127.0.0.1/m?-name=a:Eros&-ep=2027-01-04T00:00:00&-nbd=31&-step=1d")))
            .body;
    server.Answer(QStringLiteral("/miriade"), ServedAnswer{200, eros});
    // The request now says "a:433" and the answer "Eros". The 31 dates and the start agree, so the
    // name is the one difference, and it must not be enough for a refusal.
    r.body = *KnownBody(u"433");
    result = Question::Ask(r, QString());
    EXPECT_EQ(result.outcome, QuestionResult::Outcome::Table) << result.error.toStdString();

    // asked as it was answered: read
    server.Answer(QStringLiteral("/miriade"), ServedAnswer{200, other});
    // The request is brought into line with the answer refused above, on its body, start and
    // count. The same bytes now give a table, so the refusal came from the comparison and not from
    // the answer's form.
    r.body = *KnownBody(u"2P");
    r.first = QDateTime(QDate(2024, 8, 16), QTime(0, 0), QTimeZone::utc());
    r.count = 61;
    result = Question::Ask(r, QString());
    qunsetenv("EPH_MIRIADE_URL");
    EXPECT_EQ(result.outcome, QuestionResult::Outcome::Table) << result.error.toStdString();
}

}  // namespace
