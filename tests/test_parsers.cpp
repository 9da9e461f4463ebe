/*
 * Runs the text readers for whole numbers, decimals, dates and times against tables of cases. An
 * optional value in a case decides its check: a value must be matched exactly, and nullopt means
 * the conversion must fail with a French message quoting the text. French() and English() supply
 * the settings where a reader depends on separators, and the messages stay French under both. The
 * decimal reader is also compared with ReadLongDouble over generated texts. StrToFloatLocal
 * differs in its failures: its message quotes the text after the decimal mark was changed.
 */
#include "model/parsers.h"
#include "test_support.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

TEST(StrToIntTest, ReadsDecimalAndHexadecimalTexts)
{
    struct Case {
        const char* text;
        std::optional<qint32> value;  // nullopt: the conversion fails
    };
    // Blanks are skipped before the number but not after it: "  12" reads as 12 and "12 " fails. A
    // sign comes before the hexadecimal prefix, so "-$10" is -16. The literal "\x01" "12" is in
    // two pieces because a hex escape takes every hex digit that follows it, and in one piece the
    // 12 would become part of the escape.
    const Case cases[] = {
        {"12", 12}, {"  12", 12}, {"-5", -5}, {"+7", 7}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<qint32>::min()},
        {"$1F", 31}, {"0x10", 16}, {"X10", 16}, {"-$10", -16}, {"$7FFFFFFF", 2147483647},
        {"\t 12", 12}, {"\x01" "12", 12},  // blanks are the characters 1 to 32
        // failures
        {"12 ", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"$100000000", std::nullopt},
        // beyond the 32-bit range in hexadecimal too (it used to read as -1)
        {"$FFFFFFFF", std::nullopt}, {"0xFFFFFFFF", std::nullopt}, {"$80000000", std::nullopt},
        {"1.5", std::nullopt}, {"1 2", std::nullopt}, {"12a", std::nullopt}, {"$", std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases share the same assertion lines, so the trace is what tells which text failed.
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        if (c.value)
            EXPECT_EQ(StrToInt(text), *c.value);
        else
            EXPECT_CONVERSION_ERROR(StrToInt(text), "'" + text + "' n'est pas une valeur entière correcte");
    }
}

TEST(StrToFloatTest, FollowsTheDecimalSeparatorOfTheSettings)
{
    struct Case {
        const char* text;
        bool french;
        std::optional<long double> value;
    };
    // Unlike StrToInt, this reader takes blanks on both sides. Digits may be missing on one side
    // of the mark (",5" and "3,") but not on both. A value too small to hold becomes 0, as 1e-5000
    // does, while one too large, 1e99999, is a failure.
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
    // The double nearest to 0.1 differs from the long double nearest to it. Equality here would
    // mean that the reader had passed through a double and lost the extra bits.
    EXPECT_NE(static_cast<double>(StrToFloat(u"0.1", English())), StrToFloat(u"0.1", English()));
}

TEST(StrToDateTest, ReadsDayMonthYearWithTheWindowForShortYears)
{
    struct Case {
        const char* text;
        DateOrder order;
        char separator;
        // Days counted from 30/12/1899, which is day 0; earlier dates are negative.
        std::optional<double> days;
    };
    // The number of digits decides whether the window applies, not the value: "1/1/1" is 2001
    // (36892) but "1/1/0001" is the year 1 (-693593). 46381 is 25 December 2026, 730 days after
    // 45651. One separator may trail the last number, but a fourth number or an empty place
    // between two separators fails.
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
    // This overload takes both order and separator from the settings, so the same day is written
    // month first in English and day first in French.
    EXPECT_EQ(StrToDate(u"25/12/2024", French()), 45651);
}

TEST(StrToTimeTest, ReadsHoursMinutesSecondsAndMilliseconds)
{
    struct Case {
        const char* text;
        bool french;
        std::optional<double> dayFraction;
    };
    // The comparison of doubles is exact, so a reader that added up rounded parts could miss by
    // the last bit. Noon is 43200000 ms, and ",5" adds 5 ms, not half a second: 43200005 /
    // 86400000. With AM or PM the hour must be 1 to 12, where 12 AM is 0 and 12 PM is 0.5; 0 and
    // 13 are refused.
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
    // Without a separator argument the reader uses the one in the settings. The French decimal
    // mark is a comma, so the point in "6.00" can separate hours from minutes: 6 / 24 = 0.25.
    RegionalSettings dotted = French();
    dotted.timeSeparator = u'.';
    EXPECT_EQ(StrToTime(u"6.00", dotted), 0.25);
}

