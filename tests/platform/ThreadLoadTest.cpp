// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Processors.h"
#include "platform/Thread.h"
#include "tests/support/ProcStat.h"
#include "tests/support/ThreadTimes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The stress worker's body: a relaxed load, a compare and a branch, and a
// look at the processor it runs on, so that running anywhere but Home shows.
class TLoadThread final : public TThread {
public:
    explicit TLoadThread(int home) : FHome(home) {}
    ~TLoadThread() override {
        CoreID = -1;
        Free();
    }

    // The CPU time the body has used so far, in seconds.
    double CpuSeconds() const {
        timespec used{};
        clock_gettime(FCpuClock.load(), &used);
        return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
    }
    bool Started() const { return FStarted; }
    long Tid() const { return FTid; }
    bool Strayed() const { return FStrayed; }

    std::atomic<int> CoreID = 0;

protected:
    void Execute() override {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        FCpuClock = clock;
        FTid = gettid();
        FStarted = true;
        while (CoreID.load(std::memory_order_relaxed) >= 0) {
            if (sched_getcpu() != FHome)
                FStrayed.store(true, std::memory_order_relaxed);
        }
    }

private:
    const int FHome;
    std::atomic<clockid_t> FCpuClock = CLOCK_THREAD_CPUTIME_ID;
    std::atomic<long> FTid = 0;
    std::atomic<bool> FStarted = false;
    std::atomic<bool> FStrayed = false;
};

// What happened on the thread's processor and in the thread over one span.
struct TSpan {
    double Busy = 0;        // busy share of the processor the thread is pinned to
    double ThreadShare = 0; // CPU time of the thread per wall time
    ThreadTimes Thread;     // what the scheduler did with the thread
};

TSpan Measure(const TLoadThread& thread, int cpu, std::chrono::milliseconds span) {
    const double cpuBefore = thread.CpuSeconds();
    const ThreadTimes timesBefore = ThreadTimes::Read(thread.Tid());
    const ProcStatSample before = ReadProcStat();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const ProcStatSample after = ReadProcStat();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {BusyShare(before, after, cpu), (thread.CpuSeconds() - cpuBefore) / wall.count(),
            ThreadTimes::Read(thread.Tid()) - timesBefore};
}

// Other programs may use the thread's processor too, and at the lowest
// priority the thread then gets little of it; so the checks look at what the
// thread did with what it was given, never at how much that was: a processor
// that is never idle, a thread that never gave it up by itself and never ran
// anywhere else, and no processor time at all while suspended.
TEST(ThreadLoad, PinnedRunningThreadFillsItsProcessorAloneAndASuspendedOneCostsNothing) {
    const std::vector<int> cpus = OnlineProcessorIds();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two processors";
    const int loaded = cpus[0];

    TLoadThread thread(loaded);
    ASSERT_TRUE(thread.SetAffinity(loaded));
    ASSERT_TRUE(thread.SetLowestPriority());
    thread.Resume();
    while (!thread.Started())
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    const TSpan running = Measure(thread, loaded, 2s);
    ASSERT_EQ(thread.Suspend(), 0);
    const TSpan suspended = Measure(thread, loaded, 1s);
    std::cout << "cpu" << loaded << " " << running.Busy << " busy, thread " << running.ThreadShare
              << " running (waited " << running.Thread.Waited << " s), " << suspended.ThreadShare
              << " suspended\n";

    // Never idle while the thread can run, whoever else wants the processor.
    EXPECT_GE(running.Busy, 0.99);
    ASSERT_GT(running.Thread.Ran, 0.0) << "the thread never ran: nothing was measured";
    EXPECT_EQ(running.Thread.Yielded, 0) << "the running thread gave its processor up";
    EXPECT_FALSE(thread.Strayed()) << "the thread ran on another processor";
    EXPECT_LT(suspended.ThreadShare, 0.002);
}

} // namespace
