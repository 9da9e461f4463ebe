#include "decode/service_table.h"

#include "model/acquisition.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <iterator>

namespace eph {

void ServiceTable::SetColumns(QList<ServiceColumn> columns, int line)
{
    m_columns = std::move(columns);
    m_headingLine = line;
    m_repeated.assign(static_cast<size_t>(m_columns.size()), false);
    for (qsizetype c = 1; c < m_columns.size(); ++c) {
        for (qsizetype d = 0; d < c && !m_repeated[static_cast<size_t>(c)]; ++d)
            m_repeated[static_cast<size_t>(c)] = m_columns[d].heading == m_columns[c].heading;
        if (m_repeated[static_cast<size_t>(c)]) leftOut << m_columns[c].source;
    }
}

void ServiceTable::StartRow()
{
    m_rowStart = static_cast<qsizetype>(m_text.size());
    m_valueStarts.clear();
}

bool ServiceTable::EndRow(int line)
{
    const qsizetype rowStart = m_rowStart;
    const auto rowEnd = static_cast<qsizetype>(m_text.size());
    if (RowCount() > kRowCapacity) {
        m_text.truncate(static_cast<size_t>(rowStart));
        return false;
    }
    // Value v, up to the tab before the next one.
    auto value = [&](size_t v) {
        const qsizetype end = v + 1 < m_valueStarts.size() ? m_valueStarts[v + 1] - 1 : rowEnd;
        return m_text.View().sliced(m_valueStarts[v], end - m_valueStarts[v]);
    };
    // The usual row is kept as written: no NUL, no value left out.
    bool plain =
        !m_valueStarts.empty() && (!valuesMayHoldNul || FindEither(m_text.data(), rowStart, rowEnd, 0, 0) == rowEnd);
    for (size_t v = 0; plain && v < m_valueStarts.size(); ++v)
        plain = !IsMissing(value(v));
    if (plain) {
        KeepRow(rowStart, static_cast<qsizetype>(m_valueStarts.size()), line, m_valueStarts.data());
        return true;
    }
    std::vector<std::u16string> values;
    for (size_t v = 0; v < m_valueStarts.size(); ++v)
        values.emplace_back(value(v).utf16(), static_cast<size_t>(value(v).size()));
    m_text.truncate(static_cast<size_t>(rowStart));
    return AddRow(values, line);
}

bool ServiceTable::AddRow(const std::vector<std::u16string>& values, int line)
{
    if (RowCount() > kRowCapacity) return false;
    const qsizetype row = RowCount();
    const qsizetype start = static_cast<qsizetype>(m_text.size());
    // A row without values still has its date, missing.
    const size_t count = std::max<size_t>(values.size(), 1);
    if (m_firstMissing.size() < count) m_firstMissing.resize(count, -1);
    std::vector<qsizetype> starts(count);
    for (size_t c = 0; c < count; ++c) {
        if (c > 0) m_text.push_back(u'\t');
        const qsizetype before = static_cast<qsizetype>(m_text.size());
        starts[c] = before;
        if (c < values.size()) {
            // The splitter ends a line at a NUL: none may stay inside a value.
            for (const char16_t ch : values[c])
                if (ch != 0) m_text.push_back(ch);
        }
        if (!IsMissing(m_text.View().sliced(before))) continue;
        m_text.truncate(static_cast<size_t>(before));
        m_text.push_back(u'?');
        if (m_firstMissing[c] < 0) m_firstMissing[c] = row;
    }
    KeepRow(start, static_cast<qsizetype>(count), line, starts.data());
    return true;
}

void ServiceTable::KeepRow(qsizetype start, qsizetype values, int line, const qsizetype* valueStarts)
{
    if (m_firstMissing.size() < static_cast<size_t>(values)) m_firstMissing.resize(static_cast<size_t>(values), -1);
    m_rows.push_back(
        {start, static_cast<qsizetype>(m_text.size()) - start, values, static_cast<qsizetype>(m_cellStarts.size())});
    m_cellStarts.insert(m_cellStarts.end(), valueStarts, valueStarts + values);
    m_rowLines.push_back(line);
    if (m_rows.size() == 1 && m_expectedRows > 1) {
        // The rows of a service are much alike: the text grows once (a
        // first row of unusual length does not set the room for all).
        const auto size = static_cast<size_t>(std::min<qsizetype>(m_rows[0].length + 1, 256));
        const auto rows = static_cast<size_t>(m_expectedRows);
        m_text.reserve(size * rows + size * rows / 8);
        m_rows.reserve(rows);
        m_rowLines.reserve(rows);
        m_cellStarts.reserve(rows * static_cast<size_t>(values));
    }
}

namespace {
// Where the word starting at i ends: the next blank, or n. The search
// stops at NULs too, which are no blanks here.
qsizetype WordEnd(const char16_t* s, qsizetype i, qsizetype n)
{
    do
        i = FindBlankOr(s, i, n, 0);
    while (i < n && s[i] == 0 && ++i < n);
    return i;
}

// A unit of several words ("km s-1") written as one field ("km·s-1").
QString OneField(const QString& unit)
{
    QString out;
    for (QStringView w : Words(unit)) {
        if (!out.isEmpty()) out.append(u'·');
        out.append(w);
    }
    return out;
}
}  // namespace

ServiceTable::Carried ServiceTable::Carry(QList<AnalysisWarning>& warnings)
{
    const qsizetype columns = m_columns.size();
    // Per column, the first row that misses its value: left out, or past
    // the row's values.
    std::vector<qsizetype> firstMissing(static_cast<size_t>(columns), -1);
    for (qsizetype c = 0; c < columns && c < static_cast<qsizetype>(m_firstMissing.size()); ++c)
        firstMissing[static_cast<size_t>(c)] = m_firstMissing[static_cast<size_t>(c)];
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (qsizetype c = m_rows[r].values; c < columns; ++c) {
            qsizetype& first = firstMissing[static_cast<size_t>(c)];
            if (first < 0 || first > static_cast<qsizetype>(r)) first = static_cast<qsizetype>(r);
        }
    }
    // Which columns are carried: the date always (a missing date is an
    // error of its row, and stays visible as "?" for its error to name it),
    // the others when no row misses a value.
    Carried out;
    for (qsizetype c = 0; c < columns; ++c) {
        const qsizetype first = firstMissing[static_cast<size_t>(c)];
        if (c > 0 && (m_repeated[static_cast<size_t>(c)] || first >= 0)) {
            if (!m_repeated[static_cast<size_t>(c)])
                warnings.append({m_rowLines[static_cast<size_t>(first)],
                                 QStringLiteral("la colonne %1 a une valeur non disponible : elle n'est pas envoyée")
                                     .arg(m_columns[c].source),
                                 false});
            continue;
        }
        ServiceColumn column = m_columns[c];
        // A unit of several words goes as one ("km·s-1"); an empty one as
        // "undefined", which the vocabulary clears, as for a pasted table.
        column.unit = OneField(column.unit);
        if (column.unit.isEmpty()) column.unit = QStringLiteral("undefined");
        out.labels << (column.place > 0 ? QStringLiteral("colonne %1 (%2)").arg(column.place).arg(column.source)
                                        : QStringLiteral("colonne %1").arg(column.source));
        out.columns << column;
        out.places.push_back(c);
    }
    return out;
}

