// The header of JPL Horizons' text output: its marks ("$$SOE", "$$EOE"),
// the values it names, its coordinates' headings and its dates, for the
// reader of its tables.

#include "decode/horizons_parts.h"

#include "decode/service_table.h"
#include "model/fast_paths.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <QCalendar>
#include <QDate>

namespace eph::horizons {

namespace {

// Locates a Horizons table inside a text and turns its header values, column headings and dates
// into forms the row reader can use. HeaderMarks comes first, as FindMarks continues from the
// opening line it found. A date goes through AppendIsoDate, which copies the usual shape directly
// and hands the rest to IsoDate, where dates of the old calendar are converted. The functions
// share no changing state, only the month names below, whose order gives the month number.
const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// A date Horizons writes before 15 October 1582 is a Julian-calendar
// date; the row reader counts days in the Gregorian calendar, so it gets
// the same day written in that calendar.
QString GregorianDate(const QString& date)
{
    // The month must already be a number here. A text that isn't three whole numbers, or has a
    // year below 1, comes back unchanged.
    const QStringList parts = date.split(u'-');
    if (parts.size() != 3) return date;
    bool ok[3] = {};
    const int y = parts[0].toInt(&ok[0]), m = parts[1].toInt(&ok[1]), d = parts[2].toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || y < 1) return date;
    if (QDate(y, m, d) >= QDate(1582, 10, 15)) return date;
    // Julian 1582-10-04 becomes 1582-10-14. Julian 1500-02-29, which the Gregorian calendar lacks,
    // also gets here, since an invalid QDate sorts before the limit, and becomes 1500-03-10.
    const QDate day(y, m, d, QCalendar(QCalendar::System::Julian));
    if (!day.isValid()) return date;
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QChar(u'0'))
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.day(), 2, 10, QChar(u'0'));
}

// The frame of a coordinate heading: "(ICRF-a-app)".
QStringView Frame(QStringView heading)
{
    const qsizetype open = heading.indexOf(u'(');
    // "R.A._(ICRF)" and "DEC_(ICRF)" both give "(ICRF)". Headings without a parenthesis give an
    // empty view, so they match each other.
    return open >= 0 ? heading.sliced(open) : QStringView();
}

// Horizons' headings: a CSV line, or aligned columns under its own names.
bool IsHorizonsHeadings(QStringView line)
{
    line = Trim(line);
    return line.contains(u',') || line.startsWith(u"Date_") || line.startsWith(u"JD") ||
           line.startsWith(u"Calendar Date");
}

constexpr qsizetype kHeaderLook = 2000;

}  // namespace

bool IsRuler(QStringView line)
{
    line = Trim(line);
    return !line.isEmpty() && line.count(u'*') == line.size();
}

QString HeaderValue(const PaneLines& pane, qsizetype end, QStringView name)
{
    for (qsizetype k = 0; k < end; ++k) {
        const QStringView line = pane.at(k);
        // The line isn't trimmed, so an indented name doesn't match.
        if (!line.startsWith(name)) continue;
        QStringView value = line.sliced(name.size());
        const qsizetype colon = value.indexOf(u':');
        // A line with the name but no colon doesn't end the search; a later one may still hold the
        // value.
        if (colon < 0) continue;
        value = value.sliced(colon + 1);
        const qsizetype brace = value.indexOf(u'{');
        return Trim(brace >= 0 ? value.first(brace) : value).toString();
    }
    return QString();
}

QString IsoDate(QStringView text)
{
    QList<QStringView> words = Words(text);
    if (!words.isEmpty() && words[0] == u"A.D.") words.removeFirst();
    if (words.isEmpty()) return QString();
    QString date = words[0].toString();
    for (int m = 0; m < 12; ++m) {
        const QString name = u'-' + QString::fromUtf16(kMonths[m]) + u'-';
        if (date.contains(name)) {
            // "2022-Jun-10" becomes "2022-06-10". The hyphens on both sides keep the match to a
            // whole month field.
            date.replace(name, QStringLiteral("-%1-").arg(m + 1, 2, 10, QChar(u'0')));
            date = GregorianDate(date);
            break;
        }
    }
    QString time = words.size() > 1 ? words[1].toString() : QStringLiteral("00:00:00");
    if (time.count(u':') == 1) time += QStringLiteral(":00");
    QString iso = date + u'T' + time;
    // Further words stay in the result: "2022-Jun-10 00:00 TDB" gives "2022-06-10T00:00:00TTDB".
    for (qsizetype w = 2; w < words.size(); ++w)
        iso += u'T' + words[w].toString();
    return iso;
}

