#pragma once
// The user's regional settings, as the conversions need them: decimal
// separator, short date order and separators, abbreviated month names,
// AM/PM markers and the two-digit-year window. Every conversion takes them
// as a parameter, so nothing below the window reads the system locale by
// itself and tests and the converter are deterministic.

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>

namespace eph {

enum class DateOrder { DMY, MDY, YMD };

struct RegionalSettings {
    QChar decimalSeparator = u'.';
    DateOrder shortDateOrder = DateOrder::MDY;
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    std::array<QString, 12> shortMonthNames;
    QString timeAmText = QStringLiteral("AM");
    QString timePmText = QStringLiteral("PM");
    // One- and two-digit years fall within [currentYear - window,
    // currentYear - window + 99].
    int twoDigitYearWindow = 50;
    // Taken when a date gives only day and month, and for the year window.
    int currentYear = 2000;

    static RegionalSettings FromLocale(const QLocale& locale);
    // The user's own settings (the system locale, this year).
    static RegionalSettings System();
};

// Order given by the first of the letters d, m, y (or e, for the year) in a
// short date pattern; month-day-year when none occurs.
DateOrder DateOrderOf(QStringView pattern);

}  // namespace eph
