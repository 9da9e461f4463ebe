// The services' own refusals, found in their answers (request/answer.h).

#include "request/answer.h"

#include "request/names.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace eph {

namespace {

// Only the start of an answer is looked at for its status: a table's rows
// never say it.
constexpr qsizetype kLook = 64 * 1024;

// Makes a service's words fit to quote inside a one-line message.
QString Shortened(QString text)
{
    // Blanks and line breaks are folded before the cut, so the 300 characters count text rather
    // than indentation; with the ellipsis the result has at most 301.
    text = text.simplified();
    if (text.size() > 300) text = text.first(300) + u'…';
    return text;
}

// Looks at the first 2048 bytes only, in lower case. The body tag is accepted anywhere among them,
// for a page that begins with something else, such as a comment.
bool IsWebPage(const QByteArray& start)
{
    const QByteArray lower = start.left(2048).trimmed().toLower();
    return lower.startsWith("<!doctype html") || lower.startsWith("<html") || lower.contains("<body");
}

// Gives the reason for a refusal, or an empty string when a table seems to be there. The status is
// looked for first because a refusal can itself come inside a VOTABLE, which the later test would
// accept.
QString MiriadeProblem(const QByteArray& body)
{
    // The cut is made in bytes and may split an accented letter at the very end; that spoils one
    // character but not the ASCII marks searched for.
    const QString start = QString::fromUtf8(body.left(kLook));
    // <INFO name="QUERY_STATUS" value="ERROR">the reason</INFO>
    static const QRegularExpression status(
        QStringLiteral(
            "<(?:\\w+:)?INFO[^>]*name=\"QUERY_STATUS\"[^>]*value=\"ERROR\"[^>]*?(?:/>|>(.*?)</(?:\\w+:)?INFO>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    // The name must come before the value within the tag. The dot also matches line breaks, so a
    // reason may span several lines, and the lazy capture stops at the first closing tag.
    const QRegularExpressionMatch m = status.match(start);
    if (m.hasMatch()) {
        // A self-closing tag leaves the first capture empty; the reason is then taken from a
        // content attribute inside the matched element, and stays empty if there is none.
        QString why = m.captured(1);
        if (why.trimmed().isEmpty()) {
            static const QRegularExpression content(QStringLiteral("content=\"([^\"]*)\""));
            why = content.match(m.captured(0)).captured(1);
        }
        return QStringLiteral("Miriade refuse la demande : « %1 ». Vérifier le corps, les dates et le centre demandés.")
            .arg(Shortened(why));
    }
    // Without a VOTABLE in the part looked at, a web page gets its own message, since quoting its
    // markup would tell the user nothing.
    if (!start.contains(QStringLiteral("VOTABLE"), Qt::CaseInsensitive)) {
        if (IsWebPage(body))
            return QStringLiteral(
                "la réponse est une page web, pas un tableau de Miriade : le réseau demande peut-être de se "
                "connecter (ouvrir un navigateur), ou le service a changé d'adresse.");
        return QStringLiteral("la réponse de Miriade n'est pas un tableau : « %1 »").arg(Shortened(start.left(300)));
    }
    return QString();
}

// The tests go from the surest to the vaguest: a web page, the start of a table, a name not found,
// a line with a telltale word, and last the first line that says something.
QString HorizonsProblem(const QByteArray& body)
{
    if (IsWebPage(body))
        return QStringLiteral(
            "la réponse est une page web, pas un tableau de JPL Horizons : le réseau demande peut-être de se "
            "connecter (ouvrir un navigateur), ou le service a changé d'adresse.");
    const QString start = QString::fromUtf8(body.left(kLook));
    // The table's mark settles it before the words below are tried, so a header line holding
    // "error" can't turn a good answer into a refusal.
    if (start.contains(QStringLiteral("$$SOE"))) return QString();
    // Horizons says why in a line of its own, among its header's lines.
    const QStringList lines = start.split(u'\n');
    // A search that found nothing lists its "Matching small-bodies:" over
    // the words that say so: nothing matched, not several.
    if (start.contains(QStringLiteral("No matches found")))
        return QStringLiteral(
            "JPL Horizons ne connaît aucun corps sous ce nom : vérifier l'orthographe (en anglais : « Apophis », "
            "« Encke »), ou donner son numéro ou sa désignation (« 433 », « 2P », « C/1995 O1 »).");
    // These are compared with case, which is why "error" is listed in three spellings.
    static const char* const kSigns[] = {"Cannot",          "No ephemeris",
                                         "exceeds",         "No matches found",
                                         "Multiple major",  "Matching small-bodies",
                                         "No site matches", "ERROR",
                                         "Error",           "error",
                                         "Unknown"};
    // Lines are the outer loop, so the earliest line holding one of the signs is quoted, whatever
    // that sign's place in the list.
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        for (const char* sign : kSigns) {
            if (!line.contains(QLatin1String(sign))) continue;
            // The line is tested rather than the sign that matched, because a line can hold
            // several signs and the first one found need not be the telling one.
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
    // Blank lines and those starting with "API " are passed over, as they explain nothing; if no
    // other line exists, the quotation is empty.
    for (const QString& raw : lines)
        if (!raw.trimmed().isEmpty() && !raw.startsWith(QStringLiteral("API "))) {
            first = raw;
            break;
        }
    return QStringLiteral("la réponse de JPL Horizons ne contient pas de tableau : « %1 »").arg(Shortened(first));
}

}  // namespace

// Gives a message in French, or an empty string if no refusal was recognised. A blank body is
// dealt with first, as there would be nothing to quote from it.
QString AnswerProblem(Service service, const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return QStringLiteral("%1 a répondu sans rien envoyer : réessayer plus tard.").arg(ServiceName(service));
    return service == Service::Miriade ? MiriadeProblem(body) : HorizonsProblem(body);
}

namespace {

// A month's number is its index plus one. The names are fixed in English, whatever the user's
// locale.
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "2024-Dec-25 00:00", "2024-Dec-25 00:00:00.000" (Horizons' calendar
// dates), read as UTC; invalid otherwise.
QDateTime HorizonsDateTime(QStringView text)
{
    // The pattern is anchored, so text after the time makes the date invalid. Seconds are optional
    // and count as 0 when absent; a fraction is accepted and dropped.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-([A-Z][a-z]{2})-(\\d{2}) (\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed().toString());
    if (!m.hasMatch()) return QDateTime();
    int month = 0;
    // An abbreviation not in the table, such as "Abc", leaves month at 0, which makes the day and
    // then the result invalid.
    for (int k = 0; k < 12 && month == 0; ++k)
        if (m.captured(2) == QLatin1String(kMonthNames[k])) month = k + 1;
    const QDate day(m.captured(1).toInt(), month, m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return QDateTime(day, time, QTimeZone::utc());
}

// One pass over the lines: target names are taken before $$SOE, rows are counted after it, and
// $$EOE ends the reading so that the notes below the table aren't counted.
AnswerFacts DescribeHorizons(const QByteArray& body)
{
    AnswerFacts f;
    const QList<QByteArray> lines = body.split('\n');
    bool inTable = false;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!inTable && line.startsWith(u"Target body name:")) {
            // 17 is the length of "Target body name:". What follows a brace is cut: " Mars (499)
            // {source: x}" gives "Mars (499)".
            QString target = line.sliced(17);
            if (const qsizetype brace = target.indexOf(u'{'); brace >= 0) target.truncate(brace);
            f.targets << target.trimmed();
        } else if (line.startsWith(u"$$SOE")) {
            // Set to 0 here so that an empty table differs from an answer without one.
            inTable = true;
            f.rows = 0;
        } else if (line.startsWith(u"$$EOE")) {
            break;
        } else if (inTable && !line.isEmpty()) {
            // The old count is tested: the first row sees 0 and goes on to be read, later ones are
            // only counted.
            if (f.rows++ > 0) continue;
            // the first field: a calendar date, or a Julian day (vectors)
            const QString first = line.section(u',', 0, 0).trimmed();
            // The conversion must take the whole field, so "2460669.5" is a Julian day while
            // "2024-Dec-25 00:00" fails and is read as a calendar date.
            bool number = false;
            const double day = first.toDouble(&number);
            if (number)
                f.firstJulianDay = day;
            else
                f.firstTime = HorizonsDateTime(first);
        }
    }
    return f;
}

// Reads the XML as a stream and acts on start tags only. Malformed XML ends the loop, and the
// facts gathered up to there are returned.
AnswerFacts DescribeMiriade(const QByteArray& body)
{
    AnswerFacts f;
    QXmlStreamReader xml(body);
    int field = 0, dateField = -1, cell = -1, tables = 0;
    bool firstRow = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        // The first table is the one read (as the decoder reads it).
        if (name == u"TABLE") ++tables;
        // Fields, rows and cells of later tables would upset the counts below; PARAM elements are
        // still read wherever they stand.
        if (tables > 1 && (name == u"FIELD" || name == u"TR" || name == u"TD")) continue;
        if (name == u"PARAM") {
            // Names that speak of the target's type or source are left out, as their values would
            // be taken for names of the body.
            const QString param = a.value(QLatin1String("name")).toString().toLower();
            if (param.contains(u"target") && !param.contains(u"type") && !param.contains(u"source") &&
                !a.value(QLatin1String("value")).trimmed().isEmpty())
                f.targets << a.value(QLatin1String("value")).trimmed().toString();
        } else if (name == u"FIELD") {
            // The first field that looks like a date is kept by its position, counted from 0,
            // because cells carry no name and can only be matched by their order.
            if (dateField < 0 &&
                (a.value(QLatin1String("name")) == u"Date" || a.value(QLatin1String("ucd")).startsWith(u"time.epoch")))
                dateField = field;
            ++field;
        } else if (name == u"TR") {
            // The count may start below zero, meaning no row seen; it is raised to 0 first, so
            // that the first row gives 1.
            f.rows = std::max(f.rows, 0) + 1;
            firstRow = f.rows == 1;
            cell = -1;
        } else if (name == u"TD" && firstRow) {
            // The counter moves on for each cell of the first row, before the comparison: from -1,
            // the first cell is 0. With no date field, dateField stays -1 and no cell matches.
            if (++cell != dateField) continue;
            const QString text = xml.readElementText().trimmed();
            bool number = false;
            const double day = text.toDouble(&number);
            if (number)
                f.firstJulianDay = day;
            else
                f.firstTime = QDateTime::fromString(text.left(19), Qt::ISODate).toTimeSpec(Qt::UTC);
        }
    }
    return f;
}

// The words of a name, folded: "1 Ceres (A801 AA)" gives 1, ceres, a801, aa.
QStringList Words(const QString& name)
{
    QStringList words;
    QString word;
    // The blank added at the end closes the last word, which would otherwise be lost.
    for (const QChar c : FoldedName(name) + u' ') {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    return words;
}

// The names the request gave the body: its label, and its names at each
// service without their prefixes and marks ("c:2P", "DES=2P;CAP").
QStringList AskedWords(const Body& b)
{
    // The prefix goes up to the first colon: "c:2P" gives "2P". A name without a colon is kept
    // whole.
    QString miriade = b.miriade;
    if (const qsizetype colon = miriade.indexOf(u':'); colon >= 0) miriade = miriade.sliced(colon + 1);
    QString horizons = b.horizons;
    // Left in, "DES" and "CAP" would become words of their own and could match a target by chance.
    horizons.remove(QStringLiteral("DES=")).remove(QStringLiteral(";CAP")).remove(u';');
    // Repeated words do no harm: the list is only searched for membership and tested as a whole
    // for numbers.
    return Words(b.label) + Words(miriade) + Words(horizons);
}

// 2440587.5 is the Julian day of 1 January 1970 at 0h UTC, where the milliseconds start. For 1
// January 2000 at 12h, 10957.5 days are added, giving 2451545.0.
double JulianDayOf(const QDateTime& t) { return static_cast<double>(t.toMSecsSinceEpoch()) / 86400000.0 + 2440587.5; }

}  // namespace

// Only gathers what the answer says about itself; comparing it with the request is left to
// AnswerMismatch.
AnswerFacts DescribeAnswer(Service service, const QByteArray& body)
{
    return service == Service::Miriade ? DescribeMiriade(body) : DescribeHorizons(body);
}

// Compares the body, the number of dates and the first date, and reports every difference in one
// message. A fact the answer doesn't give is not compared, so an empty result means no difference
// was found, not that all three agree.
QString AnswerMismatch(const EphemerisRequest& r, const QByteArray& body)
{
    const AnswerFacts f = DescribeAnswer(r.service, body);
    QStringList differs;
    const QStringList askedWords = AskedWords(r.body);
    // A body asked by its number alone ("433") may come back under its name
    // ("Eros") alone: nothing to compare then.
    const bool byNumberAlone = std::all_of(askedWords.cbegin(), askedWords.cend(),
                                           [](const QString& w) { return w.toLongLong() > 0 || w == u"0"; });
    // An empty list of asked words also counts as numbers alone, so the names are then not
    // compared.
    if (!f.targets.isEmpty() && !byNumberAlone) {
        bool named = false;
        // One common word is enough, as services add numbers and designations: "Ceres" matches "1
        // Ceres (A801 AA)".
        for (const QString& target : f.targets)
            for (const QString& word : Words(target))
                named = named || askedWords.contains(word);
        if (!named)
            differs
                << QStringLiteral("elle porte sur « %1 » et non sur « %2 »").arg(f.targets.join(u" / "), r.body.label);
    }
    // A negative count means no rows were reported, so it isn't compared; a Horizons table with
    // nothing between its marks gives 0 and is.
    if (f.rows >= 0 && f.rows != r.count)
        differs << QStringLiteral("elle donne %1 dates au lieu des %2 demandées").arg(f.rows).arg(r.count);
    // The first date, in the scale the answer is dated in, as asked.
    const QDateTime asked = QDateTime(r.first.date(), r.first.time(), QTimeZone::utc());
    std::optional<qint64> apartSeconds;
    // Days are turned into whole seconds: 2460669.50001 against 2460669.5 is 0.864 s, rounded to
    // 1, which the test below accepts. This leaves room for days printed with few decimals.
    if (f.firstJulianDay)
        apartSeconds = std::llround(std::fabs(*f.firstJulianDay - JulianDayOf(asked)) * 86400.0);
    else if (f.firstTime.isValid())
        apartSeconds = std::llabs(f.firstTime.secsTo(asked));
    if (apartSeconds && *apartSeconds > 1) {
        // The sign matters here, unlike above: a Julian day half a day late adds 43200 s to the
        // date asked for, which gives a calendar date to show.
        const QDateTime first =
            f.firstJulianDay
                ? asked.addSecs(static_cast<qint64>(std::llround((*f.firstJulianDay - JulianDayOf(asked)) * 86400.0)))
                : f.firstTime;
        differs << QStringLiteral("elle commence le %1 au lieu du %2")
                       .arg(first.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                            asked.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
    if (differs.isEmpty()) return QString();
    return QStringLiteral(
               "la réponse de %1 ne répond pas à la demande : %2. Ce peut être la page d'un proxy, une réponse "
               "d'une autre demande, ou un service qui a changé : réessayer, ou ouvrir l'adresse de la demande "
               "dans un navigateur.")
        .arg(ServiceName(r.service), differs.join(QStringLiteral(" ; ")));
}

}  // namespace eph
