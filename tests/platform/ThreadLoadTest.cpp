#include "platform/Processors.h"
#include "platform/Thread.h"
#include "tests/support/ProcStat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The stress worker's body: a relaxed load, a compare and a branch.
class TLoadThread final : public TThread {
public:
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

    std::atomic<int> CoreID = 0;

protected:
    void Execute() override {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        FCpuClock = clock;
        FStarted = true;
        while (CoreID.load(std::memory_order_relaxed) >= 0) {
        }
    }

private:
    std::atomic<clockid_t> FCpuClock = CLOCK_THREAD_CPUTIME_ID;
    std::atomic<bool> FStarted = false;
};

// What happened on the processors and in the thread over one span of time.
struct TSpan {
    double Loaded = 0;      // busy share of the processor the thread is pinned to
    double Other = 0;       // busy share of another processor
    double ThreadShare = 0; // CPU time of the thread per wall time
};

TSpan Measure(const TLoadThread& thread, bool running, int loaded, int other,
              std::chrono::milliseconds span) {
    const auto cpuBefore = running ? thread.CpuSeconds() : 0.0;
    const ProcStatSample before = ReadProcStat();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(span);
    const ProcStatSample after = ReadProcStat();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const auto cpuAfter = running ? thread.CpuSeconds() : 0.0;
    return {BusyShare(before, after, loaded), BusyShare(before, after, other),
            (cpuAfter - cpuBefore) / wall.count()};
}

// Other programs (and tests run in parallel) may use either processor, so a
// span only counts as clean when the thread had most of its processor and the
// other processor was not much busier than while the thread waited, before
// and after; a thread that was not pinned would add most of a processor
// there. One clean span out of a few attempts is required.
constexpr double CleanThreadShare = 0.5;
constexpr double OtherMargin = 0.25;
constexpr int Attempts = 5;

TEST(ThreadLoad, PinnedRunningThreadFillsItsProcessorAloneAndASuspendedOneCostsNothing) {
    const std::vector<int> cpus = OnlineProcessorIds();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two processors";
    const int loaded = cpus[0];
    const int other = cpus[1];

    TLoadThread thread;
    ASSERT_TRUE(thread.SetAffinity(loaded));
    ASSERT_TRUE(thread.SetLowestPriority());
    bool clean = false;
    for (int attempt = 0; attempt < Attempts && !clean; ++attempt) {
        const TSpan waiting = Measure(thread, thread.Started(), loaded, other, 1s);
        thread.Resume();
        while (!thread.Started())
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
        const TSpan running = Measure(thread, true, loaded, other, 2s);
        ASSERT_EQ(thread.Suspend(), 0);
        const TSpan suspended = Measure(thread, true, loaded, other, 1s);
        std::cout << "cpu" << loaded << " " << running.Loaded << ", cpu" << other << " "
                  << running.Other << " (waiting " << waiting.Other << ", suspended "
                  << suspended.Other << "), thread " << running.ThreadShare << " running, "
                  << suspended.ThreadShare << " suspended\n";

        // Never idle while the thread can run, whoever else wants the processor.
        EXPECT_GE(running.Loaded, 0.99);
        EXPECT_LT(suspended.ThreadShare, 0.002);
        clean = running.ThreadShare >= CleanThreadShare &&
                running.Other <= std::max(waiting.Other, suspended.Other) + OtherMargin;
    }
    EXPECT_TRUE(clean) << "the machine was too busy in every attempt, or the load spilled over";
}

} // namespace
