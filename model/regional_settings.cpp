/*
 * Turns a QLocale into the settings that the conversions take as a parameter. The short date and
 * time patterns are not kept: the field order and the separators are read off them. An empty
 * decimal point or AM/PM text leaves the default, and the year comes from today's date, not from
 * the locale.
 */
#include "model/regional_settings.h"

#include <QDate>

namespace eph {

DateOrder DateOrderOf(QStringView pattern)
{
    for (QChar c : pattern) {
        switch (c.toLower().unicode()) {
        case u'd':
            return DateOrder::DMY;
        case u'm':
            return DateOrder::MDY;
        case u'y':
        case u'e':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

namespace {
// Quoted text in a pattern is literal, so it is skipped: "dd.MM.yyyy" gives '.', while "HH'h'mm"
// has no other non-letter and gives the fallback.
QChar FirstSeparator(const QString& pattern, QChar fallback)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter()) return c;
    }
    return fallback;
}
}  // namespace

RegionalSettings RegionalSettings::FromLocale(const QLocale& locale)
{
    RegionalSettings rs;
    const QString point = locale.decimalPoint();
    rs.decimalSeparator = point.isEmpty() ? QChar(u'.') : point.at(0);
    const QString datePattern = locale.dateFormat(QLocale::ShortFormat);
    rs.shortDateOrder = DateOrderOf(datePattern);
    rs.dateSeparator = FirstSeparator(datePattern, u'/');
    rs.timeSeparator = FirstSeparator(locale.timeFormat(QLocale::ShortFormat), u':');
    for (int m = 1; m <= 12; ++m)
        rs.shortMonthNames[static_cast<size_t>(m - 1)] = locale.monthName(m, QLocale::ShortFormat);
    if (!locale.amText().isEmpty()) rs.timeAmText = locale.amText();
    if (!locale.pmText().isEmpty()) rs.timePmText = locale.pmText();
    rs.currentYear = QDate::currentDate().year();
    return rs;
}

RegionalSettings RegionalSettings::System() { return FromLocale(QLocale::system()); }

}  // namespace eph
