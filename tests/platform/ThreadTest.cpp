// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EThreadError.h"
#include "platform/Processors.h"
#include "tests/platform/SpinThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(Thread, CreatedThreadWaitsForTheResumeThatBringsItsCountToZero) {
    TSpinThread thread;
    EXPECT_EQ(thread.SuspendCount(), 1);
    EXPECT_EQ(thread.Suspend(), 1); // counted even before the start
    EXPECT_EQ(thread.Resume(), 2);
    EXPECT_TRUE(thread.HoldsStill(50ms));
    EXPECT_FALSE(thread.Ran);

    EXPECT_EQ(thread.Resume(), 1);
    EXPECT_TRUE(thread.Advances());
    EXPECT_EQ(thread.SuspendCount(), 0);
}

TEST(Thread, TwoSuspendsNeedTwoResumes) {
    TSpinThread thread;
    thread.Resume();
    ASSERT_TRUE(thread.Advances());

    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_TRUE(thread.HoldsStill());
    EXPECT_EQ(thread.Suspend(), 1);
    EXPECT_EQ(thread.SuspendCount(), 2);

    EXPECT_EQ(thread.Resume(), 2);
    EXPECT_TRUE(thread.HoldsStill());
    EXPECT_EQ(thread.Resume(), 1);
    EXPECT_TRUE(thread.Advances());

    EXPECT_EQ(thread.Resume(), 0); // at 0 nothing happens
    EXPECT_EQ(thread.SuspendCount(), 0);
    EXPECT_TRUE(thread.Advances());
}

TEST(Thread, TerminatedBeforeTheFirstResumeNeverRunsTheBody) {
    TSpinThread thread;
    thread.Terminate();
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(thread.Resume(), 1);
    thread.Free();
    EXPECT_FALSE(thread.Ran);
}

TEST(Thread, SuspendAfterTheBodyEndedReturnsAtOnce) {
    TSpinThread thread(1000);
    thread.Resume();
    ASSERT_TRUE(thread.Finishes());
    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Suspend(), 1);
    EXPECT_EQ(thread.Resume(), 2);
    EXPECT_EQ(thread.Resume(), 1);
    EXPECT_EQ(thread.Suspend(), 0);
}

struct TFreeCase {
    const char* Name;
    int Resumes;     // after creation
    int Suspends;    // after the resumes
    uint64_t Passes; // the body's pass limit
    bool BodyRuns;   // whether the body has run once Free returns
};

// The owner stops the body first, as the stress workers' shutdown does.
TEST(Thread, FreeEndsTheThreadFromEveryStateAndOnlyOnce) {
    const TFreeCase cases[] = {
        {"never started", 0, 0, TSpinThread::Unlimited, false},
        {"never started, suspended twice more", 0, 2, TSpinThread::Unlimited, false},
        {"running", 1, 0, TSpinThread::Unlimited, true},
        {"suspended", 1, 1, TSpinThread::Unlimited, true},
        {"suspended three times", 1, 3, TSpinThread::Unlimited, true},
        {"body ended on its own", 1, 0, 1000, true},
        {"body ended, then suspended twice", 1, 2, 1000, true},
    };
    for (const TFreeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSpinThread thread(c.Passes);
        for (int i = 0; i < c.Resumes; ++i)
            thread.Resume();
        if (c.Passes != TSpinThread::Unlimited) {
            ASSERT_TRUE(thread.Finishes());
        } else if (c.Resumes > 0) {
            ASSERT_TRUE(thread.Advances());
        }
        for (int i = 0; i < c.Suspends; ++i)
            thread.Suspend();

        thread.Stop();
        thread.Free();
        EXPECT_TRUE(thread.Terminated());
        EXPECT_EQ(thread.SuspendCount(), 0);
        EXPECT_EQ(thread.Ran.load(), c.BodyRuns);
        EXPECT_EQ(thread.Finished.load(), c.BodyRuns);

        thread.Free();
        EXPECT_EQ(thread.Suspend(), 0); // the thread is gone: only counted
        EXPECT_EQ(thread.Resume(), 1);
        EXPECT_FALSE(thread.SetAffinity(0));
        EXPECT_FALSE(thread.SetLowestPriority());
    }
}

template <typename TFailure> class TThrowingThread final : public TThread {
public:
    explicit TThrowingThread(TFailure failure) : FFailure(failure) {}
    ~TThrowingThread() override { Free(); }

protected:
    void Execute() override { throw FFailure; }

private:
    TFailure FFailure;
};

TEST(Thread, ExceptionsFromTheBodyStayInTheThread) {
    TThrowingThread<std::runtime_error> standard(std::runtime_error("body failed"));
    TThrowingThread<int> other(42);
    standard.Resume();
    other.Resume();
    standard.Free();
    other.Free();
    EXPECT_EQ(standard.SuspendCount(), 0);
}

TEST(Thread, AffinityAndPriorityApplyToTheThreadItself) {
    const int cpu = OnlineProcessorIds().back();
    const int creatorNice = getpriority(PRIO_PROCESS, 0);
    const int expectedNice = std::min(creatorNice + 2, 19);
    TSpinThread thread;
    EXPECT_FALSE(thread.SetAffinity(-1));
    EXPECT_FALSE(thread.SetAffinity(1 << 16)); // no such processor
    EXPECT_TRUE(thread.SetAffinity(cpu));
    EXPECT_TRUE(thread.SetLowestPriority());
    EXPECT_TRUE(thread.SetLowestPriority()); // relative to the creator, not cumulative

    thread.Resume();
    ASSERT_TRUE(thread.Advances());
    EXPECT_EQ(thread.StartCpu, cpu);
    EXPECT_EQ(thread.StartNice, expectedNice);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), creatorNice); // the creator keeps its own

    thread.Suspend();
    EXPECT_TRUE(thread.SetAffinity(cpu)); // a suspended thread is still there
}

// Run in processes of their own: the first thread of a process installs the
// suspend signal's handler.
class ThreadDeathTest : public testing::Test {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Writes the error of making one thread and leaves the process.
    [[noreturn]] static void CreateAndExit() {
        try {
            TSpinThread thread;
        } catch (const EThreadError& error) {
            std::fputs(error.what(), stderr);
            _exit(0);
        }
        _exit(1);
    }
};

// Takes the suspend signal before any thread exists.
[[noreturn]] void CreateAfterTheSignalIsTaken() {
    std::signal(SIGRTMIN + 4, [](int) {});
    ThreadDeathTest::CreateAndExit();
}

// Leaves no room for another process of this user; root is exempt from the
// limit, so the process becomes nobody.
[[noreturn]] void CreateWithoutRoomForAThread() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_NPROC, &none);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0))
        _exit(2);
    ThreadDeathTest::CreateAndExit();
}

TEST_F(ThreadDeathTest, SuspendSignalTakenByOthersIsNotOverwritten) {
    EXPECT_EXIT(CreateAfterTheSignalIsTaken(), testing::ExitedWithCode(0),
                "Cannot install the thread suspend signal: signal [0-9]+ is already in use");
}

TEST_F(ThreadDeathTest, FailedCreationNamesTheSystemError) {
    EXPECT_EXIT(CreateWithoutRoomForAThread(), testing::ExitedWithCode(0),
                "Cannot create thread: start: Resource temporarily unavailable");
}

} // namespace
