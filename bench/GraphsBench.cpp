// SPDX-License-Identifier: GPL-3.0-or-later
// The graphs window at 256 processors, ten minutes of readings at two a
// second behind it, with 16, 64 or all 256 boxes' lines shown: the cost of one
// refresh's update (the newest reading added to each line of the three charts)
// and of that update together with drawing the window once.
#include "app/GraphSamples.h"
#include "app/GraphsForm.h"
#include "bench/OffscreenBenchmarks.h"

#include <QImage>
#include <numeric>

namespace {

constexpr int Cores = 256;
constexpr int Refreshes = 1200;

std::vector<RGraphSample> Refresh(qint64 Ms) {
    std::vector<RGraphSample> samples(Cores);
    for (int core = 0; core < Cores; ++core)
        samples[static_cast<std::size_t>(core)] = {Ms, static_cast<double>((Ms / 500 + core) % 100),
                                                   3000.0 + core, 50.0 + core % 30};
    return samples;
}

struct RFixture {
    TGraphSamples Samples{Cores, Refreshes};
    TGraphsForm Form{Samples};
    qint64 Ms = 0;
    explicit RFixture(int Shown) {
        for (; Ms < Refreshes * 500; Ms += 500)
            Samples.Add(Refresh(Ms));
        std::vector<int> all(static_cast<std::size_t>(Shown));
        std::iota(all.begin(), all.end(), 1);
        Form.ShowCores(all);
        Form.show();
    }
    void Next() {
        Samples.Add(Refresh(Ms));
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

void BM_GraphsUpdateAndDraw(benchmark::State& State) {
    RFixture f(static_cast<int>(State.range(0)));
    QImage image(f.Form.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        State.PauseTiming();
        f.Next();
        State.ResumeTiming();
        f.Form.Update();
        f.Form.render(&image);
    }
}
BENCHMARK(BM_GraphsUpdateAndDraw)
    ->Arg(16)
    ->Arg(64)
    ->Arg(Cores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