const QString& ServiceTable::Values()
{
    if (m_values.isNull()) m_values = m_text.Take();
    return m_values;
}

void ServiceTable::RowCells(qsizetype r, const std::vector<qsizetype>& places, std::vector<QStringView>& cells)
{
    const QStringView text = Values();
    const Span& row = m_rows[static_cast<size_t>(r)];
    const qsizetype* starts = m_cellStarts.data() + row.firstCell;
    cells.clear();
    for (const qsizetype c : places) {
        if (c >= row.values) {
            cells.push_back(u"?");
            continue;
        }
        // up to the tab before the next value, or the row's end
        const qsizetype end = c + 1 < row.values ? starts[c + 1] - 1 : row.start + row.length;
        cells.push_back(text.sliced(starts[c], end - starts[c]));
    }
}

ServiceRead ServiceRead::Refuse(Layout layout, QString why)
{
    ServiceRead read;
    read.outcome = Outcome::Refused;
    read.table.layout = layout;
    read.refusal = std::move(why);
    return read;
}

void AppendHoursText(GrowingText& out, const QStringView* parts, qsizetype count)
{
    // The row reader takes hours:minutes:seconds and reads the seconds'
    // fraction apart; no sign before the hours.
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) out.push_back(u':');
        Append(out, i == 0 && parts[i].startsWith(u'+') ? parts[i].sliced(1) : parts[i]);
    }
}

