// The dates a spreadsheet writes, read by hand as the two patterns below
// say: every text, written or random, gives the same ISO date as the
// patterns' reading, which is the rule.

#include "decode/service_readers.h"
#include "model/text_helpers.h"
#include "test_support.h"

#include <QRegularExpression>

#include <random>

using namespace eph;

namespace {

// The rule, as regular expressions: the year first, or the year last.
QString ByPatterns(QStringView field, bool monthFirst)
{
    // Both patterns number their groups alike from 4 on (hours, minutes, seconds), so the code
    // that builds the time serves either match. They are static so that the forty thousand random
    // rounds compile them once. Here only "-" parts the date and only blanks come before the time,
    // so "2024/12/25" and "2024-12-25T06:00" are refused.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: +(\\d{1,2}):(\\d{2})(?::(\\d{2}(?:\\.\\d+)?))?)?$"));
    // The two separators need not be the same, and any mix of blanks and T may come before the
    // time. The year has four digits or two: in "25/12/202" the last 2 is left over before the
    // end, so nothing matches.
    static const QRegularExpression yearLast(QStringLiteral(
        "^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}(?:\\.\\d+)?))?)?$"));
    const QString text = Trim(field).toString();
    int year = 0, month = 0, day = 0;
    QRegularExpressionMatch m = yearFirst.match(text);
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        m = yearLast.match(text);
        if (!m.hasMatch()) return QString();
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        // A two-digit year counts from 2000, so 24 gives 2024; four digits stand as written.
        year = m.captured(3).toInt() + (m.captured(3).size() == 2 ? 2000 : 0);
        month = monthFirst ? a : b;
        day = monthFirst ? b : a;
    }
    // No range is checked: "99/99/9999 99:99:99.999" gives 9999-99-99T99:99:99.999, and the reader
    // must give the same.
    QString iso = QStringLiteral("%1-%2-%3T")
                      .arg(year, 4, 10, QChar(u'0'))
                      .arg(month, 2, 10, QChar(u'0'))
                      .arg(day, 2, 10, QChar(u'0'));
    if (m.captured(4).isEmpty()) return iso + QStringLiteral("00:00:00");
    // "6:05" gives "06:05:"; the pattern already holds the minutes to two digits, so they are
    // copied as text, as are the seconds with their decimals.
    iso += QStringLiteral("%1:%2:").arg(m.captured(4).toInt(), 2, 10, QChar(u'0')).arg(m.captured(5));
    return iso + (m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6));
}

TEST(SpreadsheetDateTest, ReadsAsThePatternsSay)
{
    const char* const written[] = {
        "25/12/2024", "25/12/2024 00:00", "25/12/2024 6:05", "12/25/2024 06:05:07", "25.12.24", "1-2-2024",
        "25/12/2024T06:00", "25/12/2024 T 06:00:00.5", "2024-12-25", "2024-12-25 06:00", "2024-1-5 6:00:00.125",
        "  25/12/2024  ", "25/12/2024 06:00:", "25/12/2024 06:0", "25/12/202", "125/12/2024", "25/123/2024",
        "2024-12-251", "2024-12-25T06:00", "2024/12/25", "25/12/2024 06:00:00.", "25/12/2024 06:00:000",
        "25/12/24 123:00", "", "x", "25/12/2024 06:00 ", "2024-012-25", "99/99/9999 99:99:99.999",
    };
    for (const char* text : written) {
        SCOPED_TRACE(text);
        for (bool monthFirst : {false, true})
            EXPECT_EQ(SpreadsheetDate(QString::fromUtf8(text), monthFirst), ByPatterns(QString::fromUtf8(text), monthFirst));
    }
    // Random texts of the characters dates are made of.
    std::mt19937 random(11);
    // Seventeen characters, drawn by index 0 to 16, which leaves out the closing null; the 2
    // stands twice and so comes up twice as often.
    const char16_t alphabet[] = u"0123456789/.-T: 2";
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 24)(random);
        for (int k = 0; k < length; ++k)
            text.append(QChar(alphabet[std::uniform_int_distribution<int>(0, 16)(random)]));
        // An assertion, so the first text that differs ends the test and is printed.
        ASSERT_EQ(SpreadsheetDate(text, round % 2 == 0), ByPatterns(text, round % 2 == 0)) << text.toStdString();
    }
    // And texts shaped like dates, so that most read.
    for (int round = 0; round < 20000; ++round) {
        auto digits = [&](int most) {
            QString d;
            // The count starts at zero, so a part may be empty or one digit too long, which both
            // readings must refuse alike.
            const int n = std::uniform_int_distribution<int>(0, most)(random);
            for (int k = 0; k < n; ++k)
                d.append(QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(random)));
            return d;
        };
        const QString seps = QStringLiteral("/.-");
        auto sep = [&] { return seps[std::uniform_int_distribution<int>(0, 2)(random)]; };
        // One round in three puts the part of up to five digits first, as a year; the others put
        // it last.
        QString text = round % 3 == 0 ? digits(5) + u'-' + digits(3) + u'-' + digits(3)
                                      : digits(3) + sep() + digits(3) + sep() + digits(5);
        if (round % 2) text += (round % 4 == 1 ? u' ' : u'T') + digits(3) + u':' + digits(3);
        if (round % 5 == 0) text += u':' + digits(3) + (round % 10 == 0 ? u'.' + digits(3) : QString());
        ASSERT_EQ(SpreadsheetDate(text, round % 2 == 0), ByPatterns(text, round % 2 == 0)) << text.toStdString();
    }
}

}  // namespace
