#include "decode/votable_rows.h"

#include "model/acquisition.h"
#include "model/simd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eph {

namespace {

// Whether the text at i starts with `tag`: its first four characters
// compared at once (a tag of the rows is checked some twenty times a row).
template <size_t N>
bool At(const char16_t* s, qsizetype i, qsizetype n, const char16_t (&tag)[N])
{
    constexpr qsizetype length = N - 1;
    if (n - i < length) return false;
    qsizetype k = 0;
    if constexpr (length >= 4) {
        std::uint64_t text = 0, wanted = 0;
        std::memcpy(&text, s + i, sizeof text);
        std::memcpy(&wanted, tag, sizeof wanted);
        if (text != wanted) return false;
        k = 4;
    }
    for (; k < length; ++k)
        if (s[i + k] != tag[k]) return false;
    return true;
}

// The first index from i on (below n) of a '<', or of a character a
// cell's text does not plainly hold: a control character, '&', '>', or a
// code from 0xD800 up; n if none.
qsizetype FindCellEnd(const char16_t* s, qsizetype i, qsizetype n)
{
#ifdef EPH_SSE2
    const __m128i lt = _mm_set1_epi16(u'<'), amp = _mm_set1_epi16(u'&'), gt = _mm_set1_epi16(u'>');
    const __m128i below = _mm_set1_epi16(31), above = _mm_set1_epi16(static_cast<short>(0xD7FF));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Unsigned: c <= 31 when c - 31 saturates to 0; c > 0xD7FF when
        // c - 0xD7FF does not.
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, below), zero);
        const __m128i high = _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(chars, above), zero), _mm_set1_epi16(-1));
        const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, lt), _mm_cmpeq_epi16(chars, amp)),
                                           _mm_cmpeq_epi16(chars, gt));
        const __m128i hits = _mm_or_si128(marks, _mm_or_si128(control, high));
        if (const int mask = _mm_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c == u'<' || c == u'&' || c == u'>' || c < 32 || c >= 0xD800) return i;
    }
    return n;
}

bool IsXmlBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// A cell's text from i, right after its "<TD>", up to its "</TD>", which i
// is then past; the lines it runs over are counted. The text is trimmed as
// the XML reader's texts are: blanks plainly, other spaces by the library.
// False when the cell is not written plainly.
bool ScanCell(const char16_t* s, qsizetype n, qsizetype& i, int& line, qsizetype& lastLine, QStringView& cell)
{
    const qsizetype start = i;
    for (;;) {
        i = FindCellEnd(s, i, n);
        if (i == n || s[i] == u'<') break;
        if (s[i] == u'\n') {
            ++line;
            lastLine = i + 1;
        } else if (s[i] != u'\t') {
            return false;
        }
        ++i;
    }
    if (!At(s, i, n, u"</TD>")) return false;
    qsizetype b = start, e = i;
    if (b < e && (s[b] <= 32 || s[e - 1] <= 32)) {
        while (b < e && IsXmlBlank(s[b]))
            ++b;
        while (e > b && IsXmlBlank(s[e - 1]))
            --e;
    }
    cell = QStringView(s + b, e - b);
    if (b < e && (s[b] >= 0x80 || s[e - 1] >= 0x80)) cell = cell.trimmed();
    if (cell.isEmpty()) cell = QStringView(s + start, 0);
    i += 5;
    return true;
}

}  // namespace

bool ScanTableData(const QString& text, qsizetype from, ScannedRows& out)
{
    const char16_t* s = QStringView(text).utf16();
    const qsizetype n = text.size();
    // Only right after the start tag itself, as written here.
    if (from > n || !QStringView(text).first(from).endsWith(u"<TABLEDATA>")) return false;
    const int firstLine = 1 + static_cast<int>(QStringView(text).first(from).count(u'\n'));
    int line = firstLine;
    out.text = text;
    out.lastLine = from;
    qsizetype i = from;
    auto skipBlanks = [&] {
        if (i < n && s[i] == u'<') return;  // tags usually follow one another
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c == u'\n') {
                ++line;
                out.lastLine = i + 1;
            } else if (c != u' ' && c != u'\t' && c != u'\r') {
                break;
            }
        }
    };
    for (;;) {
        skipBlanks();
        if (At(s, i, n, u"</TABLEDATA>")) {
            out.end = i;
            out.lineEnds = line - firstLine;
            return true;
        }
        if (!At(s, i, n, u"<TR>")) return false;
        const qsizetype rowStart = i;
        // Rows past the table's capacity are checked, not kept: the table
        // stops before them, as the XML reader's reading does.
        const bool kept = out.rows.size() <= static_cast<size_t>(kRowCapacity) + 1;
        if (kept) out.rows.push_back({line, static_cast<qsizetype>(out.cells.size()), 0});
        i += 4;
        for (;;) {
            skipBlanks();
            if (At(s, i, n, u"<TD>")) {
                i += 4;
                QStringView cell;
                if (!ScanCell(s, n, i, line, out.lastLine, cell)) return false;
                if (kept) out.cells.push_back(cell);
            } else if (At(s, i, n, u"</TR>")) {
                i += 5;
                break;
            } else if (At(s, i, n, u"<TD/>")) {
                if (kept) out.cells.push_back(QStringView(s + i, 0));
                i += 5;
            } else {
                return false;
            }
            if (kept) ++out.rows.back().count;
        }
        if (out.rows.size() == 1) {
            // Room for as many rows as there is text for rows like the first
            // (a short first row does not set the room for all); never more
            // cells than the text could hold, each at least "<TD/>".
            const qsizetype rowLength = std::max<qsizetype>(i - rowStart, 32);
            const auto rows = static_cast<size_t>(std::min<qsizetype>((n - i) / rowLength + 2, kRowCapacity + 2));
            out.rows.reserve(rows);
            out.cells.reserve(rows * static_cast<size_t>(out.rows[0].count));
        }
    }
}

}  // namespace eph
