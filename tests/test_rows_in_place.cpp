// No row lost, no value sent under another heading, no number that is not
// one: each case is a small table that once sent one row fewer, a value
// moved, or a text where a number was due, and exited as a success.

#include "reading_support.h"

using namespace eph;
using eph::test::ExpectDegrees;
using eph::test::Reading;

namespace {

QString Detail(const Reading& run) { return run.report.messages.value(0).Full(); }

// A line under the headings that is a row is read as a row, in every
// layout that has a units line: never taken for units.
TEST(RowsInPlaceTest, ARowUnderTheHeadingsIsNeverTakenForUnits)
{
    QString page = QString::fromUtf8(eph::test::ReadFixture(eph::test::Example("imcce-page-mars.txt")));
    page.remove(QStringLiteral("\th:m:s\td:m:s\tau\tmag\tdeg\tdeg\n"));
    struct Case {
        const char* name;
        QString text;
        int rows;
        const char* column;
        QStringList firstValues;  // of `column`, rows 0 and 1
    };
    const Case cases[] = {
        {"a copied page without its units line", page, 12, "r", {"0.648912345", "0.647682345"}},
        {"a tab table whose rows hold a word, without a units line",
         "Date\tRA\tDEC\tConst\tDistance\n2024-12-25T00:00:00\t8:00:12\t24.5\tGem\t0.6489\n"
         "2024-12-26T00:00:00\t8:00:12\t24.5\tGem\t0.6479\n2024-12-27T00:00:00\t8:00:12\t24.5\tGem\t0.6469\n",
         3, "r", {"0.6489", "0.6479"}},
        {"the same with its units line",
         "Date\tRA\tDEC\tConst\tDistance\n\th:m:s\tdeg\t\tau\n2024-12-25T00:00:00\t8:00:12\t24.5\tGem\t0.6489\n"
         "2024-12-26T00:00:00\t8:00:12\t24.5\tGem\t0.6479\n2024-12-27T00:00:00\t8:00:12\t24.5\tGem\t0.6469\n",
         3, "r", {"0.6489", "0.6479"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading run;
        run.Text(c.text).Analyse();
        ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
        EXPECT_EQ(run.acq.NbreData, c.rows);
        EXPECT_EQ(run.Column(QString::fromUtf8(c.column)).first(2), c.firstValues);
        EXPECT_EQ(run.Column("t").first(2), QStringList({"0", QString::number(run.acq.NbreData == 12 ? 0.25 : 1.0)
                                                                   .replace(u'.', u',')}));
        // no unit is a row's value
        for (int i : SentChannels(run.acq))
            EXPECT_FALSE(run.acq.Voie(i).Unite.contains(u"0.")) << run.acq.Voie(i).Unite.toStdString();
        EXPECT_EQ(run.report.WarningCount(), 0) << run.Warnings().join(u'\n').toStdString();
    }
}

// A date column and a time column: t counts from both, whatever the
// layout and whether a units line stands between headings and rows.
TEST(RowsInPlaceTest, ADateAndATimeColumnAreJoinedInEveryLayout)
{
    auto rows = [](QChar separator) {
        return QStringLiteral("25/12/2024|06:00|8:00:12|24.5\n25/12/2024|07:30|8:00:12|24.5\n"
                              "26/12/2024|08:45|8:00:12|24.5\n")
            .replace(u'|', separator);
    };
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"tab, units line", QStringLiteral("Date\tHeure\tRA\tDEC\n\tjour\th\tdeg\n") + rows(u'\t')},
        {"tab, no units line", QStringLiteral("Date\tHeure\tRA\tDEC\n") + rows(u'\t')},
        {"semicolon", QStringLiteral("Date;Heure;RA(h);DEC(deg)\n") + rows(u';')},
        {"comma", QStringLiteral("Date,UTC,RA(h),DEC(deg)\n") + rows(u',')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading run;
        run.Text(c.text).Analyse();
        ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
        EXPECT_EQ(run.Column("t"), QStringList({"0", "0,0625", "1,11458333333333"}));
    }
}

// Numbers are what their headings say: units and names alike whatever
// their letters, a right ascension in hours below 24, a value sent as a
// number a number, each channel a name of its own.
TEST(RowsInPlaceTest, NumbersAreWhatTheirHeadingsSay)
{
    Reading run;
    run.Text(QStringLiteral("Date;RA(Deg);DEC(DEG);Distance(AU);PHASE(deg);Magnitude;Mv\n"
                            "2024-12-25T00:00:00;120.5;24.5;0.6489;21.3;-0.82;-0.8\n"
                            "2024-12-26T00:00:00;121.5;24.5;0.6479;21.2;-0.83;-0.8\n"
                            "2024-12-27T00:00:00;122.5;24.5;0.6469;21.1;-0.84;-0.8\n"))
        .Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
    EXPECT_EQ(run.Sent(), QStringList({"t", "α", "δ", "r", "Phase", "Vmag", "Vmag_2"}));
    EXPECT_EQ(run.Column("α"), QStringList({"120.5", "121.5", "122.5"}));
    EXPECT_EQ(run.Channel("α").Unite, u"°");
    EXPECT_EQ(run.Channel("δ").Unite, u"°");
    EXPECT_EQ(run.Channel("r").Unite, u"ua");
    EXPECT_EQ(run.Channel("r").Signif, u"distance en unité astronomique");
    EXPECT_EQ(run.Column("Vmag_2"), QStringList({"-0.8", "-0.8", "-0.8"}));
    EXPECT_TRUE(run.Warnings().contains(
        "deux colonnes sont nommées Vmag : la colonne 7 (Mv) est envoyée sous le nom Vmag_2"))
        << run.Warnings().join(u'\n').toStdString();

    struct Refused {
        const char* name;
        const char* text;
        const char* message;
        const char* detailStart;
    };
    const Refused refused[] = {
        {"a right ascension of 24 hours or more",
         "Date;RA(h);DEC(deg)\n2024-12-25T00:00:00;23.99;24.5\n2024-12-26T00:00:00;24;24.5\n"
         "2024-12-27T00:00:00;1;24.5\n",
         "'24' n'est pas une ascension droite en heures : elle va de 0 à moins de 24", "ligne 3, colonne 2 (α)"},
        {"a negative right ascension in hours",
         "Date;RA(h);DEC(deg)\n2024-12-25T00:00:00;-0.5;24.5\n2024-12-26T00:00:00;1;24.5\n"
         "2024-12-27T00:00:00;1;24.5\n",
         "'-0.5' n'est pas une ascension droite en heures : elle va de 0 à moins de 24", "ligne 2, colonne 2 (α)"},
        {"a letter inside a value sent as it stands",
         "Date;RA(h);Distance(au)\n2024-12-25T00:00:00;1;0.6489\n2024-12-26T00:00:00;1;0.6x79\n"
         "2024-12-27T00:00:00;1;0.6469\n",
         "'0.6x79' n'est pas une valeur en virgule flottante correcte", "ligne 3, colonne 3 (r)"},
        {"a letter inside a decimal declination",
         "Date\tRA\tDEC\n\th\tdeg\n2024-12-25T00:00:00\t1:00:00\t24.5\n2024-12-26T00:00:00\t1:00:00\t2a.5\n"
         "2024-12-27T00:00:00\t1:00:00\t24.5\n",
         "'2a.5' n'est pas une valeur en virgule flottante correcte", "ligne 4, colonne 3 (δ)"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        Reading bad;
        bad.Text(QString::fromUtf8(c.text)).Analyse();
        EXPECT_FALSE(bad.acq.AcqFaite);
        ASSERT_FALSE(bad.report.messages.isEmpty());
        EXPECT_EQ(bad.report.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(bad.report.messages[0].detail.startsWith(QString::fromUtf8(c.detailStart)))
            << bad.report.messages[0].detail.toStdString();
    }
    // Either decimal mark, an exponent, an empty cell: numbers all.
    Reading marks;
    marks.Text(QStringLiteral("Date;Distance(au)\n2024-12-25T00:00:00;0,6489\n2024-12-26T00:00:00;6.479E-1\n"
                              "2024-12-27T00:00:00;\n2024-12-28T00:00:00;+.6469\n"))
        .Analyse();
    ASSERT_TRUE(marks.acq.AcqFaite) << Detail(marks).toStdString();
    EXPECT_EQ(marks.Column("r"), QStringList({"0,6489", "6.479E-1", "", "+.6469"}));
}

// Miriade's CSV in equatorial coordinates: both angles sexagesimal, both
// converted to degrees.
TEST(RowsInPlaceTest, EverySexagesimalColumnOfMiriadesCsvIsConverted)
{
    Reading run;
    run.Text(QStringLiteral("# Miriade.ephemcc.results\n"
                            "# Request: -name=p:Mars -ep=2024-12-25 -nbd=2 -step=1d -tcoor=1 -mime=text/csv\n"
                            "# Solar system object ephemeris by IMCCE, Coordinates: Equatorial, frameCentre: "
                            "Geocenter\n"
                            "Target, Date, RA, DEC, Distance (au), V.Mag\n"
                            "Mars, 2024-12-25T00:00:00.00, 08 00 12.3456, -04 20 32.14, 0.648912345, -0.82\n"
                            "Mars, 2024-12-26T00:00:00.00, 07 47 00.3456, +00 04 04.80, 0.643992345, -0.84\n"))
        .Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
    EXPECT_EQ(run.report.layout, Layout::MiriadeCsv);
    EXPECT_EQ(run.Sent(), QStringList({"t", "α", "δ", "r", "Vmag"}));
    ExpectDegrees(run.Column("α"), {120.05144, 116.75144});
    ExpectDegrees(run.Column("δ"), {-4.342261111111111, 0.068});
    EXPECT_EQ(run.Channel("δ").Unite, u"°");
}

// JPL Horizons' apparent position in degrees, as public outputs write it:
// two columns under one heading, read as the other R.A.…DEC headings are.
TEST(RowsInPlaceTest, HorizonsApparentRightAscensionAndDeclinationInDegrees)
{
    Reading run;
    run.Text(QStringLiteral("Target body name: Mars (499)                      {source: mar097}\n"
                            "*******************************************************************************\n"
                            " Date__(UT)__HR:MN     R.A._(a-appar)_DEC.             delta\n"
                            "*******************************************************************************\n"
                            "$$SOE\n"
                            " 2024-Dec-25 00:00     120.05144  24.52000       0.648912345\n"
                            " 2024-Dec-25 06:00     119.22644  24.53200       0.647682345\n"
                            "$$EOE\n"))
        .Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
    EXPECT_EQ(run.Sent(), QStringList({"t", "α", "δ", "d"}));
    EXPECT_EQ(run.Column("α"), QStringList({"120.05144", "119.22644"}));
    EXPECT_EQ(run.Column("δ"), QStringList({"24.52000", "24.53200"}));
}

}  // namespace

namespace {

// An angle in degrees, minutes and seconds, its parts parted by colons,
// spaces, or a colon among spaces, as hands and services write them.
TEST(RowsInPlaceTest, AnglesInDegreesMinutesAndSecondsWhateverTheirSeparators)
{
    Reading run;
    run.Text(QStringLiteral("Date\tRA\tDEC\n\th\tdeg\n2024-12-25T00:00:00\t1:00:00\t12: 30\n"
                            "2024-12-26T00:00:00\t1:00:00\t12 : 30 : 36\n2024-12-27T00:00:00\t1:00:00\t-00 13 35.3\n"
                            "2024-12-28T00:00:00\t1:00:00\t+24:31:12\n"))
        .Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
    ExpectDegrees(run.Column("δ"), {12.5, 12.51, -0.226472222222222, 24.52});
}

}  // namespace
