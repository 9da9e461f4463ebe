#include "decode/field_splitter.h"

#include "model/conversion_error.h"
#include "model/scan.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <cstdint>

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
// Thirty-two characters from s: a bit set for each blank (any code up to
// 32) and for each quote; the NULs among them gathered into `nuls`.
inline void BlankMasks(const char16_t* s, std::uint32_t& blanks, std::uint32_t& quotes, __m128i& nuls)
{
    const __m128i blank = _mm_set1_epi16(32), zero = _mm_setzero_si128(), quote = _mm_set1_epi16(u'"');
    __m128i chars[4];
    for (int k = 0; k < 4; ++k)
        chars[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8 * k));
    // a character up to 32 leaves nothing once 32 is taken off it
    auto isBlank = [&](int k) { return _mm_cmpeq_epi16(_mm_subs_epu16(chars[k], blank), zero); };
    auto isQuote = [&](int k) { return _mm_cmpeq_epi16(chars[k], quote); };
    auto bits = [](__m128i low, __m128i high) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    };
    blanks = bits(isBlank(0), isBlank(1)) | bits(isBlank(2), isBlank(3)) << 16;
    quotes = bits(isQuote(0), isQuote(1)) | bits(isQuote(2), isQuote(3)) << 16;
    const __m128i anyNul = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars[0], zero), _mm_cmpeq_epi16(chars[1], zero)),
                                        _mm_or_si128(_mm_cmpeq_epi16(chars[2], zero), _mm_cmpeq_epi16(chars[3], zero)));
    nuls = _mm_or_si128(nuls, anyNul);
}

// A line whose separator is itself a blank (a tab, a space), with no NUL
// and no field opening with a quote: its fields are the runs of characters
// above 32, found thirty-two characters at a time (a quote inside a field,
// as in 12.00", is an ordinary character). False, the list left to the
// general splitter, when a NUL or a quoted field turns up.
bool SplitOnBlanks(const char16_t* s, qsizetype n, std::vector<FieldList::Field>& fields, qsizetype limit)
{
    const qsizetype count = limit < 0 ? n + 1 : limit;
    qsizetype start = 0;
    bool inField = false;
    std::uint32_t previousBlank = 1;  // before the line: as a blank
    __m128i nuls = _mm_setzero_si128();
    auto anyNul = [&nuls] { return _mm_movemask_epi8(nuls) != 0; };
    for (qsizetype base = 0; base < n; base += 32) {
        std::uint32_t blanks = 0, quotes = 0;
        const qsizetype left = n - base;
        if (left >= 32) {
            BlankMasks(s + base, blanks, quotes, nuls);
        } else if (n >= 32) {
            // the last 32 characters of the line, less those already seen;
            // past the line, blanks
            BlankMasks(s + n - 32, blanks, quotes, nuls);
            const int seen = static_cast<int>(32 - left);
            blanks = (blanks >> seen) | ~(~std::uint32_t(0) >> seen);
            quotes >>= seen;
        } else {
            // a short line, made up to 32 characters with blanks
            char16_t tail[32];
            for (qsizetype k = 0; k < 32; ++k)
                tail[k] = k < left ? s[base + k] : u' ';
            BlankMasks(tail, blanks, quotes, nuls);
        }
        // a field starts where a blank is followed by a character, and ends
        // where a character is followed by a blank
        const std::uint32_t before = (blanks << 1) | previousBlank;
        const std::uint32_t starts = ~blanks & before;
        if (starts & quotes) return false;
        std::uint32_t events = starts | (blanks & ~before);
        previousBlank = blanks >> 31;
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
            if (static_cast<qsizetype>(fields.size()) >= count) return !anyNul();
        }
    }
    if (inField) fields.push_back({start, n - start, false});
    return !anyNul();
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
