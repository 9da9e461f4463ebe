#include "decode/field_splitter.h"

#include "model/conversion_error.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <algorithm>

namespace eph {

void FieldList::ThrowOutside(qsizetype i) { throw ConversionError(ListIndexMessage(i)); }

QStringList FieldList::ToStringList() const
{
    QStringList out;
    out.reserve(count());
    for (qsizetype i = 0; i < count(); ++i)
        out.append((*this)[i].toString());
    return out;
}

namespace {

#ifdef __SSE2__
// Sixteen characters from s: a bit set for each blank (any code up to 32),
// for each NUL and for each quote.
inline void BlankMasks(const char16_t* s, unsigned& blanks, unsigned& nuls, unsigned& quotes)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8));
    const __m128i blank = _mm_set1_epi16(32), zero = _mm_setzero_si128(), quote = _mm_set1_epi16(u'"');
    // a character up to 32 leaves nothing once 32 is taken off it
    const __m128i blankA = _mm_cmpeq_epi16(_mm_subs_epu16(a, blank), zero);
    const __m128i blankB = _mm_cmpeq_epi16(_mm_subs_epu16(b, blank), zero);
    blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(blankA, blankB)));
    nuls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))));
    quotes =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, quote), _mm_cmpeq_epi16(b, quote))));
}

// A line whose separator is itself a blank (a tab, a space), with no NUL
// and no field opening with a quote: its fields are the runs of characters
// above 32, found sixteen characters at a time (a quote inside a field, as
// in 12.00", is an ordinary character). False, the list left to the general
// splitter, when a NUL or a quoted field turns up.
bool SplitOnBlanks(const char16_t* s, qsizetype n, std::vector<FieldList::Field>& fields, qsizetype limit)
{
    const qsizetype count = limit < 0 ? n + 1 : limit;
    qsizetype start = 0;
    bool inField = false;
    unsigned previousBlank = 1;  // before the line: as a blank
    for (qsizetype base = 0; base < n; base += 16) {
        unsigned blanks = 0, nuls = 0, quotes = 0;
        if (base + 16 <= n) {
            BlankMasks(s + base, blanks, nuls, quotes);
        } else {
            // the last characters, made up to sixteen with blanks
            char16_t tail[16];
            const qsizetype left = n - base;
            for (qsizetype k = 0; k < 16; ++k)
                tail[k] = k < left ? s[base + k] : u' ';
            BlankMasks(tail, blanks, nuls, quotes);
        }
        // a field starts where a blank is followed by a character, and ends
        // where a character is followed by a blank
        const unsigned before = ((blanks << 1) | previousBlank) & 0xFFFF;
        const unsigned starts = ~blanks & before;
        if (nuls || (starts & quotes)) return false;
        unsigned events = starts | (blanks & ~before & 0xFFFF);
        previousBlank = blanks >> 15;
        while (events) {
            const qsizetype at = base + __builtin_ctz(events);
            events &= events - 1;
            if (!inField) {
                start = at;
                inField = true;
                continue;
            }
            fields.push_back({start, std::min(at, n) - start, false});
            inField = false;
            if (static_cast<qsizetype>(fields.size()) >= count) return true;
        }
    }
    if (inField) fields.push_back({start, n - start, false});
    return true;
}
#endif

}  // namespace

void SplitLine(QStringView line, QChar separator, FieldList& list, qsizetype limit)
{
#ifdef __SSE2__
    if (separator.unicode() > 0 && separator.unicode() <= 32 && limit != 0) {
        list.m_line = line;
        list.m_fields.clear();
        if (!list.m_scratch.isEmpty()) list.m_scratch.resize(0);
        if (SplitOnBlanks(line.utf16(), line.size(), list.m_fields, limit)) return;
    }
#endif
    // Whatever follows a NUL is not part of the line.
    line = line.first(FindEither(line.utf16(), 0, line.size(), 0, 0));

    list.m_line = line;
    list.m_fields.clear();
    if (!list.m_scratch.isEmpty()) list.m_scratch.resize(0);  // keeps its storage for the next row
    const qsizetype n = line.size();
    const char16_t sep = separator.unicode();
    const char16_t* s = line.utf16();
    qsizetype i = 0;
    // No NUL is left, so a blank is any code up to 32.
    auto skipBlanks = [&] {
        while (i < n && s[i] <= 32)
            ++i;
    };

    skipBlanks();
    while (i < n && (limit < 0 || list.count() < limit)) {
        if (s[i] == u'"') {
            const qsizetype start = ++i;
            bool doubled = false;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (doubled) {
                const qsizetype at = list.m_scratch.size();
                for (qsizetype j = start; j < i; ++j) {
                    list.m_scratch.append(QChar(s[j]));
                    if (s[j] == u'"') ++j;  // inside the quotes every quote is doubled
                }
                list.m_fields.push_back({at, list.m_scratch.size() - at, true});
            } else {
                list.m_fields.push_back({start, i - start, false});
            }
            if (i < n) ++i;  // the closing quote
        } else {
            const qsizetype start = i;
            i = FindBlankOr(s, i, n, sep);
            list.m_fields.push_back({start, i - start, false});
        }
        skipBlanks();
        if (i < n && s[i] == sep) {
            if (i == n - 1) list.m_fields.push_back({i + 1, 0, false});
            ++i;
            skipBlanks();
        }
    }
}

}  // namespace eph

namespace eph {

QStringList CutAtSeparator(QStringView line, QChar separator, qsizetype limit)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i <= line.size() && cells.size() < limit; ++i) {
        const bool end = i == line.size();
        const QChar c = end ? QChar() : line[i];
        if (!end && c == u'"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                cell.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (end || (!quoted && c == separator) || c.isNull()) {
            cells.append(Trim(cell).toString());
            cell.clear();
            if (end || c.isNull()) break;
            continue;
        }
        cell.append(c);
    }
    return cells;
}

}  // namespace eph
