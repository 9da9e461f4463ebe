// Inputs far beyond what a user means to give: each ends with a result or
// a clear French message, and nothing is written outside the table. (Speed
// is measured by the benchmarks, not here.)

#include "bench/generator.h"
#include "decode/analyse.h"
#include "decode/input_file.h"
#include "test_support.h"
#include "transfer/document.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace eph;
using eph::test::French;
using eph::test::kTruncated;
using eph::test::kUnusable;

namespace {

struct Outcome {
    Acquisition acq;
    AnalysisReport report;
    QString error;  // the conversion error's message, if one ended the analysis
    QString document;
};

// Analyses the lines and, when usable, builds the document in both units.
std::unique_ptr<Outcome> Analyse(QStringList lines)
{
    auto o = std::make_unique<Outcome>();
    o->report = AnalyseMemo(lines, o->acq, French());
    EXPECT_EQ(o->report.usable, o->acq.AcqFaite);
    if (o->report.usable) {
        try {
            o->document = BuildTransferDocument(o->acq, AngleUnit::Degrees, French());
            BuildTransferDocument(o->acq, AngleUnit::Radians, French());
        } catch (const ConversionError& e) {
            o->error = e.Message();
        }
    } else if (!eph::test::MessageTexts(o->report).contains(kUnusable)) {
        // a text that does not convert stops the reading with its own message
        o->error = o->report.messages.value(0).text;
    }
    EXPECT_LE(o->acq.NbreData, kRowCapacity);
    EXPECT_LE(o->acq.NbreVoies, kHeaderChannels);
    EXPECT_TRUE(o->acq.AcqFaite || !o->error.isEmpty() || eph::test::MessageTexts(o->report).contains(kUnusable));
    return o;
}

TEST(StressTest, FiftyMegabytePaste)
{
    const QString page = bench::GenerateEphemeris(Layout::ImccePage, 10001);
    const qsizetype header = page.indexOf(QStringLiteral("2024-"));
    const qsizetype footer = page.lastIndexOf(QStringLiteral("\n\n"));
    const QString rows = page.sliced(header, footer - header + 1);
    QString text = page.first(header) + rows.repeated(50 * 1000 * 1000 / rows.size() + 1);
    ASSERT_GT(text.toUtf8().size(), 50 * 1000 * 1000);
    const auto o = Analyse(LinesOfText(text));
    EXPECT_TRUE(o->acq.AcqFaite);
    EXPECT_EQ(o->acq.NbreData, kRowCapacity);
    EXPECT_EQ(eph::test::MessageTexts(o->report), QStringList{kTruncated});
}

TEST(StressTest, TwentyThousandRowsKeepTheFirst10001)
{
    const auto o = Analyse(LinesOfText(bench::GenerateEphemeris(Layout::Tab, 20000)));
    EXPECT_TRUE(o->acq.AcqFaite);
    EXPECT_EQ(o->acq.NbreData, kRowCapacity);
    EXPECT_EQ(eph::test::MessageTexts(o->report), QStringList{kTruncated});
    // ten-minute steps: 10000 of them make 69.44 days (the last digits carry
    // the rounding of the full date-time numbers)
    EXPECT_TRUE(o->acq.Voies[0].Valeur[kRowCapacity - 1].startsWith(u"69,444444444"));
    EXPECT_TRUE(o->document.contains(QStringLiteral("&10002VARIAB_TEXTE")));
}

TEST(StressTest, SingleLineOfTenMegabytes)
{
    enum class Result { Usable, Unusable, Error };
    struct Case {
        const char* name;
        QString text;
        Result result;
        const char* errorStart;  // the start of the error's message, for Result::Error
    };
    const QString tenMega(10 * 1024 * 1024 / 2, u'x');
    const QString rows = QStringLiteral("2024-12-25T00:00:00;1\n2024-12-26T00:00:00;2\n2024-12-27T00:00:00;3\n");
    const Case cases[] = {
        {"one line, no separator", tenMega, Result::Unusable, nullptr},
        // the third heading, x, is a sent cartesian axis that the rows lack
        {"heading of half a million fields", QStringLiteral("Date;Mv;") + QStringLiteral("x;").repeated(2621440) + u'\n' + rows,
         Result::Error, "Index de liste hors limites (2)"},
        // no number: refused, the message quoting its start alone
        {"a data row of ten megabytes", QStringLiteral("Date;Mv\n2024-12-25T00:00:00;") + tenMega + u'\n' + rows,
         Result::Error, "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…' n'est pas une valeur"},
        {"a quoted field of ten megabytes", QStringLiteral("Date;Mv\n2024-12-25T00:00:00;\"") + tenMega + u'\n' + rows,
         Result::Error, "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…' n'est pas une valeur"},
        {"a number of ten megabytes of digits", QStringLiteral("Date;Mv\n2024-12-25T00:00:00;") + QString(5242880, u'7') + u'\n' + rows,
         Result::Usable, nullptr},
        {"mis-decoded accents all along", QStringLiteral("Date;D") + QString::fromUtf16(u"\u00C3\u00A9").repeated(2621440) + u'\n' + rows,
         Result::Unusable, nullptr},  // the dates alone: nothing to send
        {"a degree sign to mend a million times", QStringLiteral("Date;DEC(") + QString(2621440, QChar(0x00C2)) + QChar(0x00B0) + QStringLiteral(")\n") + rows,
         Result::Usable, nullptr},
        {"an angle of ten megabytes of digits", QStringLiteral("Date;DEC\n") + rows + QStringLiteral("2024-12-28T00:00:00;1°") + QString(5242880, u'7') + QStringLiteral("'\n"),
         Result::Error, "'7777777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto o = Analyse(LinesOfText(c.text));
        const Result result = !o->error.isEmpty() ? Result::Error : o->acq.AcqFaite ? Result::Usable : Result::Unusable;
        EXPECT_EQ(result, c.result);
        if (c.errorStart) {
            EXPECT_TRUE(o->error.startsWith(QString::fromUtf8(c.errorStart))) << o->error.left(80).toStdString();
        }
        if (c.result != Result::Error) {
            EXPECT_EQ(eph::test::MessageTexts(o->report), c.result == Result::Usable ? QStringList() : QStringList{kUnusable});
        }
    }
}

// Room made ahead for a table's values and its document follows its first
// row: a first value of ten megabytes before ten thousand rows must not ask
// for ten thousand times as much.
TEST(StressTest, AFirstValueOfTenMegabytesBeforeTenThousandRows)
{
    const QString huge = QStringLiteral("0.6") + QString(5 * 1024 * 1024, u'4');
    for (const Layout layout : {Layout::ImccePage, Layout::MiriadeText}) {
        SCOPED_TRACE(static_cast<int>(layout));
        QString text = bench::GenerateEphemeris(layout, 10001);
        const qsizetype at = text.indexOf(QStringLiteral("0.648912345"));
        ASSERT_GT(at, 0);
        text.replace(at, 11, huge);
        const auto o = Analyse(LinesOfText(text));
        EXPECT_TRUE(o->acq.AcqFaite);
        EXPECT_EQ(o->acq.NbreData, kRowCapacity);
        EXPECT_TRUE(o->document.contains(huge));
    }
}

TEST(StressTest, SixtyColumnsKeepTheFirst24)
{
    QStringList names, units, row;
    for (int i = 0; i < 60; ++i) {
        names << (i == 0 ? QStringLiteral("Date") : QStringLiteral("Mv"));
        units << QStringLiteral("u");
        row << (i == 0 ? QStringLiteral("2024-12-25T00:00:00") : QString::number(i));
    }
    QString text = names.join(u'\t') + u'\n' + units.join(u'\t') + u'\n';
    for (int r = 0; r < 5; ++r)
        text += row.join(u'\t') + u'\n';
    const auto o = Analyse(LinesOfText(text));
    EXPECT_TRUE(o->acq.AcqFaite);
    EXPECT_EQ(o->acq.NbreVoies, kHeaderChannels);
    EXPECT_EQ(o->document.split(QStringLiteral("\r\n"))[2].count(u'\t'), kHeaderChannels);
}

TEST(StressTest, BinaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QRandomGenerator random(42);
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    file.write("\x89PNG\r\n\x1a\n" + bytes);
    file.close();
    // The file says what it is; its text, read anyway, gives nothing.
    const TextFile read = ReadTextFile(path);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.detail, QStringLiteral("une image PNG, ce n'est pas un fichier texte : l'enregistrer en CSV depuis "
                                          "le tableur, ou enregistrer la page de résultats en texte"));
    const auto o = Analyse(DecodeTextFile("\x89PNG\r\n\x1a\n" + bytes).ToStringList());
    EXPECT_FALSE(o->acq.AcqFaite);
}

TEST(StressTest, LoneSurrogates)
{
    const QChar high(0xD800), low(0xDC00);
    const QString text = QStringLiteral("Date;Mv;") + high + QStringLiteral("(") + low + QStringLiteral(")\n") +
                         QStringLiteral("2024-12-25T00:00:00;1;%1\n2024-12-26T00:00:00;2;%2\n2024-12-27T00:00:00;3;x\n")
                             .arg(QString(high), QString(low));
    const auto o = Analyse(LinesOfText(text));
    EXPECT_TRUE(o->acq.AcqFaite);
    EXPECT_FALSE(o->document.toUtf8().isEmpty());
    // UTF-16 files with lone surrogates read too.
    const QByteArray utf16("\xFF\xFE" "D\0a\0t\0e\0;\0\x00\xD8\n\0", 16);
    EXPECT_EQ(DecodeTextFile(utf16).ToStringList(), (QStringList{QString::fromUtf16(u"Date;\xD800"), QString()}));
}

TEST(StressTest, PageWhoseEveryLineHoldsDate)
{
    QString text = QStringLiteral("Logo IMCCE DATE\nDOCUMENTATION DATE\n");
    for (int r = 0; r < 20000; ++r)
        text += QStringLiteral("2024-12-25T00:00:00.000\tDATE\t%1\n").arg(r);
    const auto o = Analyse(LinesOfText(text));
    EXPECT_FALSE(o->acq.AcqFaite);
    EXPECT_EQ(o->error, u"'DA' n'est pas une date correcte");
}

}  // namespace
