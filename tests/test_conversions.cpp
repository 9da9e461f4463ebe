/*
 * Checks the conversions between texts and numbers, dates and times under French and English
 * settings. In the tables for the reading routines an empty optional means that the conversion
 * must fail with a given message. Two further tests compare the float routines with independent
 * results over 20000 generated values each: Reference rounds the exact decimal expansion digit by
 * digit for the writing side, and std::from_chars serves for the reading side. The expected values
 * presuppose a long double with a 64-bit mantissa and a wider exponent than double.
 */
#include "model/conversions.h"
#include "test_support.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <limits>
#include <optional>

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

TEST(RegionalSettingsTest, TakesSeparatorsOrderAndMonthsFromTheLocale)
{
    struct Case {
        const char* locale;
        QChar decimal;
        DateOrder order;
        QChar dateSeparator;
        const char* january;
    };
    const Case cases[] = {
        {"fr_FR", u',', DateOrder::DMY, u'/', "janv."},
        {"en_US", u'.', DateOrder::MDY, u'/', "Jan"},
        {"de_DE", u',', DateOrder::DMY, u'.', "Jan."},
        {"fr_CA", u',', DateOrder::YMD, u'-', "janv."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(rs.DecimalSeparator, c.decimal);
        EXPECT_EQ(rs.ShortDateOrder, c.order);
        EXPECT_EQ(rs.DateSeparator, c.dateSeparator);
        EXPECT_EQ(rs.ShortMonthNames[0], QString::fromUtf8(c.january));
    }
    EXPECT_EQ(DateOrderOf(u"yyyy-MM-dd"), DateOrder::YMD);
    // No y in this pattern, yet the year is taken to come first.
    EXPECT_EQ(DateOrderOf(u"gg ee/MM/dd"), DateOrder::YMD);
    EXPECT_EQ(DateOrderOf(u"--"), DateOrder::MDY);
}

// Blanks are skipped in front but refused behind. Hexadecimal texts start with $, 0x or X and may
// fill all 32 bits, so $FFFFFFFF is -1, while the decimal 2147483648 is out of range; $100000000
// needs a 33rd bit and fails.
TEST(StrToIntTest, ReadsDecimalAndHexadecimalTexts)
{
    struct Case {
        const char* text;
        std::optional<qint32> value;  // nullopt: the conversion fails
    };
    const Case cases[] = {
        {"12", 12}, {"  12", 12}, {"-5", -5}, {"+7", 7}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<qint32>::min()},
        {"$1F", 31}, {"0x10", 16}, {"X10", 16}, {"-$10", -16}, {"$FFFFFFFF", -1},
        // failures
        {"12 ", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"$100000000", std::nullopt},
        {"1.5", std::nullopt}, {"1 2", std::nullopt}, {"12a", std::nullopt}, {"$", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The expected message quotes the text with its blanks, so the routine has to report what
        // it was given, not a trimmed copy.
        if (c.value)
            EXPECT_EQ(StrToInt(text), *c.value);
        else
            EXPECT_CONVERSION_ERROR(StrToInt(text), "'" + text + "' n'est pas une valeur entière correcte");
    }
}

// Blanks on both sides are accepted, unlike in StrToInt, but not a blank between digits. The other
// setting's separator is an error, not a thousands mark. Too small and too large differ: 1e-5000
// becomes 0, while 1e99999 fails.
TEST(StrToFloatTest, FollowsTheDecimalSeparatorOfTheSettings)
{
    struct Case {
        const char* text;
        bool french;
        std::optional<long double> value;
    };
    const Case cases[] = {
        // comma decimal
        {"1,5", true, 1.5L}, {" -2,5e3 ", true, -2500.0L}, {",5", true, 0.5L}, {"3,", true, 3.0L},
        {"1.5", true, std::nullopt}, {"1 000", true, std::nullopt},
        // point decimal
        {"1.5", false, 1.5L}, {"1,5", false, std::nullopt}, {"+7E-2", false, 0.07L},
        // extended precision: the text is read into the 64-bit mantissa
        {"0.1", false, 0.1L}, {"1e4000", false, 1e4000L}, {"1e-5000", false, 0.0L},
        // failures in either setting
        {"", false, std::nullopt}, {".", false, std::nullopt}, {"1e", false, std::nullopt},
        {"e5", false, std::nullopt}, {"1e99999", false, std::nullopt}, {"--1", false, std::nullopt},
        {"1.5.", false, std::nullopt}, {"0x10", false, std::nullopt}, {"inf", false, std::nullopt},
        {"nan", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const RegionalSettings rs = c.french ? French() : English();
        if (c.value)
            EXPECT_EQ(StrToFloat(text, rs), *c.value);
        else
            EXPECT_CONVERSION_ERROR(StrToFloat(text, rs), "'" + text + "' n'est pas une valeur en virgule flottante correcte");
    }
    // 0.1 has no exact binary form, so the extended value and its double differ; they would be
    // equal if the reading went through a double.
    EXPECT_NE(static_cast<double>(StrToFloat(u"0.1", English())), StrToFloat(u"0.1", English()));
}

// The plain form holds from 0.0001 up to fifteen integer digits, and the choice is made on the
// rounded value: 999999999999999.5 rounds to ten to the fifteen and is written 1E15. With thirteen
// integer digits two decimals remain, so 1234567890123.125 is an exact half and ends in ,13, where
// rounding to even would give ,12.
TEST(FloatToStrTest, WritesFifteenDigitsInPlainOrExponentForm)
{
    struct Case {
        const char* name;
        long double value;
        const char* french;  // with the comma; the point form is derived
    };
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
        EXPECT_EQ(FloatToStr(c.value, English()), QString(french).replace(u',', u'.'));
    }
    EXPECT_EQ(FloatToStr(0.25, French()), u"0,25");  // the double overload
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), French()), u"INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), French()), u"-INF");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), French()), u"NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::denorm_min(), French()), u"4,94065645841247E-324");
    // Needs the wider exponent of long double; if long double were the same as double, the text
    // would end in E308.
    EXPECT_EQ(FloatToStr(std::numeric_limits<long double>::max(), French()), u"1,18973149535723E4932");
}

