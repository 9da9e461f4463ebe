// The services' own refusals, found in their answers (request/answer.h).

#include "request/answer.h"

#include <QRegularExpression>
#include <QStringList>

namespace eph {

namespace {

// Only the start of an answer is looked at for its status: a table's rows
// never say it.
constexpr qsizetype kLook = 64 * 1024;

QString Shortened(QString text)
{
    text = text.simplified();
    if (text.size() > 300) text = text.first(300) + u'…';
    return text;
}

bool IsWebPage(const QByteArray& start)
{
    const QByteArray lower = start.left(2048).trimmed().toLower();
    return lower.startsWith("<!doctype html") || lower.startsWith("<html") || lower.contains("<body");
}

QString MiriadeProblem(const QByteArray& body)
{
    const QString start = QString::fromUtf8(body.left(kLook));
    // <INFO name="QUERY_STATUS" value="ERROR">the reason</INFO>
    static const QRegularExpression status(
        QStringLiteral(
            "<(?:\\w+:)?INFO[^>]*name=\"QUERY_STATUS\"[^>]*value=\"ERROR\"[^>]*?(?:/>|>(.*?)</(?:\\w+:)?INFO>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = status.match(start);
    if (m.hasMatch()) {
        QString why = m.captured(1);
        if (why.trimmed().isEmpty()) {
            static const QRegularExpression content(QStringLiteral("content=\"([^\"]*)\""));
            why = content.match(m.captured(0)).captured(1);
        }
        return QStringLiteral("Miriade refuse la demande : « %1 ». Vérifier le corps, les dates et le centre demandés.")
            .arg(Shortened(why));
    }
    if (!start.contains(QStringLiteral("VOTABLE"), Qt::CaseInsensitive)) {
        if (IsWebPage(body))
            return QStringLiteral(
                "la réponse est une page web, pas un tableau de Miriade : le réseau demande peut-être de se "
                "connecter (ouvrir un navigateur), ou le service a changé d'adresse.");
        return QStringLiteral("la réponse de Miriade n'est pas un tableau : « %1 »").arg(Shortened(start.left(300)));
    }
    return QString();
}

QString HorizonsProblem(const QByteArray& body)
{
    if (IsWebPage(body))
        return QStringLiteral(
            "la réponse est une page web, pas un tableau de JPL Horizons : le réseau demande peut-être de se "
            "connecter (ouvrir un navigateur), ou le service a changé d'adresse.");
    const QString start = QString::fromUtf8(body.left(kLook));
    if (start.contains(QStringLiteral("$$SOE"))) return QString();
    // Horizons says why in a line of its own, among its header's lines.
    const QStringList lines = start.split(u'\n');
    // A search that found nothing lists its "Matching small-bodies:" over
    // the words that say so: nothing matched, not several.
    if (start.contains(QStringLiteral("No matches found")))
        return QStringLiteral(
            "JPL Horizons ne connaît aucun corps sous ce nom : vérifier l'orthographe (en anglais : « Apophis », "
            "« Encke »), ou donner son numéro ou sa désignation (« 433 », « 2P », « C/1995 O1 »).");
    static const char* const kSigns[] = {"Cannot",          "No ephemeris",
                                         "exceeds",         "No matches found",
                                         "Multiple major",  "Matching small-bodies",
                                         "No site matches", "ERROR",
                                         "Error",           "error",
                                         "Unknown"};
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        for (const char* sign : kSigns) {
            if (!line.contains(QLatin1String(sign))) continue;
            if (line.contains(QStringLiteral("Multiple major")) || line.contains(QStringLiteral("Matching small")))
                return QStringLiteral(
                           "JPL Horizons connaît plusieurs corps sous ce nom (« %1 ») : préciser le corps (son numéro, "
                           "ou son nom complet).")
                    .arg(Shortened(line));
            return QStringLiteral(
                       "JPL Horizons refuse la demande : « %1 ». Vérifier le corps, les dates, le pas et le centre "
                       "demandés.")
                .arg(Shortened(line));
        }
    }
    QString first;
    for (const QString& raw : lines)
        if (!raw.trimmed().isEmpty() && !raw.startsWith(QStringLiteral("API "))) {
            first = raw;
            break;
        }
    return QStringLiteral("la réponse de JPL Horizons ne contient pas de tableau : « %1 »").arg(Shortened(first));
}

}  // namespace

QString AnswerProblem(Service service, const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return QStringLiteral("%1 a répondu sans rien envoyer : réessayer plus tard.").arg(ServiceName(service));
    return service == Service::Miriade ? MiriadeProblem(body) : HorizonsProblem(body);
}

}  // namespace eph
