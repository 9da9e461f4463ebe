// The table a service's reader writes: its text, the values it takes out
// or rewrites (a NUL, sexagesimal parts), and the words and parts its
// readers cut lines into.

#include "decode/service_table.h"
#include "reading_support.h"

using namespace eph;
using eph::test::French;

namespace {
// The tab table's text takes values of every length as they are, after
// what it holds, through its growth and after it is taken.
TEST(ServicesTest, GrowingTextKeepsWhatIsAppended)
{
    std::u16string source;
    for (int k = 0; k < 300; ++k)
        source.push_back(static_cast<char16_t>(u'A' + k % 50));
    GrowingText text;
    std::u16string expected;
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t from = 0; from < 5; ++from) {
            text.append(source.data() + from, length);
            expected.append(source, from, length);
            text.push_back(u'|');
            expected.push_back(u'|');
        }
    }
    ASSERT_EQ(text.View(), QStringView(expected));
    const GrowingText copy = text;
    EXPECT_EQ(copy.View(), QStringView(expected));
    const QString taken = text.Take();
    EXPECT_EQ(QStringView(taken), QStringView(expected));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(copy.View(), QStringView(expected));
}

// A NUL inside a value, which the tab table's splitter would take for the
// line's end, is taken out of the value, whether the text is read as it
// was cut (where a text without NUL is not searched for one) or line by
// line: the table is the one the text without it gives.
TEST(ServicesTest, ANulInAValueIsTakenOut)
{
    const QString miriade = QStringLiteral(
        "# Flag: 1\n"
        "# Solar system object ephemeris by IMCCE/OBSPM/CNRS\n"
        "# Planet : 5 Jupiter\n"
        "#      Date UTC            Longitude          Latitude         Dhelio       VMag\n"
        "#                          o  '  \"            o  '  \"          au           mag\n"
        "  2016-03-01T00:00:00.00   +163 27 14.2311   +01 12  3.511    5.01@2345678   -2.41\n"
        "  2016-03-01T12:00:00.00   +163 24  0.0000   -00 30  0.000    5.012345999   -2.4@1\n");
    const QString horizons = QStringLiteral(
        "Target body name: Mars (499)                      {source: mar097}\n"
        "*******************************************************************************\n"
        " Date__(UT)__HR:MN, , , R.A._(ICRF), DEC_(ICRF), APmag, S-brt, delta, deldot, S-O-T,/r, S-T-O,\n"
        "*******************************************************************************\n"
        "$$SOE\n"
        " 2024-Dec-25 00:00, , , 08 00 12.35, +24 31 1@2.0, -0.82, 4.1, 0.64891234, -12.1, 147.25,/L, 21.34,\n"
        " 2024-Dec-25 06:00, *, , 07 56 54.347, -00 31 55.25, -0.8@1, 4.1, 0.64768234, -12.1, 147.62,/L, 21.23,\n"
        "$$EOE\n");
    for (const QString& text : {miriade, horizons}) {
        SCOPED_TRACE(text.left(20).toStdString());
        const QString withNul = QString(text).replace(u'@', QChar(0));
        const QString without = QString(text).remove(u'@');
        auto read = [](TextLines lines) {
            Acquisition acq;
            const AnalysisReport report = AnalyseMemo(lines, acq, French());
            EXPECT_TRUE(acq.AcqFaite) << report.messages.value(0).Full().toStdString();
            return BuildTransferDocument(acq, AngleUnit::Degrees, French());
        };
        const QString expected = read(TextLines(without));
        EXPECT_EQ(read(TextLines(withNul)), expected);
        EXPECT_EQ(read(TextLines(LinesOfText(withNul))), expected);
    }
}

