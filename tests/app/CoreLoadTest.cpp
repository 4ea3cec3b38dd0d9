// SPDX-License-Identifier: GPL-3.0-or-later
// Real workers on real processors. The processor's load is read from
// /proc/stat, which other programs only add to; what the workers themselves
// did is read from the scheduler's statistics of their threads, which other
// programs cannot blur.
#include "app/CoreWorkers.h"
#include "platform/Processors.h"
#include "run/CoreMask.h"
#include "tests/support/LoadMeter.h"
#include "tests/support/ThreadTimes.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(CoreLoad, TickedProcessorIsFullyLoadedAndOnlyIt) {
    const int count = GetCoreCount();
    const std::vector<int> cpus = OnlineProcessorIds();
    TCoreWorkers workers;
    workers.Create(count);
    const std::vector<long> first = ThreadTimes::PinnedTo(cpus[0]);
    ASSERT_EQ(first.size(), 1u);
    std::vector<long> others;
    for (std::size_t i = 1; i < cpus.size(); ++i)
        for (const long tid : ThreadTimes::PinnedTo(cpus[i]))
            others.push_back(tid);

    workers.Run(1, true);
    std::this_thread::sleep_for(100ms);
    const ThreadTimes before = ThreadTimes::Read(first[0]);
    const double othersBefore = ThreadTimes::Read(others).Ran;
    const Loads loaded = MeasureLoads(2s);
    const ThreadTimes span = ThreadTimes::Read(first[0]) - before;
    // Never idle while the worker can run, whoever else wants the processor.
    EXPECT_GE(loaded.First, 0.99);
    ASSERT_GT(span.Ran, 0.0) << "the worker never ran: nothing was measured";
    EXPECT_EQ(span.Yielded, 0) << "the worker gave its processor up";
    EXPECT_LT(ThreadTimes::Read(others).Ran - othersBefore, 0.002) << "another worker ran";

    // Suspended, it neither runs nor waits for its processor.
    workers.Run(1, false);
    const ThreadTimes stopped = ThreadTimes::Read(first[0]);
    std::this_thread::sleep_for(1s);
    const ThreadTimes idle = ThreadTimes::Read(first[0]) - stopped;
    EXPECT_LT(idle.Ran + idle.Waited, 0.002) << "the worker still runs";
    workers.Shutdown();
}
