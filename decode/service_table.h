#pragma once
// The files of the ephemeris services (Miriade's text and VOTable, JPL
// Horizons) are read in two steps: a reader per service finds the columns
// and the rows of its format, and writes each row's values, with the
// headings the vocabulary knows; the row reader then names, converts and
// counts them as the fields of a pasted table's rows, cell by cell, without
// a text to cut again. So every conversion and every rule exists once, and
// each row keeps the number of the line it came from, for the messages.

#include "decode/analyse.h"
#include "decode/analysis_run.h"
#include "decode/text_lines.h"
#include "decode/vocabulary.h"
#include "model/fast_paths.h"
#include "model/scan.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace eph {

// n characters copied to o, the few of a value without a call: two copies
// of 4, 8 or 16 bytes that overlap in the middle read and write all of them,
// and nothing outside them.
inline void CopyChars(char16_t* o, const char16_t* s, size_t n)
{
    if (n >= 4 && n <= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + n - 4, 8);
        std::memcpy(o, &head, 8);
        std::memcpy(o + n - 4, &tail, 8);
    } else if (n > 8 && n <= 16) {
        char16_t head[8], tail[8];
        std::memcpy(head, s, 16);
        std::memcpy(tail, s + n - 8, 16);
        std::memcpy(o, head, 16);
        std::memcpy(o + n - 8, tail, 16);
    } else if (n < 4) {
        for (size_t k = 0; k < n; ++k)
            o[k] = s[k];
    } else {
        std::memcpy(o, s, n * sizeof(char16_t));
    }
}

