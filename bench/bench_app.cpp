// The desktop program's "Coller" on a 10 001-row copied page, on the
// offscreen platform: from the click to the counts in the status bar and
// the preview filled (the pane's text shown and painted).
//   bench_app                          Google Benchmark medians
//   bench_app --paste-once             one paste, for measuring peak memory

#include "app/main_form.h"
#include "app/preview.h"
#include "app/user_dialogs.h"
#include "bench/generator.h"
#include "transfer/link/link_place.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTabWidget>

#include <cstdio>
#include <cstring>

using namespace eph;

namespace {

struct SilentBoxes : UserDialogs {
    void ShowMessage(QWidget*, const QString&) override {}
    bool Confirm(QWidget*, const QString&, const QString&) override { return false; }
    bool MessageWithChoice(QWidget*, const QString&, const QString&) override { return false; }
    QString OpenFileName(QWidget*) override { return QString(); }
    QString ProgramFileName(QWidget*, const QString&) override { return QString(); }
    int Exec(QDialog&) override { return 0; }
    bool OpenUrl(const QUrl&) override { return true; }
};

struct Program {
    RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QLocale::French, QLocale::France));
    SilentBoxes boxes;
    // No link: the benchmark sends nothing.
    TMainForm form{rs, boxes, WebPages{}, LinkPlace{}};

    explicit Program(int tab)
    {
        form.show();
        form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(tab);
        // The window empties the clipboard when it first takes the focus:
        // the page is copied after that.
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->setText(bench::GenerateEphemeris(Layout::ImccePage, 10001));
    }
    // "Coller", then the window brought up to date.
    void Paste()
    {
        form.findChild<QAction*>(QStringLiteral("PasteBtn"))->trigger();
        QCoreApplication::processEvents();
    }
    bool Done() const
    {
        return form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text() == u"10001 données" &&
               form.Preview().Rows().rowCount() == 10001;
    }
};

void Paste(benchmark::State& state, int tab)
{
    Program program(tab);
    for (auto _ : state)
        program.Paste();
    if (!program.Done()) state.SkipWithError("the paste did not give 10001 rows");
    state.SetItemsProcessed(state.iterations() * 10001);
}

// The user sees the text pane after a paste; the graph waits for its tab.
void BM_PasteShowingText(benchmark::State& s) { Paste(s, 0); }
// The "Données" tab open: the graph is drawn as well.
void BM_PasteShowingData(benchmark::State& s) { Paste(s, 1); }

}  // namespace

BENCHMARK(BM_PasteShowingText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteShowingData)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && !std::strcmp(argv[1], "--paste-once")) {
        Program program(1);
        program.Paste();
        std::puts(program.Done() ? "10001 données" : "échec");
        return program.Done() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
