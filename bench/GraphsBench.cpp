// SPDX-License-Identifier: GPL-3.0-or-later
// The graphs window at 256 processors, ten minutes of readings at two a
// second behind it, with 16, 64 or all 256 boxes' lines shown: the cost of one
// refresh's update (the newest frame drawn into the three charts' lines), of
// that update together with the repaint that follows it in a visible window
// following the run (a window is drawn at most once a refresh however many
// updates it had), and of a repaint with the lines drawn whole, as when the
// view is scrolled back.
#include "app/GraphsForm.h"
#include "bench/OffscreenBenchmarks.h"

#include <QImage>
#include <QScrollBar>
#include <numeric>

namespace {

constexpr int Cores = 256;
constexpr int Refreshes = 1200;

void Append(TRunHistory& History, std::int64_t Ms) {
    std::vector<TRunHistory::RPoint> points(Cores);
    for (int core = 0; core < Cores; ++core)
        points[static_cast<std::size_t>(core)] = {static_cast<float>((Ms / 500 + core) % 100) / 100,
                                                  3000.0F + static_cast<float>(core),
                                                  50.0F + static_cast<float>(core % 30), 0};
    History.Append(Ms, points, {});
}

QStringList Names() {
    QStringList names;
    for (int core = 1; core <= Cores; ++core)
        names << "Core " + QString::number(core);
    return names;
}

struct RFixture {
    std::shared_ptr<TRunHistory> History = std::make_shared<TRunHistory>(Cores, 0);
    TGraphsForm Form{History, Names()};
    std::int64_t Ms = 0;
    explicit RFixture(int Shown) {
        for (; Ms < Refreshes * 500; Ms += 500)
            Append(*History, Ms);
        std::vector<int> all(static_cast<std::size_t>(Shown));
        std::iota(all.begin(), all.end(), 1);
        Form.ShowCores(all);
        Form.show();
    }
    void Next() {
        Append(*History, Ms);
        Ms += 500;
    }
};

void BM_GraphsUpdate(benchmark::State& State) {
    RFixture f(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        f.Next();
        State.ResumeTiming();
        f.Form.Update();
    }
}
BENCHMARK(BM_GraphsUpdate)->Arg(16)->Arg(64)->Arg(Cores)->Unit(benchmark::kMillisecond);

// A shown window has been drawn once: each refresh draws what changed.
void BM_GraphsUpdateAndDraw(benchmark::State& State) {
    RFixture f(static_cast<int>(State.range(0)));
    QImage image(f.Form.size(), QImage::Format_ARGB32_Premultiplied);
    f.Form.render(&image);
    for (auto _ : State) {
        State.PauseTiming();
        f.Next();
        State.ResumeTiming();
        f.Form.Update();
        f.Form.render(&image);
    }
}
// No line at all: what the charts' titles, axes and grids cost to draw.
BENCHMARK(BM_GraphsUpdateAndDraw)
    ->Arg(0)
    ->Arg(16)
    ->Arg(64)
    ->Arg(Cores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// Each refresh the view goes a second back: the lines are taken and drawn whole.
void BM_GraphsScrollBackAndDraw(benchmark::State& State) {
    RFixture f(static_cast<int>(State.range(0)));
    QImage image(f.Form.size(), QImage::Format_ARGB32_Premultiplied);
    f.Form.render(&image);
    for (auto _ : State) {
        State.PauseTiming();
        f.Next();
        State.ResumeTiming();
        f.Form.Update();
        f.Form.sbTime->setValue(f.Form.sbTime->value() - 1);
        f.Form.render(&image);
    }
}
BENCHMARK(BM_GraphsScrollBackAndDraw)
    ->Arg(0)
    ->Arg(16)
    ->Arg(64)
    ->Arg(Cores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