// A text written at its end, as a std::u16string is, but in a QString's
// buffer: the tab table's lines then view the rows where the reader wrote
// them, and 10 001 rows are never copied into the pane's text.
class GrowingText {
public:
    GrowingText() = default;
    GrowingText(const GrowingText& other) { append(other.data(), other.size()); }
    GrowingText(GrowingText&& other) noexcept { Swap(other); }
    GrowingText& operator=(GrowingText other) noexcept
    {
        Swap(other);
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    char16_t* data() { return m_data; }
    const char16_t* data() const { return m_data; }
    QStringView View() const { return QStringView(m_data, static_cast<qsizetype>(m_size)); }

    void push_back(char16_t c)
    {
        if (m_size == m_capacity) Grow(1);
        m_data[m_size++] = c;
    }
    void append(const char16_t* s, size_t n)
    {
        if (m_capacity - m_size < n) return AppendGrowing(s, n);
        CopyChars(m_data + m_size, s, n);
        m_size += n;
    }
    // Room for n characters more, written by the caller from the place
    // given; truncate then keeps what was written.
    char16_t* Extend(size_t n)
    {
        if (m_capacity - m_size < n) Grow(n);
        m_size += n;
        return m_data + m_size - n;
    }
    // Shorter only: what is cut is dropped.
    void truncate(size_t n) { m_size = std::min(n, m_size); }
    void reserve(size_t n)
    {
        if (n > m_capacity) Reallocate(n);
    }
    // The text written, as a QString whose room is this one's; this text is
    // then empty.
    QString Take()
    {
        m_text.truncate(static_cast<qsizetype>(m_size));
        QString out = std::move(m_text);
        GrowingText().Swap(*this);
        return out;
    }

private:
    QString m_text;  // its size is the room; the first m_size characters are written
    char16_t* m_data = nullptr;
    size_t m_size = 0, m_capacity = 0;

    void Swap(GrowingText& other) noexcept
    {
        m_text.swap(other.m_text);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    void Grow(size_t n) { Reallocate(std::max<size_t>({m_capacity * 2, m_size + n, 64})); }
    // `s` may be a part of this very text, which the growth moves.
    void AppendGrowing(const char16_t* s, size_t n)
    {
        const std::u16string copy(s, n);
        Grow(n);
        std::copy_n(copy.data(), n, m_data + m_size);
        m_size += n;
    }
    void Reallocate(size_t capacity)
    {
        m_text.resize(static_cast<qsizetype>(capacity));
        m_data = reinterpret_cast<char16_t*>(m_text.data());
        m_capacity = capacity;
    }
};

struct ServiceColumn {
    QString heading;  // as the vocabulary knows it: "Date", "RA", "Dobs"...
    QString unit;     // "deg", "au", "h:m:s"...
    QString source;   // the heading in the service's file, for the messages
    int place = 0;    // its 1-based place among the file's columns
};

// One service's table: its columns, and its rows' values as the reader
// wrote them, for the row reader to take cell by cell.
class ServiceTable {
public:
    Layout layout = Layout::None;
    QString commentaire;  // body and coordinates
    bool heliocentric = false;
    // The document's title, when the data are not the IMCCE's.
    QString title;
    DateForm dates = DateForm::Calendar;
    bool rightAscensionInDegrees = false;
    // Calendar dates before 15 October 1582 are Julian-calendar dates.
    bool julianCalendarBefore1582 = false;
    // The file's headings that the table does not carry, for the
    // information line.
    QStringList leftOut;
    // What the user should know of the reading, as information lines.
    QStringList notes;
    // Whether the values written may hold a NUL, which a row then has
    // taken out: false when the text read holds none.
    bool valuesMayHoldNul = true;

    // Column 0 is the date. `line` is the 1-based line of the headings. A
    // column whose heading an earlier one already has (a second magnitude)
    // is not carried, and is listed with the columns left out.
    void SetColumns(QList<ServiceColumn> columns, int line);
    // One value per column; a value the service left out ("n.a.", an
    // empty cell) is carried as missing. Values hold no blank. Rows past
    // the table's capacity and one more (so that the row reader still says
    // the table was cut) are not kept: false then. The values are copied:
    // a reader keeps one list for all its rows.
    bool AddRow(const std::vector<std::u16string>& values, int line);
    // The same row written in place, value after value: StartRow, then
    // each value appended to what NextValue gives, then EndRow (which
    // says what AddRow says). No copy of the values: the usual row is
    // kept as written.
    void StartRow();
    GrowingText& NextValue()
    {
        if (!m_valueStarts.empty()) m_text.push_back(u'\t');
        m_valueStarts.push_back(static_cast<qsizetype>(m_text.size()));
        return m_text;
    }
    bool EndRow(int line);
    qsizetype RowCount() const { return static_cast<qsizetype>(m_rowLines.size()); }
    // Room for about this many rows (at most the table's capacity), each
    // the size of the first one: set before the first row.
    void ExpectRows(qsizetype rows) { m_expectedRows = std::clamp<qsizetype>(rows, 0, kRowCapacity + 1); }

    // The table as the row reader takes it, once every row is in: the
    // columns carried (a column other than the date with a value left out
    // is not: a warning says where), each as the vocabulary knows it and
    // as the file names it ("colonne 5 (R.A._(ICRF))"); then row by row
    // the cells of those columns, views of the values as they were written
    // (a value left out is "?"), each row with its line in the file.
    struct Carried {
        QList<ServiceColumn> columns;
        QStringList labels;
        std::vector<qsizetype> places;  // each carried column's place in the rows
    };
    Carried Carry(QList<AnalysisWarning>& warnings);
    // The values' text, which the cells are views of; it moves out of the
    // table's writing buffer once, when the first row's cells are asked.
    const QString& Values();
    int RowLine(qsizetype r) const { return m_rowLines[static_cast<size_t>(r)]; }
    int HeadingLine() const { return m_headingLine; }
    void RowCells(qsizetype r, const std::vector<qsizetype>& places, std::vector<QStringView>& cells);

private:
    struct Span {
        qsizetype start, length;
        qsizetype values;     // how many the row gave
        qsizetype firstCell;  // where its cells start in m_cellStarts
    };
    QList<ServiceColumn> m_columns;
    std::vector<bool> m_repeated;
    int m_headingLine = 1;
    // The rows as the tab table writes them when every column is carried,
    // one after another in one text, a missing value written "?": the usual
    // table is then written as it is, and 10 001 rows make a few
    // allocations, not one per value.
    GrowingText m_text;
    QString m_values;  // m_text once written
    // Where each row's values start in the text, row after row.
    std::vector<qsizetype> m_cellStarts;
    std::vector<Span> m_rows;
    std::vector<int> m_rowLines;
    qsizetype m_expectedRows = 0;
    // The row being written in place: where it and each value start.
    qsizetype m_rowStart = 0;
    std::vector<qsizetype> m_valueStarts;

    void KeepRow(qsizetype start, qsizetype values, int line, const qsizetype* valueStarts);
    // Per value's place, the first row (0-based) whose value there is left
    // out; -1 if none. Rows may come before the columns are set.
    std::vector<qsizetype> m_firstMissing;
};

// The comment of a service's table, in French as the rest of the document:
// "Mars : coordonnées équatoriales, centre géocentre, dates UTC". The
// services' words for the coordinates and the centre ("equatorial",
// "Ecliptic rectangular", "geocenter") are put in French; the others (a
// body's name) stay as written. Empty parts are left out.
QString ServiceComment(const QString& body, const QString& coordinates, const QString& centre,
                       const QString& scale = QString());

// What a service's reader made of a text.
struct ServiceRead {
    enum class Outcome { NotRecognised, Read, Refused };
    Outcome outcome = Outcome::NotRecognised;
    ServiceTable table;
    // When refused: which service was recognised and what is missing.
    QString refusal;

    static ServiceRead Refuse(Layout layout, QString why);
};

// Sexagesimal parts, rewritten without blanks for the tab table's row
// reader: hours as "3:34:36.47758", degrees as "+17°00'51.7630\"".
// Both write after what `out` holds.
void AppendHoursText(GrowingText& out, const QStringView* parts, qsizetype count);
void AppendDegreesText(GrowingText& out, const QStringView* parts, qsizetype count);
inline void Append(GrowingText& out, QStringView text) { out.append(text.utf16(), static_cast<size_t>(text.size())); }

// The words of a line, between blanks. The form that fills a list keeps
// the list's storage, for a reader that cuts every row.
QList<QStringView> Words(QStringView line);
void Words(QStringView line, std::vector<QStringView>& words);
// The parts of a line between the marks, empty ones too, into a list
// kept from row to row: "a,,b" gives "a", "", "b".
void SplitAt(QStringView line, char16_t mark, std::vector<QStringView>& parts);
// Whether the text is one word, as Words would cut it. The usual value,
// with no character up to 32 in it (NUL included), is answered here.
bool IsOneWordAmongBlanks(QStringView text);
inline bool IsOneWord(QStringView text)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    if (n > 0 && FindBlankOr(s, 0, n, 0) == n) return true;
    return IsOneWordAmongBlanks(text);
}
#ifdef EPH_SSE2
// The characters of 8 that are blanks or colons (any code up to 32, ':'),
// and those that are spaces, one bit each.
inline void PartMarks(const char16_t* s, unsigned& marks, unsigned& spaces)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i space = _mm_set1_epi16(u' '), zero = _mm_setzero_si128();
    const __m128i blank = _mm_cmpeq_epi16(_mm_subs_epu16(chars, space), zero);
    const __m128i either = _mm_or_si128(blank, _mm_cmpeq_epi16(chars, _mm_set1_epi16(u':')));
    marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(either, zero)));
    spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(chars, space), zero)));
}

