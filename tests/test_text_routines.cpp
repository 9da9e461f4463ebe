/*
 * Checks the small text routines that turn a line of a file into fields, numbers, angles, times
 * and repaired characters. Most tests run a table of inputs through one routine and compare the
 * exact text that comes back, odd inputs included, so the tables also fix what happens to
 * malformed values. Routines that depend on regional settings are given French or English ones,
 * which decide the decimal mark. The accent repair is checked twice: on chosen lines, and against
 * a slower version written here, over generated texts.
 */
#include "decode/text_routines.h"
#include "test_support.h"

#include <cstdint>
#include <iterator>
#include <vector>

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

// Uses a new list for each call, so no case can inherit fields from the one before. Reuse of a
// list has its own test below.
QStringList Split(const QString& line, QChar separator)
{
    FieldList list;
    SplitLine(line, separator, list);
    return list.toStringList();
}

TEST(SplitLineTest, CutsFieldsAtSeparatorsAndBlanks)
{
    struct Case {
        const char* name;
        QString line;
        QChar separator;
        QStringList fields;
    };
    // A separator at the very end opens one more, empty field ("a;b;" gives three), but blanks
    // after it cancel that field ("a;   " gives one). With a tab, runs collapse, so an empty cell
    // is lost unless it is quoted. The NUL case passes its length because the text would otherwise
    // end at the NUL before reaching the routine.
    const Case cases[] = {
        // semicolon
        {"blank ends a field too", "a b;c", u';', {"a", "b", "c"}},
        {"empty field between separators", "a;;b", u';', {"a", "", "b"}},
        {"separator at the very end", "a;b;", u';', {"a", "b", ""}},
        {"separator then blanks at the end", "a;   ", u';', {"a"}},
        {"leading blanks skipped", "  a ; b", u';', {"a", "b"}},
        {"empty line", "", u';', {}},
        {"blank line", " \t ", u';', {}},
        // quotes
        {"quoted field keeps its blank", "\"a b\";c", u';', {"a b", "c"}},
        {"doubled quote stands for one", "\"a\"\"b\";c", u';', {"a\"b", "c"}},
        {"two doubled quotes", "\"\"\"x\"\"\"", u';', {"\"x\""}},
        {"no closing quote runs to the end", "\"a;b c", u';', {"a;b c"}},
        {"quoted empty field", "\"\";x", u';', {"", "x"}},
        {"quoted heading with a trailing blank", "\"RA (deg)\";Date", u';', {"RA (deg)", "Date"}},
        // comma
        {"comma", "1,2, 3", u',', {"1", "2", "3"}},
        // tab: the separator is a blank and is swallowed with them
        {"two tabs make one separation", "a\t\tb", u'\t', {"a", "b"}},
        {"leading tab gives nothing", "\tdeg\tdeg", u'\t', {"deg", "deg"}},
        {"trailing tab gives nothing", "a\t", u'\t', {"a"}},
        {"quoted empty is the only empty field", "\"\"\tb", u'\t', {"", "b"}},
        // blank
        {"runs of blanks", "  12  34 5 ", u' ', {"12", "34", "5"}},
        // a NUL ends the line
        {"NUL", QString::fromUtf16(u"a;b\u0000c;d", 8), u';', {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(c.line, c.separator), c.fields);
    }
}

TEST(SplitLineTest, ReusedListAndListError)
{
    FieldList list;
    const QString first = QStringLiteral("\"a\"\"b\";c;d");
    SplitLine(first, u';', list);
    ASSERT_EQ(list.count(), 3);
    const QString second = QStringLiteral("x");
    // The second split must replace the fields of the first, not add to them: the count goes from
    // 3 to 1. Index 1, valid a moment ago, then has to raise the error, as a negative index does.
    SplitLine(second, u';', list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), u"x");
    EXPECT_CONVERSION_ERROR(list.at(1), "Index de liste hors limites (1)");
    EXPECT_CONVERSION_ERROR(list.at(-1), "Index de liste hors limites (-1)");
}

TEST(StrToFloatLocalTest, TakesEitherDecimalMark)
{
    // 1.5 is exact in binary, so the results can be compared without a tolerance.
    EXPECT_EQ(StrToFloatLocal(u"1.5", French()), 1.5L);
    EXPECT_EQ(StrToFloatLocal(u"1,5", French()), 1.5L);
    EXPECT_EQ(StrToFloatLocal(u"1,5", English()), 1.5L);
    EXPECT_EQ(StrToFloatLocal(u"1.5", English()), 1.5L);
    // only the first mark is replaced, and the message shows the text read
    EXPECT_CONVERSION_ERROR(StrToFloatLocal(u"1.5.3", French()), "'1,5.3' n'est pas une valeur en virgule flottante correcte");
    EXPECT_CONVERSION_ERROR(StrToFloatLocal(u"1,5,3", English()), "'1.5,3' n'est pas une valeur en virgule flottante correcte");
}