// Two limits act together, twelve significant digits and twelve decimals. 12 + 34/60 + 56.7/3600
// is cut to the twelve digits 12.5824166667, and zeros fill it to twelve decimals. In
// 0.000123456789012345 the decimals are the tighter limit and leave nine digits. The rounded value
// decides when the exponent form takes over, so 999999999999.9 gives 1E12.
TEST(FloatToStrFTest, WritesTwelveDecimals)
{
    struct Case {
        const char* name;
        long double value;
        const char* french;
    };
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
        {"rounding up to ten to the twelve", 999999999999.9L, "1E12"},
        {"largest fixed", 999999999999.4L, "999999999999,000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString french = QString::fromUtf8(c.french);
        EXPECT_EQ(FloatToStrF(c.value, French()), french);
        EXPECT_EQ(FloatToStrF(c.value, English()), QString(french).replace(u',', u'.'));
    }
}

// Results are days counted from 30 December 1899, which is 0. The number of digits in the year
// matters, not its value: 1/1/1 is in 2001, 1/1/0001 in the year 1. Texts with a short year or
// none presuppose 2026 as the current year: 46381 is 45651 plus 730 days, so 25 December 2026.
// With two numbers, YMD is read as month then day. One separator may end the text.
TEST(StrToDateTest, ReadsDayMonthYearWithTheWindowForShortYears)
{
    struct Case {
        const char* text;
        DateOrder order;
        char separator;
        std::optional<double> days;
    };
    const Case cases[] = {
        {"25/12/2024", DateOrder::DMY, '/', 45651},
        {" 25 / 12 / 2024 ", DateOrder::DMY, '/', 45651},
        {"25/12/2024/", DateOrder::DMY, '/', 45651},
        {"30/12/1899", DateOrder::DMY, '/', 0},
        {"1/1/1", DateOrder::DMY, '/', 36892},
        {"12/25/2024", DateOrder::MDY, '/', 45651},
        {"2024-12-25", DateOrder::YMD, '-', 45651},
        {"25.12.2024", DateOrder::DMY, '.', 45651},
        // two-digit years fall within 1976..2075 when the year is 2026
        {"1/1/00", DateOrder::DMY, '/', 36526},
        {"1/1/76", DateOrder::DMY, '/', 27760},
        {"31/12/75", DateOrder::DMY, '/', 64284},
        {"1/1/0001", DateOrder::DMY, '/', -693593},
        {"31/12/9999", DateOrder::DMY, '/', 2958465},
        // two numbers: this year
        {"25/12", DateOrder::DMY, '/', 46381},
        {"12/25", DateOrder::MDY, '/', 46381},
        {"12-25", DateOrder::YMD, '-', 46381},
        {"25/12/", DateOrder::DMY, '/', 46381},
        // failures
        {"31/02/2024", DateOrder::DMY, '/', std::nullopt},
        {"", DateOrder::DMY, '/', std::nullopt},
        {"25", DateOrder::DMY, '/', std::nullopt},
        {"2024-12-25", DateOrder::DMY, '/', std::nullopt},
        {"25/13/2024", DateOrder::DMY, '/', std::nullopt},
        {"0/12/2024", DateOrder::DMY, '/', std::nullopt},
        {"1/1/0000", DateOrder::DMY, '/', std::nullopt},
        {"25/12/2024/1", DateOrder::DMY, '/', std::nullopt},
        {"25/12/2024x", DateOrder::DMY, '/', std::nullopt},
        {"25//2024", DateOrder::DMY, '/', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        if (c.days)
            EXPECT_EQ(StrToDate(text, c.order, QChar(c.separator), French()), *c.days);
        else
            EXPECT_CONVERSION_ERROR(StrToDate(text, c.order, QChar(c.separator), French()),
                                    "'" + text + "' n'est pas une date correcte");
    }
    // The user's own order and separator.
    EXPECT_EQ(StrToDate(u"12/25/2024", English()), 45651);
    EXPECT_EQ(StrToDate(u"25/12/2024", French()), 45651);
}

// Results are fractions of a day and are compared exactly. The part after the decimal separator is
// a count of milliseconds, not a decimal fraction: 12:00:00,5 is 43200000 + 5 milliseconds. With
// AM or PM the hours 0 and 13 are refused, and 12 AM is 0.
TEST(StrToTimeTest, ReadsHoursMinutesSecondsAndMilliseconds)
{
    struct Case {
        const char* text;
        bool french;
        std::optional<double> dayFraction;
    };
    const Case cases[] = {
        {"12:00:00", true, 0.5},
        {"6:00", true, 0.25},
        {"7", true, 7.0 / 24.0},
        {" 7 ", true, 7.0 / 24.0},
        {"0:0:1", true, 1.0 / 86400.0},
        {"23:59:59", true, 86399.0 / 86400.0},
        {"12 : 30", true, 12.5 / 24.0},
        // milliseconds follow the decimal separator, as a whole number
        {"12:00:00,5", true, 43200005.0 / 86400000.0},
        {"12:00:00.250", false, 43200250.0 / 86400000.0},
        {"12:00:00.5", true, std::nullopt},
        // AM/PM before or after
        {"1 PM", false, 13.0 / 24.0},
        {"PM 1:30", false, 13.5 / 24.0},
        {"12 AM", false, 0.0},
        {"12 pm", false, 0.5},
        {"0 AM", false, std::nullopt},
        {"13 PM", false, std::nullopt},
        // failures
        {"24:00", true, std::nullopt},
        {"12:60", true, std::nullopt},
        {"12:00:60", true, std::nullopt},
        {"12:", true, std::nullopt},
        {"", true, std::nullopt},
        {"12:00:00,1000", true, std::nullopt},
        {"12h30", true, std::nullopt},
        {":30", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const RegionalSettings rs = c.french ? French() : English();
        if (c.dayFraction)
            EXPECT_EQ(StrToTime(text, u':', rs), *c.dayFraction);
        else
            EXPECT_CONVERSION_ERROR(StrToTime(text, u':', rs), "'" + text + "' n'est pas une heure correcte");
    }
    RegionalSettings dotted = French();
    dotted.TimeSeparator = u'.';
    EXPECT_EQ(StrToTime(u"6.00", dotted), 0.25);
}

TEST(FormatDateTimeTest, WritesDayAbbreviatedMonthAndYear)
{
    EXPECT_EQ(FormatDateTime(0, French()), u"30 déc. 1899");
    EXPECT_EQ(FormatDateTime(45651, French()), u"25 déc. 2024");
    EXPECT_EQ(FormatDateTime(45651, English()), u"25 Dec 2024");
    EXPECT_EQ(FormatDateTime(-693593, French()), u"01 janv. 0001");
    // The time of day, .75 here, is dropped and not rounded to the next day.
    EXPECT_EQ(FormatDateTime(44986.75, French()), u"01 mars 2023");
}

TEST(TextRoutinesTest, UpperCaseTrimAndPos)
{
    // Only ASCII letters change; é, α and β stay.
    EXPECT_EQ(UpperCase(u"élan dg αβ"), u"éLAN DG αβ");
    // Control characters go with the blanks, but the no-break space below is kept.
    EXPECT_EQ(Trim(u"\t a b \x01\n"), u"a b");
    EXPECT_EQ(Trim(u"\x01"), u"");
    EXPECT_EQ(Trim(u"\u00a0a"), u"\u00a0a");
    // Counts from 1, and 0 means not found; upper and lower case differ.
    EXPECT_EQ(Pos(u"b", u"abcb"), 2);
    EXPECT_EQ(Pos(u"B", u"abc"), 0);
}

TEST(ConversionErrorTest, CarriesTheMessageAsUtf8Too)
{
    const ConversionError e(QStringLiteral("'é' n'est pas une date correcte"));
    EXPECT_STREQ(e.what(), "'é' n'est pas une date correcte");
    EXPECT_EQ(ListIndexMessage(3), u"Index de liste hors limites (3)");
}

}  // namespace

namespace {

// The decimal value a formatted text stands for: sign, significant digits
// without leading or trailing zeros, and the position n of the point
// (value = 0.digits x 10^n).
struct Digits {
    // The defaults stand for zero, without a sign. Parse and Reference both return them for it, so
    // that two zeros compare equal.
    bool negative = false;
    std::string digits;
    // 12.5 has the digits 125 and n = 2; 0.00125 has the same digits and n = -2.
    int n = 0;
    bool operator==(const Digits&) const = default;
};

// Brings the plain and the exponent form to one normal form, so that 0.00015 and 1.5E-4 compare
// equal. It expects a finite value with a point as separator, hence the English settings in the
// test below.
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
    int intDigits = static_cast<int>(point < 0 ? t.size() : point);
    t.remove(u'.');
    std::string all = t.toStdString();
    const size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return Digits{};
    // Each leading zero moves the point left: 0.000123 has one integer digit and four zeros in
    // front, so n = 1 - 4 = -3.
    intDigits -= static_cast<int>(first);
    all = all.substr(first);
    all.resize(all.find_last_not_of('0') + 1);
    d.digits = all;
    d.n = intDigits + exponent;
    return d;
}

// The value rounded, halves away from zero, to `keep` significant digits,
// from its exact expansion.
Digits Reference(long double v, int (*keepFor)(int n0))
{
    // Room for 12000 digits after the point with the sign and the exponent. The buffer is static
    // because of its size, so calls must not overlap.
    static char buf[13000];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12000);
    const std::string text(buf, r.ptr);
    Digits d;
    d.negative = text[0] == '-';
    const size_t start = d.negative ? 1 : 0;
    const size_t ePos = text.find('e');
    std::string digits = text.substr(start, 1) + text.substr(start + 2, ePos - start - 2);
    // The scientific form d.ddd x 10^e is 0.dddd x 10^(e+1), hence the added 1.
    int n = std::stoi(text.substr(ePos + 1)) + 1;
    const int keep = keepFor(n);
    // The value is below a tenth of the last kept place, so nothing can round up. With twelve
    // decimals, 5e-14 has n = -13 and keep = -1.
    if (keep < 0) return Digits{};
    // One digit settles it, because the expansion is exact: a half or more shows as 5 or above,
    // and halves go away from zero whatever follows.
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
        int j = keep - 1;
        while (j >= 0 && digits[static_cast<size_t>(j)] == '9')
            digits[static_cast<size_t>(j--)] = '0';
        // No digit took the carry: 999 becomes 1 with the point one place further. This also
        // covers keep = 0, where 6e-13 rounds to 1e-12.
        if (j < 0) {
            digits = "1";
            ++n;
        } else {
            ++digits[static_cast<size_t>(j)];
        }
    }
    const size_t last = digits.find_last_not_of('0');
    // Reached with keep = 0 and no rounding up, as for -4e-13; the sign is dropped, as FloatToStrF
    // drops it.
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
        // ldexp scales the 64-bit integer to a fraction below 1 without losing bits; the power of
        // ten then sets the magnitude.
        long double v = std::ldexp(static_cast<long double>(next()), -64) * std::pow(10.0L, decade);
        // Leaves six decimals and adds a 5 in the seventh place, so 1.234567 becomes about
        // 1.2345675.
        if (i % 4 == 1) v = std::round(v * 1e6L) / 1e6L + 5e-7L;
        if (i % 4 == 2) v = static_cast<double>(v);
        if (next() & 1) v = -v;
        SCOPED_TRACE(static_cast<double>(v));
        // Parse hides the choice between plain and exponent form; only sign, digits and magnitude
        // are compared.
        EXPECT_EQ(Parse(FloatToStr(v, rs)), Reference(v, [](int) { return 15; }));
        if (std::fabs(v) < 1e12L) {
            // The smaller of the two limits: n0 = 2 gives 12 significant digits, n0 = -3 gives 9,
            // those that fit in twelve decimals.
            EXPECT_EQ(Parse(FloatToStrF(v, rs)), Reference(v, [](int n0) { return std::min(12, n0 + 12); }));
        }
    }
}

}  // namespace

namespace {

TEST(StrToFloatTest, AgreesWithACorrectlyRoundedReadingOverManyTexts)
{
    eph::test::XorShift next{0x2545F4914F6CDD1Dull};
    const RegionalSettings rs = English();
    for (int i = 0; i < 20000; ++i) {
        // up to 22 digits with the point anywhere, sometimes an exponent
        std::string digits = std::to_string(next() % 10000000000000000000ull) + std::to_string(next() % 1000);
        digits.resize(1 + next() % digits.size());
        std::string text = digits;
        // The point may land before the first digit or after the last, forms that StrToFloat
        // accepts too.
        text.insert(next() % (text.size() + 1), ".");
        if (text == ".") text = "0.";
        if (i % 5 == 0) text += "e" + std::to_string(static_cast<int>(next() % 40) - 20);
        if (next() & 1) text.insert(0, "-");
        SCOPED_TRACE(text);
        long double expected = 0;
        // from_chars gives the nearest long double and reads a point whatever the locale, hence
        // the English settings; the comparison below is exact to the last bit.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(StrToFloat(QString::fromStdString(text), rs), expected);
    }
}

}  // namespace
