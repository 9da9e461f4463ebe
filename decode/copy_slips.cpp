// The common slips of a copy that the four layouts refuse, mended on a
// copy of the text for them to read it again:
//   - blank lines above the first line;
//   - a result page selected from its "Corps" line rather than its top;
//   - a tab at the end of every line of a copied page;
//   - dates a spreadsheet rewrote: 25/12/2024 00:00, 25/12/2024,
//     2024-12-25 00:00:00, 2024-12-25.
// Each mended line keeps its number in the user's text.

#include "decode/service_readers.h"

#include "model/text_helpers.h"

#include <QRegularExpression>

#include <algorithm>

namespace eph {

namespace {

// The first field of a row: up to the first tab, ";" or ",".
qsizetype FirstFieldEnd(QStringView line)
{
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == u'\t' || line[i] == u';' || line[i] == u',') return i;
    return line.size();
}

const QRegularExpression& YearLast()
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}(?:\\.\\d+)?))?)?$"));
    return re;
}

// The order of day and month in a column of spreadsheet dates, decided
// once for the whole column: a number above 12 in either place decides,
// else the user's settings (`bySettings` then tells that the column alone
// could not decide). Nothing when the column holds both (a day first in
// one row, a month first in another): no order reads it, and `conflict`
// says where.
std::optional<bool> MonthFirst(const QStringList& firstFields, const std::vector<int>& lines,
                               const RegionalSettings& rs, bool& bySettings, QString& conflict)
{
    qsizetype dayFirst = -1, monthFirst = -1;
    bool any = false;
    for (qsizetype k = 0; k < firstFields.size(); ++k) {
        const QRegularExpressionMatch m = YearLast().match(firstFields[k]);
        if (!m.hasMatch()) continue;
        any = true;
        if (dayFirst < 0 && m.captured(1).toInt() > 12) dayFirst = k;
        if (monthFirst < 0 && m.captured(2).toInt() > 12) monthFirst = k;
    }
    bySettings = false;
    if (dayFirst >= 0 && monthFirst >= 0) {
        conflict = QStringLiteral(
                       "les dates de la colonne 1 ne se lisent pas dans un seul ordre : ligne %1, « %2 » met le "
                       "jour avant le mois, et ligne %3, « %4 » le mois avant le jour. Les corriger, ou les "
                       "enregistrer depuis le tableur sous la forme 2024-12-25")
                       .arg(lines[static_cast<size_t>(dayFirst)])
                       .arg(firstFields[dayFirst])
                       .arg(lines[static_cast<size_t>(monthFirst)])
                       .arg(firstFields[monthFirst]);
        return std::nullopt;
    }
    if (dayFirst >= 0) return false;
    if (monthFirst >= 0) return true;
    bySettings = any;
    return rs.shortDateOrder == DateOrder::MDY;
}

// A spreadsheet's date (and time) as ISO, or nothing. A two-digit year
// is a year of this century (24 is 2024).
QString SpreadsheetDate(QStringView field, bool monthFirst)
{
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: +(\\d{1,2}):(\\d{2})(?::(\\d{2}(?:\\.\\d+)?))?)?$"));
    const QString text = Trim(field).toString();
    int year = 0, month = 0, day = 0;
    QRegularExpressionMatch m = yearFirst.match(text);
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        m = YearLast().match(text);
        if (!m.hasMatch()) return QString();
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        year = m.captured(3).toInt() + (m.captured(3).size() == 2 ? 2000 : 0);
        month = monthFirst ? a : b;
        day = monthFirst ? b : a;
    }
    QString iso = QStringLiteral("%1-%2-%3T")
                      .arg(year, 4, 10, QChar(u'0'))
                      .arg(month, 2, 10, QChar(u'0'))
                      .arg(day, 2, 10, QChar(u'0'));
    if (m.captured(4).isEmpty()) return iso + QStringLiteral("00:00:00");
    iso += QStringLiteral("%1:%2:").arg(m.captured(4).toInt(), 2, 10, QChar(u'0')).arg(m.captured(5));
    const QString seconds = m.captured(6);
    return iso + (seconds.isEmpty()                           ? QStringLiteral("00")
                  : seconds.size() == 1 || seconds[1] == u'.' ? u'0' + seconds
                                                              : seconds);
}

}  // namespace

