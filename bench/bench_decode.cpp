// Speed of the analysis and of the document, on generated tables.
//   bench_decode --benchmark_filter=Page
// Rows per second and bytes per second are reported for each size.

#include "bench/generator.h"
#include "decode/input_file.h"
#include "transfer/document.h"

#include <benchmark/benchmark.h>

#include <QLocale>

using namespace eph;

namespace {

// The settings are built on the first call and shared by every benchmark here, so the reference
// stays valid for the whole run. Both callers first use it before their timed loop or inside it,
// at a cost paid once.
const RegionalSettings& French()
{
    static const RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QLocale::French, QLocale::France));
    return rs;
}

// Times AnalyseMemo on one layout. The text and its lines are made before the loop, so generation
// is not timed, but the fresh copy each pass needs is part of the figure.
void Analyse(benchmark::State& state, Layout layout)
{
    const int rows = static_cast<int>(state.range(0));
    const QString text = bench::GenerateEphemeris(layout, rows);
    const TextLines lines(text);
    Acquisition acq;
    for (auto _ : state) {
        TextLines copy = lines;  // the analysis repairs the pane's lines in place
        AnalyseMemo(copy, acq, French());
        benchmark::DoNotOptimize(acq.NbreData);
    }
    // Checked once, on the count left by the last pass: a decoder that drops rows would otherwise
    // look fast.
    if (acq.NbreData != rows) state.SkipWithError("rows were not all read");
    state.SetItemsProcessed(state.iterations() * rows);
    // Bytes are counted as UTF-8, the size of the table as a file, not as the UTF-16 held in
    // memory.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

// Times BuildTransferDocument alone: the analysis runs once before the loop, and each pass builds
// from the same acq.
void Document(benchmark::State& state, Layout layout, AngleUnit unit)
{
    const int rows = static_cast<int>(state.range(0));
    TextLines lines(bench::GenerateEphemeris(layout, rows));
    Acquisition acq;
    AnalyseMemo(lines, acq, French());
    qsizetype size = 0;
    for (auto _ : state) {
        const QString document = BuildTransferDocument(acq, unit, French());
        size = document.size();
        benchmark::DoNotOptimize(document.constData());
    }
    state.SetItemsProcessed(state.iterations() * rows);
    // size counts QChars of two bytes each, so a document of 1000 characters counts as 2000 bytes.
    state.SetBytesProcessed(state.iterations() * size * 2);
}

void BM_AnalysePage(benchmark::State& s) { Analyse(s, Layout::ImccePage); }
void BM_AnalyseTextFile(benchmark::State& s) { Analyse(s, Layout::ImcceText); }
void BM_AnalyseTab(benchmark::State& s) { Analyse(s, Layout::Tab); }
void BM_AnalyseSemicolon(benchmark::State& s) { Analyse(s, Layout::Semicolon); }
void BM_AnalyseMiriadeText(benchmark::State& s) { Analyse(s, Layout::MiriadeText); }
void BM_AnalyseMiriadeVoTable(benchmark::State& s) { Analyse(s, Layout::MiriadeVoTable); }
void BM_AnalyseHorizons(benchmark::State& s) { Analyse(s, Layout::Horizons); }
void BM_DocumentPage(benchmark::State& s) { Document(s, Layout::ImccePage, AngleUnit::Degrees); }
void BM_DocumentPageRadians(benchmark::State& s) { Document(s, Layout::ImccePage, AngleUnit::Radians); }

// A paste of some 50 MB, far more rows than a table holds: the page, and
// the semicolon table whose dates a spreadsheet rewrote, which is mended
// before it is read. The rows past the table's capacity cost only their
// cutting into lines.
void Large(benchmark::State& state, const QString& text)
{
    const TextLines lines(text);
    Acquisition acq;
    for (auto _ : state) {
        TextLines copy = lines;
        AnalyseMemo(copy, acq, French());
        benchmark::DoNotOptimize(acq.NbreData);
    }
    if (acq.NbreData != kRowCapacity) state.SkipWithError("the table was not read to its capacity");
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
void BM_AnalyseLargePage(benchmark::State& s) { Large(s, bench::GenerateEphemeris(Layout::ImccePage, 400000)); }
void BM_AnalyseLargeSpreadsheet(benchmark::State& s) { Large(s, bench::GenerateSpreadsheet(400000)); }

// The whole file reading: bytes to lines.
void BM_DecodeFile(benchmark::State& state)
{
    // Encoded ahead of the loop, so that only the decoding is timed.
    const QByteArray bytes = bench::GenerateEphemeris(Layout::ImccePage, static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeTextFile(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

}  // namespace

BENCHMARK(BM_AnalysePage)->Arg(100)->Arg(1000)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentPage)->Arg(100)->Arg(1000)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentPageRadians)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseTextFile)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseTab)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseSemicolon)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseMiriadeText)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseMiriadeVoTable)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseHorizons)->Arg(10001)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseLargePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseLargeSpreadsheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFile)->Arg(10001)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
