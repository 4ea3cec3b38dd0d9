// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ReadingTexts.h"
#include "run/RunController.h"
#include "tests/run/FakeEnvironment.h"
#include "tests/run/FakeSession.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// An engine over boxes 1 and 2 loading processors 4 and 6 (so box and
// processor numbers differ), in a fake environment: fake workers, a clock the
// test moves, the log kept.
class RunEngine : public testing::Test {
protected:
    void SetUp() override { EnsureCoreApplication(); }
    void Make(TSpinWorkers* spin = nullptr) {
        Env.Spin = spin;
        Env.Snapshot = CoresSnapshot(Cpus);
        Engine = std::make_unique<TRunController>(Env, Cpus);
        QObject::connect(Engine.get(), &TRunController::RunEnded, [this] { ++Ended; });
    }
    // Changes the engine's options as the window's panel would.
    template <class F> void Change(F change) {
        RTestOptions options = Engine->Options();
        change(options);
        Engine->SetOptions(options);
    }
    void SetWorkload(TWorkload Workload) {
        Change([&](RTestOptions& o) { o.Workload = Workload; });
    }
    void SetStopOnError(bool Stop) {
        Change([&](RTestOptions& o) { o.StopOnError = Stop; });
    }
    void SetDuration(double Seconds) {
        Change([&](RTestOptions& o) { o.DurationSeconds = Seconds; });
    }
    void SetCycle(double Seconds, TCycleThreads Threads) {
        Change([&](RTestOptions& o) {
            o.CycleSeconds = Seconds;
            o.CycleThreads = Threads;
        });
    }
    void SetTempLimit(int Celsius) {
        Change([&](RTestOptions& o) { o.MaxTempC = Celsius; });
    }
    void SetCorrected(TCorrectedErrors Corrected) {
        Change([&](RTestOptions& o) { o.Corrected = Corrected; });
    }
    QStringList LinesWith(const QString& part) const { return Env.LinesWith(part); }

    std::vector<int> Cpus{4, 6};
    TFakeEnvironment Env;
    std::unique_ptr<TRunController> Engine;
    std::vector<std::shared_ptr<RFakeState>>& Made = Env.Made;
    QStringList& Lines = Env.Lines;
    int Ended = 0; // runs that ended
};

TEST_F(RunEngine, BoxesAreNamedByBoxAndProcessorEverywhere) {
    Make();
    SetWorkload(TWorkload::wlInteger);
    Engine->Tick(2, true);
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_EQ(Made[0]->Cpu, 6);
    EXPECT_TRUE(Made[0]->Started);
    Made[0]->Find(1);
    Engine->Poll();
    EXPECT_TRUE(Lines.contains(QString::number(lvInfos) + " Core 2 (cpu6): test started."));
    const QStringList errors = LinesWith("wrong result");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(" Core 2 (cpu6), Integer: wrong result in batch 1: expected "
                                   "0x0000000000000001, got 0x0000000000000003 (1 bit differs)."))
        << errors[0].toStdString();
    Engine->Interrupt();
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Engine->Errors(2), 1u);
    EXPECT_EQ(Engine->Chosen(), std::vector<int>{2});
    EXPECT_EQ(Engine->LastEnd(), TRunEnd::reSignal);
}

// Every worker of a run computes on the run's seed: the options' one, or one
// drawn when the run begins, a new one for every run.
TEST_F(RunEngine, EveryWorkerOfARunHasTheRunsSeed) {
    Make();
    SetWorkload(TWorkload::wlInteger);
    Change([](RTestOptions& o) { o.Seed = 42; });
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    EXPECT_EQ(Engine->RunSeed(), 42u);
    Engine->Interrupt();
    Change([](RTestOptions& o) { o.Seed.reset(); });
    std::set<std::uint64_t> drawn;
    for (int run = 0; run < 3; ++run) {
        Engine->Tick(2, true);
        drawn.insert(Engine->RunSeed());
        EXPECT_EQ(Made.back()->Seed, Engine->RunSeed());
        Engine->Interrupt();
    }
    ASSERT_EQ(Made.size(), 5u);
    EXPECT_EQ(Made[0]->Seed, 42u);
    EXPECT_EQ(Made[1]->Seed, 42u);
    EXPECT_GT(drawn.size(), 1u) << "every run draws its own seed";
}

