/*
 * Checks the two writers of real numbers: FloatToStr with 15 significant digits, and FloatToStrF
 * with twelve decimals. Tables fix the exact texts, including signs, halves and the switch to an
 * exponent. A generated test then compares values instead of layouts: Parse reduces the written
 * text to a Digits, Reference computes the same from the exact decimal expansion, and the two must
 * be equal. Parse knows the point alone, so that comparison runs with English settings.
 */
#include "model/real_format.h"
#include "test_support.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

TEST(FloatToStrTest, WritesFifteenDigitsInPlainOrExponentForm)
{
    struct Case {
        const char* name;
        long double value;
        const char* french;  // with the comma; the point form is derived
    };
    // The 15 digits count from the first significant one: 1234567890123.125 has 13 before the
    // mark, so two decimals remain and the half gives ,13 where rounding to even would give ,12.
    // The form is chosen after rounding: 999999999999999.5 rounds up to 10^15 and so is written
    // 1E15.
    const Case cases[] = {
        {"zero", 0.0L, "0"},
        {"negative zero", -0.0L, "0"},
        {"plain", 123.4L, "123,4"},
        {"quarter", 0.25L, "0,25"},
        {"negative", -1.5L, "-1,5"},
        {"binary 0.1 is not 0.1 but rounds to it", 0.1, "0,1"},
        {"one third in extended", 1.0L / 3.0L, "0,333333333333333"},
        // the plain/exponent boundary
        {"smallest plain", 0.0001L, "0,0001"},
        {"just below plain", 0.00001L, "1E-5"},
        {"one second in days", 1.0L / 86400.0L, "1,15740740740741E-5"},
        {"largest plain", 999999999999999.0L, "999999999999999"},
        {"ten to the fifteen", 1e15L, "1E15"},
        {"rounds up to ten to the fifteen", 999999999999999.5L, "1E15"},
        {"big", 1.5e20L, "1,5E20"},
        {"tiny negative", -2.5e-10L, "-2,5E-10"},
        // halves of the exact binary value go away from zero (not to even)
        {"exact half up", 1234567890123.125L, "1234567890123,13"},
        {"exact half, negative", -1234567890123.125L, "-1234567890123,13"},
        {"exact half already even", 1234567890123.375L, "1234567890123,38"},
        // a binary value just below a decimal half stays below it
        {"below half", 0.30000000000000004L, "0,3"},
        {"1.0000000000000005 in double", 1.0000000000000004, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString french = QString::fromUtf8(c.french);
        EXPECT_EQ(FloatToStr(c.value, French()), french);
        // replace() works in place, so it is given a copy and the const French text stays as it
        // is.
        EXPECT_EQ(FloatToStr(c.value, English()), QString(french).replace(u',', u'.'));
    }
    EXPECT_EQ(FloatToStr(0.25, French()), u"0,25");  // the double overload
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), French()), u"INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), French()), u"-INF");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), French()), u"NAN");
    // The smallest double is about 4.94065645841246544E-324; the digits after the fifteenth, 544,
    // round it up to ...247.
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::denorm_min(), French()), u"4,94065645841247E-324");
    // A four-digit exponent, out of reach of a double: the value must stay a long double
    // throughout.
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::max(), French()), u"1,18973149535723E4932");
}

