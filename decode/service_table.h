#pragma once
// The files of the ephemeris services (Miriade's text and VOTable, JPL
// Horizons) are read in two steps: a reader per service finds the columns
// and the rows of its format, and rebuilds them as a tab table (names line,
// units line, one line per row) with the headings the vocabulary knows;
// the tab table's own readers then name, convert and count as for a pasted
// table. So every conversion and every rule exists once, and each rebuilt
// line keeps the number of the line it came from, for the messages.

#include "decode/analyse.h"
#include "decode/analysis_run.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace eph {

struct ServiceColumn {
    QString heading;  // as the vocabulary knows it: "Date", "RA", "Dobs"...
    QString unit;     // "deg", "au", "h:m:s"...
    QString source;   // the heading in the service's file, for the messages
    int place = 0;    // its 1-based place among the file's columns
};

// One service's table, rebuilt.
class ServiceTable {
public:
    Layout layout = Layout::None;
    QString commentaire;  // body and coordinates
    bool heliocentric = false;
    DateForm dates = DateForm::CalendarExact;
    bool rightAscensionInDegrees = false;
    // Calendar dates before 15 October 1582 are Julian-calendar dates.
    bool julianCalendarBefore1582 = false;
    // The file's headings that the table does not carry, for the
    // information line.
    QStringList leftOut;
    // What the user should know of the reading, as information lines.
    QStringList notes;

    // Column 0 is the date. `line` is the 1-based line of the headings. A
    // column whose heading an earlier one already has (a second magnitude)
    // is not carried, and is listed with the columns left out.
    void SetColumns(QList<ServiceColumn> columns, int line);
    // One value per column; a value the service left out ("n.a.", an
    // empty cell) is carried as a null text. Values hold no blank. Rows
    // past the table's capacity and one more (so that the row reader still
    // says the table was cut) are not kept: false then.
    bool AddRow(QStringList values, int line);
    qsizetype RowCount() const { return m_rows.size(); }

    // The tab table, its source line numbers and, per column written, how
    // the file names it ("colonne 5 (R.A._(ICRF))"). A column other than
    // the date with a value left out is not carried: a warning says where.
    void Write(QStringList& lines, std::vector<int>& numbers, QStringList& labels,
               QList<AnalysisWarning>& warnings) const;

private:
    QList<ServiceColumn> m_columns;
    std::vector<bool> m_repeated;
    int m_headingLine = 1;
    QList<QStringList> m_rows;
    std::vector<int> m_rowLines;
};

// What a service's reader made of a text.
struct ServiceRead {
    enum class Outcome { NotRecognised, Read, Refused };
    Outcome outcome = Outcome::NotRecognised;
    ServiceTable table;
    // When refused: which service was recognised and what is missing.
    QString refusal;

    static ServiceRead Refuse(Layout layout, QString why);
};

// The vocabulary's heading for a service's own, from a small table of
// that service; empty when the table does not know it.
struct HeadingAlias {
    const char16_t* service;
    const char16_t* vocabulary;
};
QString AliasOf(QStringView heading, const HeadingAlias* table, qsizetype size);
template <qsizetype N>
QString AliasOf(QStringView heading, const HeadingAlias (&table)[N])
{
    return AliasOf(heading, table, N);
}

// Sexagesimal parts, rewritten without blanks for the tab table's row
// reader: hours as "3:34:36.47758", degrees as "+17°00'51.7630\"".
QString HoursText(const QList<QStringView>& parts);
QString DegreesText(const QList<QStringView>& parts);

// The words of a line, between blanks.
QList<QStringView> Words(QStringView line);
// The parts of a sexagesimal value, between blanks or colons:
// "-02:42:24" and "-02 42 24" alike.
QList<QStringView> SexagesimalParts(QStringView value);

// A value a service writes for "not available".
bool IsMissing(QStringView value);

}  // namespace eph
