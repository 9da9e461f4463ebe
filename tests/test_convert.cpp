// The converter as a black box: the built program on the example files,
// its whole output and its exit status.

#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Result {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Result Convert(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(QStringLiteral(EPH_CONVERT), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    Result r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Example(const char* name) { return QStringLiteral(EPH_SOURCE_DIR "/examples/") + QString::fromUtf8(name); }

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return QByteArray();
    }
    return f.readAll();
}

TEST(ConvertTest, WritesTheDocumentOfEachExample)
{
    struct Case {
        const char* input;
        QStringList options;
        const char* golden;  // the whole expected document
        const char* status;
    };
    const Case cases[] = {
        {"tableur-point-virgule.csv", {"--locale", "fr_FR"}, "tableur-point-virgule.fr_FR.txt", "11 lignes\n10 données\n"},
        {"imcce-fichier-jupiter.txt", {"--radians", "--locale", "en_US"}, "imcce-fichier-jupiter.en_US.radians.txt",
         "24 lignes\n10 données\n"},
        {"imcce-page-mars.txt", {"--locale", "fr_FR"}, "imcce-page-mars.fr_FR.txt", "30 lignes\n12 données\n"},
        {"tableau-tabulations.txt", {"--radians", "--locale", "en_US"}, "tableau-tabulations.en_US.radians.txt",
         "12 lignes\n10 données\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Result r = Convert(c.options + QStringList{Example(c.input)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString::fromUtf8(c.status));
        const QByteArray expected = ReadAll(QStringLiteral(EPH_SOURCE_DIR "/tests/golden/") + QString::fromUtf8(c.golden));
        EXPECT_EQ(r.out.count("\r\n"), expected.count("\r\n"));
        EXPECT_EQ(r.out, expected);
        EXPECT_TRUE(r.out.startsWith("Donn\xC3\xA9" "es de l'institut"));
        EXPECT_TRUE(r.out.endsWith("&1 POLAIRE\r\n1\r\n"));
    }
}

TEST(ConvertTest, ReadsStandardInputAndWritesToAFile)
{
    const QByteArray expected = ReadAll(QStringLiteral(EPH_SOURCE_DIR "/tests/golden/tableur-point-virgule.fr_FR.txt"));
    const QByteArray input = ReadAll(Example("tableur-point-virgule.csv"));
    for (const QStringList& args : {QStringList{"--locale", "fr_FR"}, QStringList{"--locale", "fr_FR", "-"}}) {
        const Result r = Convert(args, input);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, expected);
    }
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("mars.txt"));
    const Result r = Convert({"--locale", "fr_FR", "-o", output, Example("tableur-point-virgule.csv")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(ReadAll(output), expected);
}

TEST(ConvertTest, ExitStatusTellsWhatWentWrong)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
        int exitCode;
        const char* err;  // the whole standard error
    };
    const Case cases[] = {
        {"unusable text", {"--locale", "fr_FR", "-o", output}, "bonjour tout le monde\nrien ici\n", 1,
         "Impossible de décoder\nImpossible de récupérer les données\n"},
        {"conversion error", {"--locale", "fr_FR", "-o", output}, "Date;RA(h)\n2024-13-25T00:00:00;8:00:00\n", 1,
         "'25/13/2024' n'est pas une date correcte\n"},
        {"non-numeric angle in radians", {"--locale", "fr_FR", "--radians", "-o", output},
         "Date;DEC(deg)\n2024-12-25T00:00:00;n/a\n2024-12-26T00:00:00;1\n2024-12-27T00:00:00;2\n", 1,
         "4 lignes\n3 données\n'n/a' n'est pas une valeur en virgule flottante correcte\n"},
        {"missing file", {"/nonexistent/mars.txt"}, "", 2, "Fichier introuvable : /nonexistent/mars.txt\n"},
        {"unknown option", {"--degres"}, "", 2,
         "Option inconnue : --degres\n« ephemerides-convert --help » explique l'usage.\n"},
        {"two inputs", {"a", "b"}, "", 2,
         "Un seul fichier d'entrée est accepté.\n« ephemerides-convert --help » explique l'usage.\n"},
        {"option without value", {"-o"}, "", 2,
         "L'option -o attend une valeur.\n« ephemerides-convert --help » explique l'usage.\n"},
        {"unknown locale", {"--locale", "xx_YY"}, "", 2, "Paramètres régionaux inconnus : xx_YY\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Convert(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, QString::fromUtf8(c.err));
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST(ConvertTest, HelpIsInFrench)
{
    const Result r = Convert({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Usage : ephemerides-convert [--radians] [--locale NOM] [-o FICHIER] [ENTREE]"));
    EXPECT_TRUE(r.out.contains("Code de sortie"));
}

}  // namespace
