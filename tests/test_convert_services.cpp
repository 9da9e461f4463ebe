// The converter asking the services (--miriade, --horizons) of a server on
// the loopback: the document of the answer, titled by its request; the
// services' refusals and the network's failures as messages, with exit 1
// and no document; the options' mistakes with exit 2.

#include "service_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QUrlQuery>

using eph::test::ServedAnswer;
using eph::test::HorizonsStandIn;
using eph::test::MiriadeStandIn;
using eph::test::ServiceFixture;
using eph::test::ServiceServer;

namespace {

// What one run of the converter leaves behind: its exit code and both output streams, decoded from
// UTF-8. The -1 stands until a run fills it, and no test here expects that value.
struct ConvertRun {
    int exitCode = -1;
    QString out, err;
};

// The converter runs while this thread's event loop serves it.
ConvertRun Convert(ServiceServer& server, const QStringList& args)
{
    QProcess p;
    // The child inherits the whole environment, and only the three service addresses are replaced,
    // so its requests go to the loopback server instead of the public services.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EPH_MIRIADE_URL"), server.Url(QStringLiteral("/miriade/ephemcc.php")).toString());
    env.insert(QStringLiteral("EPH_HORIZONS_URL"), server.Url(QStringLiteral("/horizons.api")).toString());
    env.insert(QStringLiteral("EPH_QUAERO_URL"), server.Url(QStringLiteral("/quaero/1")).toString());
    p.setProcessEnvironment(env);
    // The spy is connected before the start, so an early end is not missed. Its wait runs this
    // thread's event loop, which the server needs to answer; QProcess::waitForFinished would block
    // that loop and leave the converter waiting for its answer.
    QSignalSpy finished(&p, &QProcess::finished);
    // The locale is fixed ahead of the test's own arguments because the expected titles, dates and
    // messages are in French, whatever the machine's settings.
    p.start(QStringLiteral(EPH_CONVERT), QStringList{QStringLiteral("--locale"), QStringLiteral("fr_FR")} + args);
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    // After 60 s without an end the test is marked failed, and the QProcess destructor kills the
    // child.
    EXPECT_TRUE(finished.wait(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(ConvertServicesTest, AsksMiriadeAndWritesTheDocumentOfItsAnswer)
{
    ServiceServer server;
    server.AnswerFrom(QStringLiteral("/miriade/ephemcc.php"), MiriadeStandIn);
    const ConvertRun r = Convert(server, {"--miriade", "Cérès", "--debut", "2025-01-01", "--pas", "1j", "--nombre", "5",
                                          "--coordonnees", "rectangulaires", "--centre", "heliocentre"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The document's lines end in CR LF. Below, value() gives an empty string for a line that is
    // not there, so a short document fails the comparison instead of stopping the program.
    const QStringList lines = r.out.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), u"Cérès, 5 dates depuis le 01/01/2025 — Miriade");
    EXPECT_EQ(lines.value(1),
              u"Miriade (IMCCE) : Cérès, centre héliocentre, échelle UTC, coordonnées "
              u"rectangulaires (écliptique J2000, repère ICRF), pas de 1 jour");
    // A single request: Cérès went straight to Miriade, with no name search before it. The ASSERT
    // also guards the index on the next line.
    ASSERT_EQ(server.requests.size(), 1);
    const QUrlQuery q(server.requests[0]);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("-name")), u"dp:Ceres");
    EXPECT_EQ(q.queryItemValue(QStringLiteral("-nbd")), u"5");
    // Decoded fully, so the comparison holds whether or not the @ was sent percent-encoded.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("-observer"), QUrl::FullyDecoded), u"@sun");
}

TEST(ConvertServicesTest, AsksTheNameThenHorizons)
{
    ServiceServer server;
    server.Answer(QStringLiteral("/quaero/1/sso/search"),
                  {200, R"({"data": [{"id": "Apophis", "name": "Apophis", "type": "Asteroid"}], "total": 1})"});
    server.AnswerFrom(QStringLiteral("/horizons.api"), HorizonsStandIn);
    const ConvertRun r =
        Convert(server, {"--horizons", "Apophis", "--debut", "25/12/2024 06:00", "--pas", "10j", "--nombre", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(u"Apophis, 4 dates depuis le 25/12/2024 — JPL Horizons\r\n"));
    // The order counts: the name search comes first, and the request to Horizons follows it.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(QUrlQuery(server.requests[0]).queryItemValue(QStringLiteral("q")), u"Apophis");
    const QUrlQuery q(server.requests[1]);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("COMMAND"), QUrl::FullyDecoded), u"\"Apophis;\"");
    EXPECT_EQ(q.queryItemValue(QStringLiteral("START_TIME"), QUrl::FullyDecoded), u"'2024-12-25 06:00:00'");
    // Four dates are three steps of 10 days: 25 December plus 30 days is 24 January, at the same
    // hour.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("STOP_TIME"), QUrl::FullyDecoded), u"'2025-01-24 06:00:00'");
}

TEST(ConvertServicesTest, FailuresGiveAMessageAndNoDocument)
{
    ServiceServer server;
    // The raw string needs its own delimiter j, because the id ending in (spacecraft) holds a
    // parenthesis followed by a quote, which would close a plain one. No name is exactly "Jun",
    // and the expected list leaves the spacecraft out.
    server.Answer(QStringLiteral("/quaero/1/sso/search"),
                  {200, R"j({"data": [{"id": "Juno", "name": "Juno", "type": "Asteroid"},
                                      {"id": "Juno_(spacecraft)", "name": "Juno", "type": "Spacecraft"},
                                      {"id": "Junona", "name": "Junona", "type": "Asteroid"}], "total": 3})j"});
    // The refusal comes with HTTP 200: only the status inside the VOTABLE tells it from a success.
    server.Answer(QStringLiteral("/miriade/ephemcc.php"),
                  {200, "<VOTABLE><INFO name=\"QUERY_STATUS\" value=\"ERROR\">epoch out of range</INFO></VOTABLE>"});
    server.Answer(QStringLiteral("/horizons.api"), {503, "busy"});
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* err;
    };
    // All cases share the answers set above. Exit 1 is for a service that fails or a name that
    // stays ambiguous, exit 2 for a request the converter turns down itself, such as 6000 dates
    // where Miriade's limit is 5000.
    const Case cases[] = {
        {"Miriade refuses",
         {"--miriade", "Mars", "--debut", "2024-12-25"},
         1,
         "Impossible de récupérer les données : Miriade refuse la demande : « epoch out of range ». Vérifier le corps, "
         "les dates et le centre demandés.\n"},
        {"Horizons is busy",
         {"--horizons", "Mars", "--debut", "2024-12-25"},
         1,
         "Impossible de récupérer les données : JPL Horizons est occupé (HTTP 503, service momentanément "
         "indisponible) ; le service dit : « busy » : réessayer dans quelques minutes.\nAdresse de la demande : "
         "http://127.0.0.1:"},
        {"several bodies bear the name",
         {"--miriade", "Jun", "--debut", "2024-12-25"},
         1,
         "Plusieurs corps portent le nom « Jun » : en choisir un, écrit comme ci-dessous.\n  Juno (astéroïde)\n"
         "  Junona (astéroïde)\n"},
        {"too many dates",
         {"--miriade", "Mars", "--debut", "2024-12-25", "--nombre", "6000"},
         2,
         "Demande impossible : Miriade calcule au plus 5000 dates : un pas plus grand, ou deux demandes l'une après "
         "l'autre\n"},
        {"a step that is none",
         {"--miriade", "Mars", "--debut", "2024-12-25", "--pas", "1 an"},
         2,
         "--pas « 1 an » n'est pas un pas : écrire 1j, 6h, 10min ou 30s.\n« ephemerides-convert --help » explique "
         "l'usage.\n"},
        {"a file and a service",
         {"--miriade", "Mars", "fichier.txt"},
         2,
         "Un fichier d'entrée ou un service (--miriade, --horizons), pas les deux.\n« ephemerides-convert --help » "
         "explique l'usage.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertRun r = Convert(server, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, QString());
        // Only the start is compared: the Horizons message goes on with the server's port and the
        // rest of the address.
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
}

}  // namespace
