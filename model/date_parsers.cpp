/*
 * Reads date and time texts into doubles, whole days for dates and fractions of a day for times,
 * and writes a day number back as text. The readers walk a Scanner from left to right, collect
 * integers, check their ranges, and fail through FailDate or FailTime if text is left over. The
 * shorter overloads only pick separators and order from the settings, then hand over to the fuller
 * ones. Nothing is kept between calls, so a result depends on the arguments, and in the clock
 * reader also on the FastPaths switch, which chooses the route.
 */
#include "model/parsers.h"
#include "model/scanner.h"

#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "model/powers_of_ten.h"
#include "model/text_helpers.h"

#include <QCalendar>
#include <QDate>
#include <QVarLengthArray>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace eph {

using namespace parsing;

// --- Dates and times -----------------------------------------------------

namespace {

int CompleteYear(int year, int digitCount, const RegionalSettings& rs)
{
    // The count of digits typed decides, not the value: "0050" stays year 50, while "50" is
    // completed. A window of zero or less turns completion off.
    if (digitCount > 2 || rs.twoDigitYearWindow <= 0) return year;
    const int windowStart = rs.currentYear - rs.twoDigitYearWindow;
    // With current year 2000 and window 50 the window starts at 1950. Year 50 becomes 1950 and
    // stays; year 49 becomes 1949, falls before the start and moves to 2049.
    year += windowStart / 100 * 100;
    if (year < windowStart) year += 100;
    return year;
}
}  // namespace

double StrToDate(QStringView text, const RegionalSettings& rs)
{
    return StrToDate(text, rs.shortDateOrder, rs.dateSeparator, rs);
}

double StrToDate(QStringView text, DateOrder order, QChar separator, const RegionalSettings& rs)
{
    Scanner sc{text};
    int numbers[3] = {0, 0, 0};
    int digitCounts[3] = {0, 0, 0};
    int count = 0;
    sc.SkipSpaces();
    if (!sc.Number(numbers[0], &digitCounts[0])) FailDate(text);
    count = 1;
    while (count < 3) {
        sc.SkipSpaces();
        if (!sc.Take(separator)) break;
        sc.SkipSpaces();
        // The separator is already consumed here, so "5/6/" leaves the loop with two numbers and
        // still reads as day and month.
        if (!sc.Number(numbers[count], &digitCounts[count])) break;  // a trailing separator
        ++count;
    }
    sc.SkipSpaces();
    // After three numbers the loop ends without looking for a closing separator, so one is
    // accepted here.
    if (count == 3) {
        sc.Take(separator);
        sc.SkipSpaces();
    }
    if (count < 2 || !sc.AtEnd()) FailDate(text);

    int day = 0, month = 0, year = rs.currentYear;
    // Without a year, YMD reads month then day, just as MDY does.
    if (count == 2) {
        if (order == DateOrder::DMY) {
            day = numbers[0];
            month = numbers[1];
        } else {
            month = numbers[0];
            day = numbers[1];
        }
    } else {
        int yearIndex = 2;
        switch (order) {
        case DateOrder::DMY:
            day = numbers[0];
            month = numbers[1];
            yearIndex = 2;
            break;
        case DateOrder::MDY:
            month = numbers[0];
            day = numbers[1];
            yearIndex = 2;
            break;
        case DateOrder::YMD:
            yearIndex = 0;
            month = numbers[1];
            day = numbers[2];
            break;
        }
        year = CompleteYear(numbers[yearIndex], digitCounts[yearIndex], rs);
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) FailDate(text);
    // The test above sets no upper limit for the day; QDate knows month lengths and leap years, so
    // 31 April fails here.
    const QDate date(year, month, day);
    if (!date.isValid()) FailDate(text);
    return static_cast<double>(date.toJulianDay() - kDayNumberOfDayZero);
}

