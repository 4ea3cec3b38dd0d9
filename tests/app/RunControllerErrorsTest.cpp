// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/RunControllerFixture.h"

// Tests that run stress workers only: no signal suspends a thread here.

TEST_F(RunControllerTest, AWrongResultCountsOnItsProcessorOnlyAndIsLogged) {
    Make({Cpus[1], 3});
    Change([](RTestOptions& o) { o.Workload = TWorkload::wlInteger; });
    Run->Tick(1, true);
    Run->Tick(2, true);
    ASSERT_TRUE(PollUntil(2, [&] { return Run->Errors(2) > 0; }));
    EXPECT_EQ(Run->Errors(1), 0u);
    ASSERT_FALSE(Changed.empty());
    EXPECT_EQ(Changed.back().first, 2);
    const QString expected =
        QString("Core 2 (cpu%1), Integer: wrong result in batch ").arg(Cpus[1]);
    const QStringList errors = AppLogLines().filter("Errors: ");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.front().contains(expected)) << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains("1 bit differs")) << errors.front().toStdString();
    EXPECT_TRUE(Run->TestOf(2) != nullptr) << "stopped without being asked to";

    // A new run starts with a clean slate.
    Run->Tick(1, false);
    Run->Tick(2, false);
    Run->Tick(1, true);
    EXPECT_EQ(Run->Errors(2), 0u);
    EXPECT_EQ(Changed.back(), std::make_pair(2, quint64{0}));

    // Shut down, nothing runs or starts again.
    Run->Shutdown();
    EXPECT_EQ(Run->TestOf(1), nullptr);
    Run->Tick(2, true);
    EXPECT_EQ(Run->TestOf(2), nullptr);
    EXPECT_FALSE(Run->Running());
}

// Ticked before the first error, or switched on while the test runs.
TEST_F(RunControllerTest, StopOnErrorClearsTheFailingBoxOnly) {
    for (const bool before : {true, false}) {
        Run.reset();
        Classic.Shutdown();
        Make({Cpus[0], 2});
        Change([&](RTestOptions& o) { o.StopOnError = before; });
        Change([](RTestOptions& o) { o.Workload = TWorkload::wlFloat; });
        Run->Tick(1, true);
        Run->Tick(2, true);
        Change([&](RTestOptions& o) { o.StopOnError = true; });
        ASSERT_TRUE(PollUntil(1, [&] { return !Cleared.empty(); })) << before;
        EXPECT_EQ(Cleared, std::vector<int>{1});
        EXPECT_EQ(Run->TestOf(1), nullptr);
        EXPECT_NE(Run->TestOf(2), nullptr);
        EXPECT_GT(Run->Errors(1), 0u) << "the count went with the worker";
        EXPECT_TRUE(AppLogLines().contains(
            QString("Warnings: Core 1 (cpu%1): test stopped on error.").arg(Cpus[0])));
    }
}

// Switched off while the test runs, it no longer stops the core. The switch
// must come before the worker's first wrong result; when this thread waited
// for a processor longer than the worker took to find one, the worker stopped
// as it was told then, and the try is taken again.
TEST_F(RunControllerTest, StopOnErrorSwitchedOffLetsTheCoreRunOn) {
    constexpr int Tries = 5;
    for (int attempt = 1; attempt <= Tries; ++attempt) {
        Run.reset();
        Classic.Shutdown();
        Make({Cpus[0], 200});
        Change([&](RTestOptions& o) { o.StopOnError = true; });
        Change([](RTestOptions& o) { o.Workload = TWorkload::wlFloat; });
        Run->Tick(1, true);
        Change([&](RTestOptions& o) { o.StopOnError = false; });
        const TCoreTest* test = Run->TestOf(1);
        ASSERT_NE(test, nullptr);
        ASSERT_TRUE(PollUntil(1, [&] { return Run->Errors(1) >= 2 || Run->StoppedOnError(1); }));
        if (Run->StoppedOnError(1) && Run->Errors(1) == 1 && attempt < Tries)
            continue;
        EXPECT_GE(Run->Errors(1), 2u);
        EXPECT_TRUE(Cleared.empty());
        EXPECT_EQ(Run->TestOf(1), test);
        return;
    }
}

// Errors that stop the last test running end the run.
TEST_F(RunControllerTest, ErrorsThatStopTheLastTestEndTheRun) {
    Make({Cpus[0], 2});
    Change([&](RTestOptions& o) { o.StopOnError = true; });
    Change([](RTestOptions& o) { o.Workload = TWorkload::wlInteger; });
    Run->Tick(1, true);
    ASSERT_TRUE(PollUntil(1, [&] { return Ended > 0; }));
    EXPECT_EQ(Cleared, std::vector<int>{1});
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Run->LastEnd(), TRunEnd::reStopped);
    EXPECT_TRUE(Run->StoppedOnError(1));
}

TEST(FaultInjectionFromEnvironment, ReadsProcessorAndEveryAndRefusesTheRest) {
    qunsetenv("PYROLANE_INJECT_FAULT");
    const std::optional<RFaultInjection> unset = FaultInjectionFromEnvironment();
    ASSERT_TRUE(unset.has_value());
    EXPECT_EQ(unset->Every, 0u) << "injects without being asked";
    const struct {
        const char* Value;
        int Cpu;
        std::uint64_t Every; // 0: refused
    } cases[] = {{"3:100", 3, 100}, {"0:1", 0, 1}, {"3:0", 0, 0},  {"3", 0, 0},
                 {"3:", 0, 0},      {":5", 0, 0},  {"-1:5", 0, 0}, {"3:5:7", 0, 0},
                 {" 3:5", 3, 5},    {"x:5", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        qputenv("PYROLANE_INJECT_FAULT", c.Value);
        const std::optional<RFaultInjection> read = FaultInjectionFromEnvironment();
        if (c.Every == 0) {
            EXPECT_FALSE(read.has_value()) << c.Value;
            continue;
        }
        ASSERT_TRUE(read.has_value()) << c.Value;
        EXPECT_EQ(read->Cpu, c.Cpu) << c.Value;
        EXPECT_EQ(read->Every, c.Every) << c.Value;
    }
    qunsetenv("PYROLANE_INJECT_FAULT");
}
