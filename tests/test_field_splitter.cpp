#include "decode/field_splitter.h"
#include "test_support.h"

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