TEST(FloatToStrFTest, WritesTwelveDecimals)
{
    struct Case {
        const char* name;
        long double value;
        const char* french;
    };
    // Two limits apply, twelve decimals and twelve significant digits, and the first one reached
    // cuts. 12345678901.25 has 11 digits before the mark, so one decimal is kept, ,3, and zeros
    // fill the rest. 0.000123456789012345 is cut by the twelfth decimal instead. Unlike
    // FloatToStr, the form is chosen before rounding, so 999999999999.9 stays fixed although it is
    // written as 10^12.
    const Case cases[] = {
        {"half", 0.5L, "0,500000000000"},
        {"negative half", -0.5L, "-0,500000000000"},
        {"zero", 0.0L, "0,000000000000"},
        {"negative zero", -0.0L, "0,000000000000"},
        {"negative rounding to zero has no sign", -4e-13L, "0,000000000000"},
        {"negative rounding to the last place", -6e-13L, "-0,000000000001"},
        {"exact half goes away from zero", 12345678901.25L, "12345678901,300000000000"},
        {"exact half, negative", -12345678901.25L, "-12345678901,300000000000"},
        {"twelve significant digits before twelve decimals", 12.0L + 34.0L / 60.0L + 56.7L / 3600.0L, "12,582416666700"},
        {"small numbers keep twelve decimals", 0.000123456789012345L, "0,000123456789"},
        {"large integer part", 123456789012.5L, "123456789013,000000000000"},
        {"rounds up to one", 0.99999999999999L, "1,000000000000"},
        {"one third", 1.0L / 3.0L, "0,333333333333"},
        // at 10^12 the general form with 12 digits takes over
        {"ten to the twelve", 1e12L, "1E12"},
        {"above ten to the twelve", 1234567890123.0L, "1,23456789012E12"},
        {"negative above", -1234567890125.0L, "-1,23456789013E12"},
        // the bound is on the value, before rounding
        {"rounding up to ten to the twelve", 999999999999.9L, "1000000000000,000000000000"},
        {"a half below ten to the twelve", 999999999999.5L, "1000000000000,000000000000"},
        {"largest fixed", 999999999999.4L, "999999999999,000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString french = QString::fromUtf8(c.french);
        EXPECT_EQ(FloatToStrF(c.value, French()), french);
        EXPECT_EQ(FloatToStrF(c.value, English()), QString(french).replace(u',', u'.'));
    }
}

// The decimal value a formatted text stands for: sign, significant digits
// without leading or trailing zeros, and the position n of the point
// (value = 0.digits x 10^n).
struct Digits {
    // The default values stand for zero, whatever its sign or number of zeros in the text.
    bool negative = false;
    std::string digits;
    // 123.4 has digits "1234" and n 3; 0.05 has digits "5" and n -1.
    int n = 0;
    bool operator==(const Digits&) const = default;
};

Digits Parse(const QString& text)
{
    Digits d;
    QString t = text;
    int exponent = 0;
    const qsizetype e = t.indexOf(u'E');
    if (e >= 0) {
        exponent = t.mid(e + 1).toInt();
        t.truncate(e);
    }
    if (t.startsWith(u'-')) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    // Counted before the point is removed; without a point every digit belongs to the integer
    // part. For "-0.0025" this gives 1, the three leading zeros bring it to -2, and the digits
    // "25" with n -2 are 0.25 x 10^-2.
    int intDigits = static_cast<int>(point < 0 ? t.size() : point);
    t.remove(u'.');
    std::string all = t.toStdString();
    const size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return Digits{};
    intDigits -= static_cast<int>(first);
    all = all.substr(first);
    // A nonzero digit is known to exist here, so the search succeeds. "0.500000000000" and "0.5"
    // thus become the same digits.
    all.resize(all.find_last_not_of('0') + 1);
    d.digits = all;
    d.n = intDigits + exponent;
    return d;
}

// The value rounded, halves away from zero, to `keep` significant digits,
// from its exact expansion.
Digits Reference(long double v, int (*keepFor)(int n0))
{
    // Static to keep the large buffer off the stack. 12000 decimals hold the whole expansion of
    // the values tested, so nothing is rounded before the half is judged below.
    static char buf[13000];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12000);
    const std::string text(buf, r.ptr);
    Digits d;
    d.negative = text[0] == '-';
    const size_t start = d.negative ? 1 : 0;
    const size_t ePos = text.find('e');
    std::string digits = text.substr(start, 1) + text.substr(start + 2, ePos - start - 2);
    // The scientific form has one digit before its point and n counts from before that digit,
    // hence the 1: 1.234e+02 gives n 3.
    int n = std::stoi(text.substr(ePos + 1)) + 1;
    const int keep = keepFor(n);
    // Even the first digit lies beyond the place after the last one kept, so the value rounds to
    // zero.
    if (keep < 0) return Digits{};
    // One digit is enough: halves go away from zero, so 5 rounds up whatever follows it.
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
        int j = keep - 1;
        while (j >= 0 && digits[static_cast<size_t>(j)] == '9')
            digits[static_cast<size_t>(j--)] = '0';
        // Either all the kept digits were 9, or none is kept. With twelve decimals, 6e-13 has n
        // -12 and keep 0; its 6 rounds up, giving "1" with n -11, which is 10^-12.
        if (j < 0) {
            digits = "1";
            ++n;
        } else {
            ++digits[static_cast<size_t>(j)];
        }
    }
    const size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return Digits{};
    d.digits = digits.substr(0, last + 1);
    d.n = n;
    return d;
}

TEST(FloatFormatsTest, AgreeWithTheExactExpansionOverManyValues)
{
    eph::test::XorShift next{0x9E3779B97F4A7C15ull};
    const RegionalSettings rs = English();
    for (int i = 0; i < 20000; ++i) {
        // magnitudes from 1e-7 to 1e17, mantissas of all 64 bits, both signs,
        // and values that sit on decimal halves
        const int decade = static_cast<int>(next() % 25) - 7;
        // The 64 random bits become a fraction from 0 up to 1, which is then scaled by the decade.
        long double v = std::ldexp(static_cast<long double>(next()), -64) * std::pow(10.0L, decade);
        if (i % 4 == 1) v = std::round(v * 1e6L) / 1e6L + 5e-7L;
        if (i % 4 == 2) v = static_cast<double>(v);
        if (next() & 1) v = -v;
        SCOPED_TRACE(static_cast<double>(v));
        EXPECT_EQ(Parse(FloatToStr(v, rs)), Reference(v, [](int) { return 15; }));
        // From 10^12 on, FloatToStrF writes 12 digits with an exponent, which the count of digits
        // below does not describe.
        if (std::fabs(v) < 1e12L) {
            // The smaller of the two limits: with n0 3 all 12 digits are kept, with n0 -2 the
            // twelfth decimal is reached after 10.
            EXPECT_EQ(Parse(FloatToStrF(v, rs)), Reference(v, [](int n0) { return std::min(12, n0 + 12); }));
        }
    }
}

}  // namespace
