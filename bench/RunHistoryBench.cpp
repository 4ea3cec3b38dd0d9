// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of a day's history of a large machine, and the cost of a frame.
#include "run/RunHistory.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::size_t Processors = 256;
constexpr std::size_t Packages = 2;
constexpr std::int64_t DaySeconds = 24 * 3600;
constexpr double LimitBytes = 100.0 * 1024 * 1024;

std::vector<TRunHistory::RPoint> Frame(std::int64_t Second) {
    std::vector<TRunHistory::RPoint> points(Processors);
    for (std::size_t i = 0; i < Processors; ++i)
        points[i] = {static_cast<float>(Second % 100) / 100.0F,
                     3000.0F + static_cast<float>(i + static_cast<std::size_t>(Second) % 500),
                     50.0F + static_cast<float>(Second % 40), static_cast<std::uint64_t>(Second)};
    return points;
}

// A 24-hour run at one frame a second on 256 processors; the memory is read
// from the history's storage, which a full history never grows.
void BM_DayOn256Processors(benchmark::State& State) {
    const std::vector<TRunHistory::RPackagePoint> packages(Packages, {120.0F, 3.0});
    for (auto _ : State) {
        TRunHistory history(Processors, Packages);
        for (std::int64_t second = 0; second < DaySeconds; ++second)
            history.Append(second * 1000, Frame(second), packages);
        const auto bytes = static_cast<double>(history.ReservedBytes());
        State.counters["MB"] = bytes / (1024.0 * 1024.0);
        State.counters["frames"] = static_cast<double>(history.Frames());
        State.counters["first_s"] = static_cast<double>(history.Times().front()) / 1000.0;
        if (bytes > LimitBytes || history.ReservedBytes() != history.CapacityBytes())
            State.SkipWithError("the history of a day takes more than 100 MB");
    }
}
BENCHMARK(BM_DayOn256Processors)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AppendFrame(benchmark::State& State) {
    TRunHistory history(Processors, Packages);
    const std::vector<TRunHistory::RPackagePoint> packages(Packages);
    const std::vector<TRunHistory::RPoint> frame = Frame(1);
    std::int64_t ms = 0;
    for (auto _ : State)
        history.Append(ms += 1000, frame, packages);
}
BENCHMARK(BM_AppendFrame);

} // namespace

BENCHMARK_MAIN();
