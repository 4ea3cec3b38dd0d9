#include "app/RunController.h"
#include "app/CoreWorkers.h"
#include "log/RamLog.h"
#include "platform/Processors.h"
#include "tests/support/main/TestAppData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Two processors on two physical cores, or on one core as its two threads.
RProcessorSnapshot Topology(const std::vector<int>& cpus, bool siblings) {
    RProcessorSnapshot snapshot;
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        RProcessorInfo info;
        info.Id = cpus[i];
        info.Package = 0;
        info.Core = siblings ? 0 : static_cast<int>(i);
        for (const int other : cpus)
            if (siblings && other != cpus[i])
                info.Siblings.push_back(other);
        snapshot.Processors.push_back(info);
    }
    return snapshot;
}

// A controller over the window's spin workers for the first two online
// processors, on a clock the test moves.
class RunControllerTest : public testing::Test {
protected:
    void SetUp() override {
        TestAppData();
        AppData->LogClear();
        Cpus = OnlineProcessorIds();
        if (Cpus.size() < 2)
            GTEST_SKIP() << "needs two online processors";
        Cpus.resize(2);
        TRunController::MinuteMs = 1000;
    }
    void TearDown() override {
        Run.reset();
        Classic.Shutdown();
        TRunController::MinuteMs = 60000;
    }

    // A controller with what it signals recorded.
    void Make(RFaultInjection inject = {}, bool siblings = false) {
        Classic.Create(2);
        Run = std::make_unique<TRunController>(
            Classic, Cpus, [this, siblings] { return Topology(Cpus, siblings); }, inject);
        Run->Now = [this] { return Clock; };
        Changed.clear();
        Cleared.clear();
        Ended.clear();
        Steps.clear();
        QObject::connect(Run.get(), &TRunController::ErrorsChanged,
                         [this](int core, quint64 errors) { Changed.emplace_back(core, errors); });
        QObject::connect(Run.get(), &TRunController::ClearAsked,
                         [this](int core) { Cleared.push_back(core); });
        QObject::connect(Run.get(), &TRunController::RunEnded,
                         [this](const QString& text) { Ended << text; });
        QObject::connect(Run.get(), &TRunController::StepChanged,
                         [this](const QList<int>& cores) { Steps << cores; });
    }
    int Suspends(int core) const {
        return Classic.Threads().at(static_cast<std::size_t>(core - 1))->SuspendCount();
    }
    // Polls until Done or a second has gone by, as the timer would.
    template <class F> bool PollUntil(F done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 1000) {
            QThread::msleep(20);
            Run->Poll();
        }
        return done();
    }
    QStringList LogLines() const {
        QStringList lines;
        AppData->RamLog->Lines->ForEachLine(
            [&](const RLogLine& line) { lines << VerbosityName(line.Level) + ": " + line.Msg; });
        return lines;
    }

    std::vector<int> Cpus;
    TCoreWorkers Classic;
    std::unique_ptr<TRunController> Run;
    qint64 Clock = 0;
    std::vector<std::pair<int, quint64>> Changed;
    std::vector<int> Cleared;
    QStringList Ended;
    QList<QList<int>> Steps;
};

} // namespace

TEST_F(RunControllerTest, SpinAtFullLoadRunsTheSpinWorkerAndOtherChoicesAStressWorker) {
    Make();
    Run->Tick(1, true);
    EXPECT_EQ(Suspends(1), 0);
    EXPECT_EQ(Run->StressRunOf(1), nullptr);

    // Live switches: the spin worker is suspended again, a stress worker takes over.
    Run->SetWorkload(TWorkload::wlFloat);
    EXPECT_EQ(Suspends(1), 1);
    ASSERT_NE(Run->StressRunOf(1), nullptr);
    EXPECT_EQ(Run->StressRunOf(1)->Workers().front()->Cpu(), Cpus[0]);
    Run->SetWorkload(TWorkload::wlMemory);
    EXPECT_EQ(Run->StressRunOf(1)->Workers().front()->Workload(), TWorkload::wlMemory);

    // A level below 100 % needs the stress worker even for Spin.
    Run->SetWorkload(TWorkload::wlSpin);
    EXPECT_EQ(Suspends(1), 0);
    Run->SetLevel({1}, 44);
    EXPECT_EQ(Run->Level(1), 40);
    EXPECT_EQ(Suspends(1), 1);
    ASSERT_NE(Run->StressRunOf(1), nullptr);
    EXPECT_EQ(Run->StressRunOf(1)->Workers().front()->Level(), 40);
    EXPECT_EQ(Run->StressRunOf(1)->Workers().front()->Workload(), TWorkload::wlSpin);
    Run->SetLevel({1}, 100);
    EXPECT_EQ(Run->StressRunOf(1), nullptr);
    EXPECT_EQ(Suspends(1), 0);

    Run->Tick(1, false);
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_FALSE(Run->Running());
    EXPECT_EQ(Suspends(2), 1) << "an untouched box ran";
}