// The services' sexagesimal values rewritten for the row reader: parts
// between blanks or colons, no sign before the hours, three parts at most
// for degrees.
TEST(ServicesTest, SexagesimalValuesRewritten)
{
    using namespace std::string_literals;
    struct Case {
        std::u16string value;
        ValueForm form;
        std::u16string written;
    };
    const Case cases[] = {
        {u"8 00 12.34", ValueForm::Hours, u"8:00:12.34"},
        {u"+08:00:12", ValueForm::Hours, u"08:00:12"},
        {u"  -02 42 24 ", ValueForm::Degrees, u"-02°42'24\""},
        {u"1 2 3 4", ValueForm::Degrees, u"1°2'3\""},
        {u"1 2 3 4", ValueForm::Hours, u"1:2:3:4"},
        {u"+ 5", ValueForm::Hours, u":5"},
        {u"::", ValueForm::Hours, u""},
        {u"12::30", ValueForm::Degrees, u"12°30'"},
        // a NUL is no blank: it stays in its part
        {u"a\0b 1"s, ValueForm::Hours, u"a\0b:1"s},
        // three parts between single spaces, the usual value, and the
        // shapes around it
        {u"+24 31 12.00", ValueForm::Degrees, u"+24°31'12.00\""},
        {u"-0 30 00", ValueForm::Degrees, u"-0°30'00\""},
        {u"+8 00 12.3456", ValueForm::Hours, u"8:00:12.3456"},
        {u"+ 8 00", ValueForm::Hours, u":8:00"},
        {u"+ 8 00", ValueForm::Degrees, u"+°8'00\""},
        {u"8  00 12", ValueForm::Degrees, u"8°00'12\""},
        {u"8 00 12 5", ValueForm::Degrees, u"8°00'12\""},
        {u"8 00\t12", ValueForm::Hours, u"8:00:12"},
        {u"8 0:0 12", ValueForm::Hours, u"8:0:0:12"},
        {u"8 00 12" + std::u16string(50, u'5'), ValueForm::Hours, u"8:00:12" + std::u16string(50, u'5')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.value).toStdString());
        GrowingText out;
        out.push_back(u'x');
        AppendSexagesimal(out, QStringView(c.value), c.form);
        EXPECT_EQ(out.View(), QStringView(u"x" + c.written));
    }
}

// Random values of every length around the usual one, from the characters
// that part them or sit beside the parts, rewritten as the plain rule
// writes them: the parts between blanks and colons, each as AppendHoursText
// or AppendDegreesText writes it.
TEST(ServicesTest, SexagesimalValuesOfEveryShapeRewrittenAsTheirParts)
{
    const char16_t pool[] = {u'1', u'2', u' ', u' ', u' ', u':', u'+', u'-', u'.', u'\t', 0, u'\x1F', u'\x21', u'é'};
    eph::test::XorShift next{271828};
    for (int run = 0; run < 20000; ++run) {
        const int length = static_cast<int>(next() % 22);
        std::u16string value;
        for (int k = 0; k < length; ++k)
            value.push_back(pool[next() % std::size(pool)]);
        // Mostly the usual shape, "digits space digits space digits".
        if (run % 2 == 0 && length > 4) {
            for (char16_t& c : value)
                if (c == u':' || c == u'\t' || c == 0 || c == u'\x1F') c = u'7';
        }
        std::vector<QStringView> parts;
        for (size_t i = 0; i < value.size();) {
            auto parting = [&](size_t k) { return value[k] == u':' || (value[k] >= 1 && value[k] <= 32); };
            if (parting(i)) {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < value.size() && !parting(i))
                ++i;
            parts.emplace_back(value.data() + start, static_cast<qsizetype>(i - start));
        }
        for (const ValueForm form : {ValueForm::Hours, ValueForm::Degrees}) {
            GrowingText expected, out;
            expected.push_back(u'x');
            out.push_back(u'x');
            if (form == ValueForm::Hours)
                AppendHoursText(expected, parts.data(), static_cast<qsizetype>(parts.size()));
            else
                AppendDegreesText(expected, parts.data(), static_cast<qsizetype>(parts.size()));
            AppendSexagesimal(out, QStringView(value), form);
            ASSERT_EQ(out.View(), expected.View()) << "run " << run << ", form " << static_cast<int>(form);
        }
    }
}

// A row's words and its parts between commas, in every shape: short
// values and long rows, NULs (no blanks: part of a word), characters above
// 0x7FFF, against the plain rules.
TEST(ServicesTest, WordsAndPartsOfEveryShape)
{
    const char16_t pool[] = {u'a', u'7', u',', u'\t', u' ', u'\r', 0, u'\x1F', u'\x21', u'é', 0x8000, 0xFFFF};
    eph::test::XorShift next{12345};
    std::vector<QStringView> words, parts;
    for (int run = 0; run < 4000; ++run) {
        const int length = static_cast<int>(next() % 90);
        QString line;
        for (int k = 0; k < length; ++k)
            line.append(QChar(pool[next() % std::size(pool)]));
        QStringList expectedWords, expectedParts;
        for (qsizetype i = 0; i < line.size();) {
            auto blank = [&](qsizetype k) { return line[k].unicode() >= 1 && line[k].unicode() <= 32; };
            if (blank(i)) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            while (i < line.size() && !blank(i))
                ++i;
            expectedWords.append(line.sliced(start, i - start));
        }
        expectedParts = line.split(u',');
        Words(line, words);
        SplitAt(line, u',', parts);
        auto strings = [](const std::vector<QStringView>& views) {
            QStringList out;
            for (QStringView v : views)
                out.append(v.toString());
            return out;
        };
        ASSERT_EQ(strings(words), expectedWords) << "run " << run;
        ASSERT_EQ(strings(parts), expectedParts) << "run " << run;
    }
}

}  // namespace
