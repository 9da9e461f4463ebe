#pragma once
// What the reader of JPL Horizons' tables takes from its header
// (decode/horizons_header.cpp).

#include "decode/analysis_run.h"
#include "decode/service_table.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace eph::horizons {

// A line of stars, "*****".
bool IsRuler(QStringView line);

// "Target body name: 1 Ceres (A801 AA)   {source: JPL#48}" gives the text
// between the colon and the brace, for the first of the `end` first lines
// that starts with `name`; empty if none.
QString HeaderValue(const PaneLines& pane, qsizetype end, QStringView name);

// "2022-Jun-10 00:00" (or "A.D. 2022-Jun-10 00:00:00.0000") as an ISO
// date-time, a date before 15 October 1582 turned from the Julian calendar
// to the Gregorian; a text of another form keeps its words, joined by "T",
// for its row's error to show.
QString IsoDate(QStringView text);
// The same, after what `out` holds. The usual date of our era
// ("2022-Jun-10 00:00", with seconds or not) is written without building
// a text.
void AppendIsoDate(GrowingText& out, QStringView text);

// Whether a heading names this coordinate, however Horizons spells it:
// "R.A._(ICRF)", "RA_(ICRF-a-app)", "R.A.__(a-app)", "DEC_(ICRF)",
// "DEC___(r-app)"... The name is what precedes the "(", without its dots
// and underscores.
bool IsCoordinate(QStringView heading, QStringView name);

// The right ascension and the declination the table carries, as a pair in
// the same frame (the first such pair), else the first of each; -1 for
// both when one of them is absent, for a right ascension without its
// declination (or the other way round) would not be a position.
std::pair<qsizetype, qsizetype> RightAscensionAndDeclination(const QStringList& headings);

// Recognise: the "$$SOE" line that opens the table and the "$$EOE" that
// closes it, or a line that names JPL/HORIZONS. The header is looked for in
// the first lines only: a long text that is no Horizons file is not read
// through for it. A "$$SOE" counts under Horizons' headings only (a CSV
// line, or "Date__(UT)__HR:MN", "JDTDB"… in aligned columns), unless the
// file names Horizons: another file may hold such a line (an IMCCE text
// file's "$$" line, under its column definitions).
struct Marks {
    qsizetype soe = -1;
    qsizetype eoe = -1;
    bool named = false;
};
// The last line before `soe` that is neither a ruler nor empty, -1 if none.
qsizetype HeadingsLine(const PaneLines& pane, qsizetype soe);
// The header's marks, from the first lines alone: the "$$SOE" line and
// whether the file names Horizons.
Marks HeaderMarks(const PaneLines& pane);
// The header's marks (as HeaderMarks found them), with the "$$EOE" that
// closes the table.
Marks FindMarks(const PaneLines& pane, Marks header);

// A vector's date line: "2460310.500000000 = A.D. 2024-Jan-01 00:00 TDB".
bool IsVectorDate(QStringView line);

// How the rows between "$$SOE" and "$$EOE" are written (decode/horizons_rows.cpp).
enum class RowForm {
    Csv,      // cut at the commas, as the headings are
    Aligned,  // in columns under the heading line: the web application's default
    Vectors,  // a date line, then lines of named values (" X =… Y =… Z =…")
};
// Where a heading's value lies in a row of aligned columns: the characters
// [from, to) of the line, or one half of their words when two headings
// share them ("R.A._____(ICRF)_____DEC": 6 words, or 2 in degrees).
struct Slot {
    qsizetype from = 0, to = 0;
    int half = 0;  // 0: all of it; 1: the first half of its words; 2: the second
};
struct RowCuts {
    RowForm form = RowForm::Csv;
    // The headings as the CSV form names them ("R.A._(ICRF)", "DEC_(ICRF)";
    // "JDTDB", "Calendar Date (TDB)", "X"...), from line `headingsLine` on.
    QStringList headings;
    qsizetype headingsLine = -1;
    std::vector<Slot> places;  // Aligned: one per heading
    // Aligned: the two characters after the time that flag the presence of
    // the Sun and the Moon ("*m", "Cr", " N"), -1 if there are none.
    qsizetype flags = -1;
    std::vector<qsizetype> valuesPerLine;  // Vectors: the named values of each line after the date
};
// The headings of the table that "$$SOE" opens, and how its rows are cut.
// Empty, or why not (in French).
QString ReadHeadings(const PaneLines& pane, qsizetype soe, RowCuts& cuts);
// The row that starts at line k (not empty), one field per heading, into
// `fields` (views of the lines); k is left on the row's last line. Empty,
// or why not. `words` is a list kept from row to row.
QString CutAlignedOrVector(const PaneLines& pane, qsizetype& k, qsizetype eoe, const RowCuts& cuts,
                           std::vector<QStringView>& fields, std::vector<QStringView>& words);
QString ShortCsvRow(const PaneLines& pane, qsizetype k, size_t fields, qsizetype headings);
// CSV, the most common form, is cut here, on every row.
inline QString CutRow(const PaneLines& pane, qsizetype& k, qsizetype eoe, const RowCuts& cuts,
                      std::vector<QStringView>& fields, std::vector<QStringView>& words)
{
    if (cuts.form != RowForm::Csv) return CutAlignedOrVector(pane, k, eoe, cuts, fields, words);
    SplitAt(pane.at(k), u',', fields);
    // A row ends with a comma, as the headings do.
    if (static_cast<qsizetype>(fields.size()) < cuts.headings.size())
        return ShortCsvRow(pane, k, fields.size(), cuts.headings.size());
    return QString();
}

}  // namespace eph::horizons
