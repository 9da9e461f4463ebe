#include "decode/field_splitter.h"
#include "test_support.h"

#include <cstdint>
#include <iterator>

using namespace eph;

namespace {

QStringList Split(const QString& line, QChar separator)
{
    FieldList list;
    SplitLine(line, separator, list);
    return list.ToStringList();
}

TEST(SplitLineTest, CutsFieldsAtSeparatorsAndBlanks)
{
    struct Case {
        const char* name;
        QString line;
        QChar separator;
        QStringList fields;
    };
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
        {"NUL on a tab line, far on", QString::fromUtf16(u"abcdefghijklmnopqrs\tb\u0000c\td", 25), u'\t',
         {"abcdefghijklmnopqrs", "b"}},
        {"quote on a tab line, far on", "abcdefghijklmnopqrs\t\"x\ty\"\tz", u'\t', {"abcdefghijklmnopqrs", "x\ty", "z"}},
        // fields longer than the eight characters tested at a time, ending
        // at every place of a block
        {"long fields", "2024-12-25T00:00:00.000;+24°31'12.00\";0.648912345\t1.523456789 x", u';',
         {"2024-12-25T00:00:00.000", "+24°31'12.00\"", "0.648912345", "1.523456789", "x"}},
        {"long fields, the NUL far on", QString::fromUtf16(u"abcdefghijkl;mnopqrstu\u0000vwxyz;z", 30), u';',
         {"abcdefghijkl", "mnopqrstu"}},
        {"control characters end a long field", QString::fromUtf16(u"abcdefghij\u001Fklmnopqrstuvw\u0001x", 26),
         u';', {"abcdefghij", "klmnopqrstuvw", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Split(c.line, c.separator), c.fields);
        // counted without being kept, and through a list cut short
        EXPECT_EQ(CountFields(c.line, c.separator), c.fields.size());
        FieldList first;
        SplitLine(c.line, c.separator, first, 1);
        EXPECT_EQ(FieldCount(first, 1, c.separator), c.fields.size());
    }
}

// Lines cut at tabs or spaces are the tables' usual case and go sixteen
// characters at a time: every length, every place of a field's ends in a
// block, characters above 0x7FFF, quotes inside fields, with and without a
// limit, against the plain rule (the fields are the runs of characters
// above 32, up to a NUL). A line known to hold no NUL is cut alike without
// the search for one.
TEST(SplitLineTest, BlankSeparatedLinesOfEveryShape)
{
    const char16_t pool[] = {u'a', u'7', u'"', u'\t', u' ', u'\r', u'\x1F', u'\x21',
                             u'é', u'°', 0x2003, 0x8000, 0xD83D, 0xFFFF, 0};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int run = 0; run < 4000; ++run) {
        const int length = static_cast<int>(next() % 70);
        // a NUL in a third of the lines at most
        const size_t kinds = std::size(pool) - (run % 3 == 0 ? 0 : 1);
        QString line;
        for (int k = 0; k < length; ++k)
            line.append(QChar(pool[next() % kinds]));
        const qsizetype limits[] = {-1, 1, 3, kFieldLimit};
        const qsizetype limit = limits[next() % std::size(limits)];
        const qsizetype nul = line.indexOf(QChar(0));
        const QString cut = nul < 0 ? line : line.first(nul);
        QStringList expected;
        for (qsizetype i = 0; i < cut.size() && (limit < 0 || expected.size() < limit);) {
            if (cut[i].unicode() <= 32) {
                ++i;
                continue;
            }
            if (cut[i] == u'"') {
                // a quoted field: the general splitter's rules, checked
                // above (with no ';' in the line, ';' cuts it alike)
                expected = Split(cut, u';');
                if (limit >= 0) expected = expected.first(std::min(limit, expected.size()));
                break;
            }
            const qsizetype start = i;
            while (i < cut.size() && cut[i].unicode() > 32)
                ++i;
            expected.append(cut.sliced(start, i - start));
        }
        for (const QChar separator : {QChar(u'\t'), QChar(u' ')}) {
            FieldList list;
            SplitLine(line, separator, list, limit);
            ASSERT_EQ(list.ToStringList(), expected) << "run " << run << ", limit " << limit;
            if (nul < 0) {
                SplitLine(line, separator, list, limit, false);
                ASSERT_EQ(list.ToStringList(), expected) << "run " << run << ", limit " << limit;
            }
        }
    }
}

TEST(SplitLineTest, ReusedListAndListError)
{
    FieldList list;
    const QString first = QStringLiteral("\"a\"\"b\";c;d");
    SplitLine(first, u';', list);
    ASSERT_EQ(list.count(), 3);
    const QString second = QStringLiteral("x");
    SplitLine(second, u';', list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), u"x");
    EXPECT_CONVERSION_ERROR(list.at(1), "Index de liste hors limites (1)");
    EXPECT_CONVERSION_ERROR(list.at(-1), "Index de liste hors limites (-1)");
}

}  // namespace
