#include "decode/data_rows.h"
#include "decode/vocabulary.h"
#include "test_support.h"

using namespace eph;
using eph::test::English;
using eph::test::French;

namespace {

// A table whose header has been read: the headings (with units) named by
// the vocabulary, and the rows as the pane holds them.
struct Table {
    Acquisition acq;
    AnalysisRun run;
    QStringList lines;

    Table(const QStringList& headings, const QStringList& rows, QChar separator = u'\t')
        : lines(rows)
    {
        acq.ResetForAnalysis();
        acq.NbreVoies = static_cast<int>(headings.size());
        for (int i = 0; i < headings.size(); ++i) {
            const QStringList parts = headings[i].split(u'|');
            acq.Voie(i).Nom = parts[0];
            if (parts.size() > 1) acq.Voie(i).Unite = parts[1];
        }
        IdentifyColumns(acq);
        run.Separator = separator;
    }
    RowsRead outcome;
    // Whether the table was cut at its capacity.
    bool Read(const RegionalSettings& rs = French())
    {
        TextLines text(lines);
        PaneLines pane(text);
        outcome = ReadDataRows(acq, run, pane, rs);
        return outcome.truncated;
    }
    QString Value(int channel, int row) const { return acq.Voie(channel).Valeur[row].toString(); }
};

TEST(ReadDataRowsTest, ConvertsDatesAnglesAndRightAscension)
{
    Table t({"Date", "RA|h", "DEC|deg", "Mv"},
            {"2024-12-25T00:00:00.000\t6:45:08.9\t-0°30'\t5.5",
             "2024-12-25T06:00:00.500\t\"6 45 08\"\t12°34'56.7\"\t5.6",
             "2024-12-26T00:00:00\t6:45:08\t45.5\t-1,2",
             "",
             "2024-12-27T00:00:00\t6:45:08\t45.5\t5.8"});
    EXPECT_FALSE(t.Read());
    ASSERT_EQ(t.acq.NbreData, 3);
    EXPECT_EQ(t.run.CurrentLine, 3);
    // t: days since the first row; the half second after 06:00:00 counts
    EXPECT_EQ(t.Value(0, 0), u"0");
    EXPECT_EQ(t.Value(0, 1), u"0,250005787037037");  // 21 600.5 s exactly, rounded once
    EXPECT_EQ(t.Value(0, 2), u"1");
    EXPECT_EQ(t.acq.VoieDateTexte.Valeur[0], u"25 déc. 2024");
    EXPECT_EQ(t.acq.VoieDateTexte.Valeur[2], u"26 déc. 2024");
    // α: hours to degrees, tenths of seconds kept (0.9 s is 0.00375°), 15
    // significant digits; the blank-separated time has no fraction
    EXPECT_EQ(t.Value(1, 0), u"101,287083333333");
    EXPECT_EQ(t.Value(1, 1), u"101,283333333333");
    // units: α in degrees now, δ too since a row was sexagesimal
    EXPECT_EQ(t.acq.Voies[1].Unite, u"°");
    EXPECT_EQ(t.acq.Voies[2].Unite, u"°");
    // δ: sexagesimal to decimal degrees; a plain number stays as it is
    EXPECT_EQ(t.Value(2, 0), u"-0,500000000000");
    EXPECT_EQ(t.Value(2, 1), u"12,582416666700");
    EXPECT_EQ(t.Value(2, 2), u"45.5");
    // other sent channels: the text as split
    EXPECT_EQ(t.Value(3, 2), u"-1,2");
}

TEST(ReadDataRowsTest, WritesNumbersWithTheUsersSeparator)
{
    Table t({"Date"}, {"2024-12-25T00:00:00 extra text", "2024-12-25T06:00:00 extra text"}, u' ');
    t.Read(English());
    EXPECT_EQ(t.Value(0, 1), u"0.25");
    EXPECT_EQ(t.acq.VoieDateTexte.Valeur[0], u"25 Dec 2024");
}

TEST(ReadDataRowsTest, StopsAtTheFirstLineThatIsNotARow)
{
    struct Case {
        const char* name;
        QString stopper;
    };
    const Case cases[] = {
        {"16 characters starting with a digit", "2024-12-27T00:00"},
        {"empty line", ""},
        {"leading blank", " 2024-12-27T00:00:00"},
        {"letter", "Fin du tableau ...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t({"Date"}, {"2024-12-25T00:00:00", "2024-12-26T00:00:00", c.stopper, "2024-12-28T00:00:00"});
        t.Read();
        EXPECT_EQ(t.acq.NbreData, 2);
        EXPECT_EQ(t.run.CurrentLine, 2);
    }
    Table seventeen({"Date"}, {"2024-12-25T00:00:0"});
    seventeen.Read();
    EXPECT_EQ(seventeen.acq.NbreData, 1);
}

TEST(ReadDataRowsTest, FailuresCarryTheExactMessage)
{
    struct Case {
        const char* name;
        QStringList headings;
        QStringList rows;
        const char* message;
    };
    const Case cases[] = {
        {"bad date", {"Date"}, {"2024-13-25T00:00:00"}, "'25/13/2024' n'est pas une date correcte"},
        {"bad time", {"Date"}, {"2024-12-25T25:00:00"}, "'25:00:00' n'est pas une heure correcte"},
        {"first t without T", {"Date", "Mv", "Phase"}, {"2024-12-25 00:00:00"}, "'2024-12-25' n'est pas une date correcte"},
        {"short row", {"Date", "RA", "DEC"}, {"2024-12-25T00:00:00\t6:45:08"}, "Index de liste hors limites (2)"},
        {"bad angle", {"DEC"}, {"12°x'00\"           "}, "'' n'est pas une valeur entière correcte"},
        {"bad right ascension", {"RA"}, {"25:00:00          "}, "'25:00:00' n'est pas une heure correcte"},
        {"t column is read though not sent", {"t"}, {"2024-12-25T0x:00:00"}, "'0x:00:00' n'est pas une heure correcte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(c.headings, c.rows);
        EXPECT_CONVERSION_ERROR(t.Read(), QString::fromUtf8(c.message));
        EXPECT_EQ(t.acq.NbreData, 0);
    }
}

TEST(ReadDataRowsTest, MissingFieldsOfUnreadChannelsDoNoHarm)
{
    Table t({"Date", "Unknown", "Other"}, {"2024-12-25T00:00:00", "2024-12-26T00:00:00"});
    t.Read();
    EXPECT_EQ(t.acq.NbreData, 2);
}

TEST(ReadDataRowsTest, UtcColumnsAndTheTimeTheyLeave)
{
    // A lower-case utc is named and converted like UTC. Blanks end fields,
    // so only a quoted time can hold them.
    Table t({"Date", "UTC", "utc"},
            {"2024-12-25T06:00:00\t\"12 00 00\"\t\"12 00 00\"", "2024-12-25\t18:00:00\t18:00:00"}, u'\t');
    t.Read();
    ASSERT_EQ(t.acq.NbreData, 2);
    EXPECT_EQ(t.Value(1, 0), u"0,5");
    EXPECT_EQ(t.Value(2, 0), u"0,5");
    // The second t holds no T: it keeps the first date and takes the time
    // that the UTC column of the first row left.
    EXPECT_EQ(t.Value(0, 1), u"0,25");
    EXPECT_EQ(t.Value(1, 1), u"0,75");

    // Plain times are read in one pass, times with blanks the long way: a
    // t without T takes the time last read, fraction and all, either way.
    auto rows = [](bool plain) {
        auto time = [plain](QString text) { return plain ? text : '"' + text.replace(u':', u' ') + '"'; };
        return QStringList{"2024-12-25T06:00:00.5\t" + time("12:00:00.25") + '\t' + time("18:00:00.75"),
                           "2024-12-25\t" + time("18:00:00") + '\t' + time("6:00:00"),
                           "2024-12-25T00:00:00.5\t" + time("18:00:00") + '\t' + time("6:00:00.125"),
                           "2024-12-25\t" + time("18:00:00") + '\t' + time("6:00:00")};
    };
    Table quick({"Date", "UTC", "RA"}, rows(true), u'\t'), slow({"Date", "UTC", "RA"}, rows(false), u'\t');
    quick.Read();
    slow.Read();
    ASSERT_EQ(quick.acq.NbreData, 4);
    ASSERT_EQ(slow.acq.NbreData, 4);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(quick.Value(c, r), slow.Value(c, r)) << "column " << c << ", row " << r;
    EXPECT_NE(quick.Value(0, 1), quick.Value(0, 3));
    EXPECT_EQ(quick.run.TimeText, slow.run.TimeText);
}

TEST(ReadDataRowsTest, ColumnNamedLowerTIsReadButNotSent)
{
    Table t({"t", "Mv"}, {"2024-12-25T00:00:00\t5.5", "2024-12-25T12:00:00\t5.6"});
    t.Read();
    EXPECT_FALSE(t.acq.Voies[0].Utile);
    EXPECT_EQ(t.Value(0, 1), u"0,5");
    EXPECT_EQ(t.acq.VoieDateTexte.Valeur[1], u"25 déc. 2024");
}

TEST(ReadDataRowsTest, KeepsTheFirstRowsWhenTheTableIsTooLong)
{
    QStringList rows;
    for (int r = 0; r < kRowCapacity + 5; ++r)
        rows << QStringLiteral("%1\t%2").arg(r, 17, 10, QChar(u'0')).arg(r);
    Table t({"Mv", "Phase"}, rows);
    EXPECT_TRUE(t.Read());
    EXPECT_EQ(t.acq.NbreData, kRowCapacity);
    EXPECT_EQ(t.Value(1, kRowCapacity - 1), QString::number(kRowCapacity - 1));

    rows.resize(kRowCapacity);
    Table exact({"Mv", "Phase"}, rows);
    EXPECT_FALSE(exact.Read());
    EXPECT_EQ(exact.acq.NbreData, kRowCapacity);
}

TEST(ReadDataRowsTest, AnAnalysisStartsWithEmptyDateTexts)
{
    Table t({"Date"}, {"2024-12-25T00:00:00", "2024-12-26T00:00:00"});
    t.Read();
    t.acq.ResetForAnalysis();
    EXPECT_TRUE(t.acq.VoieDateTexte.Valeur[0].isEmpty());
    EXPECT_TRUE(t.acq.VoieDateTexte.Valeur[1].isEmpty());
}

TEST(PaneLinesTest, LeavesOutALastEmptyLine)
{
    TextLines lines(QStringList{"a", "b", ""});
    const PaneLines pane(lines);
    EXPECT_EQ(pane.count, 2);
    EXPECT_EQ(pane.at(1), u"b");
    EXPECT_TRUE(pane.at(2).isEmpty());
    EXPECT_TRUE(pane.at(-1).isEmpty());
}

}  // namespace