namespace {

// hours[:minutes[:seconds[<decimal>milliseconds]]]; without a decimal
// separator, no milliseconds are read.
double TimeOf(QStringView text, QChar separator, std::optional<QChar> decimal, const RegionalSettings& rs)
{
    Scanner sc{text};
    // 0: no marker, 1: AM, 2: PM
    auto marker = [&]() -> int {
        // The user's own marker is tried before the English one, and AM before PM.
        if (sc.TakeWord(rs.timeAmText) || sc.TakeWord(u"AM")) return 1;
        if (sc.TakeWord(rs.timePmText) || sc.TakeWord(u"PM")) return 2;
        return 0;
    };
    sc.SkipSpaces();
    int ampm = marker();
    sc.SkipSpaces();
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!sc.Number(hour)) FailTime(text);
    sc.SkipSpaces();
    if (sc.Take(separator)) {
        sc.SkipSpaces();
        if (!sc.Number(minute)) FailTime(text);
        sc.SkipSpaces();
        if (sc.Take(separator)) {
            sc.SkipSpaces();
            if (!sc.Number(second)) FailTime(text);
            sc.SkipSpaces();
            if (decimal && sc.Take(*decimal)) {
                // The digits count as whole milliseconds, not as a decimal fraction: ".5" means 5
                // ms, not 500.
                if (!sc.Number(msec)) FailTime(text);
                sc.SkipSpaces();
            }
        }
    }
    // A marker may stand before or after the time, but not both: a second one stays unread and
    // fails the end test.
    if (ampm == 0) {
        ampm = marker();
        sc.SkipSpaces();
    }
    if (!sc.AtEnd()) FailTime(text);
    if (ampm != 0) {
        // On the 12-hour clock 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13; hour 0 or 13
        // with a marker is refused.
        if (hour < 1 || hour > 12) FailTime(text);
        if (hour == 12) hour = 0;
        if (ampm == 2) hour += 12;
    }
    if (hour >= 24 || minute >= 60 || second >= 60 || msec >= 1000) FailTime(text);
    // Summing in whole milliseconds leaves a single rounding, at the division: 06:00 gives
    // 21600000 / 86400000 = 0.25.
    const qint64 total = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return static_cast<double>(total) / 86400000.0;
}

}  // namespace

double StrToTime(QStringView text, const RegionalSettings& rs)
{
    return TimeOf(text, rs.timeSeparator, rs.decimalSeparator, rs);
}

double StrToTime(QStringView text, QChar separator, const RegionalSettings& rs)
{
    return TimeOf(text, separator, rs.decimalSeparator, rs);
}

double StrToClockTime(QStringView text, const RegionalSettings& rs)
{
    // hh:mm:ss in one or two digits each, the texts the decoder builds,
    // read at once; the same arithmetic as the general reader's.
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    int parts[3] = {0, 0, 0};
    int part = 0, digits = 0;
    qsizetype i = 0;
    for (; i < n; ++i) {
        if (s[i] >= u'0' && s[i] <= u'9' && digits < 2) {
            parts[part] = parts[part] * 10 + (s[i] - u'0');
            ++digits;
        } else if (s[i] == u':' && digits > 0 && part < 2) {
            ++part;
            digits = 0;
        } else {
            break;
        }
    }
    // A third digit in a part or any foreign character stops the loop early, so i == n proves the
    // whole text matched.
    if (FastPaths() && i == n && part == 2 && digits > 0 && parts[0] < 24 && parts[1] < 60 && parts[2] < 60) {
        const qint64 total = ((qint64(parts[0]) * 60 + parts[1]) * 60 + parts[2]) * 1000;
        return static_cast<double>(total) / 86400000.0;
    }
    // Other shapes, such as "7:30" or a text with a marker, and out-of-range values go to the
    // general reader, which also raises the errors. With no decimal separator given, milliseconds
    // are refused.
    return TimeOf(text, u':', std::nullopt, rs);
}

QString FormatDateTime(double date, const RegionalSettings& rs, bool julianCalendarBefore1582)
{
    // Floor keeps times before day zero on their own day: -0.25 belongs to day -1, where
    // truncation would give day 0.
    const QDate gregorian = QDate::fromJulianDay(kDayNumberOfDayZero + static_cast<qint64>(std::floor(date)));
    // 15 October 1582 is the first Gregorian day; with the flag set, the day before it is written
    // as 4 October.
    const QCalendar calendar = julianCalendarBefore1582 && gregorian < QDate(1582, 10, 15)
                                   ? QCalendar(QCalendar::System::Julian)
                                   : QCalendar();
    const QCalendar::YearMonthDay d = calendar.partsFromDate(gregorian);
    const QString& month = rs.shortMonthNames[static_cast<size_t>(d.month - 1)];
    // The in-place writing below has room for exactly four year digits, so other years take this
    // slower route.
    if (d.year < 0 || d.year > 9999)
        return QStringLiteral("%1 %2 %3").arg(d.day, 2, 10, QChar(u'0')).arg(month).arg(d.year, 4, 10, QChar(u'0'));
    // Built in place: this runs once per row of a table.
    QString out(8 + month.size(), Qt::Uninitialized);
    // The 8 covers two day digits, two spaces and four year digits. The buffer starts
    // uninitialized, so the writes must fill it exactly.
    QChar* c = out.data();
    auto digit = [](int v) { return QChar(u'0' + v % 10); };
    *c++ = digit(d.day / 10);
    *c++ = digit(d.day);
    *c++ = u' ';
    for (QChar m : month)
        *c++ = m;
    *c++ = u' ';
    *c++ = digit(d.year / 1000);
    *c++ = digit(d.year / 100);
    *c++ = digit(d.year / 10);
    *c++ = digit(d.year);
    return out;
}

}  // namespace eph