// The decoder's own time texts read the same under every locale: no
// fraction after either decimal mark, blanks 1 to 32 around the numbers.
TEST(StrToClockTimeTest, SameUnderEveryLocaleAndNoFraction)
{
    struct Case {
        const char* text;
        std::optional<double> dayFraction;
    };
    const Case cases[] = {
        {"06:00:00", 0.25},
        {"\t06:00:00", 0.25},
        {"0:34:56", (34 * 60 + 56) / 86400.0},
        {"06:00:00,5", std::nullopt},
        {"06:00:00.5", std::nullopt},
        {"6.00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // StrToTime would read ",5" as milliseconds in French and ".5" in English. Here both texts
        // must fail under both settings, and the separator stays a colon.
        for (const RegionalSettings& rs : {French(), English()}) {
            if (c.dayFraction)
                EXPECT_EQ(StrToClockTime(text, rs), *c.dayFraction);
            else
                EXPECT_CONVERSION_ERROR(StrToClockTime(text, rs), "'" + text + "' n'est pas une heure correcte");
        }
    }
    // Tab and line feed are characters 9 and 10, so the date reader skips them as blanks too.
    EXPECT_EQ(StrToDate(u"\t25/12/2024\n", DateOrder::DMY, u'/', French()), 45651);
}

TEST(FormatDateTimeTest, WritesDayAbbreviatedMonthAndYear)
{
    EXPECT_EQ(FormatDateTime(0, French()), u"30 déc. 1899");
    EXPECT_EQ(FormatDateTime(45651, French()), u"25 déc. 2024");
    EXPECT_EQ(FormatDateTime(45651, English()), u"25 Dec 2024");
    // Day and year are padded with zeros, to two and four digits.
    EXPECT_EQ(FormatDateTime(-693593, French()), u"01 janv. 0001");
    // The time of day is dropped, not rounded: 44986.75 stays on 1 March, where rounding to 44987
    // would give 2 March.
    EXPECT_EQ(FormatDateTime(44986.75, French()), u"01 mars 2023");
}

TEST(StrToFloatTest, AgreesWithACorrectlyRoundedReadingOverManyTexts)
{
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    eph::test::XorShift next{0x2545F4914F6CDD1Dull};
    const RegionalSettings rs = English();
    for (int i = 0; i < 20000; ++i) {
        // up to 22 digits with the point anywhere, sometimes an exponent
        std::string digits = std::to_string(next() % 10000000000000000000ull) + std::to_string(next() % 1000);
        // Keeps 1 to 22 digits: the remainder is at most size - 1, so adding 1 rules out an empty
        // text.
        digits.resize(1 + next() % digits.size());
        std::string text = digits;
        // The position may equal the size, so texts such as ".123" and "123." occur as well.
        text.insert(next() % (text.size() + 1), ".");
        if (text == ".") text = "0.";
        if (i % 5 == 0) text += "e" + std::to_string(static_cast<int>(next() % 40) - 20);
        // The sign goes in last. Put in earlier, it could end up behind the point.
        if (next() & 1) text.insert(0, "-");
        SCOPED_TRACE(text);
        long double expected = 0;
        // The correctly rounded reader of the platform (std::from_chars
        // where it reads long doubles right).
        ReadLongDouble(text.data(), text.data() + text.size(), expected);
        // Exact equality, since both readers must choose the same nearest long double.
        EXPECT_EQ(StrToFloat(QString::fromStdString(text), rs), expected);
    }
}

TEST(StrToFloatLocalTest, TakesEitherDecimalMark)
{
    // The mark that is not the one of the settings is turned into it before reading, so here the
    // point becomes a comma.
    EXPECT_EQ(StrToFloatLocal(u"1.5", French()), 1.5L);
    EXPECT_EQ(StrToFloatLocal(u"1,5", French()), 1.5L);
    EXPECT_EQ(StrToFloatLocal(u"1,5", English()), 1.5L);
    EXPECT_EQ(StrToFloatLocal(u"1.5", English()), 1.5L);
    // only the first mark is replaced, and the message shows the text read
    EXPECT_CONVERSION_ERROR(StrToFloatLocal(u"1.5.3", French()), "'1,5.3' n'est pas une valeur en virgule flottante correcte");
    EXPECT_CONVERSION_ERROR(StrToFloatLocal(u"1,5,3", English()), "'1.5,3' n'est pas une valeur en virgule flottante correcte");
    // The mark replaced is the first of the other kind, not the first in the text: the comma
    // stays, the point after it becomes a comma, and the second comma makes the reading fail.
    EXPECT_CONVERSION_ERROR(StrToFloatLocal(u"1,5.3", French()), "'1,5,3' n'est pas une valeur en virgule flottante correcte");
    // the other mark read in place, as the copy would be read: blanks
    // around, a sign, every digit of a long fraction, a longer text
    EXPECT_EQ(StrToFloatLocal(u" -24.5208333333333333 ", French()), StrToFloat(u"-24,5208333333333333", French()));
    EXPECT_EQ(StrToFloatLocal(u"+0.1", French()), StrToFloat(u"0,1", French()));
    EXPECT_EQ(StrToFloatLocal(u"2460310.583333333333333", French()),
              StrToFloat(u"2460310,583333333333333", French()));
    EXPECT_EQ(StrToFloatLocal(u"1.5e3", French()), 1500.0L);
}

}  // namespace