TEST_F(RunControllerTest, AWrongResultCountsOnItsProcessorOnlyAndIsLogged) {
    Make({Cpus[1], 3});
    Run->SetWorkload(TWorkload::wlInteger);
    Run->Tick(1, true);
    Run->Tick(2, true);
    ASSERT_TRUE(PollUntil([&] { return Run->Errors(2) > 0; }));
    EXPECT_EQ(Run->Errors(1), 0u);
    ASSERT_FALSE(Changed.empty());
    EXPECT_EQ(Changed.back().first, 2);
    const QString expected =
        QString("Core 2 (cpu%1), Integer: wrong result in batch ").arg(Cpus[1]);
    const QStringList errors = LogLines().filter("Errors: ");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.front().contains(expected)) << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains("1 bit differs")) << errors.front().toStdString();
    EXPECT_TRUE(Run->StressRunOf(2) != nullptr) << "stopped without being asked to";

    // A new run starts with a clean slate.
    Run->Tick(1, false);
    Run->Tick(2, false);
    Run->Tick(1, true);
    EXPECT_EQ(Run->Errors(2), 0u);
    EXPECT_EQ(Changed.back(), std::make_pair(2, quint64{0}));
}

// Ticked before the first error, or switched on while the test runs.
TEST_F(RunControllerTest, StopOnErrorClearsTheFailingBoxOnly) {
    for (const bool before : {true, false}) {
        Run.reset();
        Classic.Shutdown();
        Make({Cpus[0], 2});
        Run->SetStopOnError(before);
        Run->SetWorkload(TWorkload::wlFloat);
        Run->Tick(1, true);
        Run->Tick(2, true);
        Run->SetStopOnError(true);
        ASSERT_TRUE(PollUntil([&] { return !Cleared.empty(); })) << before;
        EXPECT_EQ(Cleared, std::vector<int>{1});
        EXPECT_EQ(Run->StressRunOf(1), nullptr);
        EXPECT_NE(Run->StressRunOf(2), nullptr);
        EXPECT_GT(Run->Errors(1), 0u) << "the count went with the worker";
        EXPECT_TRUE(LogLines().contains("Warnings: Core 1: test stopped on error."));
    }
}

TEST_F(RunControllerTest, TheTimeLimitStopsEveryTestAndSummarisesTheRun) {
    Make();
    Run->Readings = [](int core) {
        return core == 1 ? TRunSummary::RReadings{2'000'000, 3'500'000, 71'400}
                         : TRunSummary::RReadings{};
    };
    Run->SetRunMinutes(1.5);
    Run->Tick(1, true);
    Clock = 500;
    Run->SetWorkload(TWorkload::wlInteger);
    Run->Tick(2, true);
    Clock = 1499;
    Run->Poll();
    EXPECT_TRUE(Ended.isEmpty());
    Clock = 1500;
    Run->Poll();
    ASSERT_EQ(Ended.size(), 1);
    EXPECT_EQ(Cleared, (std::vector<int>{1, 2}));
    EXPECT_FALSE(Run->Running());
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_EQ(Run->StressRunOf(2), nullptr);
    // Minutes of 1 s each: the whole run, then per box.
    EXPECT_EQ(Ended.front(),
              "Test run of 0:01.\n"
              "Core 1: tested 0:01, Spin, Integer, 0 errors, hottest 71 \u00b0C, clock 2.00 GHz "
              "to 3.50 GHz.\n"
              "Core 2: tested 0:01, Integer, 0 errors.");
    EXPECT_TRUE(LogLines().contains("Important: Core 2: tested 0:01, Integer, 0 errors."));
    Run->Poll();
    EXPECT_EQ(Ended.size(), 1) << "ended twice";
}

TEST_F(RunControllerTest, TheCycleTestsOneCoreAtATimeRoundAndRound) {
    Make();
    Run->SetCycle(true, 2, TCycleThreads::ctFirstThread);
    Run->Tick(1, true);
    Run->Tick(2, true);
    EXPECT_EQ(Run->CurrentStep(), std::vector<int>{1});
    EXPECT_EQ(Suspends(1), 0);
    EXPECT_EQ(Suspends(2), 1);
    for (const int next : {2, 1, 2}) {
        Clock += 2000;
        Run->Poll();
        EXPECT_EQ(Run->CurrentStep(), std::vector<int>{next});
        EXPECT_EQ(Suspends(next), 0);
        EXPECT_EQ(Suspends(3 - next), 1);
    }
    EXPECT_EQ(Steps.last(), QList<int>{2});

    // Clearing the core under test moves the cycle on; the last box ends it.
    Run->Tick(2, false);
    EXPECT_EQ(Run->CurrentStep(), std::vector<int>{1});
    Run->Tick(1, false);
    EXPECT_TRUE(Run->CurrentStep().empty());
    EXPECT_TRUE(Steps.last().isEmpty());
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_EQ(Suspends(2), 1);
}

TEST_F(RunControllerTest, ACycleWithBothThreadsTestsACoresThreadsTogetherAndSumsThemUp) {
    Make({}, true);
    Run->SetRunMinutes(3);
    Run->SetCycle(true, 1, TCycleThreads::ctFirstThread);
    Run->Tick(1, true);
    Run->Tick(2, true);
    EXPECT_EQ(Run->CurrentStep(), std::vector<int>{1}) << "one step: the core's first thread";
    Run->SetCycle(true, 1, TCycleThreads::ctAllThreads);
    EXPECT_EQ(Run->CurrentStep(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Suspends(2), 0);
    Clock = 3000;
    Run->Poll();
    ASSERT_EQ(Ended.size(), 1);
    EXPECT_EQ(Ended.front(), "Test run of 0:03.\nCore 1 + Core 2: tested 0:03, Spin, 0 errors.");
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
                 {" 3:5", 0, 0},    {"x:5", 0, 0}, {"", 0, 0}};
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