void AppendIsoDate(GrowingText& out, QStringView text)
{
    if (text.startsWith(u"A.D. ")) text = text.sliced(5);
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    // Checks no bounds itself: the length tests must come before each call.
    auto digits = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (s[i] < u'0' || s[i] > u'9') return false;
        return true;
    };
    // "yyyy-Mmm-dd hh:mm", then nothing, ":ss" or ":ss.fff"
    bool usual = FastPaths() && n >= 17 && digits(0, 4) && s[4] == u'-' && s[8] == u'-' && digits(9, 2) &&
                 s[11] == u' ' && digits(12, 2) && s[14] == u':' && digits(15, 2) &&
                 (n == 17 || (n >= 20 && s[17] == u':' && digits(18, 2) &&
                              (n == 20 || (n > 21 && s[20] == u'.' && digits(21, n - 21)))));
    // the Julian calendar's dates are turned by IsoDate
    usual = usual && (s[0] - u'0') * 1000 + (s[1] - u'0') * 100 + (s[2] - u'0') * 10 + (s[3] - u'0') >= 1583;
    // Zero means no month name matched, which sends the text to IsoDate like any other unusual
    // form.
    int month = 0;
    for (int m = 0; usual && m < 12 && month == 0; ++m)
        if (QStringView(s + 5, 3) == QStringView(kMonths[m], 3)) month = m + 1;
    if (!usual || month == 0) {
        Append(out, IsoDate(text));
        return;
    }
    // Month 6 gives the digits "0" and "6", so "2022-Jun-10" is written as "2022-06-10T".
    char16_t iso[11] = {s[0], s[1], s[2],  s[3], u'-', char16_t(u'0' + month / 10), char16_t(u'0' + month % 10),
                        u'-', s[9], s[10], u'T'};
    out.append(iso, 11);
    out.append(s + 12, 5);
    // At 17 characters the text stops at the minutes, so seconds are added; otherwise the tail
    // from index 17 already starts with its colon.
    if (n == 17)
        out.append(u":00", 3);
    else
        out.append(s + 17, static_cast<size_t>(n - 17));
}

bool IsCoordinate(QStringView heading, QStringView name)
{
    const qsizetype open = heading.indexOf(u'(');
    QString bare;
    for (QChar c : open >= 0 ? heading.first(open) : heading)
        if (c != u'.' && c != u'_' && !IsBlank(c)) bare.append(c);
    // The whole remaining name must match: "R.A.__(a-app)" reduces to "RA", while "d(DEC)/dt"
    // reduces to "d" and isn't taken for a declination.
    return bare.compare(name, Qt::CaseInsensitive) == 0;
}

std::pair<qsizetype, qsizetype> RightAscensionAndDeclination(const QStringList& headings)
{
    qsizetype firstRa = -1, firstDec = -1;
    for (qsizetype c = 0; c < headings.size(); ++c) {
        if (!IsCoordinate(headings[c], u"RA")) continue;
        if (firstRa < 0) firstRa = c;
        // With "RA_(ICRF-a-app)", "R.A._(ICRF)", "DEC_(ICRF)", the first has no partner in its
        // frame, so the result is {1, 2}.
        for (qsizetype d = 0; d < headings.size(); ++d)
            if (IsCoordinate(headings[d], u"DEC") && Frame(headings[d]) == Frame(headings[c])) return {c, d};
    }
    for (qsizetype d = 0; d < headings.size() && firstDec < 0; ++d)
        if (IsCoordinate(headings[d], u"DEC")) firstDec = d;
    if (firstRa < 0 || firstDec < 0) return {-1, -1};
    return {firstRa, firstDec};
}

qsizetype HeadingsLine(const PaneLines& pane, qsizetype soe)
{
    qsizetype k = soe - 1;
    while (k >= 0 && (IsRuler(pane.at(k)) || Trim(pane.at(k)).isEmpty()))
        --k;
    return k;
}

Marks HeaderMarks(const PaneLines& pane)
{
    Marks m;
    const qsizetype look = std::min(pane.count, kHeaderLook);
    for (qsizetype k = 0; k < look && m.soe < 0; ++k) {
        const QStringView line = Trim(pane.at(k));
        if (line.startsWith(u"$$SOE")) m.soe = k;
        // Most lines are rows, without a "P" or a "z": the searches are
        // kept for the others.
        if (!m.named && FindEither(line.utf16(), 0, line.size(), u'P', u'z') < line.size())
            m.named = line.contains(u"JPL/HORIZONS") || line.contains(u"Horizons API") ||
                      (line.startsWith(u"Ephemeris / ") && line.contains(u"/ Horizons"));
    }
    // Vector headings such as "X Y Z" have no comma or date name, so the date line after the mark
    // can vouch for them instead. Failing both, the mark is dropped, and FindMarks then looks for
    // no end.
    if (m.soe >= 0 && !m.named && !IsHorizonsHeadings(pane.at(HeadingsLine(pane, m.soe))) &&
        !(m.soe + 1 < pane.count && IsVectorDate(pane.at(m.soe + 1))))
        m.soe = -1;
    return m;
}

Marks FindMarks(const PaneLines& pane, Marks m)
{
    // This search isn't limited to the header's first lines, as a table may be long. Without a
    // closing mark, eoe stays -1.
    for (qsizetype k = m.soe + 1; m.soe >= 0 && k < pane.count && m.eoe < 0; ++k)
        if (Trim(pane.at(k)).startsWith(u"$$EOE")) m.eoe = k;
    return m;
}

}  // namespace eph::horizons
