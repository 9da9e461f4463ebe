// Miriade's text output (ephemcc with -mime=text):
//
//   # Flag: 1
//   # Solar system object ephemeris by IMCCE/OBSPM/CNRS
//   # Satellite : 10 Moon
//   # Coordinates: equatorial
//   # Frame center: geocenter
//   #   Date UTC   |    RA     |    DEC     |  Dobs  | VMag
//   #    h  m  s   |  h  m  s  |  o  '  "   |   au   | mag
//     2020-12-26T15:00:26.000  +03 34 36.47758  +17 00 51.7630  0.0026941  -11.29
//
// The last two comment lines are the headings and their units, cut by "|"
// (older outputs cut them by blanks only); a sexagesimal value spans as
// many blank-separated words as its unit has, which is how the words of a
// row are shared among the columns.

#include "decode/miriade_parts.h"
#include "decode/service_readers.h"
#include "decode/vocabulary.h"

#include "model/text_helpers.h"

#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace eph {

namespace miriade {

bool IsComment(QStringView line) { return Trim(line).startsWith(u'#'); }

QStringView CommentText(QStringView line)
{
    line = Trim(line);
    return line.startsWith(u'#') ? Trim(line.sliced(1)) : line;
}

// 1. Recognise: a block of comment lines on top (after blank lines) that
// names the IMCCE, Miriade or a ticket. The block's first line and the line
// after it, or nothing.
std::optional<std::pair<qsizetype, qsizetype>> CommentBlock(const PaneLines& pane)
{
    qsizetype first = 0;
    while (first < pane.count && Trim(pane.at(first)).isEmpty())
        ++first;
    qsizetype end = first;
    bool imcce = false;
    while (end < pane.count && IsComment(pane.at(end))) {
        const QStringView text = CommentText(pane.at(end));
        imcce = imcce || text.contains(u"IMCCE") || text.contains(u"Miriade") || text.startsWith(u"Ticket:");
        ++end;
    }
    if (end == first || !imcce) return std::nullopt;
    return std::make_pair(first, end);
}

}  // namespace miriade

namespace {

using namespace miriade;

constexpr Layout kLayout = Layout::MiriadeText;

QString Refusal(const QString& what)
{
    return QStringLiteral("fichier texte de Miriade (IMCCE) reconnu, mais ") + what;
}

// A ruler line "#####..." or an empty comment.
bool IsRuler(QStringView line)
{
    const QStringView text = CommentText(line);
    return text.isEmpty() || text.count(u'#') == text.size();
}

// The value after "Name :" in a comment line, or nothing.
QString ValueAfter(QStringView text, QStringView name)
{
    if (!text.startsWith(name, Qt::CaseInsensitive)) return QString();
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? QString() : Trim(text.sliced(colon + 1)).toString();
}

// A run of text in a line, and where it stands.
struct Cell {
    qsizetype start, end;
    QStringView text;
};

// The cells of a comment line cut by `minimumGap` blanks or more, after
// its "#", with their places in the line.
QList<Cell> CellsOf(QStringView line, int minimumGap)
{
    QList<Cell> cells;
    qsizetype i = line.indexOf(u'#') + 1;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n) break;
        const qsizetype start = i;
        qsizetype end = i;
        while (i < n) {
            if (!IsBlank(line[i])) {
                end = ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && IsBlank(line[j]))
                ++j;
            if (j - i >= minimumGap || j >= n) break;
            i = j;
        }
        cells.append({start, end, line.sliced(start, end - start)});
        i = end;
    }
    return cells;
}

bool StartsSexagesimal(QStringView w) { return w == u"h" || w == u"o" || w == u"d" || w == u"°"; }
bool ContinuesSexagesimal(QStringView w) { return w == u"m" || w == u"s" || w == u"'" || w == u"\""; }

