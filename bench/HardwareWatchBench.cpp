// SPDX-License-Identifier: GPL-3.0-or-later
// The hardware watch on a large machine: one poll of every source for 256
// processors in two packages (a throttle counter and its time per processor
// and per package, two memory controllers of eight DIMMs, two energy
// counters, the kernel log), as the runner and the window poll it once a
// second. The tree is written afresh in a temporary folder; the kernel log
// is an empty file, so a poll costs what a quiet log costs.
#include "run/HardwareWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int Processors = 256;

void Put(const QTemporaryDir& Dir, const QString& Path, const QByteArray& Text) {
    const QString full = Dir.filePath(Path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Text);
}

void WriteTree(const QTemporaryDir& Dir) {
    for (int cpu = 0; cpu < Processors; ++cpu) {
        const QString folder = QStringLiteral("sys/devices/system/cpu/cpu%1/").arg(cpu);
        Put(Dir, folder + "topology/physical_package_id", QByteArray::number(cpu / 128) + "\n");
        for (const char* leaf : {"core_throttle_count", "core_throttle_total_time_ms",
                                 "package_throttle_count", "package_throttle_total_time_ms"})
            Put(Dir, folder + "thermal_throttle/" + leaf, "12345\n");
    }
    for (int mc = 0; mc < 2; ++mc) {
        const QString folder = QStringLiteral("sys/devices/system/edac/mc/mc%1/").arg(mc);
        Put(Dir, folder + "ce_count", "0\n");
        Put(Dir, folder + "ue_count", "0\n");
        for (int dimm = 0; dimm < 8; ++dimm) {
            const QString d = folder + QStringLiteral("dimm%1/").arg(dimm);
            Put(Dir, d + "dimm_label", "DIMM\n");
            Put(Dir, d + "dimm_ce_count", "0\n");
            Put(Dir, d + "dimm_ue_count", "0\n");
        }
    }
    for (int package = 0; package < 2; ++package) {
        const QString folder = QStringLiteral("sys/class/powercap/intel-rapl:%1/").arg(package);
        Put(Dir, folder + "name", "package-" + QByteArray::number(package) + "\n");
        Put(Dir, folder + "energy_uj", "123456789\n");
        Put(Dir, folder + "max_energy_range_uj", "262143328850\n");
    }
    Put(Dir, "dev/kmsg", "");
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