TEST(DegMinSecToStrTest, SignComesFromTheDegreesText)
{
    // "-0" converts to the integer 0, which has no sign, so the minus has to be taken from the
    // text. Otherwise -0° 30' would come out as +0,5.
    EXPECT_EQ(DegMinSecToStr(u"-0", u"30", u"0", French()), u"-0,500000000000");
    EXPECT_EQ(DegMinSecToStr(u"-12", u"30", u"36", French()), u"-12,510000000000");
    // 1 + 0.5/3600 is 1.000138888888..., and the expected text ends in 890, not 889: it keeps
    // twelve significant digits, then fills up to twelve decimals with zeros.
    EXPECT_EQ(DegMinSecToStr(u"1", u"0", u"0.5", English()), u"1.000138888890");
    // the first bad text is the one reported
    EXPECT_CONVERSION_ERROR(DegMinSecToStr(u"a", u"b", u"c", French()), "'a' n'est pas une valeur entière correcte");
    EXPECT_CONVERSION_ERROR(DegMinSecToStr(u"1", u"b", u"c", French()), "'b' n'est pas une valeur entière correcte");
    EXPECT_CONVERSION_ERROR(DegMinSecToStr(u"1", u"2", u"c", French()), "'c' n'est pas une valeur en virgule flottante correcte");
}

