#pragma once
// Searches over UTF-16 text that the long texts (a pasted page, a 50 MB
// file) go through once per line or once in all: eight characters are
// tested at a time where the processor can, one at a time elsewhere.

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eph {

// The first index from i on (below n) whose character is a or b; n if none.
inline std::ptrdiff_t FindEither(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b)
{
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi16(static_cast<short>(a));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
    for (; i + 8 <= n; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(chars, va), _mm_cmpeq_epi16(chars, vb));
        if (const int mask = _mm_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    while (i < n && s[i] != a && s[i] != b)
        ++i;
    return i;
}

// Where a field starting at i ends: the first blank (any code up to 32)
// or `separator` from i on (below n); n if none.
inline std::ptrdiff_t FindBlankOr(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t separator)
{
#ifdef __SSE2__
    const __m128i blank = _mm_set1_epi16(32);
    const __m128i sep = _mm_set1_epi16(static_cast<short>(separator));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // a character up to 32 leaves nothing once 32 is taken off it
        const __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(chars, blank), zero), _mm_cmpeq_epi16(chars, sep));
        if (const int mask = _mm_movemask_epi8(ends)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    while (i < n && s[i] > 32 && s[i] != separator)
        ++i;
    return i;
}

// Whether the n characters hold any of a, b, c and d.
inline bool HasAnyOf(const char16_t* s, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c, char16_t d)
{
    std::ptrdiff_t i = 0;
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(c)), vd = _mm_set1_epi16(static_cast<short>(d));
    for (; i + 8 <= n; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, va), _mm_cmpeq_epi16(chars, vb)),
                                          _mm_or_si128(_mm_cmpeq_epi16(chars, vc), _mm_cmpeq_epi16(chars, vd)));
        if (_mm_movemask_epi8(hits)) return true;
    }
#endif
    for (; i < n; ++i)
        if (s[i] == a || s[i] == b || s[i] == c || s[i] == d) return true;
    return false;
}

// Whether any of the n characters is at or above `bound`.
inline bool AnyAtLeast(const char16_t* s, std::ptrdiff_t n, char16_t bound)
{
    std::ptrdiff_t i = 0;
#ifdef __SSE2__
    // a character below the bound leaves nothing once bound - 1 is taken off
    const __m128i below = _mm_set1_epi16(static_cast<short>(bound - 1));
    __m128i any = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8)
        any = _mm_or_si128(any, _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), below));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) return true;
#endif
    for (; i < n; ++i)
        if (s[i] >= bound) return true;
    return false;
}

}  // namespace eph
