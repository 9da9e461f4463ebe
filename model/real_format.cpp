#include "model/real_format.h"

#include "model/exact_decimal.h"
#include "model/fast_paths.h"
#include "model/powers_of_ten.h"
#include "model/simd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace eph {

using namespace decimal;

namespace {

// The characters of a number text, gathered before a single allocation.
// Number texts are short: at most 15 digits, a sign, a separator, a few
// zeros and an exponent.
class NumberText {
public:
    void Put(QChar c)
    {
        if (m_len < kCapacity) m_buf[m_len++] = c.unicode();
    }
    void PutZeros(int count)
    {
        for (; count > 0; --count)
            Put(u'0');
    }
    // digits[from..to), with zeros where the digits run out
    void PutDigits(const Decimal& d, int from, int to)
    {
        for (int j = from; j < to; ++j)
            Put(QChar(j < d.len ? d.digits[j] : '0'));
    }
    void AppendTo(std::u16string& out) const { out.append(m_buf, static_cast<size_t>(m_len)); }

private:
    static constexpr int kCapacity = 64;
    char16_t m_buf[kCapacity];
    int m_len = 0;
};

// General format: plain for -3 <= n <= precision, exponent form otherwise.
void GeneralFormat(std::u16string& text, const Decimal& d, int precision, QChar sep)
{
    if (d.IsZero()) {
        text.push_back(u'0');
        return;
    }
    NumberText out;
    if (d.negative) out.Put(u'-');
    const int len = d.len;
    if (d.n >= -3 && d.n <= precision) {
        if (d.n > 0) {
            out.PutDigits(d, 0, d.n);
            if (len > d.n) {
                out.Put(sep);
                out.PutDigits(d, d.n, len);
            }
        } else {
            out.Put(u'0');
            out.Put(sep);
            out.PutZeros(-d.n);
            out.PutDigits(d, 0, len);
        }
    } else {
        out.Put(QChar(d.digits[0]));
        if (len > 1) {
            out.Put(sep);
            out.PutDigits(d, 1, len);
        }
        out.Put(u'E');
        char exponent[8];
        const auto r = std::to_chars(exponent, exponent + sizeof exponent, d.n - 1);
        for (const char* c = exponent; c < r.ptr; ++c)
            out.Put(QChar(*c));
    }
    out.AppendTo(text);
}

template <class T>
void NonFinite(std::u16string& out, T value)
{
    out.append(std::isnan(value) ? u"NAN" : value < 0 ? u"-INF" : u"INF");
}

// Exact rounding by integer arithmetic, for the magnitudes that tables
// hold: |v| in [1e-5, 1e15) for the general form (15 digits), below 1e12 for
// the fixed form. With |v| = m * 2^-s (m the 64-bit mantissa), the rounded
// value is (m * 10^p) >> s, plus one when bit s-1 of the product is set.
// Returns false outside those magnitudes; to_chars then gives the digits.
__extension__ typedef unsigned __int128 u128;

int DigitCount(std::uint64_t x)
{
    // log10 from the bit length (1233 / 4096 ~ log10 2), then one check
    const int t = ((64 - __builtin_clzll(x | 1)) * 1233) >> 12;
    return t + 1 - (x < kPow10[t]);
}

enum class Rounding { General15, Fixed12 };

// |v| rounded to `decimals` decimals: value x 10^-decimals.
struct Rounded {
    std::uint64_t value = 0;
    int decimals = 0;
    bool negative = false;
};

bool FastRound(long double v, Rounding rounding, Rounded& out)
{
    std::uint64_t m = 0;  // |v| = m * 2^-s
    int s = 0;
    if constexpr (std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10) {
        // x87 extended: 64-bit mantissa with its integer bit, then a 15-bit
        // biased exponent and the sign. Read directly, this is much cheaper
        // than frexp and ldexp.
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &v, sizeof v);
        std::memcpy(&m, bytes, 8);
        const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
        if (biased == 0 || !(m >> 63)) return false;  // subnormal: far too small here
        s = 16383 + 63 - biased;
    } else {
        int binaryExponent = 0;
        const long double fraction = std::frexp(std::fabs(v), &binaryExponent);
        s = 64 - binaryExponent;
        m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    }
    if (s <= 0 || s >= 128) return false;
    const std::uint64_t integerPart = s >= 64 ? 0 : m >> s;
    const int n0 = integerPart ? DigitCount(integerPart) : 0;
    int p = 0;  // decimals kept
    if (rounding == Rounding::Fixed12) {
        if (n0 > 12) return false;
        p = n0 > 0 ? 12 - n0 : 12;
    } else if (n0 > 15) {
        return false;
    } else if (n0 > 0) {
        p = 15 - n0;
    } else {
        // below 1: as many more decimals as there are zeros after the point
        for (int z = 0; z <= 4 && p == 0; ++z)
            if ((static_cast<u128>(m) * kPow10[z + 1]) >> s) p = 15 + z;
        if (p == 0) return false;
    }
    const u128 product = static_cast<u128>(m) * kPow10[p];
    const auto rounded =
        static_cast<std::uint64_t>(product >> s) + static_cast<std::uint64_t>((product >> (s - 1)) & 1);
    out = {rounded, p, rounded != 0 && std::signbit(v)};
    return true;
}

