// SPDX-License-Identifier: GPL-3.0-or-later
// The hardware watch on a large machine: one poll of every source for 256
// processors in two packages (a throttle counter and its time per processor
// and per package, two memory controllers of eight DIMMs, two energy
// counters, the kernel log), as the runner and the window poll it once a
// second. The tree is written afresh in a temporary folder; the kernel log
// is an empty file, so a poll costs what a quiet log costs.
#include "bench/HardwareTree.h"
#include "run/HardwareWatch.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int Processors = 256;

void WriteTree(const QTemporaryDir& Dir) {
    for (int cpu = 0; cpu < Processors; ++cpu)
        PutBenchFile(
            Dir.path(),
            QStringLiteral("sys/devices/system/cpu/cpu%1/topology/physical_package_id").arg(cpu),
            QByteArray::number(cpu / 128) + "\n");
    WriteHardwareSources(Dir.path(), Processors);
}

void BM_HardwarePoll256(benchmark::State& state) {
    QTemporaryDir dir;
    WriteTree(dir);
    THardwareWatch watch(dir.path().toStdString(), dir.filePath("dev/kmsg").toStdString());
    auto now = std::chrono::nanoseconds(0);
    watch.Start(now);
    for (auto _ : state) {
        now += std::chrono::seconds(1);
        benchmark::DoNotOptimize(watch.Poll(now));
    }
    // At one poll a second, the share of one processor: 100 times the seconds of one poll.
    state.counters["pct_of_one_cpu_at_1Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HardwarePoll256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
