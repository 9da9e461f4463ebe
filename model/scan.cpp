/*
 * Finds the first of two or four marks in long UTF-16 text, a block of sixteen characters at a
 * time. The public functions pick a kernel from the fast-path switch, the width asked for and the
 * processor, then hand the index it returns to the inline search of the header. That second step
 * is needed because a kernel stops either on a mark or short of the end, and its result doesn't
 * say which. The inline search ends at once on a mark and otherwise goes through the last
 * characters one way or the other, giving n if there is none.
 */
#include "model/scan.h"

#include "model/fast_paths.h"

namespace eph {

namespace {

#ifdef EPH_AVX2
// Sixteen characters at a time where the processor has AVX2: a whole text
// searched for a few marks (every line of a service's file looked at by the
// page's readers) takes half the steps. Each gives where it stopped: at a
// mark, or where fewer than sixteen characters are left.
__attribute__((target("avx2"))) std::ptrdiff_t FindEitherAvx2(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n,
                                                              char16_t a, char16_t b)
{
    // The cast to short changes the type alone: equality compares bits, so marks from 0x8000 up
    // match as well.
    const __m256i va = _mm256_set1_epi16(static_cast<short>(a)), vb = _mm256_set1_epi16(static_cast<short>(b));
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi16(x, va), _mm256_cmpeq_epi16(x, vb));
        // The mask has two bits for each character, hence the halving: a hit at s[i + 5] sets bits
        // 10 and 11, the lowest is 10, and 10 / 2 gives 5.
        if (const int mask = _mm256_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
    // Fewer than sixteen characters are left here and none of them has been looked at.
    return i;
}

__attribute__((target("avx2"))) std::ptrdiff_t FindAnyOfAvx2(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n,
                                                             char16_t a, char16_t b, char16_t c, char16_t d)
{
    const __m256i va = _mm256_set1_epi16(static_cast<short>(a)), vb = _mm256_set1_epi16(static_cast<short>(b));
    const __m256i vc = _mm256_set1_epi16(static_cast<short>(c)), vd = _mm256_set1_epi16(static_cast<short>(d));
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        // The four comparisons are merged before the mask is taken, so the earliest position wins,
        // whichever mark stands there.
        const __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(x, va), _mm256_cmpeq_epi16(x, vb)),
                                             _mm256_or_si256(_mm256_cmpeq_epi16(x, vc), _mm256_cmpeq_epi16(x, vd)));
        if (const int mask = _mm256_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
    return i;
}
#endif

#ifdef EPH_SSE2
// Otherwise sixteen at a time in two halves, packed into one mask.
std::ptrdiff_t FindEitherSse2(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b)
{
    const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        // Packing with signed saturation keeps a hit (-1) as 0xFF and a miss as 0, with x in the
        // low eight bytes. The mask then has one bit per character, so nothing is halved: a hit at
        // y's third character sets bit 10, for s[i + 10].
        const __m128i hits = _mm_packs_epi16(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)),
                                             _mm_or_si128(_mm_cmpeq_epi16(y, va), _mm_cmpeq_epi16(y, vb)));
        if (const int mask = _mm_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return i;
}

std::ptrdiff_t FindAnyOfSse2(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c,
                             char16_t d)
{
    const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(c)), vd = _mm_set1_epi16(static_cast<short>(d));
    auto hits = [&](__m128i x) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(x, vb)),
                            _mm_or_si128(_mm_cmpeq_epi16(x, vc), _mm_cmpeq_epi16(x, vd)));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        // As in the two-mark search, packing leaves one bit per character, so the bit number is
        // the offset itself.
        if (const int mask = _mm_movemask_epi8(_mm_packs_epi16(hits(x), hits(y))))
            return i + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return i;
}
#endif

}  // namespace

bool HasAvx2()
{
#ifdef EPH_AVX2
    // The processor is asked once, on the first call, and the answer is kept for the later ones.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

std::ptrdiff_t FindEitherFar(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b,
                             SearchWidth width)
{
    // The plain loop must give the same index as the vector paths, since callers can't tell which
    // one ran.
    if (!FastPaths()) {
        while (i < n && s[i] != a && s[i] != b)
            ++i;
        return i;
    }
#ifdef EPH_AVX2
    // With n = 20 and no mark, the kernel returns 16 and FindEither looks at the last four
    // characters.
    if (width == SearchWidth::Widest && HasAvx2()) return FindEither(s, FindEitherAvx2(s, i, n, a, b), n, a, b);
#endif
#ifdef EPH_SSE2
    // Also taken when Halves is asked for or the processor lacks AVX2. In a build without SSE2, i
    // stays as given and FindEither does the whole search.
    i = FindEitherSse2(s, i, n, a, b);
#endif
    // Without the AVX2 branch nothing else reads width; the cast keeps the compiler from warning
    // about it.
    static_cast<void>(width);
    return FindEither(s, i, n, a, b);  // at once on a mark found; else the rest
}

std::ptrdiff_t FindAnyOfFar(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c,
                            char16_t d, SearchWidth width)
{
    if (!FastPaths()) {
        while (i < n && s[i] != a && s[i] != b && s[i] != c && s[i] != d)
            ++i;
        return i;
    }
#ifdef EPH_AVX2
    // The same choice as for two marks: the kernel leaves at most fifteen unseen characters to
    // FindAnyOf.
    if (width == SearchWidth::Widest && HasAvx2())
        return FindAnyOf(s, FindAnyOfAvx2(s, i, n, a, b, c, d), n, a, b, c, d);
#endif
#ifdef EPH_SSE2
    i = FindAnyOfSse2(s, i, n, a, b, c, d);
#endif
    static_cast<void>(width);
    return FindAnyOf(s, i, n, a, b, c, d);
}

}  // namespace eph
