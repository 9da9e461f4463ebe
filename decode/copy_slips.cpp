// The common slips of a copy that the four layouts refuse, mended on a
// copy of the text for them to read it again:
//   - blank lines above the first line;
//   - a result page selected from its "Corps" line rather than its top;
//   - a tab at the end of every line of a copied page;
//   - dates a spreadsheet rewrote: 25/12/2024 00:00, 25/12/2024,
//     2024-12-25 00:00:00, 2024-12-25.
// Each mended line keeps its number in the user's text.

#include "decode/service_readers.h"

#include "decode/vocabulary.h"
#include "model/text_helpers.h"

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

// The digits from i, at least `least` and at most `most`, read as a number;
// false when there are fewer. `i` moves past them.
bool Digits(QStringView t, qsizetype& i, int least, int most, int& value, int& count)
{
    value = count = 0;
    while (i < t.size() && count < most && t[i] >= u'0' && t[i] <= u'9') {
        value = value * 10 + (t[i].unicode() - u'0');
        ++i;
        ++count;
    }
    return count >= least;
}

// What a spreadsheet writes after a date: nothing, or blanks (or a "T"
// after a date whose year is last) then hours:minutes, with :seconds and
// their decimals or without.
bool SheetTime(QStringView t, qsizetype i, bool orT, SheetDate& out)
{
    if (i == t.size()) return true;
    const qsizetype start = i;
    while (i < t.size() && (t[i] == u' ' || (orT && t[i] == u'T')))
        ++i;
    int count = 0, minutes = 0, seconds = 0;
    if (i == start || !Digits(t, i, 1, 2, out.hours, count)) return false;
    if (i >= t.size() || t[i++] != u':') return false;
    const qsizetype minutesAt = i;
    if (!Digits(t, i, 2, 2, minutes, count)) return false;
    out.minutes = t.sliced(minutesAt, 2);
    out.hasTime = true;
    if (i == t.size()) return true;
    if (t[i++] != u':') return false;
    const qsizetype secondsAt = i;
    if (!Digits(t, i, 2, 2, seconds, count)) return false;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype decimals = ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        if (i == decimals) return false;
    }
    out.seconds = t.sliced(secondsAt, i - secondsAt);
    return i == t.size();
}

}  // namespace

std::optional<SheetDate> ParseSheetDate(QStringView t)
{
    SheetDate d;
    int count = 0, first = 0;
    qsizetype i = 0;
    // 2024-12-25, then a time after blanks
    if (Digits(t, i, 4, 4, first, count) && i < t.size() && t[i] == u'-') {
        d.yearFirst = true;
        d.year = first;
        ++i;
        if (!Digits(t, i, 1, 2, d.month, count) || i >= t.size() || t[i++] != u'-') return std::nullopt;
        if (!Digits(t, i, 1, 2, d.day, count) || (i < t.size() && t[i] >= u'0' && t[i] <= u'9')) return std::nullopt;
        if (!SheetTime(t, i, false, d)) return std::nullopt;
        return d;
    }
    // 25/12/2024 (or . or -, a year of two digits too), then a time after
    // blanks or a "T"
    i = 0;
    auto separator = [&] { return i < t.size() && (t[i] == u'/' || t[i] == u'.' || t[i] == u'-'); };
    if (!Digits(t, i, 1, 2, d.first, count) || !separator()) return std::nullopt;
    ++i;
    if (!Digits(t, i, 1, 2, d.second, count) || !separator()) return std::nullopt;
    ++i;
    if (!Digits(t, i, 2, 4, d.year, count) || count == 3) return std::nullopt;
    if (count == 2) d.year += 2000;
    if (!SheetTime(t, i, true, d)) return std::nullopt;
    return d;
}

namespace {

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
        const std::optional<SheetDate> d = ParseSheetDate(firstFields[k]);
        if (!d || d->yearFirst) continue;
        any = true;
        if (dayFirst < 0 && d->first > 12) dayFirst = k;
        if (monthFirst < 0 && d->second > 12) monthFirst = k;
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

// A spreadsheet's date as ISO, its day and month in the order given.
QString IsoOf(const SheetDate& d, bool monthFirst)
{
    const int month = d.yearFirst ? d.month : monthFirst ? d.first : d.second;
    const int day = d.yearFirst ? d.day : monthFirst ? d.second : d.first;
    // 2024-12-25T06:00:00, every number of its width
    char16_t out[64];
    qsizetype n = 0;
    auto number = [&](int value, int width) {
        char16_t digits[12];
        int k = 0;
        do
            digits[k++] = static_cast<char16_t>(u'0' + value % 10);
        while ((value /= 10) > 0);
        for (; k < width; --width)
            out[n++] = u'0';
        while (k > 0)
            out[n++] = digits[--k];
    };
    number(d.year, 4);
    out[n++] = u'-';
    number(month, 2);
    out[n++] = u'-';
    number(day, 2);
    out[n++] = u'T';
    QString iso(reinterpret_cast<const QChar*>(out), n);
    if (!d.hasTime) return iso + QStringLiteral("00:00:00");
    n = 0;
    number(d.hours, 2);
    iso.append(QStringView(out, n)).append(u':').append(d.minutes).append(u':');
    return iso.append(d.seconds.isEmpty() ? QStringView(u"00") : d.seconds);
}

}  // namespace