TEST(ConvertAngleTest, ReadsDegreesMinutesSeconds)
{
    struct Case {
        const char* text;
        const char* expected;  // under French settings
    };
    // Missing degrees count as zero: "30'" gives 0,5. The comma in "56,7" discards the 56, so the
    // seconds are 7 and the result is 12 + 34/60 + 7/3600 = 12,5686111111. Without a closing mark
    // the 56.7 is lost and 12 + 34/60 remains. A Unicode prime closes nothing either, so there
    // even the minutes go.
    const Case cases[] = {
        {"12°34'56.7\"", "12,582416666700"},
        {"-0°30'", "-0,500000000000"},
        {"+12°00'00\"", "12,000000000000"},
        {"-12°30'36\"", "-12,510000000000"},
        {"45.5", "45.5"},            // no marker: unchanged
        {"-12 34 56", "-12 34 56"},  // no marker: unchanged
        {"30'", "0,500000000000"},
        // a comma inside a number empties the buffer
        {"12°34'56,7\"", "12,568611111100"},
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
    // A degree sign with nothing before it is an error, whereas the "30'" above, with no degree
    // sign at all, is accepted.
    EXPECT_CONVERSION_ERROR(ConvertAngle(u"°30'", French()), "'' n'est pas une valeur entière correcte");
    EXPECT_CONVERSION_ERROR(ConvertAngle(u"1°2'5.5.5\"", French()), "'5,5.5' n'est pas une valeur en virgule flottante correcte");
}

TEST(NormaliseTimeTest, BuildsHoursMinutesSeconds)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A blank turns into a colon and a pair of blanks into a colon and a zero, so "5  7" becomes
    // 5:07. With fewer than two colons, "0:" is put in front once: "34:56" gives 0:34:56, but "7"
    // gives 0:7 and not 0:0:7. The text stops at its first point, so "1.2.3" is treated as "1".
    const Case cases[] = {
        {"12 34 56.78", "12:34:56"}, {"5  7", "0:5:07"},    {"34:56", "0:34:56"}, {"12:34:56", "12:34:56"},
        {"7", "0:7"},                {" 7", "0::7"},        {"", "0:"},           {"6:45:08.9", "6:45:08"},
        {"1.2.3", "0:1"},            {"1 2 3 4", "1:2:3:4"}, {"1   2", "1:0:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NormaliseTime(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

TEST(SplitDateTimeTest, WritesDayMonthYearAndTime)
{
    struct Case {
        const char* token;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"2024-12-25T06:00:00.500", "25/12/2024", "06:00:00"},  // fraction dropped
        {"2024-12-25T06:00:00", "25/12/2024", "06:00:00"},
        {"2024-12T06:00", "12", "06:00"},                    // year-month keeps the month only
        {"25/12/2024T1:2:3", "25/12/2024", "1:2:3"},
        {"T", "", ""},
        {"2024-12-25", "before", "before"},                  // no T: nothing changes
        {"", "before", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        AnalysisRun run;
        // Both texts start with a marker, so that a token that empties them ("T") can be told from
        // one that leaves them alone.
        run.DateText = run.TimeText = QStringLiteral("before");
        SplitDateTime(QString::fromUtf8(c.token), run);
        EXPECT_EQ(run.DateText, QString::fromUtf8(c.date));
        EXPECT_EQ(run.TimeText, QString::fromUtf8(c.time));
    }
}

TEST(RepairTest, StripsNulsAndMendsAccentsOverSeveralPasses)
{
    // The length 4 counts both NULs, the one inside and the one at the end.
    EXPECT_EQ(StripNulChars(QString::fromUtf16(u"a\u0000b\u0000", 4)), u"ab");

    // Each text as it reads when UTF-8 bytes were taken as Windows-1252.
    auto misread = [](const char* utf8) {
        const QByteArray bytes(utf8);
        QString s;
        for (char b : bytes) {
            // char may be signed, and a byte such as C3 would then be negative and give a wrong
            // character.
            const auto u = static_cast<unsigned char>(b);
            // the three Windows-1252 characters the table uses above 0x7F
            s += u == 0x80 ? QChar(0x20AC) : u == 0x93 ? QChar(0x201C) : u == 0x89 ? QChar(0x2030) : QChar(u);
        }
        return s;
    };
    // "éé" holds the same sequence twice, so replacing only one occurrence would leave half of it.
    // The dash and the primes come back as plain "-", ' and ", not as the original characters.
    QStringList lines{misread("éé"), misread("è é – É ° ′ ″"), QStringLiteral("plain"), misread("Déclinaison (°)"),
                      QString()};
    RepairAccents(lines);
    EXPECT_EQ(lines, (QStringList{"éé", "è é - É ° ' \"", "plain", "Déclinaison (°)", ""}));
    // Other characters read wrongly stay as they are.
    QStringList greek{misread("α")};
    RepairAccents(greek);
    EXPECT_EQ(greek[0], misread("α"));
}

}  // namespace

namespace {

// The mending as its rule states it: passes that each replace the first
// occurrence of every sequence, in order, until a pass changes nothing.
QString RepairByPasses(QString line)
{
    // The order counts: within a pass each sequence sees the line as the ones before it left it.
    const QList<QPair<QString, QString>> table = {
        {QString::fromUtf16(u"\u00C3\u00A8"), QString::fromUtf16(u"\u00E8")},
        {QString::fromUtf16(u"\u00C3\u00A9"), QString::fromUtf16(u"\u00E9")},
        {QString::fromUtf16(u"\u00E2\u20AC\u201C"), QStringLiteral("-")},
        {QString::fromUtf16(u"\u00C3\u2030"), QString::fromUtf16(u"\u00C9")},
        {QString::fromUtf16(u"\u00C2\u00B0"), QString::fromUtf16(u"\u00B0")},
        {QString::fromUtf16(u"\u00E2\u20AC\u00B2"), QStringLiteral("'")},
        {QString::fromUtf16(u"\u00E2\u20AC\u00B3"), QStringLiteral("\"")},
    };
    // Begins as changed so that at least one pass runs. It must end, because each replacement puts
    // one character in place of two or three and so shortens the line.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& [sequence, replacement] : table) {
            const qsizetype at = line.indexOf(sequence);
            if (at < 0) continue;
            line.replace(at, sequence.size(), replacement);
            changed = true;
        }
    }
    return line;
}

TEST(RepairTest, OneSweepMendsAsRepeatedPassesDo)
{
    // Texts drawn from the characters the sequences are made of.
    const char16_t alphabet[] = {0x00C3, 0x00A8, 0x00A9, 0x00E2, 0x20AC, 0x201C, 0x2030,
                                 0x00C2, 0x00B0, 0x00B2, 0x00B3, u'a', u'-'};
    // The fixed seed gives the same texts on every run, so a failure can be repeated. It must not
    // be zero, since shifts and exclusive ors would then yield zero for ever.
    eph::test::XorShift next{88172645463325252ull};
    for (int i = 0; i < 20000; ++i) {
        QString line;
        // From 0 to 23 characters, so empty lines are drawn too.
        const int length = static_cast<int>(next() % 24);
        for (int j = 0; j < length; ++j)
            line += QChar(alphabet[next() % std::size(alphabet)]);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(RepairLine(line), RepairByPasses(line));
    }
    // A degree sign mended again and again: Â...Â° gives °.
    EXPECT_EQ(RepairLine(QString(5, QChar(0x00C2)) + QChar(0x00B0)), u"°");
}

}  // namespace
