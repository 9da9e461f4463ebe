#pragma once
// Searches over UTF-16 text that the long texts (a pasted page, a 50 MB
// file) go through once per line or once in all: eight characters are
// tested at a time where the processor can, one at a time elsewhere.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "model/simd.h"

namespace eph {

// The first index from i on (below n) whose character is a or b; n if none.
inline std::ptrdiff_t FindEither(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b)
{
#ifdef EPH_SSE2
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
#ifdef EPH_SSE2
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

// The first index from i on (below n) whose character is a, b, c or d; n
// if none.
inline std::ptrdiff_t FindAnyOf(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b,
                                char16_t c, char16_t d)
{
#ifdef EPH_SSE2
    const __m128i va = _mm_set1_epi16(static_cast<short>(a)), vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(c)), vd = _mm_set1_epi16(static_cast<short>(d));
    for (; i + 8 <= n; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, va), _mm_cmpeq_epi16(chars, vb)),
                                          _mm_or_si128(_mm_cmpeq_epi16(chars, vc), _mm_cmpeq_epi16(chars, vd)));
        if (const int mask = _mm_movemask_epi8(hits)) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    while (i < n && s[i] != a && s[i] != b && s[i] != c && s[i] != d)
        ++i;
    return i;
}

// The same searches for a long text (a whole file), sixteen characters at a
// time: in one step where the processor has AVX2 (`Widest`), in two halves
// otherwise. Either way can be asked for, so that both are tested anywhere.
enum class SearchWidth { Widest, Halves };
// Whether the processor has AVX2 (and the build the code for it).
bool HasAvx2();
std::ptrdiff_t FindEitherFar(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b,
                             SearchWidth width = SearchWidth::Widest);
std::ptrdiff_t FindAnyOfFar(const char16_t* s, std::ptrdiff_t i, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c,
                            char16_t d, SearchWidth width = SearchWidth::Widest);

// Whether the n characters hold any of a, b, c and d.
inline bool HasAnyOf(const char16_t* s, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c, char16_t d)
{
    return FindAnyOf(s, 0, n, a, b, c, d) < n;
}

// Whether any of the n characters is at or above `bound`.
inline bool AnyAtLeast(const char16_t* s, std::ptrdiff_t n, char16_t bound)
{
    std::ptrdiff_t i = 0;
#ifdef EPH_SSE2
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

// For the 32 characters from s, bit k set when s[k] is at most `bound`.
inline std::uint32_t AtMostBits(const char16_t* s, char16_t bound)
{
#ifdef EPH_SSE2
    // a character up to the bound leaves nothing once the bound is taken off
    const __m128i b = _mm_set1_epi16(static_cast<short>(bound)), zero = _mm_setzero_si128();
    auto half = [&](const char16_t* p) {
        const __m128i low =
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), b), zero);
        const __m128i high =
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), b), zero);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    };
    return half(s) | half(s + 16) << 16;
#else
    std::uint32_t bits = 0;
    for (int k = 0; k < 32; ++k)
        bits |= std::uint32_t(s[k] <= bound) << k;
    return bits;
#endif
}

// For the 32 characters from s, bit k set when s[k] is c.
inline std::uint32_t EqualBits(const char16_t* s, char16_t c)
{
#ifdef EPH_SSE2
    const __m128i v = _mm_set1_epi16(static_cast<short>(c));
    auto half = [&](const char16_t* p) {
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), v);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), v);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    };
    return half(s) | half(s + 16) << 16;
#else
    std::uint32_t bits = 0;
    for (int k = 0; k < 32; ++k)
        bits |= std::uint32_t(s[k] == c) << k;
    return bits;
#endif
}

// For the 32 characters from s, bit k set when s[k] is a blank: a code
// from 1 to 32 (a NUL is none).
inline std::uint32_t BlankBits(const char16_t* s)
{
#ifdef EPH_SSE2
    // c - 1, wrapping (a NUL gives 0xFFFF), is at most 31 for a blank
    const __m128i one = _mm_set1_epi16(1), most = _mm_set1_epi16(31), zero = _mm_setzero_si128();
    auto blanks = [&](const char16_t* p) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(chars, one), most), zero);
    };
    auto half = [&](const char16_t* p) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(blanks(p), blanks(p + 8))));
    };
    return half(s) | half(s + 16) << 16;
#else
    std::uint32_t bits = 0;
    for (int k = 0; k < 32; ++k)
        bits |= std::uint32_t(s[k] >= 1 && s[k] <= 32) << k;
    return bits;
#endif
}

// The runs of characters of s[0, n) between blanks, in order, found 32
// characters at a time: run(start, end) for each, which returns false to
// stop there. blanksOf(p) gives the blanks among the 32 characters from p
// (bit k for p[k]).
template <class Blanks, class Run>
void ForEachRun(const char16_t* s, std::ptrdiff_t n, Blanks&& blanksOf, Run&& run)
{
    std::ptrdiff_t start = 0;
    bool inRun = false;
    std::uint32_t previousBlank = 1;  // before the text: as a blank
    for (std::ptrdiff_t base = 0; base < n; base += 32) {
        std::uint32_t blanks = 0;
        const std::ptrdiff_t left = n - base;
        if (left >= 32) {
            blanks = blanksOf(s + base);
        } else if (n >= 32) {
            // the last 32 characters, less those already seen; past the
            // text, blanks
            blanks = blanksOf(s + n - 32);
            const int seen = static_cast<int>(32 - left);
            blanks = (blanks >> seen) | ~(~std::uint32_t(0) >> seen);
        } else {
            // a short text, made up to 32 characters with blanks
            char16_t tail[32];
            std::fill(tail, tail + 32, u' ');
            std::copy_n(s + base, left, tail);
            blanks = blanksOf(tail);
        }
        // a run starts where a blank is followed by a character, and ends
        // where a character is followed by a blank
        const std::uint32_t before = (blanks << 1) | previousBlank;
        std::uint32_t starts = ~blanks & before;
        std::uint32_t ends = blanks & ~before;
        previousBlank = blanks >> 31;
        // Starts and ends alternate: each run takes the next of each.
        for (;;) {
            if (!inRun) {
                if (!starts) break;
                start = base + __builtin_ctz(starts);
                starts &= starts - 1;
                inRun = true;
            }
            if (!ends) break;  // the run goes on into the next block
            const std::ptrdiff_t at = base + __builtin_ctz(ends);
            ends &= ends - 1;
            inRun = false;
            if (!run(start, at < n ? at : n)) return;
        }
    }
    if (inRun) run(start, n);
}

}  // namespace eph