Decimal DecimalOf(const Rounded& r)
{
    Decimal d;
    if (r.value == 0) return d;
    d.negative = r.negative;
    const auto end = std::to_chars(d.digits, d.digits + sizeof d.digits, r.value);
    int len = static_cast<int>(end.ptr - d.digits);
    d.n = len - r.decimals;
    while (d.digits[len - 1] == '0')
        --len;
    d.len = len;
    return d;
}

// The digits of a rounded value, v < 10^16, as UTF-16 characters: twenty
// of them, zeros ahead, so that up to 19 decimals can be read off the end
// with their leading zeros; then room for a block read past them.
struct Digits {
    char16_t c[20 + 16];
    // The characters [from, to) appended at out, which must have room for
    // 16 characters past them: they go in blocks of eight.
    void CopyTo(char16_t*& out, int from, int to) const
    {
#ifdef EPH_SSE2
        for (int k = from; k < to; k += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (k - from)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k)));
        out += to - from;
#else
        for (int k = from; k < to; ++k)
            *out++ = c[k];
#endif
    }
    // One past the last digit that is not a 0; 0 for none.
    int SignificantEnd() const
    {
#ifdef EPH_SSE2
        // the first four are zeros: the other sixteen tell
        const __m128i zero = _mm_set1_epi16(u'0');
        const auto low = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 4)), zero)));
        const auto high = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 12)), zero)));
        const unsigned other = ~(low | (high << 16));  // two bits per digit that is not a 0
        return other == 0 ? 0 : 4 + (31 - __builtin_clz(other)) / 2 + 1;
#else
        int end = 20;
        while (end > 0 && c[end - 1] == u'0')
            --end;
        return end;
#endif
    }
};

#ifdef EPH_SSE2
// Eight digits of x < 10^8, as UTF-16 characters. x is cut into two halves
// of four digits, each spread over four lanes; lane k of a half keeps
// floor(half / 10^(3 - k)) by a multiplication by a reciprocal and a
// shift, then loses ten times the lane before it.
inline __m128i EightDigits(std::uint32_t x)
{
    const auto high = static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * 3518437209u) >> 45);  // x / 10^4
    const std::uint32_t low = x - high * 10000;
    // 4 x each half, in four lanes each
    const __m128i halves = _mm_cvtsi32_si128(static_cast<int>((high << 2) | (low << 18)));
    const __m128i pairs = _mm_unpacklo_epi16(halves, halves);
    const __m128i v = _mm_unpacklo_epi32(pairs, pairs);
    // floor(4h * c / 2^16), then floor(that / 2^s): h/1000 (c = 8389,
    // s = 9), h/100 (5243, 5), h/10 (13108, 3) and h itself (32768, 1)
    const __m128i t = _mm_mulhi_epu16(v, _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389));
    const __m128i u =
        _mm_mulhi_epu16(t, _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7));
    const __m128i digits = _mm_sub_epi16(u, _mm_slli_epi64(_mm_mullo_epi16(u, _mm_set1_epi16(10)), 16));
    return _mm_add_epi16(digits, _mm_set1_epi16(u'0'));
}
#endif

Digits DigitsOf(std::uint64_t v)
{
    Digits d;
    d.c[0] = d.c[1] = d.c[2] = d.c[3] = u'0';
#ifdef EPH_SSE2
    const std::uint64_t high = v / 100000000;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d.c + 4), EightDigits(static_cast<std::uint32_t>(high)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d.c + 12),
                     EightDigits(static_cast<std::uint32_t>(v - high * 100000000)));
    // the room after them, read by the copies in blocks, holds no garbage
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d.c + 20), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d.c + 28), _mm_setzero_si128());
#else
    for (int k = 19; k >= 4; --k, v /= 10)
        d.c[k] = static_cast<char16_t>(u'0' + v % 10);
#endif
    return d;
}

constexpr std::uint64_t kDigitsBound = 10000000000000000;  // 10^16

