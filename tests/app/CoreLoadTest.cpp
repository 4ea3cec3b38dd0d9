// Real workers on real processors, with the load read from /proc/stat.
#include "app/CoreMask.h"
#include "app/CoreWorkers.h"
#include "tests/support/LoadMeter.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(CoreLoad, TickedProcessorIsFullyLoadedAndOnlyIt) {
    const int count = GetCoreCount();
    TCoreWorkers workers;
    workers.Create(count);
    const Loads idle = MeasureLoads(1s);

    workers.Run(1, true);
    std::this_thread::sleep_for(100ms);
    const Loads loaded = MeasureLoads(2s);
    EXPECT_GE(loaded.First, 0.99);
    if (count > 1) {
        EXPECT_LE(loaded.Others, idle.Others + 0.10) << "idle level " << idle.Others;
    }

    workers.Run(1, false);
    EXPECT_LT(MeasureProcessLoad(getpid(), 1s), 0.05) << "the worker still runs";
    workers.Shutdown();
}