void AppendDegreesText(GrowingText& out, const QStringView* parts, qsizetype count)
{
    static constexpr char16_t kMarks[] = {u'°', u'\'', u'"'};
    for (qsizetype i = 0; i < count && i < 3; ++i) {
        Append(out, parts[i]);
        out.push_back(kMarks[i]);
    }
}

void Words(QStringView line, std::vector<QStringView>& words)
{
    words.clear();  // keeps its storage from row to row
    const char16_t* s = line.utf16();
    const qsizetype n = line.size();
    if (n < 32) {
        // a value: a few characters, gone through one by one
        for (qsizetype i = 0;;) {
            while (i < n && IsBlank(line[i]))
                ++i;
            if (i == n) return;
            const qsizetype start = i;
            i = WordEnd(s, i, n);
            words.emplace_back(s + start, i - start);
        }
    }
    // A NUL is no blank here.
    ForEachRun(
        s, n, [](const char16_t* p) { return BlankBits(p); },
        [&](qsizetype start, qsizetype end) {
            words.emplace_back(s + start, end - start);
            return true;
        });
}

void SplitAt(QStringView line, char16_t mark, std::vector<QStringView>& parts)
{
    parts.clear();
    const char16_t* s = line.utf16();
    const qsizetype n = line.size();
    qsizetype start = 0;
    for (qsizetype at = FindEither(s, 0, n, mark, mark); at < n; at = FindEither(s, start, n, mark, mark)) {
        parts.emplace_back(s + start, at - start);
        start = at + 1;
    }
    parts.emplace_back(s + start, n - start);
}

bool IsOneWordAmongBlanks(QStringView text)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i == n) return false;
    i = WordEnd(s, i, n);
    while (i < n && IsBlank(text[i]))
        ++i;
    return i == n;
}

QList<QStringView> Words(QStringView line)
{
    std::vector<QStringView> words;
    Words(line, words);
    return QList<QStringView>(words.begin(), words.end());
}

namespace {

// The usual value, three parts between single spaces ("8 00 12.3456",
// "+24 31 12.00"), none of them holding a colon or a blank: rewritten in
// one pass, as the general loop below would. False for any other value.
bool AppendThreeParts(GrowingText& out, const char16_t* s, qsizetype n, ValueForm form)
{
    if (n < 5 || n > 48 || s[0] <= 32 || s[n - 1] <= 32) return false;
    // Written in place, taken back if the value is of another shape.
    const size_t start = out.size();
    char16_t* const begin = out.Extend(static_cast<size_t>(n) + 1);
    char16_t* o = begin;
    int spaces = 0;
    qsizetype i = 0;
    const bool hours = form == ValueForm::Hours;
    if (hours && s[0] == u'+') ++i;  // no sign before the hours
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c > 32 && c != u':') {
            *o++ = c;
            continue;
        }
        if (c != u' ' || ++spaces > 2 || s[i - 1] == u' ') break;
        *o++ = hours ? u':' : spaces == 1 ? u'°' : u'\'';
    }
    if (i < n || spaces != 2 || (hours && s[0] == u'+' && s[1] == u' ')) {
        out.truncate(start);
        return false;
    }
    if (!hours) *o++ = u'"';
    out.truncate(start + static_cast<size_t>(o - begin));
    return true;
}

}  // namespace