// The general form straight from the rounded integer, when it is plain
// (-3 <= n <= 15): the integer part, then the decimals without their
// trailing zeros. False for the exponent form.
bool AppendPlainGeneral(std::u16string& out, const Rounded& r, QChar separator)
{
    if (r.value == 0) {
        out.push_back(u'0');
        return true;
    }
    const int count = DigitCount(r.value);
    const int n = count - r.decimals;
    if (n < -3 || n > 15 || r.value >= kDigitsBound || r.decimals > 19) return false;
    const Digits d = DigitsOf(r.value);
    const int point = 20 - r.decimals;  // where the decimals start
    char16_t buf[64];
    char16_t* p = buf;
    if (r.negative) *p++ = u'-';
    if (n > 0)
        d.CopyTo(p, 20 - count, point);
    else
        *p++ = u'0';
    const int end = d.SignificantEnd();
    if (end > point) {
        *p++ = separator.unicode();
        d.CopyTo(p, point, end);
    }
    out.append(buf, static_cast<size_t>(p - buf));
    return true;
}

template <class T>
void AppendFloatToStrImpl(std::u16string& out, T value, const RegionalSettings& rs)
{
    if (!std::isfinite(value)) return NonFinite(out, value);
    Decimal d;
    if (Rounded r; value != 0 && FastPaths() && FastRound(value, Rounding::General15, r)) {
        if (AppendPlainGeneral(out, r, rs.decimalSeparator)) return;
        d = DecimalOf(r);
    } else {
        d = RoundHalfAway(value, [](int) { return 15; });
    }
    GeneralFormat(out, d, 15, rs.decimalSeparator);
}

constexpr int kPrecision = 12;  // fixed format: significant digits
constexpr int kDigits = 12;     // fixed format: decimals
}  // namespace

void AppendFloatToStr(std::u16string& out, long double value, const RegionalSettings& rs)
{
    AppendFloatToStrImpl(out, value, rs);
}
void AppendFloatToStr(std::u16string& out, double value, const RegionalSettings& rs)
{
    AppendFloatToStrImpl(out, value, rs);
}

QString FloatToStr(long double value, const RegionalSettings& rs)
{
    std::u16string out;
    AppendFloatToStr(out, value, rs);
    return QString::fromStdU16String(out);
}

QString FloatToStr(double value, const RegionalSettings& rs)
{
    std::u16string out;
    AppendFloatToStr(out, value, rs);
    return QString::fromStdU16String(out);
}

QString FloatToStrF(long double value, const RegionalSettings& rs)
{
    std::u16string out;
    AppendFloatToStrF(out, value, rs);
    return QString::fromStdU16String(out);
}

void AppendFloatToStrF(std::u16string& text, long double value, const RegionalSettings& rs)
{
    if (!std::isfinite(value)) return NonFinite(text, value);
    // The bound is on the value: 999 999 999 999,5 rounds to 10^12 but is
    // written in the fixed form all the same.
    if (std::fabs(value) >= 1e12L)
        return GeneralFormat(text, RoundHalfAway(value, [](int) { return kPrecision; }), kPrecision,
                             rs.decimalSeparator);
    if (Rounded r; value != 0 && FastPaths() && FastRound(value, Rounding::Fixed12, r) && r.value < kDigitsBound) {
        // kDigits decimals: the rounded ones, then zeros
        const Digits d = DigitsOf(r.value);
        const int point = 20 - r.decimals;
        const int count = DigitCount(r.value);
        char16_t buf[64];
        char16_t* p = buf;
        if (r.negative) *p++ = u'-';
        if (count > r.decimals)
            d.CopyTo(p, 20 - count, point);
        else
            *p++ = u'0';
        *p++ = rs.decimalSeparator.unicode();
        d.CopyTo(p, point, 20);
        for (int k = r.decimals; k < kDigits; ++k)
            *p++ = u'0';
        text.append(buf, static_cast<size_t>(p - buf));
        return;
    }
    const Decimal d =
        RoundHalfAway(value, [](int n0) { return n0 + kDigits < kPrecision ? n0 + kDigits : kPrecision; });
    NumberText out;
    if (!d.IsZero() && d.negative) out.Put(u'-');
    const int len = d.len;
    if (d.n > 0)
        out.PutDigits(d, 0, d.n);
    else
        out.Put(u'0');
    out.Put(rs.decimalSeparator);
    // the leading zeros of a value below 0.1, the kept digits, then zeros
    const int zeros = d.IsZero() ? 0 : std::max(-d.n, 0);
    out.PutZeros(zeros);
    const int from = std::max(d.n, 0);
    const int fraction = std::max(len - from, 0);
    out.PutDigits(d, from, from + fraction);
    out.PutZeros(kDigits - zeros - fraction);
    out.AppendTo(text);
}

}  // namespace eph
