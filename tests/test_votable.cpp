// Miriade's VOTables: the kept sample, the older parameter names, local
// coordinates, ISO dates and sexagesimal texts, and the rows read alike with
// or without the XML reader. The expected angles were computed apart, with
// decimal arithmetic on the texts of the files, not by this program.

#include "decode/service_table.h"
#include "reading_support.h"

using namespace eph;
using eph::test::Document;
using eph::test::ExpectDegrees;
using eph::test::Reading;

namespace {

// Gives the detail of the first message alone, for the text printed when an assertion fails. The
// emptiness check comes first because a reading may leave no message, and messages[0] on an empty
// list would be out of range.
QString Detail(const Reading& run) { return run.report.messages.isEmpty() ? QString() : run.report.messages[0].detail; }
// Follows the kept sample from the file to the document built for sending: layout, channels sent,
// comment, graph axes, date, then the values column by column. The sample yields a single point,
// so each column checked holds one text.
TEST(ServicesTest, MiriadeVoTableSampleGivesACartesianTable)
{
    Reading run;
    run.File("miriade-votable-rectangular.xml").Analyse();
    // An assertion that stops the test, since the lines below look channels up by name and by
    // index. value(0) gives a default message when the list is empty, so building the failure text
    // can't go out of range.
    ASSERT_TRUE(run.acq.AcqFaite) << run.report.messages.value(0).Full().toStdString();
    EXPECT_EQ(run.report.layout, Layout::MiriadeVoTable);
    // the velocities and the body's radial velocity too; not the Earth's
    // (BERV), nor the corrected ones
    EXPECT_EQ(run.Sent(),
              QStringList({"t", "x", "y", "z", "d", "Dhelio", "Phase", "Elong", "Vmag", "vx", "vy", "vz", "vr"}));
    // The comment is put together from the target's name, the kind of coordinates, the centre and
    // the time scale, in that order. A change to the wording of one part shows here.
    EXPECT_EQ(run.acq.Commentaire,
              QStringLiteral("Don Quixote : coordonnées équatoriales, rectangulaires, centre topocentre, dates UTC"));
    // The graph of y against x, not a polar graph.
    EXPECT_FALSE(run.acq.AngulaireGlb);
    // The axes are followed through iX and iY to a channel's name, not compared with fixed
    // numbers, so the check still holds if a column is added ahead of x.
    EXPECT_EQ(run.acq.Voie(run.acq.iX).Nom, QStringLiteral("x"));
    EXPECT_EQ(run.acq.Voie(run.acq.iY).Nom, QStringLiteral("y"));
    EXPECT_EQ(run.Channel("x").Unite, QStringLiteral("ua"));
    // JD 2.461025113368e6 is 15 December 2025 at 14:43 UTC.
    EXPECT_EQ(run.Dates(), QStringList({"15 déc. 2025"}));

    // From here on the values are read back from the document built for sending, so that a fault
    // in writing it shows up as well as one in reading the table.
    const Document doc(BuildTransferDocument(run.acq, AngleUnit::Degrees, run.rs));
    // t counts days from the first point, so the only row gives 0 whatever its Julian date; the
    // date itself is checked above through Dates().
    EXPECT_EQ(doc.Column("t"), QStringList({"0"}));
    EXPECT_EQ(doc.Column("x"), QStringList({"-4.3083501272352"}));
    EXPECT_EQ(doc.Column("Vmag"), QStringList({"20.126"}));
    EXPECT_EQ(doc.Column("vx"), QStringList({"0.0223496681091"}));
    EXPECT_EQ(run.Channel("vx").Unite, QStringLiteral("ua/j"));
    EXPECT_EQ(doc.Column("vr"), QStringList({"-37.398"}));
    // One warning gathers the unrecognised columns, in a fixed order, and it must be the last one.
    // Earlier warnings, if there are some, are not looked at here.
    EXPECT_EQ(run.Warnings().last(), QStringLiteral("colonnes non reconnues, non envoyées : RVc, BERV, RVs"));
}

// Older Miriade VOTables (2019) name their parameters and distances
// otherwise: "targetName", "Coordinates", "frameCentre", "Time_Scale",
// "Distance to observer". A heliocentric one must still give its distance
// the Sun's meaning.
TEST(ServicesTest, MiriadeVoTableWithTheOlderParameterNames)
{
    // The sample also has element names prefixed with vot:, attributes in single quotes, a unit
    // that carries its own double quotes and cells that start with blanks. None of these may
    // change how the columns are recognised.
    Reading run;
    run.Text(QStringLiteral(
                 "<?xml version='1.0' encoding='UTF-8'?>\n"
                 "<vot:VOTABLE version='1.3' xmlns:vot='http://www.ivoa.net/xml/VOTable/v1.3'>\n"
                 "<vot:RESOURCE name='Miriade.ephemcc'>\n<vot:TABLE name='Miriade.ephemcc.results' nrows='2'>\n"
                 "<vot:PARAM ID='targetname' name='targetName' datatype='char' arraysize='*' value=\"Don Quixote\" />\n"
                 "<vot:PARAM ID='time_scale' name='Time_Scale' datatype='char' arraysize='*' value='UTC' />\n"
                 "<vot:PARAM ID='coordinates' name='Coordinates' datatype='char' arraysize='*' value='Equatorial' />\n"
                 "<vot:PARAM ID='framecentre' name='frameCentre' datatype='char' arraysize='*' value='Heliocenter' />\n"
                 "<vot:FIELD ID='epoch' name='Date' ucd='time.epoch' datatype='double' width='20'/>\n"
                 "<vot:FIELD ID='ra' name='RA' ucd='pos.eq.ra' datatype='char' arraysize='13' unit='\"h:m:s\"'/>\n"
                 "<vot:FIELD ID='distance' name='Distance' ucd='phys.distance' datatype='double' unit='au'/>\n"
                 "<vot:FIELD ID='obsdistance' name='Distance to observer' ucd='phys.distance' datatype='double' "
                 "unit='au'/>\n"
                 "<vot:FIELD ID='heliodistance' name='Heliocentric distance' ucd='phys.distance' datatype='double' "
                 "unit='au'/>\n"
                 "<vot:DATA>\n<vot:TABLEDATA>\n"
                 "<vot:TR><vot:TD> 2458516.5</vot:TD><vot:TD> 5 38 55.14</vot:TD><vot:TD>   3.008886232</vot:TD>"
                 "<vot:TD> 3.00888822</vot:TD><vot:TD> 3.131171741</vot:TD></vot:TR>\n"
                 "<vot:TR><vot:TD> 2458517.5</vot:TD><vot:TD> 5 39 55.14</vot:TD><vot:TD>   3.008886332</vot:TD>"
                 "<vot:TD> 3.00888922</vot:TD><vot:TD> 3.131171841</vot:TD></vot:TR>\n"
                 "</vot:TABLEDATA>\n</vot:DATA>\n</vot:TABLE>\n</vot:RESOURCE>\n</vot:VOTABLE>\n"))
        .Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << run.report.messages.value(0).Full().toStdString();
    EXPECT_EQ(run.acq.Commentaire, QStringLiteral("Don Quixote : coordonnées équatoriales, centre héliocentre, dates UTC"));
    // This flag decides the meaning of the plain "Distance" column, checked below on channel 2. If
    // frameCentre were not understood, the text would speak of the Earth, or of no centre.
    EXPECT_TRUE(run.acq.HelioCentrique);
    // "Distance to observer" and "Heliocentric distance" are the Dobs and
    // Dhelio of the current files.
    EXPECT_EQ(run.Sent(), QStringList({"t", "α", "r", "d", "Dhelio"}));
    // Channels count from 0: t is 0, α is 1, and the column headed "Distance", renamed r, is 2.
    EXPECT_EQ(run.acq.Voie(2).Signif, QStringLiteral("distance au soleil en unité astronomique"));
    // The cells' leading blanks are gone, but the digits are those of the file: a distance is not
    // converted, so its text must come through unrounded.
    EXPECT_EQ(run.Column("Dhelio"), QStringList({"3.131171741", "3.131171841"}));
}

// Local coordinates: Miriade names the elevation "H", which is also the
// hour angle's name; the UCD tells them apart. In sexagesimal units the
// azimuth and the elevation, which are never converted, are not sent.
TEST(ServicesTest, MiriadeVoTableInLocalCoordinates)
{
    // Wraps the given fields and cells in a whole VOTable whose first column is the date. Both
    // rows repeat the same cells, so cells must hold one TD for each field passed. The two dates
    // are 0.041667 day apart, which is one hour.
    auto table = [](const char* fields, const char* cells) {
        return QStringLiteral("<?xml version=\"1.0\"?>\n<VOTABLE version=\"1.4\">\n<RESOURCE>\n<TABLE>\n"
                              "<FIELD name=\"Date\" datatype=\"double\" ucd=\"time.epoch\"/>\n") +
               QString::fromUtf8(fields) + QStringLiteral("<DATA><TABLEDATA>\n<TR><TD>2.461025113380e6</TD>") +
               QString::fromUtf8(cells) + QStringLiteral("</TR>\n<TR><TD>2.461025155047e6</TD>") +
               QString::fromUtf8(cells) + QStringLiteral("</TR>\n</TABLEDATA></DATA></TABLE></RESOURCE></VOTABLE>\n");
    };
    // LAST carries the UCD time.epoch, the same as Date. It must neither replace Date as the
    // source of t nor be sent as a channel of its own.
    Reading local;
    local
        .Text(table("<FIELD name=\"LAST\" datatype=\"char\" ucd=\"time.epoch\" unit=\"h min s\"/>\n"
                    "<FIELD name=\"Az\" datatype=\"double\" ucd=\"pos.az.azi\" unit=\"deg\"/>\n"
                    "<FIELD name=\"H\" datatype=\"double\" ucd=\"pos.az.alt\" unit=\"deg\"/>\n",
                    "<TD>15 38 18.67</TD><TD>289.8102</TD><TD>34.8173</TD>"))
        .Analyse();
    ASSERT_TRUE(local.acq.AcqFaite) << local.report.messages.value(0).Full().toStdString();
    EXPECT_EQ(local.Sent(), QStringList({"t", "Az", "h"}));
    // H is the fourth field of the table but channel 2: LAST takes no channel, so t, Az and h are
    // numbered 0, 1 and 2.
    EXPECT_EQ(local.acq.Voie(2).Signif, QStringLiteral("Hauteur compté de 0 à 90° à partir de l'horizon"));
    EXPECT_EQ(local.acq.Voie(2).Unite, QStringLiteral("°"));
    EXPECT_EQ(local.Column("h"), QStringList({"34.8173", "34.8173"}));

    // The same azimuth UCD as above, this time in quoted d:m:s units. The column must be left out
    // as a whole, not sent as the text "299 15 26.75", while Mv beside it still goes through as
    // Vmag.
    Reading older;
    older
        .Text(table("<FIELD name=\"Azimut\" datatype=\"char\" ucd=\"pos.az.azi\" unit='\"d:m:s\"'/>\n"
                    "<FIELD name=\"Mv\" datatype=\"float\" ucd=\"em.opt.V\"/>\n",
                    "<TD> 299 15 26.75</TD><TD>18.72</TD>"))
        .Analyse();
    ASSERT_TRUE(older.acq.AcqFaite) << older.report.messages.value(0).Full().toStdString();
    EXPECT_EQ(older.Sent(), QStringList({"t", "Vmag"}));
}

// A VOTable with ISO dates and sexagesimal texts, as Miriade writes them
// for equatorial coordinates.
TEST(ServicesTest, VoTableWithIsoDatesAndSexagesimalTexts)
{
    // The units are spelled "h m s" and "deg arcmin arcsec", and the UCDs carry the suffix
    // ";meta.main"; both must be recognised all the same. The first DEC, +168, lies beyond the
    // range of a declination, and the test expects it to be converted as it stands.
    Reading run;
    run.Text(QStringLiteral(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<VOTABLE version=\"1.3\" xmlns=\"http://www.ivoa.net/xml/VOTable/v1.3\">\n"
                 " <RESOURCE>\n"
                 "  <TABLE>\n"
                 "   <PARAM name=\"Target name\" datatype=\"char\" arraysize=\"*\" value=\"Mars\"/>\n"
                 "   <FIELD name=\"Date\" datatype=\"char\" arraysize=\"*\" ucd=\"time.epoch\"/>\n"
                 "   <FIELD name=\"RA\" datatype=\"char\" arraysize=\"*\" ucd=\"pos.eq.ra;meta.main\" unit=\"h m s\"/>\n"
                 "   <FIELD name=\"DEC\" datatype=\"char\" arraysize=\"*\" ucd=\"pos.eq.dec;meta.main\" "
                 "unit=\"deg arcmin arcsec\"/>\n"
                 "   <FIELD name=\"Dobs\" datatype=\"double\" ucd=\"phys.distance\" unit=\"au\"/>\n"
                 "   <DATA><TABLEDATA>\n"
                 "    <TR><TD>2024-12-25T00:00:00.000</TD><TD>08 00 12.3456</TD><TD>+168 07 15.35128</TD>"
                 "<TD>0.6489</TD></TR>\n"
                 "    <TR><TD>2024-12-25T06:00:00.500</TD><TD>07 56 54.3456</TD><TD>-00 31 55.2</TD>"
                 "<TD>0.6476</TD></TR>\n"
                 "   </TABLEDATA></DATA>\n"
                 "  </TABLE>\n"
                 " </RESOURCE>\n"
                 "</VOTABLE>\n"))
        .Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << run.report.messages.value(0).Full().toStdString();
    EXPECT_EQ(run.Sent(), QStringList({"t", "α", "δ", "d"}));
    EXPECT_TRUE(run.acq.AngulaireGlb);
    // An hour of right ascension is 15 degrees: 08 00 12.3456 is 8 + 12.3456/3600 hours, and times
    // 15 that gives 120.05144.
    ExpectDegrees(run.Column("α"), {120.05144, 119.22644});
    // The second value guards the sign of "-00 31 55.2". Its degrees are zero, so the minus must
    // be taken from the text, not from the number: 31/60 + 55.2/3600 = 0.532, made negative.
    ExpectDegrees(run.Column("δ"), {168.120930911111111, -0.532});
    // Six hours and half a second are 0.25 + 0.5/86400 = 0.250005787037037 day. This value is
    // computed, and it comes out with a decimal comma, whereas cells passed on unconverted keep
    // the point of the file.
    EXPECT_EQ(run.Column("t"), QStringList({"0", "0,250005787037037"}));
}

// The rows of a VOTable written plainly are read apart from the XML reader;
// a comment among them leaves them to the reader. Both give the same
// table, the same messages and the same places in them: a cell's blanks,
// an empty cell, a row short of cells, XML broken or cut on the rows' last
// line.
TEST(ServicesTest, VoTableRowsReadAlikeWithOrWithoutTheXmlReader)
{
    // Ends with a line break just after <TABLEDATA>. One case below chops that last character to
    // bring the rows onto the same line, so the text must go on ending this way.
    const QString head = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<VOTABLE version=\"1.3\">\n"
        " <RESOURCE><TABLE>\n"
        "   <FIELD name=\"Date\" datatype=\"char\" arraysize=\"*\" ucd=\"time.epoch\"/>\n"
        "   <FIELD name=\"RA\" datatype=\"char\" arraysize=\"*\" ucd=\"pos.eq.ra\" unit=\"h:m:s\"/>\n"
        "   <FIELD name=\"DEC\" datatype=\"char\" arraysize=\"*\" ucd=\"pos.eq.dec\" unit=\"d:m:s\"/>\n"
        "   <FIELD name=\"Dobs\" datatype=\"double\" ucd=\"phys.distance\" unit=\"au\"/>\n"
        "   <DATA><TABLEDATA>\n");
    // A sound row put ahead of the odd one in the cases, so that a refusal comes from the later
    // text. It has a plus sign on the right ascension, and colons in one cell but blanks in
    // another.
    const QString row1 = QStringLiteral(
        "    <TR><TD>2024-12-25 00:00:00</TD><TD>+08 00 12.3456</TD><TD>-02:42:24</TD><TD>0.6489</TD></TR>\n");
    const QString tail = QStringLiteral("   </TABLEDATA></DATA>\n  </TABLE>\n </RESOURCE>\n</VOTABLE>\n");
    struct Case {
        const char* name;
        QString text;
        // Whether the table as a whole is expected to be accepted. An empty cell leaves it usable,
        // but a missing cell or broken XML refuses it all, the sound first row included.
        bool usable;
    };
    const Case cases[] = {
        {"blanks around and inside cells",
         head + row1 +
             QStringLiteral("    <TR>\n <TD> 2024-12-25T06:00:00 </TD><TD>\t07 56  54.3</TD>\n"
                            "<TD>\n+24 31 12 </TD><TD>\u00a00.6476\u00a0</TD> </TR>\n") +
             tail,
         true},
        {"an empty cell", head + row1 + QStringLiteral("    <TR><TD>2024-12-25T06:00:00</TD><TD>07 56 54</TD>"
                                                       "<TD>+24 31 12</TD><TD/></TR>\n") + tail,
         true},
        {"a row short of a cell",
         head + row1 + QStringLiteral("    <TR><TD>2024-12-25T06:00:00</TD><TD>07 56 54</TD></TR>\n") + tail, false},
        {"XML broken on the rows' last line",
         head + row1 + QStringLiteral("   </TABLEDATA></DATA></TABLEX>\n </RESOURCE>\n</VOTABLE>\n"), false},
        {"XML cut after the rows", head + row1 + QStringLiteral("   </TABLEDATA>"), false},
        {"rows on the TABLEDATA line", head.chopped(1) + row1.trimmed() + tail, true},
        {"more rows than the table holds", head + row1.repeated(kRowCapacity + 2) + tail, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comment goes on the <TABLEDATA> line itself and adds no line break, so the rows keep
        // their line numbers and messages that quote them can be compared word for word. The copy
        // is needed because replace() changes the string it is called on.
        const QString withComment = QString(c.text).replace(QStringLiteral("<TABLEDATA>"),
                                                            QStringLiteral("<TABLEDATA><!-- rows -->"));
        // If the replacement found nothing, the two readings would take the same path and the
        // comparisons below would pass without proving anything.
        ASSERT_NE(withComment, c.text);
        Reading plain, commented;
        plain.Text(c.text).Analyse();
        commented.Text(withComment).Analyse();
        EXPECT_EQ(plain.report.layout, Layout::MiriadeVoTable);
        // Only the plain reading is held against the expected result; the commented one is then
        // held against the plain one, so both are covered.
        EXPECT_EQ(plain.acq.AcqFaite, c.usable) << plain.report.messages.value(0).Full().toStdString();
        EXPECT_EQ(plain.acq.AcqFaite, commented.acq.AcqFaite);
        EXPECT_EQ(plain.acq.NbreData, commented.acq.NbreData);
        // Stops the test when the counts differ, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(plain.report.messages.size(), commented.report.messages.size());
        for (qsizetype m = 0; m < plain.report.messages.size(); ++m)
            EXPECT_EQ(plain.report.messages[m].Full(), commented.report.messages[m].Full());
        EXPECT_EQ(plain.Warnings(), commented.Warnings());
        // Runs for the refused cases too, so a failed reading must leave the same document on both
        // paths.
        EXPECT_EQ(BuildTransferDocument(plain.acq, AngleUnit::Degrees, plain.rs),
                  BuildTransferDocument(commented.acq, AngleUnit::Degrees, commented.rs));
        // The text as a file gives it, read where it lies (LF) or joined
        // anew (CR LF): the same table and messages again.
        for (const QString& text : {c.text, QString(c.text).replace(u'\n', QStringLiteral("\r\n"))}) {
            // AnalyseMemo is called directly here, on a new Acquisition for each kind of line
            // ending, so nothing is carried over from the LF pass to the CR LF one. A CR LF pair
            // must count as one line break, or the line numbers in the messages would differ.
            TextLines lines(text);
            Acquisition acq;
            const AnalysisReport report = AnalyseMemo(lines, acq, plain.rs);
            EXPECT_EQ(acq.AcqFaite, plain.acq.AcqFaite);
            ASSERT_EQ(report.messages.size(), plain.report.messages.size());
            for (qsizetype m = 0; m < report.messages.size(); ++m)
                EXPECT_EQ(report.messages[m].Full(), plain.report.messages[m].Full());
            EXPECT_EQ(BuildTransferDocument(acq, AngleUnit::Degrees, plain.rs),
                      BuildTransferDocument(plain.acq, AngleUnit::Degrees, plain.rs));
        }
    }
}

// VOTables of rarer forms, as teachers meet them: an ecliptic longitude in
// colons, quoted units, the fields' own marks of a missing value, short
// rows and a second table.
QString VoTable(const QString& fields, const QString& rows, const QString& extra = QString())
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<VOTABLE version=\"1.3\">\n<RESOURCE>\n"
                          "<PARAM name=\"Target name\" value=\"Mars\"/>\n<TABLE name=\"ephemeris\">\n") +
           fields + QStringLiteral("<DATA><TABLEDATA>\n") + rows + QStringLiteral("</TABLEDATA></DATA>\n</TABLE>\n") +
           extra + QStringLiteral("</RESOURCE>\n</VOTABLE>\n");
}

