// The shortcuts the reading and the document take for speed change nothing:
// every file the project holds (the examples behind the goldens, the
// services' files, the fuzzing corpus) and a generated table of each form
// read with them and without them, in both locales, give the same lines,
// report and documents.

#include "bench/generator.h"
#include "decode/analyse.h"
#include "decode/input_file.h"
#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "test_support.h"
#include "transfer/document.h"

#include <QDirIterator>

using namespace eph;

namespace {

// Everything a reading gives that a user or Mesurane sees, as one text.
QString Outcome(const QString& path, const QString* text, const RegionalSettings& rs)
{
    TextLines lines;
    QString out;
    if (text) {
        lines = TextLines(*text);
    } else {
        TextFile file = ReadTextFile(path);
        if (!file.ok) return file.error + u'\n' + file.detail;
        lines = std::move(file.lines);
    }
    Acquisition acq;
    const AnalysisReport report = AnalyseMemo(lines, acq, rs);
    out += QStringLiteral("usable %1 layout %2 counts %3 %4 %5 truncated %6\n")
               .arg(report.usable)
               .arg(static_cast<int>(report.layout))
               .arg(report.countsShown)
               .arg(report.lineCount)
               .arg(report.rowCount)
               .arg(report.rowsTruncated);
    for (const AnalysisMessage& m : report.messages)
        out += QStringLiteral("message ") + m.Full() + u'\n';
    for (const AnalysisWarning& w : report.warnings)
        out += (w.information ? QStringLiteral("information ") : QStringLiteral("warning ")) + w.Text() + u'\n';
    out += lines.ToStringList().join(u'\n') + u'\n';
    if (!report.usable) return out;
    for (AngleUnit unit : {AngleUnit::Degrees, AngleUnit::Radians}) {
        try {
            out += BuildTransferDocument(acq, unit, rs);
        } catch (const ConversionError& e) {
            out += QStringLiteral("document ") + e.Full() + u'\n';
        }
    }
    return out;
}

void ExpectSameBothWays(const QString& name, const QString& path, const QString* text)
{
    static const RegionalSettings french = eph::test::French(), english = eph::test::English();
    for (const RegionalSettings* rs : {&french, &english}) {
        const QString fast = Outcome(path, text, *rs);
        QString plain;
        {
            ReferencePaths reference;
            plain = Outcome(path, text, *rs);
        }
        ASSERT_TRUE(FastPaths());
        EXPECT_EQ(fast, plain) << name.toStdString();
    }
}

TEST(ReferencePathsTest, EveryFileReadsAlikeBothWays)
{
    int files = 0;
    for (const char* folder : {"examples", "tests/data", "fuzz/corpus", "fuzz/regressions"}) {
        QDirIterator it(QStringLiteral(EPH_SOURCE_DIR "/") + QString::fromUtf8(folder), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().startsWith(QStringLiteral("README"))) continue;
            ExpectSameBothWays(path, path, nullptr);
            ++files;
        }
    }
    EXPECT_GT(files, 100);
}

TEST(ReferencePathsTest, GeneratedTablesReadAlikeBothWays)
{
    for (Layout layout : {Layout::ImccePage, Layout::ImcceText, Layout::Tab, Layout::Semicolon, Layout::MiriadeText,
                          Layout::MiriadeVoTable, Layout::Horizons}) {
        for (int rows : {3, 200}) {
            const QString text = bench::GenerateEphemeris(layout, rows);
            ExpectSameBothWays(QStringLiteral("layout %1, %2 rows").arg(static_cast<int>(layout)).arg(rows), {},
                               &text);
        }
    }
    const QString spreadsheet = bench::GenerateSpreadsheet(200);
    ExpectSameBothWays(QStringLiteral("spreadsheet"), {}, &spreadsheet);
    // Past the table's capacity, with a NUL and high characters far on.
    QString large = bench::GenerateEphemeris(Layout::ImccePage, kRowCapacity + 5);
    large += QStringLiteral("Ã©\u0000 fin\n");
    ExpectSameBothWays(QStringLiteral("past the capacity"), {}, &large);
}

}  // namespace
