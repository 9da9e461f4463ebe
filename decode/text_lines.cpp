#include "decode/text_lines.h"

#include "model/scan.h"

#include <algorithm>
#include <utility>

namespace eph {

namespace {

#ifdef EPH_AVX2
// Where the processor has AVX2, the cutting takes 32 characters a step, in
// two blocks of 16 that note their high characters as the SSE2 steps do.
// Returns where it stopped, fewer than 32 characters from the end.
template <class Break, class High>
__attribute__((target("avx2"))) qsizetype CutAvx2(const char16_t* s, qsizetype i, qsizetype n, char16_t highChar,
                                                  bool& nul, Break& lineBreak, High& high)
{
    const __m256i lf = _mm256_set1_epi16(u'\n'), cr = _mm256_set1_epi16(u'\r'), zero = _mm256_setzero_si256();
    const __m256i belowHigh = _mm256_set1_epi16(static_cast<short>(highChar - 1));
    __m256i nuls = zero;
    for (; i + 32 <= n; i += 32) {
        // (a lambda would not be built for AVX2)
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 16));
        nuls = _mm256_or_si256(nuls, _mm256_or_si256(_mm256_cmpeq_epi16(a, zero), _mm256_cmpeq_epi16(b, zero)));
        const __m256i breaksA = _mm256_or_si256(_mm256_cmpeq_epi16(a, lf), _mm256_cmpeq_epi16(a, cr));
        const __m256i breaksB = _mm256_or_si256(_mm256_cmpeq_epi16(b, lf), _mm256_cmpeq_epi16(b, cr));
        // the packing goes lane by lane: its middle quarters change places
        const __m256i breaks = _mm256_permute4x64_epi64(_mm256_packs_epi16(breaksA, breaksB), 0xD8);
        const __m256i aboveA = _mm256_subs_epu16(a, belowHigh), aboveB = _mm256_subs_epu16(b, belowHigh);
        if (!_mm256_testz_si256(aboveA, aboveA)) high(i);
        if (!_mm256_testz_si256(aboveB, aboveB)) high(i + 16);
        for (auto mask = static_cast<unsigned>(_mm256_movemask_epi8(breaks)); mask; mask &= mask - 1)
            lineBreak(i + __builtin_ctz(mask));
    }
    nul = nul || !_mm256_testz_si256(nuls, nuls);
    return i;
}
#endif

}  // namespace

TextLines::TextLines(QString text, SearchWidth width) : m_text(std::move(text))
{
    if (m_text.size() > kMaxChars) m_text.truncate(kMaxChars);
    const char16_t* s = QStringView(m_text).utf16();
    const qsizetype n = m_text.size();
    // Room for lines of 16 characters on average, more than a table's: the
    // places are then written once, and the room left over is never touched.
    m_lines.reserve(static_cast<size_t>(n / 16) + 1);
    qsizetype start = 0;
    // A line ends at each break from `start` on; the LF of a CR LF lies
    // before the next line's start, and is passed over.
    auto lineBreak = [&](qsizetype end) {
        if (end < start) return;
        m_lines.push_back({static_cast<quint32>(start), static_cast<quint32>(end - start)});
        start = end + 1 + (s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n');
    };
    // Where the high characters lie, sixteen at a time; past a limit the
    // list is let go (a text written in Greek has them everywhere).
    m_highKnown = true;
    m_high.clear();
    auto high = [this](qsizetype at) {
        if (!m_highKnown || (!m_high.empty() && at < qsizetype(m_high.back()) + 16)) return;
        if (m_high.size() == kHighLimit) {
            m_highKnown = false;
            m_high = {};
            return;
        }
        m_high.push_back(static_cast<quint32>(at));
    };
    qsizetype i = 0;
#ifdef EPH_AVX2
    if (FastPaths() && width == SearchWidth::Widest && HasAvx2())
        i = CutAvx2(s, i, n, kHighChar, m_nul, lineBreak, high);
#endif
    static_cast<void>(width);
#ifdef EPH_SSE2
    // Sixteen characters at a time: where their breaks are, whether any is
    // a NUL, and whether any is high.
    const __m128i lf = _mm_set1_epi16(u'\n'), cr = _mm_set1_epi16(u'\r'), zero = _mm_setzero_si128();
    const __m128i belowHigh = _mm_set1_epi16(kHighChar - 1);
    __m128i nuls = zero;
    for (; FastPaths() && i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        nuls = _mm_or_si128(nuls, _mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)));
        const __m128i breaks = _mm_packs_epi16(_mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(a, cr)),
                                               _mm_or_si128(_mm_cmpeq_epi16(b, lf), _mm_cmpeq_epi16(b, cr)));
        // a character from U+00C2 up leaves something once U+00C1 is taken off
        const __m128i above = _mm_or_si128(_mm_subs_epu16(a, belowHigh), _mm_subs_epu16(b, belowHigh));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF) high(i);
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(breaks)); mask; mask &= mask - 1)
            lineBreak(i + __builtin_ctz(mask));
    }
    m_nul = m_nul || _mm_movemask_epi8(nuls) != 0;
#endif
    for (; i < n; ++i) {
        if (s[i] == u'\n' || s[i] == u'\r') lineBreak(i);
        if (s[i] >= kHighChar) high(i);
        m_nul = m_nul || s[i] == 0;
    }
    m_lines.push_back({static_cast<quint32>(start), static_cast<quint32>(n - start)});
}

TextLines::TextLines(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size();
    Reserve(size, lines.size());
    for (const QString& line : lines)
        if (!Append(line)) break;
}

void TextLines::Reserve(qsizetype chars, qsizetype lines)
{
    m_text.reserve(std::min(m_text.size() + chars, kMaxChars));
    m_lines.reserve(m_lines.size() + static_cast<size_t>(lines));
}

bool TextLines::Append(QStringView line)
{
    if (m_text.size() + line.size() > kMaxChars) return false;
    if (m_highKnown) {
        m_highKnown = false;
        m_high = {};
    }
    m_lines.push_back({static_cast<quint32>(m_text.size()), static_cast<quint32>(line.size())});
    m_text.append(line);
    m_unsearched = true;
    return true;
}

void TextLines::Replace(qsizetype i, QStringView line)
{
    if (m_text.size() + line.size() > kMaxChars) return;
    // `line` may be a view of this very buffer, which the append moves.
    const QString copy = line.toString();
    m_nul = m_nul || copy.contains(QChar(0));
    m_lines[static_cast<size_t>(i)] = {static_cast<quint32>(m_text.size()), static_cast<quint32>(copy.size())};
    m_text.append(copy);
    ++m_revision;
}

QStringList TextLines::ToStringList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append((*this)[i].toString());
    return out;
}

}  // namespace eph
