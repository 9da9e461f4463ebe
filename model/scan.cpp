#include "model/scan.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define EPH_AVX2 1
#endif

namespace eph {

namespace {

#ifdef EPH_AVX2
// Sixteen characters at a time where the processor has AVX2: a whole text
// searched for a few marks (every line of a service's file looked at by the
// page's readers) takes half the steps. Each gives where it stopped: at a
// mark, or where fewer than sixteen characters are left.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) std::ptrdiff_t FindEitherAvx2(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n,
                                                              char16_t a, char16_t b)
{
    const __m256i va = _mm256_set1_epi16(static_cast<short>(a)), vb = _mm256_set1_epi16(static_cast<short>(b));
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi16(x, va), _mm256_cmpeq_epi16(x, vb));
        if (const int mask = _mm256_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
    return i;
}

__attribute__((target("avx2"))) std::ptrdiff_t FindAnyOfAvx2(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n,
                                                             char16_t a, char16_t b, char16_t c, char16_t d)
{
    const __m256i va = _mm256_set1_epi16(static_cast<short>(a)), vb = _mm256_set1_epi16(static_cast<short>(b));
    const __m256i vc = _mm256_set1_epi16(static_cast<short>(c)), vd = _mm256_set1_epi16(static_cast<short>(d));
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(x, va), _mm256_cmpeq_epi16(x, vb)),
                                             _mm256_or_si256(_mm256_cmpeq_epi16(x, vc), _mm256_cmpeq_epi16(x, vd)));
        if (const int mask = _mm256_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
    return i;
}
#endif

}  // namespace

std::ptrdiff_t FindEitherFar(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b)
{
#ifdef EPH_AVX2
    if (HasAvx2()) i = FindEitherAvx2(s, i, n, a, b);
#endif
    return FindEither(s, i, n, a, b);  // at once on a mark found; else the rest
}

std::ptrdiff_t FindAnyOfFar(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c,
                            char16_t d)
{
#ifdef EPH_AVX2
    if (HasAvx2()) i = FindAnyOfAvx2(s, i, n, a, b, c, d);
#endif
    return FindAnyOf(s, i, n, a, b, c, d);
}

}  // namespace eph
