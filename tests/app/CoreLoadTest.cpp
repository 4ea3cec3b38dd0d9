// Real workers on real processors, with the load read from /proc/stat.
#include "app/CoreMask.h"
#include "app/CoreWorkers.h"
#include "tests/support/ProcStat.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Loads {
    double First = 0;  // processor 0
    double Others = 0; // the busiest of the rest
};

Loads Measure(std::chrono::milliseconds span) {
    const ProcStatSample before = ReadProcStat();
    std::this_thread::sleep_for(span);
    const ProcStatSample after = ReadProcStat();
    Loads loads{BusyShare(before, after, 0), 0};
    for (const auto& [cpu, times] : after.cpus)
        if (cpu != 0)
            loads.Others = std::max(loads.Others, BusyShare(before, after, cpu));
    return loads;
}

} // namespace

TEST(CoreLoad, TickedProcessorIsFullyLoadedAndOnlyIt) {
    const int count = GetCoreCount();
    TCoreWorkers workers;
    workers.Create(count);
    const Loads idle = Measure(1s);

    workers.Run(1, true);
    std::this_thread::sleep_for(100ms);
    const Loads loaded = Measure(2s);
    EXPECT_GE(loaded.First, 0.99);
    if (count > 1) {
        EXPECT_LE(loaded.Others, idle.Others + 0.10) << "idle level " << idle.Others;
    }

    workers.Run(1, false);
    const Loads stopped = Measure(1s);
    EXPECT_LE(stopped.First, idle.First + 0.10) << "idle level " << idle.First;
    workers.Shutdown();
}