TEST(VoTableTest, EclipticLongitudeColonsQuotedUnitsAndNulls)
{
    const QString date = QStringLiteral("<FIELD name=\"Date\" ucd=\"time.epoch\" datatype=\"char\"/>\n");
    // sent is the full list of channels expected, in order. column names the one channel whose
    // values are compared with degrees, which holds one number for each row.
    struct Case {
        const char* name;
        QString text;
        QStringList sent;
        const char* column;
        std::vector<double> degrees;
    };
    // The readings after the loop take cases 0 and 1 by position, so new cases belong at the end.
    // In the last case the unit in doubled quotes is not well-formed XML, as the attribute ends at
    // its second quote, yet the table must be read without a warning. The expected angles are
    // written as sums: -02:42:24.5 is -(2 + 42/60 + 24.5/3600), about -2.70681.
    const Case cases[] = {
        {"ecliptic longitude as Miriade writes its UCD",
         VoTable(date + "<FIELD name=\"Longitude\" unit=\"deg\" ucd=\"pos.ecliptic.long\" datatype=\"double\"/>\n"
                        "<FIELD name=\"Latitude\" unit=\"deg\" ucd=\"pos.ecliptic.lat\" datatype=\"double\"/>\n"
                        "<FIELD name=\"Dhelio\" unit=\"au\" ucd=\"phys.distance\" datatype=\"double\"/>\n",
                 "<TR><TD>2024-12-25T00:00:00</TD><TD>120.5</TD><TD>1.5</TD><TD>1.38</TD></TR>\n"),
         {"t", "λ", "β", "Dhelio"}, "λ", {120.5}},
        {"sexagesimal values written with colons",
         VoTable(date + "<FIELD name=\"RA\" unit=\"h:m:s\" ucd=\"pos.eq.ra\" datatype=\"char\"/>\n"
                        "<FIELD name=\"DEC\" unit=\"d:m:s\" ucd=\"pos.eq.dec\" datatype=\"char\"/>\n",
                 "<TR><TD>2024-12-25T00:00:00</TD><TD>10:22:30</TD><TD>-02:42:24.5</TD></TR>\n"),
         {"t", "α", "δ"}, "δ", {-(2 + 42 / 60.0 + 24.5 / 3600)}},
        {"units in quotes and doubled quotes of older files",
         VoTable(date + "<FIELD name=\"RA\" unit='\"h:m:s\"' ucd=\"pos.eq.ra;meta.main\" datatype=\"char\"/>\n"
                        "<FIELD name=\"DEC\" unit=\"\"d:m:s\"\" ucd=\"pos.eq.dec;meta.main\" datatype=\"char\"/>\n"
                        "<FIELD name=\"Distance\" unit=\"au\" ucd=\"phys.distance\" datatype=\"double\"/>\n"
                        "<FIELD name=\"Mv\" unit=\"mag\" ucd=\"em.opt.V\" datatype=\"double\"/>\n",
                 "<TR><TD>2024-12-25T00:00:00</TD><TD>08 00 12.3456</TD><TD>+24 31 12.00</TD><TD>0.6489</TD>"
                 "<TD>-0.82</TD></TR>\n"),
         {"t", "α", "δ", "r", "Vmag"}, "α", {(8 + 0 / 60.0 + 12.3456 / 3600) * 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading run;
        run.Text(c.text).Analyse();
        // A failure here ends the whole test, so the cases after it do not run; the trace names
        // the one that failed.
        ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
        EXPECT_EQ(run.Sent(), c.sent);
        ExpectDegrees(run.Column(QString::fromUtf8(c.column)), c.degrees);
        // No warning at all is allowed: a table in one of these forms must not be reported as
        // doubtful even when its values come out right.
        EXPECT_EQ(run.report.WarningCount(), 0);
    }
    // The first sexagesimal case, its right ascension too.
    Reading colons;
    colons.Text(cases[1].text).Analyse();
    // 10:22:30 is 10.375 hours, and times 15 that gives 155.625 degrees.
    ExpectDegrees(colons.Column("α"), {(10 + 22 / 60.0 + 30 / 3600.0) * 15});
    // The longitude is the graph's angle.
    Reading ecliptic;
    ecliptic.Text(cases[0].text).Analyse();
    EXPECT_EQ(ecliptic.acq.Voie(ecliptic.acq.iLongitude).Nom, QStringLiteral("λ"));
}

TEST(VoTableTest, NullValuesShortRowsAndASecondTable)
{
    // The third field declares -99 as its own mark of a missing value. Without that VALUES
    // element, -99 would be a number like the others in the column.
    const QString fields = QStringLiteral(
        "<FIELD name=\"JD\" ucd=\"time.epoch\" datatype=\"double\"/>\n"
        "<FIELD name=\"Mv\" ucd=\"phot.mag\" datatype=\"double\"/>\n"
        "<FIELD name=\"Phase\" unit=\"deg\" ucd=\"pos.phaseAng\" datatype=\"double\"><VALUES null=\"-99\"/></FIELD>\n");
    // Three dates one day apart. Only the middle row holds the missing mark, so the test shows
    // that a single null is enough to drop Phase, although 12.5 and 12.7 are good values.
    const QString rows = QStringLiteral(
        "<TR><TD>2460677.5</TD><TD>7.26</TD><TD>12.5</TD></TR>\n<TR><TD>2460678.5</TD><TD>7.27</TD><TD>-99</TD></TR>\n"
        "<TR><TD>2460679.5</TD><TD>7.28</TD><TD>12.7</TD></TR>\n");
    // A second table with a date column of the same name and one row. If its row were added to the
    // first table, t would have a fourth value.
    const QString second = QStringLiteral(
        "<TABLE name=\"other\">\n<FIELD name=\"JD\" ucd=\"time.epoch\" datatype=\"double\"/>\n<DATA><TABLEDATA>\n"
        "<TR><TD>1</TD></TR>\n</TABLEDATA></DATA>\n</TABLE>\n");
    Reading run;
    run.Text(VoTable(fields, rows, second)).Analyse();
    ASSERT_TRUE(run.acq.AcqFaite) << Detail(run).toStdString();
    // short rows are rows; the column with a null is not sent
    EXPECT_EQ(run.Sent(), QStringList({"t", "Vmag"}));
    EXPECT_EQ(run.Column("t"), QStringList({"0", "1", "2"}));
    EXPECT_EQ(run.Column("Vmag"), QStringList({"7.26", "7.27", "7.28"}));
    EXPECT_EQ(run.Warnings(), QStringList({"ligne 11 : la colonne Phase a une valeur non disponible : elle n'est pas "
                                           "envoyée",
                                           "la VOTable a plusieurs tableaux avec des lignes : seul le premier (ligne "
                                           "5, « ephemeris ») a été lu ; le suivant (ligne 15, « other ») ne l'a pas "
                                           "été"}));
}

}  // namespace
