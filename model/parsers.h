#pragma once
// Integers, reals, dates and times read from texts under the user's
// regional settings, and the one date text written back. A text that does
// not convert raises ConversionError with the French message of its kind
// ("'x' n'est pas une date correcte"...).

#include "model/regional_settings.h"

#include <QString>
#include <QStringView>

#include <charconv>

namespace eph {

// Decimal, or hexadecimal after "$", "x" or "0x", in the 32-bit range;
// leading blanks (codes 1 to 32) are skipped, nothing may follow.
qint32 StrToInt(QStringView text);

// Real numbers are read into the extended type, as the original run-time
// library reads them; the decimal separator is the user's.
long double StrToFloat(QStringView text, const RegionalSettings& rs);

// Reads a real written with either decimal mark: the first "." (or ",")
// is taken for the user's separator.
long double StrToFloatLocal(QStringView text, const RegionalSettings& rs);

// Whether `text` is one real as tables write them, with either decimal
// mark: blanks around it, a sign, digits with perhaps one "." or ",", an
// exponent ("1.5E-3"). What StrToFloatLocal reads, the range aside.
inline bool IsRealText(QStringView text)
{
    // Every value a table passes on goes through here: one pass over its
    // characters, inlined where it is asked.
    const char16_t* s = text.utf16();
    qsizetype i = 0, n = text.size();
    while (i < n && s[i] <= u' ')
        ++i;
    while (n > i && s[n - 1] <= u' ')
        --n;
    auto isDigit = [](char16_t c) { return static_cast<unsigned>(c - u'0') < 10u; };
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    const qsizetype mantissa = i;
    while (i < n && isDigit(s[i]))
        ++i;
    qsizetype digits = i - mantissa;
    if (i < n && (s[i] == u'.' || s[i] == u',')) {
        const qsizetype point = ++i;
        while (i < n && isDigit(s[i]))
            ++i;
        digits += i - point;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        const qsizetype exponent = i;
        while (i < n && isDigit(s[i]))
            ++i;
        if (i == exponent) return false;
    }
    return i == n;
}

// std::from_chars for an x87 extended real, correctly rounded on every
// platform: mingw-w64's library reads a long double only to a double's
// precision and range, so there its own correct reader stands in.
std::from_chars_result ReadLongDouble(const char* first, const char* last, long double& value);

// 30 December 1899, the day zero of the dates, counted two ways that
// differ by half a day: the day number QDate counts in (the Julian date at
// noon of that day), and the astronomers' Julian date at its midnight, 0 h,
// which the services' files write.
inline constexpr qint64 kDayNumberOfDayZero = 2415019;
inline constexpr long double kJulianDateOfDayZeroMidnight = 2415018.5L;

// Dates as days since 30 December 1899. The first form follows the user's
// short date order and separator; the second takes them as parameters (the
// decoder always builds day/month/year texts with "/").
double StrToDate(QStringView text, const RegionalSettings& rs);
double StrToDate(QStringView text, DateOrder order, QChar separator, const RegionalSettings& rs);

// Times as fractions of a day; the separator is the user's or a parameter.
double StrToTime(QStringView text, const RegionalSettings& rs);
double StrToTime(QStringView text, QChar separator, const RegionalSettings& rs);

// The time texts the decoder builds itself: hours:minutes:seconds with ":"
// and whole seconds, whatever the user's settings. A fraction is never part
// of them (the decoder reads it apart), so a "," or "." there is an error
// under every locale.
double StrToClockTime(QStringView text, const RegionalSettings& rs);

// The date written "dd mmm yyyy" with the user's abbreviated month name;
// with julianCalendarBefore1582, a day before 15 October 1582 is written in
// the Julian calendar, as astronomers' tables write it.
QString FormatDateTime(double date, const RegionalSettings& rs, bool julianCalendarBefore1582 = false);

}  // namespace eph