QString SpreadsheetDate(QStringView field, bool monthFirst)
{
    const std::optional<SheetDate> d = ParseSheetDate(Trim(field));
    return d ? IsoOf(*d, monthFirst) : QString();
}

namespace {

// The slips found in the user's lines, decided before anything is written.
struct Slips {
    qsizetype first = 0;  // the first line that is not blank
    bool page = false;    // a page selected from "Corps" or below
    bool chopTabs = false;
    // Where the spreadsheet dates are mended up to, and in which order
    // they are read (nothing when no row holds one).
    qsizetype mendedEnd = 0;
    std::optional<bool> monthFirst;
    bool bySettings = false;
    // The second column is a time of day ("Heure", "UTC"): a date without
    // its time takes the row's time from there, else the rows of one day
    // would all be at midnight.
    bool joinTime = false;
};

// A page selected from "Corps": what the page's top would have given. Or
// from any line below "Corps" and above the table: the page's text lines
// (coordinates, time scale) hold no tab.
bool PageFromItsMiddle(const PaneLines& pane, qsizetype first, QStringList& notes)
{
    const QString top = UpperCase(pane.at(first));
    const bool pageText = (top.contains(u"CORPS") && top.contains(u':')) || top.contains(u"COORDONN") ||
                          top.contains(u"ECHELLE DE TEMPS") || top.contains(u"ÉCHELLE DE TEMPS");
    if (!pageText || pane.at(first).contains(u'\t')) return false;
    bool page = false;
    for (qsizetype k = first; k < pane.count && !page; ++k)
        page = pane.at(k).startsWith(u"Date") && pane.at(k).contains(u'\t');
    if (page)
        notes << QStringLiteral(
                     "la page a été copiée à partir de la ligne « %1 » : elle est lue comme si elle "
                     "avait été copiée entière")
                     .arg(top.contains(u"CORPS") ? QStringLiteral("Corps") : Trim(pane.at(first)).left(40).toString());
    return page;
}

// A tab at the end of every line that holds one.
bool TabAtEveryEnd(const PaneLines& pane, qsizetype first, QStringList& notes)
{
    int tabbed = 0;
    bool allEnd = true;
    for (qsizetype k = first; k < pane.count; ++k) {
        const QStringView line = pane.at(k);
        if (!line.contains(u'\t')) continue;
        ++tabbed;
        allEnd = allEnd && line.endsWith(u'\t');
    }
    const bool chop = tabbed >= 3 && allEnd;
    if (chop) notes << QStringLiteral("la tabulation à la fin de chaque ligne a été retirée");
    return chop;
}

QStringView MendedLine(const PaneLines& pane, const Slips& slips, qsizetype k)
{
    const QStringView line = pane.at(k);
    return slips.chopTabs && line.endsWith(u'\t') ? line.chopped(1) : line;
}

// Whether a line names a time of day in its second column (its unit in
// parentheses aside).
bool SecondHeadingIsATime(QStringView headings)
{
    const qsizetype end = FirstFieldEnd(headings);
    if (end >= headings.size()) return false;
    QStringView second = headings.sliced(end + 1);
    second = second.first(FirstFieldEnd(second));
    if (const qsizetype open = second.indexOf(u'('); open >= 0) second = second.first(open);
    return FormOf(Trim(second).toString()) == ValueForm::Time;
}

// Whether the headings name a time of day in their second column: the
// last line above the first row that is not blank, or the one above it
// when that one is the table's units line ("<TAB>jour<TAB>h").
bool SecondHeadingIsATime(const PaneLines& pane, const Slips& slips)
{
    qsizetype k = slips.first;
    while (k < slips.mendedEnd && (pane.at(k).isEmpty() || !pane.at(k)[0].isDigit()))
        ++k;
    qsizetype h = k - 1;
    for (int above = 0; above < 2; ++above, --h) {
        while (h >= slips.first && Trim(pane.at(h)).isEmpty())
            --h;
        if (h < slips.first) return false;
        if (SecondHeadingIsATime(MendedLine(pane, slips, h))) return true;
    }
    return false;
}

// Dates a spreadsheet rewrote, in the first field of the rows. Only the
// rows a table can hold are read, and the one after them, which tells that
// there were more; a few more lines that start with a digit leave room for
// those of a page above its table. The lines after them stay as they are,
// for the counts. False, with the refusal written, when the column holds
// both orders.
bool SpreadsheetDates(const PaneLines& pane, Slips& slips, const RegionalSettings& rs, QString& refusal)
{
    constexpr qsizetype kRowsMended = kRowCapacity + 1 + 1000;
    slips.mendedEnd = slips.first;
    for (qsizetype rows = 0; slips.mendedEnd < pane.count && rows < kRowsMended; ++slips.mendedEnd) {
        const QStringView line = pane.at(slips.mendedEnd);
        if (!line.isEmpty() && line[0].isDigit()) ++rows;
    }
    QStringList firstFields;
    std::vector<int> firstFieldLines;
    for (qsizetype k = slips.first; k < slips.mendedEnd; ++k) {
        const QStringView line = MendedLine(pane, slips, k);
        if (line.isEmpty() || !line[0].isDigit()) continue;
        firstFields << Trim(line.first(FirstFieldEnd(line))).toString();
        firstFieldLines.push_back(pane.LineNumber(k));
    }
    slips.monthFirst = MonthFirst(firstFields, firstFieldLines, rs, slips.bySettings, refusal);
    slips.joinTime = SecondHeadingIsATime(pane, slips);
    return refusal.isEmpty();
}

// A row's date joined to the time of its second field ("25/12/2024" and
// "06:00"); the date as it stands when it has its own time. Empty when the
// time cannot be read: the row is left as written, for its reading to say
// what is wrong rather than put it at midnight.
QString DateAndTime(QStringView line, qsizetype end, bool monthFirst, int& joined)
{
    const QStringView date = Trim(line.first(end));
    const std::optional<SheetDate> d = ParseSheetDate(date);
    if (!d) return QString();
    if (d->hasTime) return IsoOf(*d, monthFirst);
    if (end >= line.size()) return QString();
    QStringView time = line.sliced(end + 1);
    time = Trim(time.first(FirstFieldEnd(time)));
    const QString both = date.toString().append(u' ').append(time);
    const std::optional<SheetDate> withTime = ParseSheetDate(both);
    if (!withTime) return QString();
    ++joined;
    return IsoOf(*withTime, monthFirst);
}

// The mended text, each line with its number in the user's text; the
// note of the dates rewritten, if any.
void WriteMended(const PaneLines& pane, const Slips& slips, MendedText& out)
{
    qsizetype size = 0;
    for (qsizetype k = slips.first; k < pane.count; ++k)
        size += pane.at(k).size();
    out.lines.Reserve(size + 64, pane.count - slips.first + 2);
    out.numbers.reserve(static_cast<size_t>(pane.count - slips.first + 2));
    if (slips.page) {
        out.lines.Append(u"Logo IMCCE");
        out.lines.Append(u"DOCUMENTATION");
        out.numbers.insert(out.numbers.end(), 2, pane.LineNumber(slips.first));
    }
    int rewritten = 0, joined = 0;
    QString example, withDate;
    for (qsizetype k = slips.first; k < pane.count; ++k) {
        const QStringView line = MendedLine(pane, slips, k);
        out.numbers.push_back(pane.LineNumber(k));
        const qsizetype end = FirstFieldEnd(line);
        const QString iso = !slips.monthFirst || k >= slips.mendedEnd || line.isEmpty() || !line[0].isDigit()
                                ? QString()
                            : slips.joinTime ? DateAndTime(line, end, *slips.monthFirst, joined)
                                             : SpreadsheetDate(line.first(end), *slips.monthFirst);
        if (iso.isEmpty()) {
            out.lines.Append(line);
            continue;
        }
        if (rewritten++ == 0) example = line.first(end).toString();
        withDate = iso;
        withDate.append(line.sliced(end));
        out.lines.Append(withDate);
    }
    if (rewritten == 0) return;
    const bool allMended = slips.mendedEnd == pane.count;
    out.notes << (allMended ? QStringLiteral("%1 dates écrites par un tableur (« %2 ») ont été lues comme des "
                                             "dates ISO")
                                  .arg(rewritten)
                                  .arg(example)
                            : QStringLiteral("les dates écrites par un tableur (« %1 ») ont été lues comme des "
                                             "dates ISO")
                                  .arg(example)) +
                     (!slips.bySettings ? QString()
                      : *slips.monthFirst
                          ? QStringLiteral(", le mois avant le jour comme le veulent les paramètres régionaux")
                          : QStringLiteral(", le jour avant le mois comme le veulent les paramètres régionaux"));
    if (joined > 0)
        out.notes << QStringLiteral(
            "les heures de la colonne 2 ont été jointes aux dates de la colonne 1 pour "
            "compter t");
}

}  // namespace

std::optional<MendedText> MendCopySlips(const PaneLines& pane, const RegionalSettings& rs)
{
    // What is mended is decided on the user's lines first; the mended text
    // is then written once, line after line, without a string per line.
    MendedText out;
    Slips slips;
    while (slips.first < pane.count && Trim(pane.at(slips.first)).isEmpty())
        ++slips.first;
    if (slips.first >= pane.count) return std::nullopt;
    if (slips.first > 0)
        out.notes << QStringLiteral("%1 lignes vides avant le tableau n'ont pas été lues").arg(slips.first);
    slips.page = PageFromItsMiddle(pane, slips.first, out.notes);
    slips.chopTabs = TabAtEveryEnd(pane, slips.first, out.notes);
    if (!SpreadsheetDates(pane, slips, rs, out.refusal)) return out;
    WriteMended(pane, slips, out);
    if (out.notes.isEmpty()) return std::nullopt;
    return out;
}

}  // namespace eph
