// SPDX-License-Identifier: GPL-3.0-or-later
// The log grid over a log of 1,000,000 lines: rebuilding (Populate) after a level change, after
// one added line and on first attaching, and drawing one screen of rows at the top, middle and
// end, each filtered (Warnings and up, 2 lines in 7) and unfiltered. Then adding 100,000 lines
// one by one to a log shown in an open log window against a log that no window shows.
#include "frame/frmRamLog.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

constexpr int FullLog = 1000000;

class TFixedClock final : public IClock {
public:
    TDateTime Now() const override { return 45000.5; }
    std::chrono::nanoseconds Steady() const override { return {}; }
};
const TFixedClock FixedClock;

// Every seventh line of each level, 40 characters each.
void Fill(TRamLog& Log, int Lines) {
    const QString Msg = QStringLiteral("Core 3 resumed; load at 100 % for 120 s.");
    for (int I = 0; I < Lines; ++I)
        Log.Lines->Add(RLogLine{Msg, static_cast<TLogVerbLvl>(I % 7), 0, false, -1, 45000.5});
}

TRamLog& FullLogShown() {
    static TRamLog Log(false, nullptr, false, FixedClock);
    if (Log.Lines->Count() == 0)
        Fill(Log, FullLog);
    return Log;
}

// A shown grid of 600 × 500 pixels on the full log.
struct TShownGrid {
    explicit TShownGrid(TLogVerbLvl Level) {
        Grid.resize(600, 500);
        Grid.AssignExternalRamLog(&FullLogShown());
        Grid.SetVerbosity(Level);
        Grid.Populate();
        Grid.show();
        QApplication::processEvents();
    }
    ~TShownGrid() { FullLogShown().UnregisterLogObserver(); }
    TLogGrid Grid;
};

TLogVerbLvl LevelOf(const benchmark::State& State) {
    return State.range(0) ? lvWarnings : lvDebug;
}

void PopulateAfterLevelChange(benchmark::State& State) {
    TShownGrid Shown(LevelOf(State));
    for (auto _ : State) {
        // Away and back again: each Populate rebuilds the rows from the kept levels.
        State.PauseTiming();
        Shown.Grid.SetVerbosity(lvErrors);
        Shown.Grid.Populate();
        Shown.Grid.SetVerbosity(LevelOf(State));
        State.ResumeTiming();
        Shown.Grid.Populate();
    }
}
BENCHMARK(PopulateAfterLevelChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PopulateAfterOneAdd(benchmark::State& State) {
    TShownGrid Shown(LevelOf(State));
    for (auto _ : State) {
        State.PauseTiming();
        FullLogShown().Lines->Add(RLogLine{QStringLiteral("one more"), lvErrors, 0, false, -1, 0});
        State.ResumeTiming();
        Shown.Grid.Populate();
    }
    FullLogShown().Lines->Clear();
    Fill(FullLogShown(), FullLog);
}
BENCHMARK(PopulateAfterOneAdd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PopulateOnAttach(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        {
            TLogGrid Grid;
            Grid.SetVerbosity(LevelOf(State));
            State.ResumeTiming();
            Grid.AssignExternalRamLog(&FullLogShown());
            Grid.Populate();
            State.PauseTiming();
            FullLogShown().UnregisterLogObserver();
        }
        State.ResumeTiming();
    }
}
BENCHMARK(PopulateOnAttach)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Painting every visible cell of one screen, at the top, the middle and the end of the log.
void DrawScreen(benchmark::State& State) {
    TShownGrid Shown(LevelOf(State));
    const int Rows = Shown.Grid.Count();
    const int At[] = {0, Rows / 2, Rows - 1};
    Shown.Grid.scrollTo(Shown.Grid.model()->index(At[State.range(1)], 0),
                        QAbstractItemView::PositionAtTop);
    QImage Screen(Shown.Grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State)
        Shown.Grid.viewport()->render(&Screen);
}
BENCHMARK(DrawScreen)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"filtered", "at"})
    ->Unit(benchmark::kMillisecond);

// 100,000 adds with the log window open (each add notifies the grid) or with none; the
// window's last repaint is not waited for: no add waits for one.
void AddWithWindow(benchmark::State& State) {
    const bool Open = State.range(0) != 0;
    for (auto _ : State) {
        State.PauseTiming();
        TRamLog Log(true, nullptr, false, FixedClock);
        std::unique_ptr<TfrmRamLog> Window;
        if (Open) {
            Window = std::make_unique<TfrmRamLog>();
            Window->AttachRamLog(Log);
            Window->show();
            QApplication::processEvents();
        }
        State.ResumeTiming();
        for (int I = 0; I < 100000; ++I) {
            Log.AddInfo(QStringLiteral("Core 3 resumed; load at 100 % for 120 s."));
            if (I % 1000 == 0)
                QApplication::processEvents(); // the window gets its turns now and then
        }
        State.PauseTiming();
        if (Open)
            Log.UnregisterLogObserver();
        Window.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(AddWithWindow)->Arg(0)->Arg(1)->ArgName("window")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
