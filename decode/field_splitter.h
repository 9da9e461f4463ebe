#pragma once
// The field splitter that every reader cuts its lines with.

#include "model/acquisition.h"

#include <QChar>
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
    QStringView operator[](qsizetype i) const
    {
        const Field& f = m_fields[static_cast<size_t>(i)];
        return f.start < 0 ? QStringView(m_scratch).sliced(~f.start, f.length) : m_line.sliced(f.start, f.length);
    }
    // Field i, or the list error "Index de liste hors limites (i)".
    QStringView at(qsizetype i) const
    {
        if (i < 0 || i >= count()) ThrowOutside(i);
        return (*this)[i];
    }
    QStringList ToStringList() const;
    // The line the fields were cut from, up to a NUL.
    QStringView Line() const { return m_line; }

    // Sixteen bytes, so that the list's count is a shift away.
    struct Field {
        qsizetype start;  // into the line; a negative s is ~s into m_scratch (unescaped)
        qsizetype length;
    };

private:
    [[noreturn]] static void ThrowOutside(qsizetype i);
    friend void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit, bool mayHoldNul);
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
// not cost a million entries. A line from a text known to hold no NUL
// (mayHoldNul false) is not searched for one.
void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit = -1, bool mayHoldNul = true);

// How many fields the line has, by the rules of SplitLine, without keeping
// them: a row checked against its headings counts every field, however
// many the readers keep.
qsizetype CountFields(QStringView line, QChar separator);
// The fields of the line a list was cut from: the list's count, or, when
// the limit stopped the cutting, all of them counted.
qsizetype FieldCount(const FieldList& fields, qsizetype limit, QChar separator);

// Enough fields for every reader of a table: one more than a header keeps,
// so that "more than the table holds" is still seen.
inline constexpr qsizetype kFieldLimit = kHeaderChannels + 1;

}  // namespace eph

namespace eph {

// The cells of a heading line cut at the separator alone, as a spreadsheet
// writes them: blanks inside a cell stay ("Ascension droite"), blanks around
// it go, a quoted cell loses its quotes (doubled quotes inside give one).
// Empty cells are kept in their place. With `total`, the cells past the
// limit are counted there too.
QStringList CutAtSeparator(QStringView line, QChar separator, qsizetype limit = kFieldLimit,
                           qsizetype* total = nullptr);

}  // namespace eph
