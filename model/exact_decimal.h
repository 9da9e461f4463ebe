#pragma once
// The exact decimal digits of a binary real, rounded halves away from zero
// to as many significant digits as asked: what decides every digit the
// real formats write (model/real_format.cpp). Private to the model.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace eph::decimal {

// value = 0.d1 d2 d3 ... x 10^n; no digits means zero. The texts keep 15
// significant digits at most, 20 when an integer is written whole.
struct Decimal {
    bool negative = false;
    char digits[24];
    int len = 0;
    int n = 0;
    bool IsZero() const { return len == 0; }
    void Assign(const char* from, size_t count)
    {
        len = static_cast<int>(std::min(count, sizeof digits));
        std::memcpy(digits, from, static_cast<size_t>(len));
    }
};

template <class T>
constexpr int kExactPrecision = std::is_same_v<T, double> ? 800 : 12000;

// Scientific digits of v with `precision` digits after the first one.
template <class T>
inline void ScientificDigits(T v, int precision, std::vector<char>& buf, std::string& digits, int& exponent)
{
    buf.resize(static_cast<size_t>(precision) + 32);
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, precision);
    const char* p = buf.data();
    if (*p == '-') ++p;
    digits.clear();
    while (p < r.ptr && *p != 'e') {
        if (*p != '.') digits.push_back(*p);
        ++p;
    }
    exponent = 0;
    if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
}

// Rounds v, halves away from zero, to keepFor(n0) significant digits, where
// n0 is the decimal position of v before rounding. The digits come from
// to_chars with 41 significant digits, at least 26 beyond the rounding
// place (15 digits at most); only when those read as an exact half can
// the guard rounding have hidden which side of the half v lies on, and the
// exact expansion is asked for then.
template <class T, class KeepFor>
Decimal RoundHalfAway(T v, KeepFor keepFor)
{
    Decimal d;
    if (v == 0) return d;
    d.negative = std::signbit(v);
    constexpr int kGuard = 40;
    thread_local std::vector<char> buf;
    std::string digits;
    int exponent = 0;
    ScientificDigits(v, kGuard, buf, digits, exponent);
    const int n0 = exponent + 1;
    const int keep = keepFor(n0);
    if (keep < 0) return Decimal{};
    const size_t k = static_cast<size_t>(std::min(keep, kGuard));

    bool up = digits[k] >= '5';
    if (digits[k] == '5' && digits.find_first_not_of('0', k + 1) == std::string::npos) {
        std::string exact;
        int exactExponent = 0;
        ScientificDigits(v, kExactPrecision<T>, buf, exact, exactExponent);
        // The exact expansion is at least as long as the guarded one; a tail
        // that starts with 5 is a half or more, anything else is less.
        up = exact[k] >= '5';
    }
    digits.resize(k);
    d.n = n0;
    if (up) {
        size_t j = k;
        while (j > 0 && digits[j - 1] == '9') {
            digits[j - 1] = '0';
            --j;
        }
        if (j == 0) {
            // every kept digit was a 9: the value rounds up to a power of ten
            digits.assign(1, '1');
            ++d.n;
        } else {
            ++digits[j - 1];
        }
    }
    const size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return Decimal{};
    d.Assign(digits.data(), last + 1);
    return d;
}

}  // namespace eph::decimal
