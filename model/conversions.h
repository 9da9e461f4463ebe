#pragma once
// Conversions between texts and numbers under a set of regional settings.
// The texts they produce are written as they stand into the document that
// the analysis program reads, so their forms are part of that format.
//
// Every conversion takes its settings as a parameter: nothing here reads
// the system locale by itself, so tests and the converter are deterministic.

#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <exception>

namespace eph {

// The one error raised by a conversion (and by a list index outside a row's
// fields). It carries the French message shown to the user.
class ConversionError : public std::exception {
public:
    explicit ConversionError(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// "Index de liste hors limites (i)".
QString ListIndexMessage(qsizetype index);

enum class DateOrder { DMY, MDY, YMD };

struct RegionalSettings {
    QChar DecimalSeparator = u'.';
    DateOrder ShortDateOrder = DateOrder::MDY;
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    std::array<QString, 12> ShortMonthNames;
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // One- and two-digit years fall within [CurrentYear - window,
    // CurrentYear - window + 99].
    int TwoDigitYearCenturyWindow = 50;
    // Taken when a date gives only day and month, and for the year window.
    int CurrentYear = 2000;

    static RegionalSettings FromLocale(const QLocale& locale);
    // The user's own settings (the system locale, this year).
    static RegionalSettings System();
};

// Order given by the first of the letters d, m, y (or e, for the year) in a
// short date pattern; month-day-year when none occurs.
DateOrder DateOrderOf(QStringView pattern);

qint32 StrToInt(QStringView text);

// Real numbers are read into the extended type, as the original run-time
// library reads them.
long double StrToFloat(QStringView text, const RegionalSettings& rs);

// General format, 15 significant digits, halves away from zero.
QString FloatToStr(long double value, const RegionalSettings& rs);
QString FloatToStr(double value, const RegionalSettings& rs);

// Fixed format with precision 12 and 12 digits: rounded to 12 significant
// digits or 12 decimals, whichever keeps fewer, written with 12 decimals.
QString FloatToStrF(long double value, const RegionalSettings& rs);

// Dates as days since 30 December 1899. The first form follows the user's
// short date order and separator; the second takes them as parameters (the
// decoder always builds day/month/year texts with "/").
double StrToDate(QStringView text, const RegionalSettings& rs);
double StrToDate(QStringView text, DateOrder order, QChar separator, const RegionalSettings& rs);

// Times as fractions of a day; the separator is the user's or a parameter.
double StrToTime(QStringView text, const RegionalSettings& rs);
double StrToTime(QStringView text, QChar separator, const RegionalSettings& rs);

// The date written "dd mmm yyyy" with the user's abbreviated month name.
QString FormatDateTime(double date, const RegionalSettings& rs);

// ASCII letters only; accented and Greek letters stay as they are.
QString UpperCase(QStringView text);
// Removes leading and trailing characters whose code is 32 or less.
QStringView Trim(QStringView text);
// 1-based position of the first occurrence, 0 when absent.
qsizetype Pos(QStringView pattern, QStringView text);

}  // namespace eph