// The usual value of 9 to 16 characters (two single spaces inside, no other
// blank or colon) written as AppendSexagesimal writes it, eight characters
// at a time: two reads that overlap in the middle see all of it, and its two
// spaces are found in their bits. False, and nothing written, otherwise.
inline bool AppendThreePartsAtOnce(GrowingText& out, const char16_t* s, qsizetype n, bool hours)
{
    unsigned lowMarks, lowSpaces, highMarks, highSpaces;
    PartMarks(s, lowMarks, lowSpaces);
    PartMarks(s + n - 8, highMarks, highSpaces);
    const auto shift = static_cast<unsigned>(n - 8);
    const unsigned marks = lowMarks | highMarks << shift, spaces = lowSpaces | highSpaces << shift;
    // Two single spaces inside it, and no other blank or colon.
    const unsigned second = spaces & (spaces - 1);  // the spaces but the first
    if (marks != spaces || second == 0 || (second & (second - 1)) || (spaces & spaces >> 1) || (spaces & 1) ||
        (spaces >> (n - 1)))
        return false;
    const qsizetype skip = hours && s[0] == u'+' ? 1 : 0;  // no sign before the hours
    if (skip && (spaces & 2)) return false;
    const char16_t* from = s + skip;
    const qsizetype length = n - skip;
    const size_t start = out.size();
    char16_t* o = out.Extend(static_cast<size_t>(length) + 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + length - 8),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + length - 8)));
    o[__builtin_ctz(spaces) - skip] = hours ? u':' : u'°';
    o[__builtin_ctz(second) - skip] = hours ? u':' : u'\'';
    if (!hours) o[length] = u'"';
    out.truncate(start + static_cast<size_t>(length) + (hours ? 0 : 1));
    return true;
}
#endif

// A sexagesimal value whose parts are parted by blanks or colons
// ("-02:42:24", "-02 42 24") written as AppendHoursText or
// AppendDegreesText write its parts; `form` is Hours or Degrees.
void AppendSexagesimalInGeneral(GrowingText& out, QStringView value, ValueForm form);
inline void AppendSexagesimal(GrowingText& out, QStringView value, ValueForm form)
{
#ifdef EPH_SSE2
    const qsizetype n = value.size();
    if (FastPaths() && n > 8 && n <= 16 && AppendThreePartsAtOnce(out, value.utf16(), n, form == ValueForm::Hours))
        return;
#endif
    AppendSexagesimalInGeneral(out, value, form);
}

// A value a service writes for "not available": empty, "NaN" or "n.a.".
bool IsMissingWord(QStringView value);
inline bool IsMissing(QStringView value)
{
    const qsizetype n = value.size();
    return n == 0 || ((n == 3 || n == 4) && IsMissingWord(value));
}

}  // namespace eph