// An older output cuts its headings by blanks only, and aligns headings
// and units over their columns, though not exactly: the date's "h  m  s"
// stands over the time, right of "Date UTC". Each unit ("h  m  s" and
// "o  '  \"" being one unit each) goes to one heading, in order, some
// headings having none; of all such assignments, the one whose units
// stand nearest their headings is taken. With more units than headings,
// the units alone, which do not count as many.
QStringList UnitsUnderHeadings(QStringView unitsLine, const QList<Cell>& headings)
{
    QList<Cell> units;
    bool inGroup = false;
    for (const Cell& word : CellsOf(unitsLine, 1)) {
        if (inGroup && ContinuesSexagesimal(word.text)) {
            units.last().end = word.end;
            units.last().text = unitsLine.sliced(units.last().start, word.end - units.last().start);
            continue;
        }
        units.append(word);
        inGroup = StartsSexagesimal(word.text);
    }
    const qsizetype G = units.size(), H = headings.size();
    if (G > H) {
        // More units than headings: the caller says how many of each.
        QStringList all;
        for (const Cell& unit : units)
            all << unit.text.toString();
        return all;
    }
    // cost[g][h]: the least total distance placing the first g units
    // among the first h headings.
    constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max() / 4;
    std::vector<std::vector<qsizetype>> cost(static_cast<size_t>(G + 1),
                                             std::vector<qsizetype>(static_cast<size_t>(H + 1), kNone));
    for (qsizetype h = 0; h <= H; ++h)
        cost[0][static_cast<size_t>(h)] = 0;
    auto distance = [&](qsizetype g, qsizetype h) {
        return std::abs((units[g].start + units[g].end) - (headings[h].start + headings[h].end));
    };
    for (qsizetype g = 1; g <= G; ++g)
        for (qsizetype h = g; h <= H; ++h)
            cost[static_cast<size_t>(g)][static_cast<size_t>(h)] =
                std::min(cost[static_cast<size_t>(g)][static_cast<size_t>(h - 1)],
                         cost[static_cast<size_t>(g - 1)][static_cast<size_t>(h - 1)] + distance(g - 1, h - 1));
    QStringList out(H);
    for (qsizetype g = G, h = H; g > 0; --h) {
        if (cost[static_cast<size_t>(g)][static_cast<size_t>(h)] ==
            cost[static_cast<size_t>(g)][static_cast<size_t>(h - 1)])
            continue;
        out[h - 1] = units[g - 1].text.toString();
        --g;
    }
    return out;
}

// How many words a value of this unit spans: one per mark of a
// sexagesimal unit, else one.
int WordsOf(const QString& unit)
{
    const QList<QStringView> marks = Words(unit);
    if (marks.size() > 1) return static_cast<int>(marks.size());
    return 1;
}

// The body, the coordinates and the frame centre the comments name.
void ReadComments(const PaneLines& pane, qsizetype first, qsizetype end, ServiceTable& table)
{
    QString body, coordinates, center;
    for (qsizetype k = first; k < end; ++k) {
        const QStringView text = CommentText(pane.at(k));
        for (const char16_t* kind : {u"Planet", u"Satellite", u"Asteroid", u"Comet", u"Dwarf planet", u"Target"})
            if (body.isEmpty()) body = ValueAfter(text, kind);
        if (coordinates.isEmpty()) coordinates = ValueAfter(text, u"Coordinates");
        if (center.isEmpty()) center = ValueAfter(text, u"Frame center");
    }
    table.heliocentric = center.contains(u"helio", Qt::CaseInsensitive);
    table.commentaire = ServiceComment(body, coordinates, center);
}

// Which words of a row a column takes, and what the table carries.
struct Column {
    int words;
    int firstWord;
    int carried;  // index among the carried columns, or -1
    ValueForm form;
};

struct TextColumns {
    QList<Column> columns;
    QList<ServiceColumn> carried;
    int wordCount = 0;
    qsizetype unitsLine = 0;
};

// 2. Columns: the headings and their units, the last two comment lines
// that are not rulers; the date first, angles sexagesimal or in degrees.
// Empty, or why not.
QString ReadColumns(const PaneLines& pane, qsizetype first, qsizetype end, ServiceTable& table, TextColumns& out)
{
    qsizetype unitsLine = end - 1;
    while (unitsLine > first && IsRuler(pane.at(unitsLine)))
        --unitsLine;
    const qsizetype headingsLine = unitsLine - 1;
    out.unitsLine = unitsLine;
    if (headingsLine < first || IsRuler(pane.at(headingsLine)))
        return QStringLiteral("sans les deux lignes de commentaire des titres et des unités des colonnes");
    const QStringView headingsText = CommentText(pane.at(headingsLine));
    const QStringView unitsText = CommentText(pane.at(unitsLine));
    QStringList headings, units;
    if (headingsText.contains(u'|')) {
        for (QStringView h : headingsText.split(u'|'))
            headings.append(Trim(h).toString());
        for (QStringView u : unitsText.split(u'|'))
            units.append(Trim(u).toString());
    } else {
        const QList<Cell> cells = CellsOf(pane.at(headingsLine), 2);
        for (const Cell& cell : cells)
            headings.append(cell.text.toString());
        units = UnitsUnderHeadings(pane.at(unitsLine), cells);
    }
    if (headings.size() != units.size() || headings.size() < 2)
        return QStringLiteral(
                   "ligne %1 : %2 titres de colonnes pour %3 unités à la ligne %4 : les colonnes ne se laissent pas "
                   "compter")
            .arg(pane.LineNumber(headingsLine))
            .arg(headings.size())
            .arg(units.size())
            .arg(pane.LineNumber(unitsLine));

    for (qsizetype c = 0; c < headings.size(); ++c) {
        Column col{WordsOf(units[c]), out.wordCount, -1, ValueForm::Number};
        const QString alias =
            c == 0 ? QStringLiteral("Date") : VocabularyHeading(ServiceVocabulary::MiriadeText, headings[c]);
        if (c == 0) col.words = 1;  // the date's unit line says "h m s" for its time part
        out.wordCount += col.words;
        if (alias.isEmpty()) {
            table.leftOut << headings[c];
        } else {
            QString unit = units[c];
            const ValueForm form = FormOf(alias);
            if (c == 0) {
                col.form = ValueForm::Date;
                unit.clear();
            } else if (form == ValueForm::Hours) {
                if (col.words > 1) {
                    col.form = ValueForm::Hours;
                    unit = QStringLiteral("h:m:s");
                } else if (unit == u"deg") {
                    table.rightAscensionInDegrees = true;
                } else {
                    return QStringLiteral(
                               "la colonne RA est en « %1 », unité que le programme ne convertit pas en degrés")
                        .arg(unit);
                }
            } else if (form == ValueForm::Degrees) {
                if (col.words > 1) {
                    col.form = ValueForm::Degrees;
                    unit = QStringLiteral("d:m:s");
                } else if (unit != u"deg") {
                    return QStringLiteral(
                               "la colonne %1 est en « %2 », unité que le programme ne convertit pas en degrés")
                        .arg(headings[c], unit);
                }
            }
            if (unit.compare(u"AU", Qt::CaseInsensitive) == 0) unit = QStringLiteral("au");
            col.carried = static_cast<int>(out.carried.size());
            out.carried.append({alias, unit, headings[c], static_cast<int>(c) + 1});
        }
        out.columns.append(col);
    }
    table.SetColumns(out.carried, pane.LineNumber(headingsLine));
    return QString();
}