// Past the bound, each box and workload gets one line of how many more, at
// most once a second and once more when its worker stops; counts stay exact.
TEST_F(RunEngine, WrongResultsPastTheBoundAreCountedAndToldOncePerSecond) {
    Make();
    const int bound = TRunController::DetailedErrors;
    SetWorkload(TWorkload::wlFloat);
    Engine->Tick(1, true);
    RFakeState& worker = *Made.at(0);
    worker.Find(static_cast<std::uint64_t>(bound) + 10);
    Engine->Poll();
    EXPECT_EQ(Engine->Errors(1), static_cast<std::uint64_t>(bound) + 10);
    EXPECT_EQ(LinesWith("Floating point: wrong result").size(), bound);
    QStringList more = LinesWith("more wrong results");
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(more[0], QString("%1 Core 1 (cpu4), Floating point: 10 more wrong results found and "
                               "not detailed (%2 in all).")
                           .arg(lvErrors)
                           .arg(bound + 10));

    worker.Find(5);
    Env.Advance(999);
    Engine->Poll();
    EXPECT_EQ(LinesWith("more wrong results").size(), 1) << "told again within a second";
    EXPECT_EQ(Engine->Errors(1), static_cast<std::uint64_t>(bound) + 15);
    Env.Advance(1);
    Engine->Poll();
    more = LinesWith("more wrong results");
    ASSERT_EQ(more.size(), 2);
    EXPECT_TRUE(more[1].contains(": 15 more")) << more[1].toStdString();
    Engine->Poll();
    EXPECT_EQ(LinesWith("more wrong results").size(), 2) << "told with nothing new";

    // A live switch: the new workload is detailed from its own first error.
    SetWorkload(TWorkload::wlMemory);
    EXPECT_EQ(Made.size(), 1u) << "the worker switches, it is not replaced";
    worker.Find(3);
    worker.Find(0);
    Engine->Poll();
    EXPECT_EQ(LinesWith("Cache and memory: wrong result").size(), 3);
    EXPECT_EQ(Engine->Errors(1), static_cast<std::uint64_t>(bound) + 18);
    EXPECT_EQ(Engine->Details(1, TWorkload::wlMemory).size(), 3u);
    EXPECT_EQ(Engine->Details(1, TWorkload::wlFloat).size(), static_cast<std::size_t>(bound));

    // Clearing the box tells the last count at once.
    worker.Workload = TWorkload::wlFloat;
    worker.Find(2);
    worker.Workload = TWorkload::wlMemory;
    Engine->Tick(1, false);
    EXPECT_TRUE(worker.Waited);
    more = LinesWith("more wrong results");
    ASSERT_EQ(more.size(), 3);
    EXPECT_TRUE(more[2].contains(": 17 more")) << more[2].toStdString();
    EXPECT_EQ(Engine->Counts(1, TWorkload::wlFloat).Errors, static_cast<std::uint64_t>(bound) + 17)
        << "the count went with the worker";
}

// A real worker counts a wrong result before it writes it down: a poll in
// between sees the count ahead of the details, which is no reason to say that
// any went undetailed.
TEST_F(RunEngine, ACountAheadOfItsDetailsIsNotToldAsUndetailed) {
    Make();
    const int bound = TRunController::DetailedErrors;
    SetWorkload(TWorkload::wlInteger);
    Engine->Tick(1, true);
    RFakeState& worker = *Made.at(0);
    worker.Find(static_cast<std::uint64_t>(bound));
    const RStressError last = worker.Kept.back();
    worker.Kept.pop_back();
    Engine->Poll();
    EXPECT_EQ(Engine->Errors(1), static_cast<std::uint64_t>(bound));
    EXPECT_EQ(LinesWith("wrong result in").size(), bound - 1);
    EXPECT_TRUE(LinesWith("more wrong results").isEmpty()) << Lines.join('\n').toStdString();

    worker.Kept.push_back(last);
    Engine->Tick(1, false);
    EXPECT_EQ(LinesWith("wrong result in").size(), bound);
    EXPECT_TRUE(LinesWith("more wrong results").isEmpty()) << Lines.join('\n').toStdString();
}

