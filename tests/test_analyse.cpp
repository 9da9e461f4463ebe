/*
 * Feeds whole texts to AnalyseMemo and checks what it leaves behind: the Acquisition it fills and
 * the AnalysisReport it returns. Each test builds a Session from a text, runs Analyse, then reads
 * the channels, counts, warnings and messages. The lines and the acquisition stay in the Session
 * between runs, so a test can preset a field or swap the text and see what a new analysis clears.
 * Expected strings are in French, with decimal commas, and must match the program's wording to the
 * letter. Texts that several tests need are kept as constants beside their first use.
 */
#include "decode/analyse.h"
#include "decode/input_file.h"
#include "test_support.h"

#include <QFile>

using namespace eph;
using eph::test::French;
using eph::test::kTruncated;
using eph::test::kUnusable;

namespace {

// Input and results of one analysis, kept together. The report is replaced whole at each run,
// while acq is handed back as the last run left it, so what a second run shows depends on what
// AnalyseMemo resets.
struct Session {
    Acquisition acq;
    AnalysisReport report;
    QStringList lines;

    explicit Session(const QString& text) : lines(LinesOfText(text)) {}
    Session& Analyse()
    {
        report = AnalyseMemo(lines, acq, French());
        return *this;
    }
    // Lists the counted channels alone: one that was defined past NbreVoies does not appear here
    // and has to be read from acq.Voies directly.
    QStringList Names() const
    {
        QStringList out;
        for (int i = 0; i < acq.NbreVoies; ++i)
            out << acq.Voie(i).Nom;
        return out;
    }
    QStringList Units() const
    {
        QStringList out;
        for (int i = 0; i < acq.NbreVoies; ++i)
            out << acq.Voie(i).Unite;
        return out;
    }
};

// Three data rows without a heading, the fewest a table may have. A single arg() call replaces
// every %1, so one argument sets the separator for all the rows.
const QString kRows = QStringLiteral(
    "2024-12-25T00:00:00.000%1 8:00:12%1 24.5\n"
    "2024-12-25T06:00:00.000%1 7:56:54%1 24.6\n"
    "2024-12-25T12:00:00.000%1 7:53:36%1 24.7\n");

// The first line decides the layout: a tab wins over a semicolon, and a semicolon over a comma.
// The losing separator then stays inside its cell, as in "RA;x", which is not recognised and keeps
// its name and its unit as written.
TEST(AnalyseMemoTest, ChoosesTheLayoutFromTheFirstLine)
{
    struct Case {
        const char* name;
        QString text;
        Layout layout;
        QStringList names;
        QStringList units;
        const char* lineCount;  // a last empty line is not counted
    };
    // With tabs the units stand on a second line, so the count is 1 + 1 + 3 = 5 lines; with the
    // other separators they follow the names in brackets, giving 1 + 3 = 4. An empty date unit
    // still reads "jour", and "deg,x" is left alone because only the exact "deg" becomes "°".
    const Case cases[] = {
        {"tab before semicolon", "Date\tRA;x\tDEC\n\th\tdeg\n" + kRows.arg(QChar(u'\t')), Layout::Tab,
         {"t", "RA;x", "δ"}, {"jour", "h", "°"}, "5 lignes"},
        {"semicolon heading with units", "Date;RA(deg);DEC(deg)\n" + kRows.arg(QChar(u';')), Layout::Semicolon,
         {"t", "α", "δ"}, {"jour", "°", "°"}, "4 lignes"},
        {"comma heading with units", "Date,RA(deg),DEC(deg)\n" + kRows.arg(QChar(u',')), Layout::Comma,
         {"t", "α", "δ"}, {"jour", "°", "°"}, "4 lignes"},
        {"semicolon before comma", "Date;RA(deg);DEC(deg,x)\n" + kRows.arg(QChar(u';')), Layout::Semicolon,
         {"t", "α", "δ"}, {"jour", "°", "deg,x"}, "4 lignes"},
        {"units line without the date unit", "Date\tRA\tDEC\n\tdeg\tdeg\n" + kRows.arg(QChar(u'\t')), Layout::Tab,
         {"t", "α", "δ"}, {"jour", "°", "°"}, "5 lignes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run(c.text);
        run.Analyse();
        EXPECT_EQ(run.report.layout, c.layout);
        EXPECT_EQ(run.Names(), c.names);
        EXPECT_EQ(run.Units(), c.units);
        EXPECT_EQ(run.acq.NbreData, 3);
        EXPECT_TRUE(run.report.countsShown);
        EXPECT_EQ(run.report.LineCountText(), QString::fromUtf8(c.lineCount));
        EXPECT_EQ(run.report.RowCountText(), u"3 données");
    }
}

TEST(AnalyseMemoTest, WarningsCarryTheirLineAndInformationStandsApart)
{
    Session run(QStringLiteral("Date;Remarque;Mv\n"
                               "2024-12-25T00:00:00;5;1\n"
                               "2024-12-26T00:00:00;5 5;2\n"  // a blank inside a cell: cut at the ";" alone
                               "2024-12-27T00:00:00;5;3\n"
                               "Fin du tableau\n"
                               "2024-12-28T00:00:00;5;1\n"));
    run.Analyse();
    ASSERT_TRUE(run.acq.AcqFaite);
    // Guards against a shift: were the blank in "5 5" a separator too, this channel would read 5
    // instead of 2.
    EXPECT_EQ(run.acq.Voie(2).Valeur[1], u"2");
    ASSERT_EQ(run.report.warnings.size(), 3);
    EXPECT_EQ(run.report.warnings[0].line, 3);
    EXPECT_TRUE(run.report.warnings[0].text.startsWith(u"ligne coupée à ses seules « ; »"));
    EXPECT_TRUE(run.report.warnings[0].information);
    EXPECT_EQ(run.report.warnings[1].line, 5);
    EXPECT_TRUE(run.report.warnings[1].text.contains(u"1 lignes de données plus loin, à partir de la ligne 6"));
    EXPECT_EQ(run.report.warnings[2].Text(), u"colonnes non reconnues, non envoyées : Remarque");
    EXPECT_TRUE(run.report.warnings[2].information);
    // Three entries, two of them information, leave one true warning.
    EXPECT_EQ(run.report.WarningCount(), 1);
    EXPECT_TRUE(run.report.messages.isEmpty());
}

// All these texts show the same message; the detail is what tells the user which rule the text
// broke, so each case is built to meet a different one.
TEST(AnalyseMemoTest, UnusableTextsSayWhy)
{
    struct Case {
        const char* name;
        QString text;
        const char* detail;
    };
    const Case cases[] = {
        {"one line", "Date;RA\n", "le texte compte 1 ligne : copier toute la page de résultats (Ctrl+A puis Ctrl+C), "
                                   "ou le tableau depuis sa ligne d'en-tête"},
        {"first line empty", "\nDate;RA\n", "la première ligne est vide : copier le tableau depuis sa ligne d'en-tête"},
        {"one column", "Date\t\njour\n" + QStringLiteral("2024-12-25T00:00:00.000\n").repeated(3),
         "ligne 1 : une seule colonne trouvée (« t ») : le séparateur des colonnes n'a pas été reconnu"},
        {"two rows", "Date;Mv\n2024-12-25T00:00:00;1\n2024-12-26T00:00:00;1\n\n",
         "2 lignes de données lues, il en faut au moins 3 : la lecture s'arrête ligne 4, vide ou qui ne commence pas "
         "par un chiffre"},
        {"nothing to send", "Jour;Valeur\n2460000.5000000;1\n2460001.5000000;1\n2460002.5000000;1\n",
         "aucune colonne reconnue parmi : Jour, Valeur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run(c.text);
        run.Analyse();
        EXPECT_FALSE(run.acq.AcqFaite);
        // Must stay an ASSERT: the next lines index messages[0]. A failure here leaves the whole
        // test, so the cases after it are not run.
        ASSERT_EQ(run.report.messages.size(), 1);
        EXPECT_EQ(run.report.messages[0].text, kUnusable);
        EXPECT_EQ(run.report.messages[0].detail, QString::fromUtf8(c.detail));
    }
}

// Blanks between a bare name and its unit are dropped, be there one or two, so "px (au)" gives x
// in ua. Inside quotes the blank belongs to the name, and "py " is not turned into y.
TEST(AnalyseMemoTest, CsvHeadingsWithABlankBeforeTheUnit)
{
    Session run(QStringLiteral("Date (undefined),px (au),\"py (au)\",pz  (au)\n") +
                QStringLiteral("2024-12-25T00:00:00,1,2,3\n").repeated(3));
    run.Analyse();
    EXPECT_EQ(run.Names(), (QStringList{"t", "x", "py ", "z"}));  // a quoted heading keeps its reading
    EXPECT_EQ(run.Units(), (QStringList{"jour", "ua", "ua", "ua"}));
    EXPECT_EQ(run.acq.NbreData, 3);
}

// The blank keeps "RA " from being recognised, so this channel is not Utile, but DEC remains and
// is enough for the table to be accepted.
TEST(AnalyseMemoTest, QuotedHeadingKeepsItsTrailingBlank)
{
    Session run("Date;\"RA (deg)\";DEC(deg)\n" + kRows.arg(QChar(u';')));
    run.Analyse();
    EXPECT_EQ(run.acq.Voies[1].Nom, u"RA ");
    EXPECT_EQ(run.acq.Voies[1].Unite, u"°");  // the unit is rewritten all the same
    EXPECT_FALSE(run.acq.Voies[1].Utile);
    EXPECT_TRUE(run.acq.AcqFaite);
}

// Each case breaks one limit and meets the other: three rows but one channel, then two channels
// but two rows. The table was read to its end, so its counts are shown even though it is refused.
TEST(AnalyseMemoTest, TooFewChannelsOrRowsIsUnusable)
{
    struct Case {
        const char* name;
        QString text;
        const char* rows;
    };
    const Case cases[] = {
        {"one channel", "Date\t\njour\n2024-12-25T00:00:00.000\n2024-12-26T00:00:00.000\n2024-12-27T00:00:00.000\n",
         "3 données"},
        {"two rows", "Date;RA(deg)\n2024-12-25T00:00:00.000;8:00:12\n2024-12-26T00:00:00.000;8:00:12\n", "2 données"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run(c.text);
        run.Analyse();
        EXPECT_FALSE(run.acq.AcqFaite);
        // the counts are shown, then the message
        EXPECT_TRUE(run.report.countsShown);
        EXPECT_EQ(run.report.RowCountText(), QString::fromUtf8(c.rows));
        EXPECT_EQ(eph::test::MessageTexts(run.report), QStringList{kUnusable});
    }
}

// These are refused before any table is read, either for want of lines or for want of a separator:
// "Date;RA" has a separator but one line, and the next text has three lines but no separator.
TEST(AnalyseMemoTest, TextsWithoutALayoutAreUnusableAndKeepTheCounts)
{
    for (const char* text : {"", "Date;RA\n", "Date\nRA\n2024\n", "x"}) {
        SCOPED_TRACE(text);
        Session run(QString::fromUtf8(text));
        run.Analyse();
        EXPECT_FALSE(run.acq.AcqFaite);
        EXPECT_FALSE(run.report.countsShown);  // the previous counts stay on display
        EXPECT_EQ(eph::test::MessageTexts(run.report), QStringList{kUnusable});
    }
}

const QString kPage = QStringLiteral(
    "Aller au contenu principal\n"
    "Institut de mécanique céleste\n"
    "Accueil\n"
    "Date du jour : 14/12/2026\n"  // before the documentation heading: ignored
    "Services\n"
    "Calcul\n"
    "Aide\n"
    "Contact\n"
    "Plan du site\n"
    "Logo IMCCE\n"  // the tenth line
    "DOCUMENTATION\n"
    "Corps : Mars\n"
    "Coordonnées héliocentriques, centre : héliocentre\n"
    "Date\tRA\tDEC\tDistance\n"
    "\th:m:s\td:m:s\tau\n"
    "2024-12-25T00:00:00.000\t8:00:12\t+24°31'12\"\t1.5\n"
    "2024-12-25T06:00:00.000\t7:56:54\t+24°31'55\"\t1.6\n"
    "2024-12-25T12:00:00.000\t7:53:36\t+24°32'38\"\t1.7\n"
    "Mentions légales\n");

TEST(AnalyseMemoTest, ReadsACopiedPage)
{
    Session run(kPage);
    run.Analyse();
    EXPECT_EQ(run.report.layout, Layout::ImccePage);
    EXPECT_TRUE(run.acq.AcqFaite);
    EXPECT_EQ(run.Names(), (QStringList{"t", "α", "δ", "r"}));
    EXPECT_EQ(run.acq.Commentaire, u"Mars : Coordonnées héliocentriques, centre : héliocentre");
    // Read from the coordinates line of the page; it also changes the meaning given to the
    // distance, which becomes the distance to the Sun.
    EXPECT_TRUE(run.acq.HelioCentrique);
    EXPECT_EQ(run.acq.Voies[3].Signif, u"distance au soleil en unité astronomique");
    EXPECT_EQ(run.acq.iDistance, 3);
    EXPECT_EQ(run.acq.NbreData, 3);
    // Sexagesimal degrees become decimal ones with twelve places: 24 + 31/60 + 12/3600 = 24.52.
    EXPECT_EQ(run.acq.Voies[2].Valeur[0], u"24,520000000000");
    EXPECT_EQ(run.report.LineCountText(), u"19 lignes");
}

TEST(AnalyseMemoTest, PageWithoutDateAfterTheDocumentationIsUnusable)
{
    QString page = kPage;
    page.replace(QStringLiteral("Date\tRA"), QStringLiteral("Jour\tRA"));
    Session run(page);
    run.Analyse();
    EXPECT_FALSE(run.acq.AcqFaite);
    EXPECT_EQ(eph::test::MessageTexts(run.report), QStringList{kUnusable});
    EXPECT_FALSE(run.report.countsShown);
}

// Column numbers start at 1 and channels at 0, so "10:" defines channel 9. It stands before "3:"
// on purpose of the test below: the order of the definitions matters, not their highest number.
// The "$$" lines enclose the rows.
const QString kTextFile = QStringLiteral(
    "IMCCE éphémérides\n"
    "Corps : Jupiter\n"
    "Type de coordonnées : écliptiques, centre : géocentre\n"
    "Colonnes :\n"
    "1: Date (UTC)\n"
    "2: Long (deg)\n"
    "10: Distance (au)\n"
    "3: Lat (deg)\n"
    "$$\n"
    "2024-01-01T00:00:00.000 45.1 -1.2 4.9\n"
    "2024-01-02T00:00:00.000 45.2 -1.2 4.9\n"
    "2024-01-03T00:00:00.000 45.3 -1.2 4.9\n"
    "$$\n");

TEST(AnalyseMemoTest, ReadsAnImcceTextFile)
{
    Session run(kTextFile);
    run.Analyse();
    EXPECT_EQ(run.report.layout, Layout::ImcceText);
    EXPECT_TRUE(run.acq.AcqFaite);
    // the last definition read sets the number of channels
    EXPECT_EQ(run.acq.NbreVoies, 3);
    EXPECT_EQ(run.Names(), (QStringList{"t", "λ", "β"}));
    // channel 9 was defined, but lies beyond the count the last definition set
    EXPECT_EQ(run.acq.Voies[9].Nom, u"Distance");
    // Still as written: in a counted channel "Distance" reads r and "au" reads ua, so the
    // rewriting does not reach past NbreVoies.
    EXPECT_EQ(run.acq.Voies[9].Unite, u"au");
    EXPECT_EQ(run.acq.Commentaire, u"Jupiter : Type de coordonnées : écliptiques, centre : géocentre");
    EXPECT_FALSE(run.acq.HelioCentrique);
    EXPECT_EQ(run.acq.NbreData, 3);
}

TEST(AnalyseMemoTest, TextFileWithoutDollarsCannotBeDecoded)
{
    QString text = kTextFile;
    text.replace(QStringLiteral("$$"), QStringLiteral("--"));
    // Keeps the rows from beginning with a digit. A row such as "2024-01-01T00:00" could otherwise
    // be taken for a column definition because of its colons, and end in the integer error of the
    // next test instead.
    text.replace(QStringLiteral("2024-"), QStringLiteral("Le 2024-"));
    Session run(text);
    run.Analyse();
    EXPECT_EQ(run.report.layout, Layout::ImcceText);
    EXPECT_EQ(eph::test::MessageTexts(run.report), (QStringList{"Impossible de décoder", kUnusable}));
    EXPECT_FALSE(run.report.countsShown);
}

TEST(AnalyseMemoTest, ErrorsEndTheAnalysisWithTheirMessage)
{
    struct Case {
        const char* name;
        QString text;
        const char* message;
    };
    // What stands before the first colon must be an integer exactly, hence the refusals of
    // "2024-12-25T00" and of "1 " with its blank. List indexes start at 0: the short row holds
    // fields 0 and 1 for three headings, so 2 is the first one missing. Columns 0 and 25 lie just
    // outside the range 1 to 24.
    const Case cases[] = {
        {"a blank table's first row is taken for a column definition",
         "Date RA DEC\n2024-12-25T00:00:00.000 8:00:12 24.5\n", "'2024-12-25T00' n'est pas une valeur entière correcte"},
        {"column definition with a blank before the colon", "Corps : X\n1 : Date\n$$\n",
         "'1 ' n'est pas une valeur entière correcte"},
        {"empty units line", "Date\tRA\tDEC\n\n" + kRows.arg(QChar(u'\t')), "Index de liste hors limites (1)"},
        {"units line short by two", "Date\tRA\tDEC\tMv\ndeg\tdeg\n" + kRows.arg(QChar(u'\t')), "Index de liste hors limites (3)"},
        {"column number 0", "Corps : X\n0: Date\n$$\n",
         "Colonne 0 hors limites : un fichier d'éphémérides compte au plus 24 colonnes, numérotées de 1 à 24."},
        {"column number 25", "Corps : X\n25: Date\n$$\n",
         "Colonne 25 hors limites : un fichier d'éphémérides compte au plus 24 colonnes, numérotées de 1 à 24."},
        {"short row", "Date;RA(deg);DEC(deg)\n2024-12-25T00:00:00.000;8:00:12\n", "Index de liste hors limites (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run(c.text);
        run.acq.AcqFaite = true;  // from an earlier analysis
        run.Analyse();
        // the error alone: no counts or warnings of a table read halfway
        EXPECT_FALSE(run.report.usable);
        EXPECT_EQ(eph::test::MessageTexts(run.report), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(run.report.countsShown);
        EXPECT_TRUE(run.report.warnings.isEmpty());
        EXPECT_FALSE(run.acq.AcqFaite);
    }
}

TEST(AnalyseMemoTest, RepairsAccentsBeforeReading)
{
    // "é" and "°" as they read when UTF-8 was taken as Windows-1252.
    Session run(QString::fromUtf16(u"Date;D\u00C3\u00A9c(\u00C2\u00B0);Phase\n") + kRows.arg(QChar(u';')));
    run.Analyse();
    // The repair is made in the caller's own lines, not in a private copy.
    EXPECT_EQ(run.lines[0], u"Date;Déc(°);Phase");
    EXPECT_EQ(run.acq.Voies[1].Nom, u"Déc");
    EXPECT_EQ(run.acq.Voies[1].Unite, u"°");
}

// Too many rows is not a failure: the table is cut at kRowCapacity and stays usable, and a message
// says so.
TEST(AnalyseMemoTest, ReportsRowsBeyondTheCapacity)
{
    QString text = QStringLiteral("Date;Mv\n");
    for (int r = 0; r < kRowCapacity + 3; ++r)
        text += QStringLiteral("2024-12-25T00:00:00;%1\n").arg(r);
    Session run(text);
    run.Analyse();
    EXPECT_TRUE(run.report.rowsTruncated);
    EXPECT_TRUE(run.acq.AcqFaite);
    EXPECT_EQ(run.acq.NbreData, kRowCapacity);
    EXPECT_EQ(eph::test::MessageTexts(run.report), QStringList{kTruncated});

    // Dates a spreadsheet rewrote are mended in the rows a table holds,
    // not in those past them, which are not read.
    QString spreadsheet = QStringLiteral("Date;Mv\n");
    // The day runs from 1 to 28 and starts again, so that every date exists in December however
    // large the capacity is.
    for (int r = 0; r < kRowCapacity + 2000; ++r)
        spreadsheet += QStringLiteral("%1/12/2024 00:00;%2\n").arg(1 + r % 28).arg(r);
    Session mended(spreadsheet);
    mended.Analyse();
    EXPECT_TRUE(mended.report.rowsTruncated);
    EXPECT_TRUE(mended.acq.AcqFaite);
    EXPECT_EQ(mended.acq.NbreData, kRowCapacity);
    EXPECT_EQ(eph::test::MessageTexts(mended.report), QStringList{kTruncated});
    // One warning stands for the whole table, with the first rewritten date as its example, rather
    // than one for each row.
    EXPECT_EQ(eph::test::WarningTexts(mended.report),
              QStringList{"les dates écrites par un tableur (« 1/12/2024 00:00 ») ont été lues comme des dates ISO"});
}

// A table wider than the 24 columns kept: its rows are checked with every
// field, so that a value holding a blank is still seen to shift the
// columns, and the columns left out are named.
TEST(AnalyseMemoTest, WideTablesAreCheckedWithEveryField)
{
    struct Case {
        const char* name;
        QChar separator;
        const char* ra;  // the right ascension of every row
        bool usable;
    };
    const Case cases[] = {
        {"tab, plain values", u'\t', "9:04:46", true},
        // cut at the separator alone, the rows agree with the headings
        {"tab, blanks in a value", u'\t', "09 04 46", true},
        {"semicolon, plain values", u';', "9:04:46", true},
        {"semicolon, blanks in a value", u';', "09 04 46", true},
        // a blank between two cells is no separator: 29 fields for 28 headings
        {"tab, a value cut by a blank", u'\t', "09\t04 46", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two headings and C1 to C26 make 28 columns. C1 is the third, so C22 is the twenty-fourth
        // and last kept, and C23 to C26 are the four named in the warning.
        QStringList headings = {"Date", c.separator == u'\t' ? "RA" : "RA(h)"};
        for (int k = 1; k <= 26; ++k)
            headings << QStringLiteral("C%1").arg(k);
        QString text = headings.join(c.separator) + u'\n';
        // With tabs the units need their own line, with a field for each of the 28 columns; with
        // semicolons the hour unit is already in the heading "RA(h)".
        if (c.separator == u'\t') text += QStringLiteral("undefined\th") + QStringLiteral("\t-").repeated(26) + u'\n';
        for (int r = 0; r < 4; ++r) {
            QStringList row = {QStringLiteral("2024-12-2%1T00:00:00").arg(r), QString::fromUtf8(c.ra)};
            for (int k = 1; k <= 26; ++k)
                row << QString::number(k);
            text += row.join(c.separator) + u'\n';
        }
        Session run(text);
        run.Analyse();
        EXPECT_EQ(run.report.usable, c.usable);
        // Holds for the refused table too: the limit on columns and its warning do not depend on
        // the rows agreeing with the headings.
        EXPECT_EQ(run.acq.NbreVoies, 24);
        const QString warnings = eph::test::WarningTexts(run.report).join(u'\n');
        EXPECT_TRUE(warnings.contains(
            u"le tableau compte 28 colonnes ; seules les 24 premières sont lues, les suivantes ne sont pas "
            u"envoyées : C23, C24, C25, C26"))
            << warnings.toStdString();
        if (c.usable) {
            // Hours become degrees: 9 + 4/60 + 46/3600 = 9.079444 h, times 15 gives 136.191667°.
            // Both ways of writing the value, with colons or with blanks, must give this.
            EXPECT_EQ(run.acq.Voie(1).Valeur[0], u"136,191666666667");
        } else {
            ASSERT_EQ(run.report.messages.size(), 1);
            EXPECT_TRUE(run.report.messages[0].detail.contains(u"28 titres de colonnes, mais 4 lignes de données sur 4"))
                << run.report.messages[0].detail.toStdString();
        }
    }
}

// The second text has no date column, so anything about dates found after it could only be left
// over from the first.
TEST(AnalyseMemoTest, SecondAnalysisStartsFromTheDefaults)
{
    Session run("Date\tX\tY\n\tau\tau\n" + kRows.arg(QChar(u'\t')));
    run.Analyse();
    run.acq.DonneesSauvees = true;
    EXPECT_EQ(run.acq.VoieDateTexte.Valeur[0], u"25 déc. 2024");
    run.lines = LinesOfText(QStringLiteral("RA(h);Phase\n") +
                            QStringLiteral("5.5;1.000000000000000\n").repeated(3));
    run.Analyse();
    EXPECT_TRUE(run.acq.AcqFaite);
    // Kept across analyses, unlike the date texts checked at the end.
    EXPECT_TRUE(run.acq.DonneesSauvees);
    // no distance: α against the phase, not a polar graph
    EXPECT_FALSE(run.acq.AngulaireGlb);
    // Channel numbers, not values: α is channel 0 and the phase channel 1.
    EXPECT_EQ(run.acq.iX, 0);
    EXPECT_EQ(run.acq.iY, 1);
    EXPECT_TRUE(run.acq.VoieDateTexte.Valeur[0].isEmpty());
}

}  // namespace
