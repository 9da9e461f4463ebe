#pragma once
// Text routines shared by the readers and the transfer document: the field
// splitter, a real parser that takes either decimal mark, the sexagesimal
// angle and time converters, the ISO date-time splitter, and two repairs of
// badly decoded text.

#include "model/acquisition.h"
#include "model/conversions.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace eph {

// The fields of one line, as views. The line must outlive the list; a
// quoted field with doubled quotes is kept unescaped in the list itself.
// One list is reused for every row, so splitting allocates nothing once it
// has grown to the table's width.
class FieldList {
public:
    qsizetype count() const { return static_cast<qsizetype>(m_fields.size()); }
    QStringView operator[](qsizetype i) const;
    // Field i, or the list error "Index de liste hors limites (i)".
    QStringView at(qsizetype i) const;
    QStringList toStringList() const;

private:
    friend void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit);
    struct Field {
        qsizetype start;
        qsizetype length;
        bool unescaped;  // in m_scratch rather than in the line
    };
    QStringView m_line;
    std::vector<Field> m_fields;
    QString m_scratch;
};

// Replaces the list's content with the fields of the line. Blanks (codes 1
// to 32) end a field just as the separator does; a field may be quoted,
// with doubled quotes inside; a separator ending the line gives one more,
// empty field. A NUL character ends the line.
// With a limit, splitting stops once that many fields are found: the readers
// use no field past the table's width, and a line of a million fields must
// not cost a million entries.
void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit = -1);

// Enough fields for every reader of a table: one more than a header keeps,
// so that "more than the table holds" is still seen.
inline constexpr qsizetype kFieldLimit = kVoiesParEntete + 1;

// Reads a real written with either decimal mark: the first "." (or ",")
// is taken for the user's separator.
long double StrToFloatLocal(QStringView text, const RegionalSettings& rs);

// degrees + minutes/60 + seconds/3600 in extended precision, the sign taken
// from the degrees text, written with 12 decimals.
QString DegMinSecToStr(QStringView degrees, QStringView minutes, QStringView seconds, const RegionalSettings& rs);

// A sexagesimal angle (markers °, ' and ") turned into decimal degrees; a
// text without ° or ' comes back unchanged.
QString ConvertAngle(QStringView text, const RegionalSettings& rs);

// Times written with blanks or with fewer than three parts, turned into
// hours:minutes:seconds without fraction.
QString NormaliseTime(QStringView text);
// The same, written into `out`, whose storage is reused.
void NormaliseTimeInto(QStringView text, QString& out);

// Splits an ISO token year-month-dayThh:mm:ss.fff into the run's DateText
// (day/month/year) and TimeText; a token without "T" changes neither.
void SplitDateTime(QStringView token, AnalysisRun& run);

QString StripNulChars(QStringView text);

// Mends UTF-8 accents that were read as Windows-1252, line by line, until a
// pass changes nothing.
void RepairAccents(QStringList& lines);
// One line mended.
QString RepairLine(QStringView line);

}  // namespace eph
