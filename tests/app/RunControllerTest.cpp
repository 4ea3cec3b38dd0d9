// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/RunControllerFixture.h"

// Tests that run the window's spin workers, which are suspended by signals.

TEST_F(RunControllerTest, SpinAtFullLoadRunsTheSpinWorkerAndOtherChoicesAStressWorker) {
    Make();
    Run->Tick(1, true);
    EXPECT_EQ(Suspends(1), 0);
    // TestOf() knows stress workers only, so the spin worker shows through its suspend count and
    // not here.
    EXPECT_EQ(Run->TestOf(1), nullptr);

    // Live switches: the spin worker is suspended again, a stress worker takes over.
    Change([](RTestOptions& o) { o.Workload = TWorkload::wlFloat; });
    EXPECT_EQ(Suspends(1), 1);
    ASSERT_NE(Run->TestOf(1), nullptr);
    Change([](RTestOptions& o) { o.Workload = TWorkload::wlMemory; });
    EXPECT_EQ(Run->TestOf(1)->Workload(), TWorkload::wlMemory);

    // A level below 100 % needs the stress worker even for Spin.
    Change([](RTestOptions& o) { o.Workload = TWorkload::wlSpin; });
    EXPECT_EQ(Suspends(1), 0);
    Run->SetLevel({1}, 44);
    // Levels are kept in steps of ten: 44 becomes 40, and the worker is given the adjusted level.
    EXPECT_EQ(Run->Level(1), 40);
    EXPECT_EQ(Suspends(1), 1);
    ASSERT_NE(Run->TestOf(1), nullptr);
    EXPECT_EQ(Run->TestOf(1)->Level(), 40);
    EXPECT_EQ(Run->TestOf(1)->Workload(), TWorkload::wlSpin);
    Run->SetLevel({1}, 100);
    EXPECT_EQ(Run->TestOf(1), nullptr);
    EXPECT_EQ(Suspends(1), 0);

    Run->Tick(1, false);
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_FALSE(Run->Running());
    EXPECT_EQ(Suspends(2), 1) << "an untouched box ran";
}

TEST_F(RunControllerTest, TheTimeLimitStopsEveryTestAndKeepsTheRunsFigures) {
    Make();
    // The clock in kHz and the temperature in thousandths of a degree: 2.0 GHz and 71.4 °C.
    IRunEnvironment::RReading now{2'000'000, 71'400};
    Env.Readings[1] = now;
    // The limit is 1500 ms. 500 and 999 make 1499, where the run must go on; one more millisecond
    // ends it.
    Change([](RTestOptions& o) { o.DurationSeconds = 1.5; });
    Run->Tick(1, true);
    Env.Advance(500);
    Change([](RTestOptions& o) { o.Workload = TWorkload::wlInteger; });
    Run->Tick(2, true);
    Env.Advance(999);
    Run->Poll();
    EXPECT_EQ(Ended, 0);
    // Faster but cooler than the first reading. The summary must keep the highest temperature from
    // the first and the highest clock from the second, not simply the latest values.
    Env.Readings[1] = {3'500'000, 60'000};
    Env.Advance(1);
    Run->Poll();
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Cleared, (std::vector<int>{1, 2}));
    EXPECT_FALSE(Run->Running());
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_EQ(Run->TestOf(2), nullptr);
    EXPECT_EQ(Run->RunMs(), 1500);
    // The time of core 1 runs on through its change of worker at 500 ms. Core 2 was ticked at that
    // moment and so has 1000 ms.
    EXPECT_EQ(Run->TestedMs(1), 1500);
    EXPECT_EQ(Run->TestedMs(2), 1000);
    const TRunSummary::RReadings seen = Run->Summary().Readings(1);
    EXPECT_EQ(seen.HottestMilliC, 71'400);
    EXPECT_EQ(seen.LowKHz, 2'000'000);
    EXPECT_EQ(seen.HighKHz, 3'500'000);
    EXPECT_FALSE(AppLogLines().filter("Important: Time is up: every test stopped.").isEmpty());
    Run->Poll();
    EXPECT_EQ(Ended, 1) << "ended twice";
}

TEST_F(RunControllerTest, TheCycleTestsOneCoreAtATimeRoundAndRound) {
    Make();
    Change([](RTestOptions& o) { o.CycleSeconds = 2; });
    Run->Tick(1, true);
    Run->Tick(2, true);
    EXPECT_EQ(Run->CurrentStep(), std::vector<int>{1});
    EXPECT_EQ(Suspends(1), 0);
    EXPECT_EQ(Suspends(2), 1);
    // Each step lasts 2000 ms and the next Poll() moves on. With two cores 3 - next is the other
    // one, which must be suspended.
    for (const int next : {2, 1, 2}) {
        Env.Advance(2000);
        Run->Poll();
        EXPECT_EQ(Run->CurrentStep(), std::vector<int>{next});
        EXPECT_EQ(Suspends(next), 0);
        EXPECT_EQ(Suspends(3 - next), 1);
    }
    EXPECT_EQ(Steps.last(), QList<int>{2});

    // Clearing the core under test moves the cycle on; the last box ends it.
    Run->Tick(2, false);
    // The next core takes over at once, with neither the clock moved nor a Poll().
    EXPECT_EQ(Run->CurrentStep(), std::vector<int>{1});
    Run->Tick(1, false);
    EXPECT_TRUE(Run->CurrentStep().empty());
    // The end of the cycle is signalled too, as a step without cores.
    EXPECT_TRUE(Steps.last().isEmpty());
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_EQ(Suspends(2), 1);
}

TEST_F(RunControllerTest, ACycleWithBothThreadsTestsACoresThreadsTogetherAndSumsThemUp) {
    // The second argument makes the two processors threads of one core.
    Make({}, true);
    Change([](RTestOptions& o) {
        o.DurationSeconds = 3;
        o.CycleSeconds = 1;
    });
    Run->Tick(1, true);
    Run->Tick(2, true);
    EXPECT_EQ(Run->CurrentStep(), std::vector<int>{1}) << "one step: the core's first thread";
    Change([](RTestOptions& o) { o.CycleThreads = TCycleThreads::ctAllThreads; });
    // The new choice applies to the step already under way, so the second thread joins without
    // waiting for the next one.
    EXPECT_EQ(Run->CurrentStep(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Suspends(2), 0);
    // One jump to the limit of 3 seconds, past several ends of the 1-second step: a single Poll()
    // must still end the run, and only once.
    Env.Advance(3000);
    Run->Poll();
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Run->Groups(), (std::vector<std::vector<int>>{{1, 2}}))
        << "the two threads were tested together";
}