// 3. Rows: each line after the comments, its words shared among the
// columns as their units say. Empty, or why not.
QString ReadRows(const PaneLines& pane, qsizetype end, const TextColumns& cols, ServiceTable& table)
{
    bool dateInTwoWords = false;
    // Kept from row to row with their storage.
    std::vector<QStringView> words;
    table.ExpectRows(pane.count - end);
    for (qsizetype k = end; k < pane.count; ++k) {
        const QStringView line = pane.at(k);
        const QStringView trimmed = Trim(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;  // a blank line, a comment
        Words(line, words);
        const auto count = static_cast<qsizetype>(words.size());
        // "2020-12-26 15:00:26" as two words: decided on the first row.
        if (table.RowCount() == 0) {
            dateInTwoWords = count == cols.wordCount + 1 && !words[0].contains(u'T') && words[1].contains(u':');
            if (!words.empty() && !words[0].contains(u'-')) table.dates = DateForm::JulianDay;
        }
        const int expected = cols.wordCount + (dateInTwoWords ? 1 : 0);
        if (count != expected)
            return QStringLiteral("ligne %1 : %2 valeurs, %3 attendues d'après la ligne des unités (ligne %4)")
                .arg(pane.LineNumber(k))
                .arg(count)
                .arg(expected)
                .arg(pane.LineNumber(cols.unitsLine));
        const int shift = dateInTwoWords ? 1 : 0;
        // The carried columns come in the file's order.
        table.StartRow();
        for (const Column& col : cols.columns) {
            if (col.carried < 0) continue;
            GrowingText& value = table.NextValue();
            const int at = col.firstWord + (col.form == ValueForm::Date ? 0 : shift);
            // The column's words: the line has as many as the units say.
            if (at + col.words > count) continue;
            const QStringView* parts = words.data() + at;
            const qsizetype partCount = col.words;
            switch (col.form) {
            case ValueForm::Date:
                Append(value, parts[0]);
                if (dateInTwoWords) {
                    value.push_back(u'T');
                    Append(value, words[1]);
                }
                break;
            case ValueForm::Hours:
                AppendHoursText(value, parts, partCount);
                break;
            case ValueForm::Degrees:
                AppendDegreesText(value, parts, partCount);
                break;
            case ValueForm::Number:
            case ValueForm::Time:  // no column of its own here
                Append(value, parts[0]);
                break;
            }
        }
        if (!table.EndRow(pane.LineNumber(k))) break;
    }
    if (table.RowCount() == 0)
        return QStringLiteral(
                   "aucune ligne de données après la ligne des unités (ligne %1) : le fichier est sans doute tronqué")
            .arg(pane.LineNumber(cols.unitsLine));
    return QString();
}

}  // namespace

bool LooksLikeMiriadeText(const PaneLines& pane) { return CommentBlock(pane).has_value(); }

ServiceRead ReadMiriadeText(const PaneLines& pane)
{
    const std::optional<std::pair<qsizetype, qsizetype>> block = CommentBlock(pane);
    if (!block) return {};
    const auto [first, end] = *block;
    ServiceRead read;
    read.outcome = ServiceRead::Outcome::Read;
    read.table.layout = kLayout;
    read.table.valuesMayHoldNul = pane.lines.MayHoldNul();
    ReadComments(pane, first, end, read.table);
    TextColumns columns;
    QString why = ReadColumns(pane, first, end, read.table, columns);
    if (why.isEmpty()) why = ReadRows(pane, end, columns, read.table);
    if (!why.isEmpty()) return ServiceRead::Refuse(kLayout, Refusal(why));
    return read;
}

}  // namespace eph
