#pragma once
// An ephemeris asked of a service: what the teacher chose (a body, dates,
// coordinates, a centre), and the address that asks it of IMCCE's Miriade
// or of JPL Horizons, built from their documentation. Every value goes
// through URL encoding (QUrlQuery), none is pasted into the address.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace eph {

enum class Service { Miriade, Horizons };
enum class Coordinates {
    Equatorial,   // α, δ
    Ecliptic,     // λ, β
    Rectangular,  // x, y, z and their velocities
    Local,        // azimuth and height, from a site
};
enum class TimeScale { Utc, Tt };
enum class StepUnit { Day, Hour, Minute, Second };

struct Step {
    int count = 1;
    StepUnit unit = StepUnit::Day;
    qint64 Seconds() const;
};
// "1j", "6h", "10min", "30s" (also "1d", "10m" and "2 j"); nothing when the
// text is no step.
std::optional<Step> ParseStep(QStringView text);
// "1 jour", "6 heures", "10 minutes".
QString StepText(const Step& step);

// Where the body is seen from.
struct Centre {
    enum class Kind { Geocentre, Heliocentre, SiteCode, SiteCoordinates } kind = Kind::Geocentre;
    QString code;          // an IAU observatory code ("007", "I41")
    double longitude = 0;  // degrees, east positive
    double latitude = 0;   // degrees
    double altitude = 0;   // metres
    bool IsSite() const { return kind == Kind::SiteCode || kind == Kind::SiteCoordinates; }
};
// "géocentre", "héliocentre", "I41", "2.35, 48.85, 35" (longitude, latitude
// in degrees, altitude in metres); nothing when the text is none of them.
std::optional<Centre> ParseCentre(QStringView text);
QString CentreText(const Centre& centre);

// A body as each service names it.
struct Body {
    QString label;     // as shown: "Mars", "Cérès", "2P/Encke"
    QString miriade;   // Miriade's name with its prefix: "p:Mars", "a:Ceres", "c:2P"
    QString horizons;  // Horizons' COMMAND: "499", "Ceres;", "DES=2P;CAP"
};

struct EphemerisRequest {
    Service service = Service::Miriade;
    Body body;
    QDateTime first;  // in the request's time scale
    Step step;
    int count = 30;
    TimeScale scale = TimeScale::Utc;
    Coordinates coordinates = Coordinates::Equatorial;
    Centre centre;
};

// The most dates a request may ask: Miriade computes at most 5000.
constexpr int kMiriadeMaxDates = 5000;
constexpr int kHorizonsMaxDates = 10001;
int MaxDates(Service service);

// Why the request cannot be asked (in French), empty when it can.
QString RequestProblem(const EphemerisRequest& r);
// The same but for its body, which may be named later.
QString ChoiceProblem(const EphemerisRequest& r);

// The address of each service, or the test address that replaces it
// (EPH_MIRIADE_URL, EPH_HORIZONS_URL, EPH_QUAERO_URL). Only those may name a
// plain http address, and only on this computer (127.0.0.1); a test address
// of another kind is refused, with why.
struct ServiceAddress {
    QUrl url;
    QString problem;
};
ServiceAddress MiriadeAddress();
ServiceAddress HorizonsAddress();
ServiceAddress QuaeroAddress();
// Whether an address may be asked: HTTPS, or a test address on 127.0.0.1.
bool IsAllowedAddress(const QUrl& url);

// A text a service or a user gave, as the document and the messages carry
// it: its control characters (a line end, an escape) become blanks.
QString PlainText(QString text);

// The names and values of an address's query, in order.
using QueryItems = QList<std::pair<QString, QString>>;
// Sets the address's query so that a server decodes each name and value to
// exactly the text meant: every character but the unreserved ones (letters,
// digits, "-", ".", "_", "~") and ":", "/", "@", "," is percent-encoded,
// ";" "+" "&" "=" "%" "'" and blanks included ("a+b" would otherwise reach
// the server as "a b").
void SetEncodedQuery(QUrl& url, const QueryItems& items);

// The request's address, with every parameter encoded.
QUrl RequestUrl(const EphemerisRequest& r, const QUrl& base);
QUrl MiriadeUrl(const EphemerisRequest& r, const QUrl& base);
QUrl HorizonsUrl(const EphemerisRequest& r, const QUrl& base);

// "Mars, 30 dates depuis le 25/12/2024 — Miriade"
QString RequestTitle(const EphemerisRequest& r);
// "Miriade (IMCCE) : Mars, centre géocentre, échelle UTC, coordonnées
// équatoriales (repère ICRF, positions astrométriques), pas de 1 jour": the
// frame, plane and scale the service's answer is given in.
QString RequestComment(const EphemerisRequest& r);
// The frame and plane a choice gives at its service.
QString FrameText(const EphemerisRequest& r);
// The scale the answer is dated in (Horizons' vectors: TDB).
QString AnswerScaleText(const EphemerisRequest& r);
// What differs from the other service for the same choice, for the dialog;
// empty when nothing does.
QString ChoiceNote(const EphemerisRequest& r);
QString ServiceName(Service service);

}  // namespace eph
