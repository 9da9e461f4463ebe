// The converter as a black box: the built program on the example files,
// its whole output and its exit status.

#include "test_support.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using eph::test::Example;
using eph::test::Golden;
using eph::test::ReadFixture;

namespace {

// One finished run of the converter. The output stays as raw bytes so that CR LF and the UTF-8
// encoding can be compared exactly; the messages are decoded, since they are compared as text.
struct Result {
    // -1 stands for a run that did not end normally. No case below expects it, so a crash cannot
    // pass for a refusal with status 1 or 2.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the built program once, from start to end, and gathers what it wrote. The input goes to its
// standard input even when the arguments name a file; left empty, it gives the program an
// immediate end of input.
Result Convert(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(QStringLiteral(EPH_CONVERT), args);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a Result. After a failure here the helper goes on and still returns
    // something.
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Closing the channel is what gives the program its end of input. Without it, a converter
    // reading its standard input would wait for more until the 60 seconds below ran out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    Result r;
    // After a crash exitCode() means nothing, so it is read for a normal exit only.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each example is converted twice, the second time with --reference, and both runs must match the
// same kept document and the same messages. A change that touches only one of the two ways
// therefore shows up here.
TEST(ConvertTest, WritesTheDocumentOfEachExample)
{
    struct Case {
        const char* input;
        QStringList options;
        const char* golden;  // the whole expected document
        // The whole standard error of a successful run, not a part of it: an additional notice
        // fails the case.
        const char* status;
    };
    const Case cases[] = {
        {"tableur-point-virgule.csv",
         {"--locale", "fr_FR"},
         "tableur-point-virgule.fr_FR.txt",
         "11 lignes\n10 données\n"},
        {"imcce-fichier-jupiter.txt",
         {"--radians", "--locale", "en_US"},
         "imcce-fichier-jupiter.en_US.radians.txt",
         "24 lignes\n10 données\n"},
        {"imcce-page-mars.txt", {"--locale", "fr_FR"}, "imcce-page-mars.fr_FR.txt", "30 lignes\n12 données\n"},
        {"tableau-tabulations.txt",
         {"--radians", "--locale", "en_US"},
         "tableau-tabulations.en_US.radians.txt",
         "12 lignes\n10 données\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // The path is added after the options. The converter is started directly, without a shell,
        // so a path or a value needs no quoting.
        const Result r = Convert(c.options + QStringList{Example(c.input)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString::fromUtf8(c.status));
        const QByteArray expected = ReadFixture(Golden(c.golden));
        // Counted apart from the full comparison: a difference here says at once that line ends
        // were lost or added, which is hard to see in two long byte strings.
        EXPECT_EQ(r.out.count("\r\n"), expected.count("\r\n"));
        EXPECT_EQ(r.out, expected);
        // The literal is cut in two after the é because a hexadecimal escape takes in every
        // hexadecimal digit that follows: the e of « es » would be read as part of the escape for
        // A9.
        EXPECT_TRUE(
            r.out.startsWith("Donn\xC3\xA9"
                             "es de l'institut"));
        // The end is checked as well as the start, so a document cut short is reported as such.
        EXPECT_TRUE(r.out.endsWith("&1 POLAIRE\r\n1\r\n"));
        // the plain way, without the shortcuts, writes the same
        const Result plain = Convert(c.options + QStringList{"--reference", Example(c.input)});
        EXPECT_EQ(plain.exitCode, 0);
        EXPECT_EQ(plain.err, r.err);
        EXPECT_EQ(plain.out, expected);
    }
}

// Each service's file kept in tests/data/services gives its document and
// its messages, in both locales, exactly as kept in tests/golden/services.
TEST(ConvertTest, WritesTheDocumentOfEachServiceFile)
{
    // Five files in two locales make ten runs, each with a .txt and an .err file of its own to
    // compare with. A file added to this list needs four kept files, two for each locale.
    for (const char* file : {"horizons-observer.txt", "horizons-observer-aligned.txt", "horizons-vectors-text.txt",
                             "miriade-text-moon.txt", "miriade-votable-rectangular.xml"}) {
        for (const char* locale : {"fr_FR", "en_US"}) {
            SCOPED_TRACE(std::string(file) + " " + locale);
            // The name up to its first dot: horizons-observer-aligned.txt gives
            // horizons-observer-aligned. With fr_FR the kept files are then
            // horizons-observer-aligned.fr_FR.txt and horizons-observer-aligned.fr_FR.err. Two
            // inputs that differ only in their extension would share the same kept files.
            const QString name = QString::fromUtf8(file).section(u'.', 0, 0);
            const QString golden =
                QStringLiteral(EPH_SOURCE_DIR "/tests/golden/services/%1.%2").arg(name, QString::fromUtf8(locale));
            const Result r =
                Convert({"--locale", locale, QStringLiteral(EPH_SOURCE_DIR "/tests/data/services/") + file});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, ReadFixture(golden + QStringLiteral(".txt")));
            // The messages are compared whole, so a reworded notice means the .err files must
            // change with it.
            EXPECT_EQ(r.err, QString::fromUtf8(ReadFixture(golden + QStringLiteral(".err"))));
        }
    }
}

// The same table by three roads: the standard input without an argument, the standard input named
// by a dash, and a file written with -o. All must give the bytes of the one kept document.
TEST(ConvertTest, ReadsStandardInputAndWritesToAFile)
{
    const QByteArray expected = ReadFixture(Golden("tableur-point-virgule.fr_FR.txt"));
    const QByteArray input = ReadFixture(Example("tableur-point-virgule.csv"));
    for (const QStringList& args : {QStringList{"--locale", "fr_FR"}, QStringList{"--locale", "fr_FR", "-"}}) {
        const Result r = Convert(args, input);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, expected);
    }
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("mars.txt"));
    const Result r = Convert({"--locale", "fr_FR", "-o", output, Example("tableur-point-virgule.csv")});
    EXPECT_EQ(r.exitCode, 0);
    // With -o the document goes to the file alone; a copy on the standard output would break a
    // script that reads it.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ReadFixture(output), expected);
}

// Status 1 is for a text that was read but cannot be converted; status 2 is for arguments or files
// that cannot be used. Each case states its whole standard error, so wording, order and line ends
// all count.
TEST(ConvertTest, ExitStatusTellsWhatWentWrong)
{
    // One output path serves all the cases and no case may create it. If one did, the check at the
    // end of the loop would fail for that case and for those after it, so look at the first
    // failure.
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    struct Case {
        const char* name;
        QStringList args;
        // Sent on the standard input in each case, also where the program stops at its arguments.
        QByteArray input;
        int exitCode;
        const char* err;  // the whole standard error
    };
    const Case cases[] = {
        {"unusable text",
         {"--locale", "fr_FR", "-o", output},
         "bonjour tout le monde\nrien ici\n",
         1,
         "Impossible de décoder\n"
         "formes essayées : la première ligne n'a ni tabulation, ni point-virgule, ni virgule (ce n'est pas un "
         "tableau) ; aucune ligne « Formulaire » ni « Logo IMCCE » (ce n'est pas une page de l'IMCCE copiée) ; "
         "aucune ligne « $$ » (ce n'est pas un fichier texte de l'IMCCE). Copier toute la page de résultats "
         "(Ctrl+A puis Ctrl+C), ou le tableau depuis sa ligne d'en-tête.\n"
         "Impossible de récupérer les données\n"},
        {"conversion error",
         {"--locale", "fr_FR", "-o", output},
         "Date;RA(h)\n2024-13-25T00:00:00;8:00:00\n",
         1,
         "'25/13/2024' n'est pas une date correcte\n"
         "ligne 2, colonne 1 (t) : date attendue sous la forme 2024-12-25T00:00:00\n"},
        // a value sent as a number is one, in either unit: refused where it stands
        {"non-numeric angle",
         {"--locale", "fr_FR", "--radians", "-o", output},
         "Date;DEC(deg)\n2024-12-25T00:00:00;n/a\n2024-12-26T00:00:00;1\n2024-12-27T00:00:00;2\n",
         1,
         "'n/a' n'est pas une valeur en virgule flottante correcte\n"
         "ligne 2, colonne 2 (δ) : angle attendu en degrés, sous la forme 24°31'12\", 24:31:12 ou 24.52\n"},
        {"non-numeric value passed as it stands",
         {"--locale", "fr_FR", "-o", output},
         "Date;Mv\n2024-12-25T00:00:00;1.5\n2024-12-26T00:00:00;11x.2\n2024-12-27T00:00:00;2\n",
         1,
         "'11x.2' n'est pas une valeur en virgule flottante correcte\n"
         "ligne 3, colonne 2 (Vmag) : nombre attendu, sous la forme 0.6489 ou 0,6489 (ou case vide)\n"},
        {"a right ascension in hours of 24 or more",
         {"--locale", "fr_FR", "-o", output},
         "Date;RA(h);DEC(deg)\n2024-12-25T00:00:00;23.9;1\n2024-12-26T00:00:00;357.35;1\n"
         "2024-12-27T00:00:00;2;1\n",
         1,
         "'357.35' n'est pas une ascension droite en heures : elle va de 0 à moins de 24\n"
         "ligne 3, colonne 2 (α) : une ascension droite en heures va de 0 à moins de 24 : pour des degrés, écrire "
         "« RA(deg) » dans le titre ; sinon la ligne est décalée\n"},
        {"missing file", {"/nonexistent/mars.txt"}, "", 2, "Fichier introuvable : /nonexistent/mars.txt\n"},
        // Its rows taken for headings, a table copied without them would
        // list its values as columns: the reason alone is said.
        {"a table copied without its headings",
         {"--locale", "fr_FR", "-o", output},
         "2024-12-25T00:00:00.000\t8:00:12.3456\t0.648912345\n2024-12-25T06:00:00.000\t7:56:54.3456\t0.647682345\n"
         "2024-12-25T12:00:00.000\t7:53:36.3456\t0.646452345\n2024-12-25T18:00:00.000\t7:50:18.3456\t0.645222345\n",
         1,
         "Impossible de récupérer les données\nla ligne 1 est une ligne de données : les lignes des titres et des unités "
         "manquent. Copier le tableau à partir de sa ligne « Date » (ou toute la page de résultats, Ctrl+A puis "
         "Ctrl+C)\n"},
        {"a document into a folder that is not there",
         {"-o", "/nonexistent/dossier/mars.txt"},
         "Date;RA(h)\n",
         2,
         "Impossible d'écrire le document : le dossier « /nonexistent/dossier » n'existe pas (le créer, ou écrire "
         "ailleurs)\n"},
        {"unknown option",
         {"--degres"},
         "",
         2,
         "Option inconnue : --degres\n« ephemerides-convert --help » explique l'usage.\n"},
        {"two inputs",
         {"a", "b"},
         "",
         2,
         "Un seul fichier d'entrée est accepté.\n« ephemerides-convert --help » explique l'usage.\n"},
        {"option without value",
         {"-o"},
         "",
         2,
         "L'option -o attend une valeur.\n« ephemerides-convert --help » explique l'usage.\n"},
        {"unknown locale", {"--locale", "xx_YY"}, "", 2, "Paramètres régionaux inconnus : xx_YY\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Convert(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, QString::fromUtf8(c.err));
        // A refusal leaves nothing on either road: no bytes on the standard output, and no file,
        // not even an empty one, at the path given to -o.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
}

// Data that used to be sent wrong or incomplete with a success status, and
// refusals that gave no clue: each the smallest input that shows it, with
// the whole standard error, the status and the document lines that matter.
TEST(ConvertTest, NoSuccessOverLostOrShiftedDataAndMessagesSayWhereAndWhat)
{
    // A case lists only the document lines that matter to it, while its status and messages are
    // compared in full. An empty list of lines leaves the document of a successful case unchecked.
    struct Case {
        const char* name;
        QByteArray input;
        QStringList options;
        int exitCode;
        const char* err;
        // In these cases index 2 holds the column names, 3 the units and 6 the first row. Angles
        // come out in degrees: 8:00:12.3456 h is 120 degrees plus 12.3456 × 15 / 3600, that is
        // 120,05144, and 24° 31' 12" is 24 + 31/60 + 12/3600 = 24,52. An angle that was already a
        // plain decimal, such as 24.5, keeps its point even under fr_FR.
        QList<QPair<int, const char*>> lines;  // document line (0-based) → its text, CR LF left out
    };
    // Times are days since the first row. With a first date at 00:00:00.500, the row at 06:00:00
    // is 21599.5 s later, and 21599.5 / 86400 = 0,249994212962963; dropping the half second would
    // give 0,25. UTC is a fraction of a day: 12:00:00.5 gives 0,500005787037037, while 12:00.5,
    // with two parts, is read as minutes and seconds, 720.5 / 86400 = 0,00833912037037037.
    const Case cases[] = {
        {"converted angles carry the degree sign; plain decimals keep their unit",
         "Date;RA(h);DEC(d:m:s);LAT(deg);Long(d:m:s)\n2024-12-25T00:00:00;8:00:12;+24°31'12\";1.5;1\n"
         "2024-12-25T06:00:00;8:00:13;24.5;1.5;1\n2024-12-25T12:00:00;8:00:14;24.5;1.5;1\n",
         {},
         0,
         "4 lignes\n3 données\n",
         {{3, "jour\t°\t°\t°\td:m:s\t"}, {7, "0,25\t120,054166666667\t24.5\t1.5\t1\t"}}},
        {"the seconds' fraction is kept in t, α and UTC",
         "Date;RA(h);UTC\n2024-12-25T00:00:00.500;8:00:12.3456;12:00:00.5\n"
         "2024-12-25T06:00:00;8:00:12;\"12 00 00.25\"\n2024-12-25T12:00:00;8:00:12;12:00.5\n",
         {},
         0,
         "4 lignes\n3 données\n",
         {{6, "0\t120,05144\t0,500005787037037\t"},
          {7, "0,249994212962963\t120,05\t0,500002893518519\t"},
          {8, "0,499994212962963\t120,05\t0,00833912037037037\t"}}},
        {"rows but nothing to send is unusable",
         "Jour\tValeur\nj\tu\n2460000.5000000\t1.0\n2460001.5000000\t2.0\n2460002.5000000\t3.0\n",
         {},
         1,
         "5 lignes\n3 données\nInformation : colonnes non reconnues, non envoyées : Jour, Valeur\n"
         "Impossible de récupérer les données\naucune colonne reconnue parmi : Jour, Valeur\n",
         {}},
        {"headings \"name (unit)\" of the IMCCE's CSV export",
         "Date (undefined);px (au);py (au);\"RA (deg)\"\n2024-12-25T00:00:00;1;2;3\n2024-12-26T00:00:00;1;2;3\n"
         "2024-12-27T00:00:00;1;2;3\n",
         {},
         0,
         "4 lignes\n3 données\nInformation : colonnes non reconnues, non envoyées : RA \n",
         {{2, "t\tx\ty\tDate"}, {3, "jour\tua\tua\t"}}},
        {"a comma before the seconds' fraction reads under every locale",
         "Date;Mv\n2024-01-15T06:00:00,5;1\n2024-01-16T06:00:00;1\n2024-01-17T06:00:00;1\n",
         {"--locale", "en_US"},
         0,
         "4 lignes\n3 données\n",
         {{6, "0\t1\t"}, {7, "0.999994212962963\t1\t"}}},
        {"a tab inside a quoted date-time is a blank",
         "Mv;Date\n1;\"2024-01-15T\t06:00:00\"\n2;2024-01-16T06:00:00\n3;2024-01-17T06:00:00\n",
         {},
         0,
         "4 lignes\n3 données\n",
         {{7, "2\t1\t"}}},
        {"a file ending with an empty line keeps its lines",
         "Date\tRA\tDEC\n\n",
         {},
         1,
         "Index de liste hors limites (1)\nligne 2 : la ligne des unités compte 0 champs pour 3 colonnes\n",
         {}},
        {"a hexadecimal column number beyond the 32-bit range",
         "Corps : X\n0xFFFFFFFF: Date\n$$\n",
         {},
         1,
         "'0xFFFFFFFF' n'est pas une valeur entière correcte\n"
         "ligne 2 : une ligne qui commence par un chiffre avant la ligne « $$ » est prise pour une définition de "
         "colonne, attendue sous la forme « 3: Dec (deg) »\n",
         {}},
        {"a short row says which column is missing",
         "Date;RA(deg);DEC(deg)\n2024-12-25T00:00:00.000;8:00:12\n",
         {},
         1,
         "Index de liste hors limites (2)\nligne 2 : 2 champs, la colonne 3 (δ) manque\n",
         {}},
        // blanks inside the angles of a ";" table: the rows are cut at the ";" alone
        {"blanks inside the angles of most rows",
         "Date;DEC;Mv\n2024-12-25T00:00:00;+24° 31' 12\";1\n2024-12-26T00:00:00;+24° 31' 12\";1\n"
         "2024-12-27T00:00:00;24.5;1\n",
         {},
         0,
         "4 lignes\n3 données\nInformation : ligne 2 : 2 lignes de données, à partir de celle-ci, coupées à leurs "
         "seules « ; » : une case vide, ou une valeur qui contient un blanc, y reste sous son titre\n",
         {{6, "0\t24,520000000000\t1\t"}}},
        // a row with a field more: never sent moved, however few such rows
        {"one row with a field more",
         "Date;DEC;Mv\n2024-12-25T00:00:00;24.5;1;7\n2024-12-26T00:00:00;24.5;1\n2024-12-27T00:00:00;24.5;1\n",
         {},
         1,
         "4 lignes\n3 données\nAttention : ligne 2 : 4 champs pour 3 colonnes : une valeur contient sans doute un "
         "blanc, qui décale les colonnes suivantes\nImpossible de récupérer les données\nligne 1 : 3 titres de "
         "colonnes, mais 1 ligne de données sur 3 a un autre nombre de champs (4 à la ligne 2) : une valeur contient "
         "sans doute un blanc ; les valeurs seraient envoyées dans d'autres colonnes que les leurs. Corriger cette "
         "ligne, vérifier le séparateur des colonnes, ou enregistrer le tableau en séparant les colonnes par des "
         "tabulations ou des points-virgules\n",
         {}},
        {"headings holding blanks, as a spreadsheet saves them",
         "Date,Ascension droite (deg),Distance,Magnitude\n2024-12-25T00:00:00,120.05,0.648912,-0.82\n"
         "2024-12-26T00:00:00,119.05,0.647912,-0.83\n2024-12-27T00:00:00,118.05,0.646912,-0.84\n",
         {},
         0,
         "4 lignes\n3 données\n",
         {{2, "t\tα\tr\tVmag\tDate"}, {6, "0\t120.05\t0.648912\t-0.82\t"}}},
        {"rows after a blank line are not read",
         "Date;Mv\n2024-12-25T00:00:00;1\n2024-12-26T00:00:00;1\n2024-12-27T00:00:00;1\n\n2024-12-28T00:00:00;1\n"
         "2024-12-29T00:00:00;1\n",
         {},
         0,
         "7 lignes\n3 données\nAttention : ligne 5 : la lecture du tableau s'arrête ici (ligne vide, ou qui ne "
         "commence pas par un chiffre) : 2 lignes de données plus loin, à partir de la ligne 6, n'ont pas été lues\n",
         {}},
        {"a tab table without its units line: its first row is read",
         "Date\tRA\n2024-12-25T00:00:00\t8:00:12\n2024-12-26T00:00:00\t8:00:12\n2024-12-27T00:00:00\t8:00:12\n"
         "2024-12-28T00:00:00\t8:00:12\n",
         {},
         0,
         "5 lignes\n4 données\nInformation : ligne 2 : pas de ligne des unités : c'est la première ligne de "
         "données ; les unités sont lues dans les titres\n",
         {{6, "0\t120,05\t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's options come after the default locale, so a case can name another one: with
        // en_US added, the later --locale wins and the expected time is written 0.999994212962963,
        // with a point. The messages stay in French.
        const Result r = Convert(QStringList{"--locale", "fr_FR"} + c.options, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, QString::fromUtf8(c.err));
        // Splitting at CR LF alone means that a line ended by a bare LF stays joined to the next
        // one and fails its comparison.
        const QStringList lines = QString::fromUtf8(r.out).split(QStringLiteral("\r\n"));
        for (const auto& [index, text] : c.lines) {
            // Fatal, because the next line would index past the end of the list. It ends the whole
            // test, so the cases after this one are not run.
            ASSERT_LT(index, lines.size());
            EXPECT_EQ(lines[index], QString::fromUtf8(text)) << "line " << index;
        }
        // A refused table must not leave a partial document on the standard output, where a pipe
        // would take it for a good one.
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
    // A folder named as the input.
    QTemporaryDir dir;
    const Result folder = Convert({dir.path()});
    EXPECT_EQ(folder.exitCode, 2);
    // One call of arg fills both places marked %1, so the path is expected twice.
    EXPECT_EQ(
        folder.err,
        QStringLiteral("Accès refusé : %1\n%1 est un dossier : choisir un fichier .txt ou .csv\n").arg(dir.path()));
}

// A terminal on the standard input: the converter says what it waits for
// and how to end, rather than waiting in silence.
// More rows than a table holds: the first are sent, and the message says
// how to get a table that fits; --strict sends nothing.
TEST(ConvertTest, RowsPastTheCapacityAreNamedAndStrictRefusesThem)
{
    // Two rows more than the 10001 that are read, so that the limit is really passed.
    QByteArray text = "Date;Mv\n";
    // Each row has its own date, one day after the last: r = 0 gives 2000-01-01T00:00:00 and r =
    // 31 gives 2000-02-01T00:00:00.
    for (int r = 0; r < 10003; ++r)
        text += QStringLiteral("%1;1\n").arg(QDate(2000, 1, 1).addDays(r).toString(Qt::ISODate) + "T00:00:00").toUtf8();
    // Shared by both runs: --strict must say the same thing and then add its own line. Only the
    // end of the standard error is compared, so what comes before this message is left open.
    const QString message = QStringLiteral(
        "Le tableau compte plus de 10001 lignes de données : seules les 10001 premières ont été lues.\n"
        "pour un tableau entier, demander au plus 10001 dates : un pas plus grand, ou deux demandes l'une après "
        "l'autre\n");
    const Result plain = Convert({"--locale", "fr_FR"}, text);
    // Without --strict, rows left out are a warning and not a failure; a caller who needs the
    // status to tell must pass the option.
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.err.endsWith(message)) << plain.err.toStdString();
    const Result strict = Convert({"--locale", "fr_FR", "--strict"}, text);
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_TRUE(strict.out.isEmpty());
    EXPECT_TRUE(
        strict.err.endsWith(message + "--strict : des lignes de données n'ont pas été lues, aucun document écrit.\n"))
        << strict.err.toStdString();
}

// The converter has no button: none of its messages asks to click one.
TEST(ConvertTest, NoMessageAsksToClickAButton)
{
    // Each input is turned down for a reason of its own, such as an empty text, a web page, binary
    // data or headings without rows, so that many different messages are looked at. A new kind of
    // refusal deserves an entry here. The length 16 is that of the literal without its closing
    // zero.
    const QList<QByteArray> inputs = {
        QByteArray(),
        "<!DOCTYPE html>\n<html><body>Date RA DEC</body></html>\n",
        QByteArray("PK\x03\x04 un classeur", 16),
        "Date;Mv\n2024-12-25T00:00:00;1\n",
        "Corps : Mars\n$$\n",
        "x\n",
        "Date\tRA\n\th\n",
    };
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const Result r = Convert({"--locale", "fr_FR"}, input);
        EXPECT_NE(r.exitCode, 0);
        // The stem is enough to catch cliquer, cliquez or Cliquer, since case is ignored.
        EXPECT_FALSE(r.err.contains(u"cliqu", Qt::CaseInsensitive)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(u"bouton", Qt::CaseInsensitive)) << r.err.toStdString();
    }
}

// Convert() gives the program a pipe, which is not a terminal, so this test builds a
// pseudo-terminal and starts the converter by hand. The test holds the master side and plays the
// keyboard; the converter has the slave side as its standard input. Its messages come back through
// a pipe.
TEST(ConvertTest, ATerminalOnTheStandardInputIsToldHowToEnd)
{
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test program
    // itself.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt must both come before the slave side is opened; until it is unlocked,
    // the open in the child fails.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a buffer that a later call may overwrite; the QByteArray keeps a copy for
    // the child to use.
    const QByteArray slave = ptsname(master);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int tty = open(slave.constData(), O_RDWR);
        // _exit and not exit: the child is a copy of the test program, and must neither run its
        // exit handlers nor write out its buffered text a second time.
        if (tty < 0) _exit(20);
        dup2(tty, 0);
        dup2(errors[1], 2);
        // The document is of no interest here and would otherwise mix with the test's own output.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // The second EPH_CONVERT is the program's own name, argv[0]. The list ends with a null of
        // type char*, cast because a variadic call does not convert its arguments. execl returns
        // only when it fails, and then the line after it ends the child.
        execl(EPH_CONVERT, EPH_CONVERT, "--locale", "fr_FR", static_cast<char*>(nullptr));
        _exit(21);
    }
    // As long as this process held a writing end, read() could not report the end of the pipe
    // after the child had gone.
    close(errors[1]);
    QByteArray err;
    char buffer[512];
    pollfd readable{errors[0], POLLIN, 0};
    // Stops at the first line end, since the converter then waits for its input and writes nothing
    // more to wait for. A read may bring only part of the line, hence the appending. The 5 seconds
    // are for each wait, not for the whole loop.
    while (!err.contains('\n') && poll(&readable, 1, 5000) > 0) {
        const ssize_t got = read(errors[0], buffer, sizeof buffer);
        if (got <= 0) break;
        err.append(buffer, got);
    }
    EXPECT_TRUE(err.startsWith("Lecture de l'entrée standard : coller ou taper le tableau, puis Ctrl+D"))
        << err.toStdString();
    // At the start of a line the terminal turns this byte into an end of input instead of passing
    // it on. It is sent once the message has been awaited, so the converter is already reading
    // from the terminal.
    const char endOfText = 0x04;  // Ctrl+D
    EXPECT_EQ(write(master, &endOfText, 1), 1);
    int status = 0;
    // Collects the child so that no zombie stays behind. The master is closed only after this,
    // since closing it hangs up the terminal under a program still using it.
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(errors[0]);
    close(master);
}

// Help and version are answers and not errors: both are looked for on the standard output, with
// status 0.
TEST(ConvertTest, HelpIsInFrench)
{
    const Result r = Convert({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(
        "Usage : ephemerides-convert [--radians] [--strict] [--locale NOM] [--reference] [-o FICHIER] [ENTREE]"));
    EXPECT_TRUE(r.out.contains("Code de sortie"));
    // the services' files are read too, and said
    EXPECT_TRUE(r.out.contains("VOTable de Miriade"));
    EXPECT_TRUE(r.out.contains("JPL Horizons"));
    // every option, and examples
    for (const char* option : {"--radians", "--strict", "--locale", "--reference", "-o FICHIER", "--version", "--help",
                               "--miriade", "--horizons", "--debut", "--pas", "--nombre", "--coordonnees", "--centre",
                               "--echelle", "Exemples :"})
        EXPECT_TRUE(r.out.contains(option)) << option;

    const Result version = Convert({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the start is fixed, so a new number after the 0. does not break the test.
    EXPECT_TRUE(version.out.startsWith("ephemerides-convert 0.")) << version.out.toStdString();
}

}  // namespace

// A document is written whole or not at all: a disk that fills up in the
// middle of it (here, the largest file size allowed made a few hundred
// bytes, which fails the write where a full disk would) leaves the old
// document as it was and exits with 2, saying why in French. So does an
// output that takes nothing (/dev/full).
TEST(ConvertTest, ADiskThatFillsUpLeavesTheOldDocumentAndSaysSo)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("mars.txt"));
    const QByteArray old = "Un document complet, d'avant.\r\n";
    {
        // The inner block closes the file, and so flushes it, before the converter starts.
        // Otherwise the old text might still be in a buffer and not on the disk.
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QString input = eph::test::Example("imcce-page-mars.txt");
    // sh takes the first argument after its script as $0, here the converter, and the others as
    // "$@". Passing them this way spares any quoting of the paths. Because of exec the converter
    // replaces the shell: it keeps the limit and the ignored signal, and the exit status read
    // below is its own.
    QProcess p;
    // ulimit -f counts blocks of 512 bytes in sh; SIGXFSZ ignored, the write
    // fails with EFBIG instead of ending the program
    p.start(QStringLiteral("sh"), {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", QStringLiteral(EPH_CONVERT),
                                   "--locale", "fr_FR", "-o", output, input});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.endsWith(QStringLiteral("Impossible d'écrire le document : %1 (le fichier dépasse la taille "
                                            "permise sur ce disque : écrire ailleurs) ; le fichier tel qu'il était "
                                            "est gardé\n")
                                 .arg(output)))
        << err.toStdString();
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the old text: the failed write must not have truncated the file or begun to
    // replace it.
    EXPECT_EQ(file.readAll(), old);
    // nothing else left beside it
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mars.txt"});

    // This device exists on Linux but not on every Unix, so the second half runs only where it is
    // found.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        QProcess full;
        // Set before start, so that the child has the device itself as its standard output.
        // Through the usual pipe the converter's writes would succeed, and the failure would never
        // reach it.
        full.setStandardOutputFile(QStringLiteral("/dev/full"));
        full.start(QStringLiteral(EPH_CONVERT), {"--locale", "fr_FR", input});
        ASSERT_TRUE(full.waitForFinished(60000));
        EXPECT_EQ(full.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(full.readAllStandardError())
                        .endsWith(u"Impossible d'écrire le document (le disque est plein : faire de la place, ou "
                                  u"écrire ailleurs)\n"));
    }
}

// A text larger than the memory left is refused with a French message and
// exit status 2, never ended by an abort. (A limit on the address space is
// no test under AddressSanitizer, which reserves terabytes of it.)
TEST(ConvertTest, ATextLargerThanTheMemoryLeftIsRefusedAndSaid)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("grand.txt"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Date\tRA\tDEC\n\th\tdeg\n");
        // A row is 34 bytes, so this block is 1,020,000 bytes. Writing by blocks reaches 100 MB in
        // about a hundred writes instead of some three million.
        const QByteArray rows = QByteArray("2024-12-25T00:00:00\t8:00:12\t24.52\n").repeated(30000);
        // 100 << 20 is 104,857,600 bytes. After the 19 bytes of headings and units it takes 103
        // blocks to get there, so the file ends at 105,060,019 bytes, always on a whole row.
        while (file.size() < (100 << 20))
            file.write(rows);
    }
    // ulimit -v counts in units of 1024 bytes, so 200000 allows 204,800,000 bytes of address
    // space. In UTF-16 the text takes two bytes a character, 210,120,038 in all, which cannot fit.
    // A smaller file or a higher limit would let the conversion succeed and the test would lose
    // its point.
    QProcess p;
    // the text of 100 MB takes 200 MB: more than the 200 MB allowed in all
    p.start(QStringLiteral("sh"), {"-c", "ulimit -v 200000; exec \"$0\" \"$@\"", QStringLiteral(EPH_CONVERT), input});
    ASSERT_TRUE(p.waitForFinished(60000));
    // An uncaught failure to allocate ends in abort(), a signal, which QProcess reports as a
    // crash; the status alone would not tell the two apart.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              QStringLiteral("Mémoire insuffisante pour lire « %1 » : le texte est trop grand pour la mémoire libre de "
                             "cet ordinateur. Le couper en plusieurs fichiers (au plus 10001 lignes de données "
                             "chacun), ou fermer d'autres programmes.\n")
                  .arg(input));
#endif
}

// What a file or a service wrote reaches the terminal with its control
// characters shown, never obeyed: an escape sequence in a heading would
// change the window's title or clear the screen.
TEST(ConvertTest, ControlCharactersReachTheTerminalShownNotObeyed)
{
    // (enough rows for three control characters not to make it a binary file)
    const Result r = Convert({"--locale", "fr_FR"}, QByteArray("Date;Mv;X\x1B]0;titre\x07\x1B[2J\n") +
                                                        QByteArray("2024-12-25T00:00:00;1;2\n").repeated(10));
    // (the escape is a blank to the splitter: the table is refused, and the
    // message quotes the heading)
    EXPECT_EQ(r.exitCode, 1);
    // The raw control characters must be gone, and the check further down wants the escape written
    // out as visible text instead.
    EXPECT_FALSE(r.err.contains(QChar(0x1B)));
    EXPECT_FALSE(r.err.contains(QChar(0x07)));
    // The heading holds a semicolon after ]0, and the table is cut there, so the quoted title
    // stops before « titre ». The doubled backslash stands for a real one: four printable
    // characters replace the single escape character.
    EXPECT_TRUE(r.err.contains(u"le titre « X\\x1B]0 » semble coupé")) << r.err.toStdString();
}