void AppendSexagesimalInGeneral(GrowingText& out, QStringView value, ValueForm form)
{
    static constexpr char16_t kMarks[] = {u'°', u'\'', u'"'};
    const bool hours = form == ValueForm::Hours;
    const char16_t* s = value.utf16();
    const qsizetype n = value.size();
    if (FastPaths() && AppendThreeParts(out, s, n, form)) return;
    // At most every character and the three marks, written on the stack
    // for a value of usual size, then appended at once.
    char16_t small[64];
    std::u16string large;
    char16_t* begin = small;
    if (n + 3 > static_cast<qsizetype>(std::size(small))) {
        large.resize(static_cast<size_t>(n) + 3);
        begin = large.data();
    }
    char16_t* o = begin;
    int part = 0;
    bool inPart = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == u':' || IsBlank(c)) {
            if (inPart && !hours && part < 3) *o++ = kMarks[part];
            part += inPart;
            inPart = false;
            continue;
        }
        if (!inPart) {
            inPart = true;
            if (hours && part > 0) *o++ = u':';
            // no sign before the hours
            if (hours && part == 0 && c == u'+') continue;
        }
        if (hours || part < 3) *o++ = c;
    }
    if (inPart && !hours && part < 3) *o++ = kMarks[part];
    out.append(begin, static_cast<size_t>(o - begin));
}

bool IsMissingWord(QStringView value)
{
    switch (value.size()) {
    case 0:
        return true;
    case 3:
        return value.compare(u"NaN", Qt::CaseInsensitive) == 0;
    case 4:
        return value == u"n.a.";
    default:
        return false;
    }
}

namespace {

// The services' words for coordinates and centres, in French.
struct FrenchWord {
    const char16_t* english;
    const char16_t* french;
};
const FrenchWord kFrenchWords[] = {
    {u"equatorial", u"équatoriales"}, {u"ecliptic", u"écliptiques"},    {u"rectangular", u"rectangulaires"},
    {u"cartesian", u"cartésiennes"},  {u"spherical", u"sphériques"},    {u"astrometric", u"astrométriques"},
    {u"apparent", u"apparentes"},     {u"geocenter", u"géocentre"},     {u"geocentre", u"géocentre"},
    {u"heliocenter", u"héliocentre"}, {u"heliocentre", u"héliocentre"}, {u"topocenter", u"topocentre"},
    {u"barycenter", u"barycentre"},   {u"horizontal", u"horizontales"}, {u"galactic", u"galactiques"},
};

QString InFrench(const QString& text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        while (j < text.size() && text[j].isLetter())
            ++j;
        if (j == i) {
            out.append(text[i++]);
            continue;
        }
        const QStringView word = QStringView(text).sliced(i, j - i);
        QString french = word.toString();
        for (const FrenchWord& w : kFrenchWords)
            if (word.compare(QStringView(w.english), Qt::CaseInsensitive) == 0) french = QString::fromUtf16(w.french);
        out.append(french);
        i = j;
    }
    return out;
}

}  // namespace

QString ServiceComment(const QString& body, const QString& coordinates, const QString& centre, const QString& scale)
{
    QString comment = body;
    if (!coordinates.isEmpty()) comment += QStringLiteral(" : coordonnées ") + InFrench(coordinates);
    if (!centre.isEmpty()) comment += QStringLiteral(", centre ") + InFrench(centre);
    if (!scale.isEmpty()) comment += QStringLiteral(", dates ") + scale;
    return comment;
}

}  // namespace eph
