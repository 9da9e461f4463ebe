// The desktop program's "Coller" on a 10 001-row copied page, on the
// offscreen platform: from the click to the counts in the status bar and
// the preview filled (the pane's text shown and painted).
//   bench_app                          Google Benchmark medians
//   bench_app --paste-once             one paste, for measuring peak memory
//   bench_app --paste-large            a paste of 50 MB: the longest time the
//                                      window does not answer, and the whole;
//                                      then the same paste over the full pane,
//                                      and "RàZ" on it

#include "app/main_form.h"
#include "app/preview.h"
#include "app/user_dialogs.h"
#include "bench/generator.h"
#include "transfer/link/link_place.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <algorithm>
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
    int ChooseItem(QWidget*, const QString&, const QStringList&) override { return -1; }
    bool OpenUrl(const QUrl&) override { return true; }
};

struct Program {
    RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QLocale::French, QLocale::France));
    SilentBoxes boxes;
    // No link: the benchmark sends nothing.
    TMainForm form{rs, boxes, WebPages{}, LinkPlace{}};

    explicit Program(int tab, const QString& text = bench::GenerateEphemeris(Layout::ImccePage, 10001))
    {
        form.show();
        form.findChild<QTabWidget*>(QStringLiteral("Tabs"))->setCurrentIndex(tab);
        // The window empties the clipboard when it first takes the focus:
        // the page is copied after that.
        QCoreApplication::processEvents();
        QGuiApplication::clipboard()->setText(text);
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

// A page of 50 MB pasted: the click, then every turn of the event loop
// until the pane holds the whole text. The longest of them is the longest
// time the window does not answer.
int PasteLarge()
{
    const QString page = bench::GenerateEphemeris(Layout::ImccePage, 10001);
    const qsizetype header = page.indexOf(QStringLiteral("2024-"));
    const qsizetype footer = page.lastIndexOf(QStringLiteral("\n\n"));
    const QString rows = page.sliced(header, footer - header + 1);
    const QString text = page.first(header) + rows.repeated(50 * 1000 * 1000 / rows.size() + 1) + page.sliced(footer);
    Program program(0, text);
    auto* pane = program.form.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    QElapsedTimer all, turn;
    all.start();
    turn.start();
    program.form.findChild<QAction*>(QStringLiteral("PasteBtn"))->trigger();
    qint64 click = turn.elapsed(), longest = 0;
    int turns = 0;
    // The pane holds the text without its line ends' CRs, with one
    // character for each line end.
    while (pane->document()->characterCount() - 1 < text.size() - 1) {
        turn.restart();
        QCoreApplication::processEvents();
        longest = std::max(longest, turn.elapsed());
        if (++turns > 100000) break;
    }
    std::printf(
        "collage de %.1f Mo : clic %lld ms, puis %d tours de la boucle d'événements, le plus long %lld ms ; "
        "%lld ms en tout\n",
        static_cast<double>(text.toUtf8().size()) / 1e6, static_cast<long long>(click), turns,
        static_cast<long long>(longest), static_cast<long long>(all.elapsed()));
    std::printf("%s\n", qPrintable(program.form.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text()));
    // Then what a user does next: the same paste again, whose click
    // empties the full pane first, and "RàZ" on the full pane.
    QGuiApplication::clipboard()->setText(text);
    turn.restart();
    program.form.findChild<QAction*>(QStringLiteral("PasteBtn"))->trigger();
    const qint64 again = turn.elapsed();
    for (int more = 0; pane->document()->characterCount() - 1 < text.size() - 1 && more < 100000; ++more)
        QCoreApplication::processEvents();
    turn.restart();
    program.form.findChild<QAction*>(QStringLiteral("RazBtn"))->trigger();
    const qint64 raz = turn.elapsed();
    std::printf("le même collage sur le volet plein : clic %lld ms ; puis « RàZ » sur le volet plein : %lld ms\n",
                static_cast<long long>(again), static_cast<long long>(raz));
    return 0;
}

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
    if (argc > 1 && !std::strcmp(argv[1], "--paste-large")) return PasteLarge();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
