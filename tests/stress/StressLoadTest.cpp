// SPDX-License-Identifier: GPL-3.0-or-later
// Load levels: a worker at level L keeps its processor L % busy. What the
// worker was given is read from the scheduler's statistics of its own thread,
// which other programs cannot blur; the processor's share (which other
// programs only add to) must not be below it.
#include "platform/Processors.h"
#include "stress/StressRun.h"
#include "tests/support/ProcStat.h"
#include "tests/support/ThreadTimes.h"

#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// On a machine with nothing else to run, the worker waits for its processor
// for less than this share of the time, and its level is read to a point.
constexpr double QuietWait = 0.005;
// On a busy one, a wait still going on at the reading is not counted yet; at
// the lowest priority beside other busy programs it may be this long.
constexpr double PendingWait = 0.05;

} // namespace

// When other programs want the worker's processor, the worker gets less than
// its level; then it must have asked for its level (been ready to run at least
// that share of the time), and it may not have taken more than its level and
// what it was owed when the span began (the worker makes good the time it
// waited for since the level was set).
TEST(StressLoad, LevelsReadWithinOnePoint) {
    struct RCase {
        TWorkload Workload;
        int Level;
    };
    const RCase cases[] = {
        {TWorkload::wlSpin, 30}, {TWorkload::wlFloat, 50}, {TWorkload::wlInteger, 80}};
    const int cpu = OnlineProcessorIds().front();
    TStressRun run({cpu}, TWorkload::wlSpin, 10, TStopOnError::soContinue);
    run.Start();
    const std::vector<long> worker = ThreadTimes::PinnedTo(cpu);
    ASSERT_EQ(worker.size(), 1u);
    for (const RCase& c : cases) {
        const std::string name = WorkloadCaption(c.Workload);
        // Switched live, on the running worker.
        const ThreadTimes set = ThreadTimes::Read(worker[0]);
        run.SetWorkload(c.Workload);
        run.SetLevel(c.Level);
        std::this_thread::sleep_for(100ms);
        const ThreadTimes before = ThreadTimes::Read(worker[0]);
        const auto start = std::chrono::steady_clock::now();
        const ProcStatSample busyBefore = ReadProcStat();
        std::this_thread::sleep_for(3s);
        const double processor = BusyShare(busyBefore, ReadProcStat(), cpu) * 100;
        const ThreadTimes span = ThreadTimes::Read(worker[0]) - before;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double ran = span.Ran / wall * 100;
        const double asked = (span.Ran + span.Waited) / wall * 100;
        const double owed = (before - set).Waited / wall * 100;
        std::cout << name << " at " << c.Level << ": ran " << ran << ", asked " << asked
                  << ", processor " << processor << "\n";

        ASSERT_GT(span.Ran, 0.0) << name << ": the worker never ran, nothing was measured";
        EXPECT_GE(processor, c.Level - 1.0) << name;
        if (span.Waited / wall < QuietWait) {
            EXPECT_NEAR(ran, c.Level, 1.0) << name;
            continue;
        }
        EXPECT_LE(ran, c.Level + 1.0 + owed) << name;
        EXPECT_GE(asked, c.Level - 1.0 - PendingWait * 100) << name;
    }
    run.Stop();
    EXPECT_EQ(run.Errors(), 0u);
}