TEST_F(RunEngine, TheTimeLimitEndsTheRunOnTheEnginesClock) {
    Make();
    SetWorkload(TWorkload::wlInteger);
    SetDuration(120);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    Made[0]->Counts[static_cast<std::size_t>(TWorkload::wlInteger)] = {10, 0, 30'000'000'000,
                                                                       10'000'000'000};
    Env.Advance(119'999);
    Engine->Poll();
    EXPECT_EQ(Ended, 0);
    // Every worker is told to stop before the first is waited for: they end together.
    bool secondToldFirst = false;
    Made[0]->OnWait = [this, &secondToldFirst] { secondToldFirst = Made[1]->Stopped; };
    Env.Advance(1);
    Engine->Poll();
    EXPECT_EQ(Ended, 1);
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Engine->LastEnd(), TRunEnd::reDuration);
    EXPECT_TRUE(Made[0]->Waited && Made[1]->Waited);
    EXPECT_TRUE(secondToldFirst);
    EXPECT_EQ(Engine->RunMs(), 120'000);
    EXPECT_EQ(Engine->TestedMs(1), 120'000);
    EXPECT_EQ(Engine->TestedMs(2), 120'000);
    EXPECT_EQ(Engine->Counts(1, TWorkload::wlInteger).Work, 30'000'000'000u)
        << "the counts went with the worker";
    EXPECT_TRUE(Lines.contains(QString::number(lvImportant) + " Time is up: every test stopped."));
}

TEST_F(RunEngine, TheCycleMovesOnOnTheEnginesClock) {
    Make();
    SetWorkload(TWorkload::wlMemory);
    SetCycle(30, TCycleThreads::ctFirstThread);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    EXPECT_EQ(Engine->CurrentStep(), std::vector<int>{1});
    ASSERT_EQ(Made.size(), 1u);
    for (const int next : {2, 1}) {
        Env.Advance(29'999);
        Engine->Poll();
        EXPECT_NE(Engine->CurrentStep(), std::vector<int>{next});
        Env.Advance(1);
        Engine->Poll();
        EXPECT_EQ(Engine->CurrentStep(), std::vector<int>{next});
        EXPECT_TRUE(Made.back()->Started);
        EXPECT_TRUE(Made[Made.size() - 2]->Waited) << "two ran where one should";
    }
    EXPECT_EQ(Made.back()->Cpu, 4);
    EXPECT_EQ(LinesWith("Cycle: testing Core 2 (cpu6).").size(), 1);
}

// Spin at full load goes to the window's own spin workers when it has them
// (and checks nothing); without them a stress worker spins.
TEST_F(RunEngine, SpinAtFullLoadUsesTheSpinWorkersAndChecksNothing) {
    TSpinSpy spin;
    Make(&spin);
    Engine->Tick(1, true);
    EXPECT_TRUE(Made.empty());
    EXPECT_EQ(spin.Calls, (std::vector<std::pair<int, bool>>{{1, true}}));
    spin.Ran[1] = std::chrono::milliseconds(1500);
    EXPECT_EQ(Engine->Counts(1, TWorkload::wlSpin).BusyNs, 1'500'000'000)
        << "the spin worker's processor time, while it runs";
    Engine->SetLevel({1}, 50);
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_EQ(Made[0]->Workload, TWorkload::wlSpin);
    EXPECT_EQ(Made[0]->Level, 50);
    EXPECT_EQ(spin.Calls.back(), std::make_pair(1, false));
    spin.Ran[1] = std::chrono::seconds(9);
    Made[0]->Counts[0].BusyNs = 1'000'000'000;
    Env.Advance(3000);
    Engine->Interrupt();
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Engine->TestedMs(1), 3000);
    EXPECT_EQ(Engine->Counts(1, TWorkload::wlSpin).BusyNs, 2'500'000'000)
        << "the spin worker's time until it stopped, and the stress worker's";

    Engine.reset();
    Made.clear();
    Make();
    Engine->Tick(1, true);
    ASSERT_EQ(Made.size(), 1u);
    EXPECT_EQ(Made[0]->Level, 100);
}

TEST_F(RunEngine, StopOnErrorStopsTheFailingBoxAndEndsARunWithNoneLeft) {
    Make();
    SetWorkload(TWorkload::wlInteger);
    SetStopOnError(true);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    Made[1]->Find(1);
    Engine->Poll();
    EXPECT_TRUE(Made[1]->Waited);
    EXPECT_FALSE(Made[0]->Waited);
    EXPECT_TRUE(Engine->Running());
    EXPECT_TRUE(
        Lines.contains(QString::number(lvWarnings) + " Core 2 (cpu6): test stopped on error."));
    Made[0]->Find(2);
    Engine->Poll();
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Engine->LastEnd(), TRunEnd::reStopped);
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Engine->Errors(1), 2u);
}

// The limit stops the hot box only, as on an error: the box is asked to be
// cleared, the log and the summary say at what temperature, and the last box
// stopped this way ends the run with its summary. A box the cycle keeps
// waiting is not stopped for a reading that is not its test's.
TEST_F(RunEngine, TheTemperatureLimitStopsTheHotBoxAndSumsUpTheRunItEnds) {
    Make();
    const auto hottest = [this](int core, int milliC) { Env.Readings[core].TempMilliC = milliC; };
    hottest(1, 70000);
    hottest(2, 70000);
    QList<int> cleared;
    QObject::connect(Engine.get(), &TRunController::ClearAsked,
                     [&cleared](int core) { cleared << core; });
    SetWorkload(TWorkload::wlInteger);
    SetTempLimit(90);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    hottest(2, 90000); // at the limit is not past it
    Engine->Poll();
    EXPECT_TRUE(cleared.isEmpty());

    hottest(2, 91400);
    Env.Advance(30000);
    Engine->Poll();
    EXPECT_EQ(cleared, QList<int>{2});
    EXPECT_TRUE(Made[1]->Waited);
    EXPECT_FALSE(Made[0]->Waited);
    EXPECT_EQ(Engine->StoppedAtMilliC(2), 91400);
    EXPECT_FALSE(Engine->StoppedAtMilliC(1));
    EXPECT_TRUE(
        Lines.contains(QString::number(lvWarnings) +
                       " Core 2 (cpu6) stopped at 91 \u00b0C, above the limit of 90 \u00b0C"))
        << Lines.join('\n').toStdString();
    EXPECT_TRUE(Engine->Running());

    hottest(1, 95000);
    Env.Advance(30000);
    Engine->Poll();
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Engine->LastEnd(), TRunEnd::reStopped);
    EXPECT_EQ(Ended, 1);
    EXPECT_EQ(Engine->TestedMs(2), 30'000);
    EXPECT_EQ(Engine->TestedMs(1), 60'000);
    EXPECT_EQ(Engine->StoppedAtMilliC(1), 95000);
    EXPECT_EQ(Engine->Summary().Readings(2).HottestMilliC, 91400);

    // A new run starts with no stop noted; the cycle's waiting box is left alone.
    SetCycle(60, TCycleThreads::ctAllThreads);
    hottest(1, 60000);
    hottest(2, 99000);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    EXPECT_FALSE(Engine->StoppedAtMilliC(1));
    ASSERT_EQ(Engine->CurrentStep(), std::vector<int>{1});
    Engine->Poll();
    EXPECT_TRUE(Engine->Running());
    EXPECT_FALSE(Engine->StoppedAtMilliC(2));
}

// A box keeps what its processor read while its test ran: from its tick on,
// and not while the cycle keeps it waiting for its turn (Waiting). The
// summary keeps the whole run's.
TEST_F(RunEngine, ExtremesAreReadWhileTheTestRunsAndStartAfreshWhenItBegins) {
    Make();
    using TReading = IRunEnvironment::RReading;
    std::map<int, TReading>& now = Env.Readings;
    now = {{1, {3'000'000, 60'000}}, {2, {1'000'000, 95'000}}};
    const auto extremes = [this](int core) {
        const TRunSummary::RReadings seen = Engine->Extremes(core);
        return std::vector<std::optional<int>>{seen.LowKHz, seen.HighKHz, seen.HottestMilliC};
    };
    using TSeen = std::vector<std::optional<int>>;
    SetWorkload(TWorkload::wlInteger);
    SetCycle(60, TCycleThreads::ctFirstThread);
    SetTempLimit(90);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    Engine->Poll();
    now[1] = {4'000'000, 70'000};
    Engine->Poll();
    EXPECT_EQ(extremes(1), (TSeen{3'000'000, 4'000'000, 70'000}));
    EXPECT_EQ(extremes(2), (TSeen{std::nullopt, std::nullopt, std::nullopt}))
        << "read while waiting";
    EXPECT_FALSE(Engine->StoppedAtMilliC(2)) << "stopped at a reading taken while it waited";
    EXPECT_TRUE(Engine->Waiting(2));
    EXPECT_FALSE(Engine->Waiting(1));

    // Box 2's turn: box 1 waits and is read no more.
    Env.Advance(60'000);
    Engine->Poll();
    ASSERT_EQ(Engine->CurrentStep(), std::vector<int>{2});
    EXPECT_TRUE(Engine->Waiting(1));
    now = {{1, {500'000, 99'000}}, {2, {2'500'000, 55'000}}};
    Engine->Poll();
    EXPECT_EQ(extremes(2), (TSeen{2'500'000, 2'500'000, 55'000}));
    EXPECT_EQ(extremes(1), (TSeen{3'000'000, 4'000'000, 70'000}));
    EXPECT_FALSE(Engine->StoppedAtMilliC(1));

    // Cleared and ticked again, box 1 starts afresh once its turn comes.
    Engine->Tick(1, false);
    EXPECT_FALSE(Engine->Waiting(1)) << "a cleared box waits for nothing";
    Engine->Tick(1, true);
    EXPECT_EQ(extremes(1), (TSeen{std::nullopt, std::nullopt, std::nullopt}));
    now[1] = {3'500'000, 65'000};
    Env.Advance(60'000);
    Engine->Poll();
    ASSERT_EQ(Engine->CurrentStep(), std::vector<int>{1});
    Engine->Poll();
    EXPECT_EQ(extremes(1), (TSeen{3'500'000, 3'500'000, 65'000}));

    // The run keeps what each box read over all its tests.
    Engine->Interrupt();
    EXPECT_EQ(Ended, 1);
    const auto kept = [this](int core) {
        const TRunSummary::RReadings seen = Engine->Summary().Readings(core);
        return TSeen{seen.LowKHz, seen.HighKHz, seen.HottestMilliC};
    };
    EXPECT_EQ(kept(1), (TSeen{3'000'000, 4'000'000, 70'000}));
    EXPECT_EQ(kept(2), (TSeen{2'500'000, 2'500'000, 55'000}));
    EXPECT_EQ(Engine->TestedMs(1), 60'000);
    EXPECT_EQ(Engine->TestedMs(2), 60'000);
}

// Machine checks that count are failures of their box's processor, found as
// they come; corrected ones not when ignored. Memory errors fail no box.
TEST_F(RunEngine, MachineChecksCountAsFailuresOfTheirProcessor) {
    for (const TCorrectedErrors corrected :
         {TCorrectedErrors::ceFail, TCorrectedErrors::ceIgnore}) {
        Ended = 0;
        Made.clear();
        Make();
        std::map<int, RMachineCheckCount>& checks = Env.Checks;
        checks.clear();
        Env.Memory = {2, 1};
        SetCorrected(corrected);
        SetWorkload(TWorkload::wlInteger);
        int started = 0;
        QObject::connect(Engine.get(), &TRunController::RunStarted, [&started] { ++started; });
        Engine->Tick(1, true);
        Engine->Tick(2, true);
        EXPECT_EQ(started, 1);
        checks[6] = {2, 1};
        Engine->Poll();
        Made[1]->Find(1);
        Engine->Poll();
        const bool fail = corrected == TCorrectedErrors::ceFail;
        EXPECT_EQ(Engine->Failures(2), fail ? 4u : 2u);
        EXPECT_EQ(Engine->Errors(2), 1u) << "the wrong results alone";
        EXPECT_EQ(Engine->Failures(1), 0u);
        // A check found as the run ends counts too.
        checks[4] = {0, 1};
        Env.Advance(60000);
        Engine->Interrupt();
        EXPECT_EQ(Ended, 1);
        EXPECT_EQ(Engine->Failures(1), 1u);
        EXPECT_EQ(Engine->Failures(2), fail ? 4u : 2u);
    }
}

// A worker that ends on its own is a failure of its processor: told with what
// ended it and after how long, counted, and the box gets a fresh worker (the
// old one's counts kept) while the other box runs on; with stop on error the
// box stops instead.
TEST_F(RunEngine, AWorkerThatEndsOnItsOwnFailsItsProcessorAndIsReplaced) {
    const struct {
        const char* Case;
        RWorkerFault Fault;
        const char* Line;
    } cases[] = {
        {"a fault of its own",
         {SIGSEGV, 0, 0x10, 0x4000, 0},
         "Core 1 (cpu4): the test crashed (SIGSEGV, address 0x0000000000000010, instruction "
         "0x0000000000004000) after 0:12, a sign of a hardware fault."},
        {"a signal sent from outside",
         {SIGBUS, 0, 0, 0x4000, 1234},
         "Core 1 (cpu4): the test crashed (SIGBUS sent by process 1234, instruction "
         "0x0000000000004000) after 0:12."},
        {"a signal without a handler, from outside",
         {SIGKILL, 0, 0, 0, 0},
         "Core 1 (cpu4): the test crashed (SIGKILL) after 0:12."},
        {"an exit",
         {0, 2, 0, 0, 0},
         "Core 1 (cpu4): the test ended by itself (exit code 2) after 0:12."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Made.clear();
        Lines.clear();
        Make();
        QList<QList<QVariant>> crashed;
        QObject::connect(Engine.get(), &TRunController::Crashed,
                         [&crashed](int core, quint64 crashes, bool hung) {
                             crashed << QList<QVariant>{core, crashes, hung};
                         });
        SetWorkload(TWorkload::wlInteger);
        Engine->Tick(1, true);
        Engine->Tick(2, true);
        Made[0]->Counts[static_cast<std::size_t>(TWorkload::wlInteger)] = {7, 0, 70, 1'000};
        Made[0]->Fault = c.Fault;
        Env.Advance(12'000);
        Engine->Poll();
        EXPECT_TRUE(Lines.contains(QString::number(lvErrors) + " " + c.Line))
            << Lines.join('\n').toStdString();
        EXPECT_EQ(Engine->Crashes(1), 1u);
        EXPECT_EQ(Engine->Failures(1), 1u);
        EXPECT_EQ(Engine->Crashes(2), 0u);
        EXPECT_EQ(crashed, (QList<QList<QVariant>>{{1, quint64{1}, false}}));
        ASSERT_EQ(Made.size(), 3u) << "a fresh worker for the box";
        EXPECT_TRUE(Made[0]->Waited);
        EXPECT_TRUE(Made[2]->Started);
        EXPECT_EQ(Made[2]->Cpu, 4);
        EXPECT_FALSE(Made[1]->Stopped) << "the other box ran on";
        EXPECT_EQ(Engine->Counts(1, TWorkload::wlInteger).Results, 7u) << "the old counts kept";
        ASSERT_EQ(Engine->CrashDetails(1).size(), 1u);
        EXPECT_EQ(Engine->CrashDetails(1)[0].AfterMs, 12'000);
        EXPECT_TRUE(Engine->Running());
    }

    // With stop on error the box stops, and the run ends once none is left.
    Made.clear();
    Make();
    SetWorkload(TWorkload::wlFloat);
    SetStopOnError(true);
    Engine->Tick(1, true);
    Made[0]->Fault = RWorkerFault{SIGILL, 0, 0x20, 0x20, 0};
    Engine->Poll();
    EXPECT_EQ(Made.size(), 1u) << "no fresh worker";
    EXPECT_TRUE(Engine->StoppedOnError(1));
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Engine->LastEnd(), TRunEnd::reStopped);
}

// A worker whose progress stands still while it gets processor time has hung:
// it is ended and counted like a crash. One held from outside (no processor
// time, or said to be held) is not blamed.
TEST_F(RunEngine, AWorkerWithoutProgressHasHungButOneHeldHasNot) {
    Make();
    SetWorkload(TWorkload::wlMemory);
    Engine->Tick(1, true);
    Engine->Tick(2, true);
    RFakeState& stuck = *Made[0];
    RFakeState& held = *Made[1];
    using namespace std::chrono_literals;
    const auto ran = [&](std::chrono::milliseconds stuckRan, std::chrono::milliseconds heldRan) {
        stuck.Ran = stuckRan;
        held.Ran = heldRan;
        Engine->Poll();
    };
    stuck.Progress = 10;
    held.Progress = 10;
    held.Held = true;
    ran(1000ms, 1000ms); // both seen moving on at 1 s of processor time
    ran(5999ms, 5999ms);
    EXPECT_FALSE(stuck.Killed) << "hung before its time";
    ran(6000ms, 60000ms);
    EXPECT_TRUE(stuck.Killed);
    EXPECT_FALSE(held.Killed) << "a held worker blamed";
    EXPECT_EQ(Engine->Crashes(1), 1u);
    EXPECT_EQ(Engine->Crashes(2), 0u);
    ASSERT_EQ(Engine->CrashDetails(1).size(), 1u);
    EXPECT_TRUE(Engine->CrashDetails(1)[0].Hung);
    EXPECT_EQ(LinesWith("the test hung: no progress in 5 s of processor time").size(), 1)
        << Lines.join('\n').toStdString();
    ASSERT_EQ(Made.size(), 3u) << "a fresh worker for the box";
    EXPECT_TRUE(Made[2]->Started);
    // The held worker is told once as stopped from outside, and again when it runs on.
    EXPECT_TRUE(Engine->Held(2));
    EXPECT_FALSE(Engine->Held(1));
    EXPECT_EQ(LinesWith("Core 2 (cpu6): its worker was stopped from outside the program; it is "
                        "not running, which is not held against its processor.")
                  .size(),
              1);
    held.Held = false;
    held.Progress = 11;
    Engine->Poll();
    EXPECT_FALSE(Engine->Held(2));
    EXPECT_EQ(LinesWith("Core 2 (cpu6): its worker runs again.").size(), 1);
}

// A worker that cannot be started at all is told and its box cleared; that is
// not its processor's failure.
TEST_F(RunEngine, AWorkerThatCannotStartClearsItsBoxWithoutBlame) {
    Make();
    Env.Workers.StartProblem = "the worker program pyrolane-worker is missing";
    QList<int> cleared;
    QObject::connect(Engine.get(), &TRunController::ClearAsked,
                     [&cleared](int core) { cleared << core; });
    SetWorkload(TWorkload::wlInteger);
    Engine->Tick(1, true);
    EXPECT_TRUE(Lines.contains(QString::number(lvErrors) +
                               " Core 1 (cpu4): its worker could not be started: the worker "
                               "program pyrolane-worker is missing."))
        << Lines.join('\n').toStdString();
    EXPECT_FALSE(Made[0]->Started);
    Engine->Poll();
    EXPECT_EQ(cleared, QList<int>{1});
    EXPECT_EQ(Engine->Failures(1), 0u);
    EXPECT_FALSE(Engine->Running());
}

TEST(ReadingTexts, RatesReadInTheirUnits) {
    const struct {
        TWorkload Workload;
        RWorkCounts Counts;
        const char* Text;
    } cases[] = {
        {TWorkload::wlFloat, {0, 0, 123'400'000'000, 2'000'000'000}, "61.7 GFLOP/s"},
        {TWorkload::wlInteger, {0, 0, 5'000'000'000, 1'000'000'000}, "5.00 Gop/s"},
        {TWorkload::wlMemory, {0, 0, 250'000'000'000, 1'000'000'000}, "250 GB/s"},
        {TWorkload::wlSpin, {0, 0, 900'000'000, 1'000'000'000}, "900 M passes/s"},
        {TWorkload::wlFloat, {0, 0, 0, 1'000'000'000}, ""},
        {TWorkload::wlFloat, {0, 0, 100, 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RateText(c.Workload, c.Counts), c.Text);
    EXPECT_EQ(CoreName(3, 2), "Core 3 (cpu2)");
    EXPECT_EQ(CoreName(3, -1), "Core 3");
}

TEST(ReadingTexts, DurationsReadAsMinutesOrHours) {
    const struct {
        qint64 Ms;
        const char* Text;
    } cases[] = {{-5, "0:00"},         {999, "0:00"},          {61'000, "1:01"},
                 {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {90'061'000, "25:01:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.Ms), c.Text) << c.Ms;
}

// The time a test ran, and the share of its processor it got where other work took it.
TEST(ReadingTexts, TestedTimeSaysWhenOtherWorkTookTheProcessor) {
    const struct {
        qint64 WallMs;
        std::int64_t BusyNs;
        int Level;
        const char* Text;
    } cases[] = {
        {10'000, 3'100'000'000, 100, "tested 0:10, 31 % of a processor: other work used it"},
        {10'000, 9'500'000'000, 100, "tested 0:10"},
        {10'000, 4'600'000'000, 50, "tested 0:10"},
        {10'000, 4'000'000'000, 50, "tested 0:10, 40 % of a processor: other work used it"},
        {10'000, 0, 100, "tested 0:10"},            // not measured: nothing said
        {0, 1'000'000, 100, "tested 0:00"},         // no wall time: no share
        {1'000, 1'200'000'000, 100, "tested 0:01"}, // more than the wall: not low
        {1'999, 100'000'000, 100, "tested 0:01"},   // too short to judge
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestedText(c.WallMs, c.BusyNs, c.Level), c.Text) << c.Text;
}

} // namespace
