#include <utility>
#include "decode/value_converters.h"
#include "model/parsers.h"
#include "model/real_format.h"
#include "test_support.h"

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

TEST(DegMinSecToStrTest, SignComesFromTheDegreesText)
{
    EXPECT_EQ(DegMinSecToStr(u"-0", u"30", u"0", French()), u"-0,500000000000");
    EXPECT_EQ(DegMinSecToStr(u"-12", u"30", u"36", French()), u"-12,510000000000");
    EXPECT_EQ(DegMinSecToStr(u"1", u"0", u"0.5", English()), u"1.000138888890");
    // the first bad text is the one reported
    EXPECT_CONVERSION_ERROR(DegMinSecToStr(u"a", u"b", u"c", French()), "'a' n'est pas une valeur entière correcte");
    EXPECT_CONVERSION_ERROR(DegMinSecToStr(u"1", u"b", u"c", French()), "'b' n'est pas une valeur entière correcte");
    EXPECT_CONVERSION_ERROR(DegMinSecToStr(u"1", u"2", u"c", French()),
                            "'c' n'est pas une valeur en virgule flottante correcte");
}

TEST(ConvertAngleTest, ReadsDegreesMinutesSeconds)
{
    struct Case {
        const char* text;
        const char* expected;  // under French settings
    };
    const Case cases[] = {
        {"12°34'56.7\"", "12,582416666700"},
        {"-0°30'", "-0,500000000000"},
        {"+12°00'00\"", "12,000000000000"},
        {"-12°30'36\"", "-12,510000000000"},
        {"45.5", "45.5"},            // no marker: unchanged
        {"-12 34 56", "-12 34 56"},  // no marker: unchanged
        {"30'", "0,500000000000"},
        // a comma inside a number empties the buffer
        {"12°34'56,7\"", "12,582416666700"},  // a comma before the seconds' decimals too
        // digits after the last marker are dropped
        {"12°34'56.7", "12,566666666700"},
        // Unicode primes are not markers
        {"12°34′56″", "12,000000000000"},
        {"12°34’", "12,000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertAngle(QString::fromUtf8(c.text), French()), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(ConvertAngle(u"12°30'", English()), u"12.500000000000");
    EXPECT_CONVERSION_ERROR(ConvertAngle(u"°30'", French()), "'' n'est pas une valeur entière correcte");
    EXPECT_CONVERSION_ERROR(ConvertAngle(u"1°2'5.5.5\"", French()),
                            "'5,5.5' n'est pas une valeur en virgule flottante correcte");
}

TEST(NormaliseTimeTest, BuildsHoursMinutesSeconds)
{
    struct Case {
        const char* text;
        const char* expected;
        long double fraction;  // the seconds' fraction read apart
    };
    const Case cases[] = {
        {"12 34 56.78", "12:34:56", 0.78L},
        {"5  7", "5:07:00", 0},  // two parts: hours and minutes, as a clock
        {"06:00", "06:00:00", 0},
        {"23:59", "23:59:00", 0},
        {"34:56", "0:34:56", 0},         // no clock's hours: minutes and seconds
        {"34:56.25", "0:34:56", 0.25L},  // minutes:seconds: the fraction is of seconds
        {"06:00.5", "0:06:00", 0.5L},
        {"12:34:56", "12:34:56", 0},
        {"7", "0:7", 0},
        {"7.5", "0:7", 0},  // hours alone: the fraction is dropped
        {" 7", "0::7", 0},
        {"", "0:", 0},
        {"6:45:08.9", "6:45:08", 0.9L},
        {"6:45:08.", "6:45:08", 0},        // no digit after the point
        {"6:45:08.9x7", "6:45:08", 0.9L},  // the run of digits right after the point
        {"6:45:08.000", "6:45:08", 0},
        {"6:45:08.1234567890123456789012", "6:45:08", 0.1234567890123456789012L},  // more digits than fit
        {"1.2.3", "0:1", 0},
        {"1 2 3 4", "1:2:3:4", 0},  // four parts: no seconds' fraction to speak of
        {"1   2", "1:0:2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text;
        long double fraction = -1;
        NormaliseTimeInto(QString::fromUtf8(c.text), text, fraction);
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
        EXPECT_EQ(fraction, c.fraction);
    }
}

// The one-pass readers of the usual clock times and marked angles give
// exactly what the long way gives, and leave every other text to it.
TEST(QuickReadersTest, AgreeWithTheLongWay)
{
    struct ClockCase {
        const char* text;
        bool quick;  // read in one pass
    };
    const ClockCase clocks[] = {
        {"8:00:12.3456", true},
        {"23:59:59.999999999", true},
        {"00:00:00", true},
        {"0:0:0.0", true},
        {"12:34:56.1234567890123456789", true},  // 19 digits of fraction
        {"12:34:56.12345678901234567890", false},
        {"24:00:00", false},  // past a day: the general reader's message
        {"12:60:00", false},
        {"12:34:60", false},
        {"123:00:00", false},
        {"12:34", false},
        {"12:34:56.", false},
        {"12:34:56.5x", false},
        {"12:34:56,5", true},  // a comma before the decimals, as a French spreadsheet writes
        {"12 34 56", false},
        {"+1:00:00", false},
        {"", false},
    };
    for (const ClockCase& c : clocks) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        double clock = -1;
        long double fraction = -1;
        qsizetype clockLength = -1;
        ASSERT_EQ(ReadPlainClock(text, clock, fraction, clockLength), c.quick);
        if (!c.quick) continue;
        QString normalised;
        long double longFraction = -1;
        NormaliseTimeInto(text, normalised, longFraction);
        EXPECT_EQ(text.first(clockLength), normalised);
        EXPECT_EQ(clock, StrToClockTime(normalised, French()));
        EXPECT_EQ(fraction, longFraction);
    }

    struct AngleCase {
        const char* text;
        const char* degrees;  // the parts the long way cuts; none when not quick
        const char* minutes;
        const char* seconds;
    };
    const AngleCase angles[] = {
        {"+24°31'12.00\"", "+24", "31", "12.00"},
        {"-0°30'00\"", "-0", "30", "00"},
        {"12°34'56.12345678901234567\"", "12", "34", "56.12345678901234567"},  // 19 digits
        {"123456789°999999999'1\"", "123456789", "999999999", "1"},
        {"12°34'56.123456789012345678\"", nullptr, nullptr, nullptr},  // 20 digits
        {"1234567890°0'0\"", nullptr, nullptr, nullptr},
        {"12°34'56.7", nullptr, nullptr, nullptr},
        {"12°34'56,7\"", "12", "34", "56,7"},
        {"12°34'56.\"", nullptr, nullptr, nullptr},
        {"12°34'\"", nullptr, nullptr, nullptr},
        {"°30'1\"", nullptr, nullptr, nullptr},
        {"12°34'56\" ", nullptr, nullptr, nullptr},
        {"+-1°2'3\"", nullptr, nullptr, nullptr},
        {"45.5", nullptr, nullptr, nullptr},
    };
    for (const auto& rs : {French(), English()}) {
        for (const AngleCase& c : angles) {
            SCOPED_TRACE(c.text);
            std::u16string quick;
            ASSERT_EQ(AppendMarkedAngle(quick, QString::fromUtf8(c.text), rs), c.degrees != nullptr);
            if (!c.degrees) {
                EXPECT_TRUE(quick.empty());
                continue;
            }
            EXPECT_EQ(QString::fromStdU16String(quick),
                      DegMinSecToStr(QString::fromUtf8(c.degrees), QString::fromUtf8(c.minutes),
                                     QString::fromUtf8(c.seconds), rs));
        }
    }
}

TEST(SplitDateTimeTest, WritesDayMonthYearAndTime)
{
    struct Case {
        const char* token;
        const char* date;
        const char* time;
        long double fraction;
    };
    const Case cases[] = {
        {"2024-12-25T06:00:00.500", "25/12/2024", "06:00:00", 0.5L},  // the fraction apart
        {"2024-12-25T06:00:00", "25/12/2024", "06:00:00", 0},
        {"2024-12-25T06:00.5", "25/12/2024", "06:00", 0},  // no seconds: the fraction is dropped
        {"2024-12T06:00", "12", "06:00", 0},               // year-month keeps the month only
        {"25/12/2024T1:2:3", "25/12/2024", "1:2:3", 0},
        {"T", "", "", 0},
        {"2024-12-25", "before", "before", 0.125L},  // no T: nothing changes
        {"", "before", "before", 0.125L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        AnalysisRun run;
        run.DateText = run.TimeText = QStringLiteral("before");
        run.timeFraction = 0.125L;
        SplitDateTime(QString::fromUtf8(c.token), run);
        EXPECT_EQ(run.DateText, QString::fromUtf8(c.date));
        EXPECT_EQ(run.TimeText, QString::fromUtf8(c.time));
        EXPECT_EQ(run.timeFraction, c.fraction);
    }
}

// One run reads row after row: the date text follows each row's date, the
// same day read again or not.
TEST(SplitDateTimeTest, FollowsTheDateFromRowToRow)
{
    AnalysisRun run;
    const std::pair<const char*, const char*> rows[] = {
        {"2024-12-25T06:00:00", "25/12/2024"},
        {"2024-12-25T07:00:00", "25/12/2024"},
        {"2024-12-26T00:00:00", "26/12/2024"},
        {"T08:00:00", ""},
        {"2024-12-26", ""},  // no T: nothing changes
        {"2024-12-26T09:00:00", "26/12/2024"},
    };
    for (const auto& [token, date] : rows) {
        SCOPED_TRACE(token);
        SplitDateTime(QString::fromUtf8(token), run);
        EXPECT_EQ(run.DateText, QString::fromUtf8(date));
    }
}

}  // namespace

namespace {

// Julian days: the days since the first row keep the digits written,
// whatever the form of the two texts.
TEST(JulianDaysTest, DaysSinceTheFirstRowKeepTheDigitsWritten)
{
    struct Case {
        const char* origin;
        const char* text;
        const char* days;    // as the document writes them (English settings)
        double calendarDay;  // days since 30 December 1899
    };
    const Case cases[] = {
        {"2459740.500000000", "2459750.512345678", "10.012345678", 44732},
        {"2459740.5", "2459740.500000001", "1E-9", 44722},
        {"2459740.500000000", "2459740.499999999", "-1E-9", 44721},
        {"2.461025113368e6", "2.461025113368e6", "0", 46006},
        {"2.461025113368e6", "2461026.2", "1.086632", 46007},
        // zeros ahead of the digits, either mark, an exponent
        {"002459740.5", "2459740.05", "-0.45", 44721},
        {"2459740.5", "2459740,75", "0.25", 44722},
        {"0.5e7", "5000000.00025", "0.00025", 2584981},
        // more digits than the exact path holds: read as reals
        {"2459740.5", "2459741.5000000000000001", "1", 44723},
    };
    const RegionalSettings rs = English();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JulianDays days;
        days.SetOrigin(QString::fromUtf8(c.origin), rs);
        double calendar = 0;
        EXPECT_EQ(FloatToStr(days.Since(QString::fromUtf8(c.text), rs, calendar), rs), QString::fromUtf8(c.days));
        EXPECT_EQ(calendar, c.calendarDay);
    }
}

// The usual day is read in one pass; a blank ahead of it sends it the long
// way, which must give the very same days and calendar day.
TEST(JulianDaysTest, PlainDaysReadAsTheLongWayReadsThem)
{
    for (const auto& rs : {French(), English()}) {
        JulianDays days;
        days.SetOrigin(u"2460310.500000000", rs);
        for (const char* text : {"2460310.500000000", "2460320.506944444", "0.5", "0.05", "2460310", "5373484.4",
                                 "1234567.12345678901", "2460310.5000000000001", "1.", "00002460310.25"}) {
            SCOPED_TRACE(text);
            double quick = -1, slow = -2;
            const long double a = days.Since(QString::fromUtf8(text), rs, quick);
            const long double b = days.Since(u' ' + QString::fromUtf8(text), rs, slow);
            EXPECT_EQ(FloatToStr(a, rs), FloatToStr(b, rs));
            EXPECT_EQ(a, b);
            EXPECT_EQ(quick, slow);
        }
        for (const char* text : {"5373484.5", "99999999999999999.5"}) {
            SCOPED_TRACE(text);
            double calendar = 0;
            EXPECT_CONVERSION_ERROR(days.Since(QString::fromUtf8(text), rs, calendar),
                                    QStringLiteral("'%1' n'est pas une date correcte").arg(QString::fromUtf8(text)));
        }
    }
}

TEST(JulianDaysTest, TextsThatAreNoJulianDayRaiseTheDateError)
{
    const RegionalSettings rs = French();
    JulianDays days;
    for (const char* text : {"", "abc", "-1", "1e300", "2459740.5x"}) {
        SCOPED_TRACE(text);
        EXPECT_CONVERSION_ERROR(days.SetOrigin(QString::fromUtf8(text), rs),
                                QStringLiteral("'%1' n'est pas une date correcte").arg(QString::fromUtf8(text)));
    }
}

}  // namespace