std::optional<MendedText> MendCopySlips(const PaneLines& pane, const RegionalSettings& rs)
{
    MendedText out;
    qsizetype first = 0;
    while (first < pane.count && Trim(pane.at(first)).isEmpty())
        ++first;
    if (first >= pane.count) return std::nullopt;
    if (first > 0) out.notes << QStringLiteral("%1 lignes vides avant le tableau n'ont pas été lues").arg(first);
    for (qsizetype k = first; k < pane.count; ++k) {
        out.lines.append(pane.at(k).toString());
        out.numbers.push_back(pane.LineNumber(k));
    }

    // A page selected from "Corps": what the page's top would have given.
    // Or from any line below "Corps" and above the table: the page's
    // text lines (coordinates, time scale) hold no tab.
    const QString top = UpperCase(out.lines[0]);
    bool page = false;
    const bool pageText = (top.contains(u"CORPS") && top.contains(u':')) || top.contains(u"COORDONN") ||
                          top.contains(u"ECHELLE DE TEMPS") || top.contains(u"ÉCHELLE DE TEMPS");
    if (pageText && !out.lines[0].contains(u'\t')) {
        for (const QString& line : out.lines)
            page = page || (line.startsWith(u"Date") && line.contains(u'\t'));
    }
    if (page) {
        out.lines.insert(0, QStringLiteral("DOCUMENTATION"));
        out.lines.insert(0, QStringLiteral("Logo IMCCE"));
        out.numbers.insert(out.numbers.begin(), 2, out.numbers.front());
        out.notes << QStringLiteral(
                         "la page a été copiée à partir de la ligne « %1 » : elle est lue comme si elle "
                         "avait été copiée entière")
                         .arg(top.contains(u"CORPS") ? QStringLiteral("Corps")
                                                     : Trim(out.lines[2]).left(40).toString());
    }

    // A tab at the end of every line that holds one.
    int tabbed = 0;
    bool allEnd = true;
    for (const QString& line : out.lines) {
        if (!line.contains(u'\t')) continue;
        ++tabbed;
        allEnd = allEnd && line.endsWith(u'\t');
    }
    if (tabbed >= 3 && allEnd) {
        for (QString& line : out.lines)
            if (line.endsWith(u'\t')) line.chop(1);
        out.notes << QStringLiteral("la tabulation à la fin de chaque ligne a été retirée");
    }

    // Dates a spreadsheet rewrote, in the first field of the rows. Only
    // the rows a table can hold are read, and the one after them, which
    // tells that there were more; a few more lines that start with a digit
    // leave room for those of a page above its table. The lines after them
    // stay as they are, for the counts.
    constexpr qsizetype kRowsMended = kRowCapacity + 1 + 1000;
    qsizetype mendedEnd = 0;
    for (qsizetype rows = 0; mendedEnd < out.lines.size() && rows < kRowsMended; ++mendedEnd) {
        const QString& line = out.lines[mendedEnd];
        if (!line.isEmpty() && line[0].isDigit()) ++rows;
    }
    const bool allMended = mendedEnd == out.lines.size();
    QStringList firstFields;
    std::vector<int> firstFieldLines;
    for (qsizetype k = 0; k < mendedEnd; ++k) {
        const QString& line = out.lines[k];
        if (line.isEmpty() || !line[0].isDigit()) continue;
        firstFields << Trim(QStringView(line).first(FirstFieldEnd(line))).toString();
        firstFieldLines.push_back(out.numbers[static_cast<size_t>(k)]);
    }
    bool bySettings = false;
    const std::optional<bool> monthFirst = MonthFirst(firstFields, firstFieldLines, rs, bySettings, out.refusal);
    if (!out.refusal.isEmpty()) return out;
    int rewritten = 0;
    QString example;
    for (qsizetype k = 0; k < mendedEnd; ++k) {
        QString& line = out.lines[k];
        if (!monthFirst || line.isEmpty() || !line[0].isDigit()) continue;
        const qsizetype end = FirstFieldEnd(line);
        const QString iso = SpreadsheetDate(QStringView(line).first(end), *monthFirst);
        if (iso.isEmpty()) continue;
        if (rewritten++ == 0) example = line.first(end);
        line.replace(0, end, iso);
    }
    if (rewritten > 0)
        out.notes << (allMended ? QStringLiteral("%1 dates écrites par un tableur (« %2 ») ont été lues comme des "
                                                 "dates ISO")
                                      .arg(rewritten)
                                      .arg(example)
                                : QStringLiteral("les dates écrites par un tableur (« %1 ») ont été lues comme des "
                                                 "dates ISO")
                                      .arg(example)) +
                         (!bySettings ? QString()
                          : *monthFirst
                              ? QStringLiteral(", le mois avant le jour comme le veulent les paramètres régionaux")
                              : QStringLiteral(", le jour avant le mois comme le veulent les paramètres régionaux"));

    if (out.notes.isEmpty()) return std::nullopt;
    return out;
}

}  // namespace eph
