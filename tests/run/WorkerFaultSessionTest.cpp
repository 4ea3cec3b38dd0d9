// SPDX-License-Identifier: GPL-3.0-or-later
// The engine with real worker processes meeting faults from outside: a
// signal, a stall of the fault injector's, a hold.
#include "platform/Processors.h"
#include "run/RunSession.h"
#include "tests/run/FakeSession.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitUntil.h"

#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using TCrashed = std::tuple<int, quint64, bool>;

// A run session whose boxes 1 and 2 load the first two processors online with
// worker processes of this build's worker program, over a fixture's readings
// and on the system's clock; the test polls it.
class TRealSession {
public:
    explicit TRealSession(const std::vector<int>& Cpus, const RFaultInjection& Inject = {}) {
        EnsureCoreApplication();
        TRunSession::RSetup setup;
        setup.Root = FTree.RootText();
        setup.Cpus = Cpus;
        setup.Log = &FLog;
        setup.Inject = Inject;
        setup.WorkerProgram = PYRO_WORKER;
        setup.Polling = TRunSession::TPolling::poCaller;
        Session = std::make_unique<TRunSession>(setup);
        QObject::connect(&Engine(), &TRunController::Crashed,
                         [this](int Core, quint64 Count, bool Hung) {
                             Crashed.emplace_back(Core, Count, Hung);
                         });
        Session->Start();
    }

    TRunController& Engine() { return Session->Engine(); }
    void Start(TWorkload Workload, bool StopOnError) {
        RTestOptions options = Engine().Options();
        options.Workload = Workload;
        options.StopOnError = StopOnError;
        Session->SetOptions(options);
        Session->Tick(1, true);
        Session->Tick(2, true);
    }
    // Polls the session until Done holds.
    template <class F> testing::AssertionResult PollUntil(F Done, const std::string& What) {
        return WaitUntil(
            [&] {
                Session->Poll();
                return Done();
            },
            120s, What, [this] { return LogLines().join('\n').toStdString(); });
    }
    // Box CoreNo's worker got work done since its progress was From.
    bool Moved(int CoreNo, std::uint64_t From = 0) {
        const TCoreTest* test = Engine().TestOf(CoreNo);
        return test && test->Progress() > From;
    }
    QStringList LogLines() const {
        QStringList lines;
        FLog.Lines->ForEachLine(
            [&](const RLogLine& line) { lines << VerbosityName(line.Level) + ": " + line.Msg; });
        return lines;
    }

    std::vector<TCrashed> Crashed; // as the engine signalled them
    std::unique_ptr<TRunSession> Session;

private:
    TFixtureCopy FTree{"vm2"};
    TRamLog FLog{false, nullptr, false};
};

class WorkerFaultSession : public testing::Test {
protected:
    void SetUp() override {
        if (Cpus.size() < 2)
            GTEST_SKIP() << "needs two online processors";
        // The signals below would leave a core file of each worker behind.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
    const std::vector<int> Cpus = OnlineProcessorIds();
};

// Another process kills box 2's worker: box 2 is counted crashed, told and
// logged with its processor, the signal and the sender; it gets a fresh
// worker or, with stop on error, stops; box 1 runs on untouched.
TEST_F(WorkerFaultSession, AWorkerKilledFromOutsideFailsItsBoxOnly) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop on error" : "go on");
        TRealSession run({Cpus[0], Cpus[1]});
        TRunController& engine = run.Engine();
        run.Start(TWorkload::wlFloat, stop);
        ASSERT_TRUE(run.PollUntil([&] { return run.Moved(1) && run.Moved(2); }, "both working"));
        const long killed = WorkerPinnedTo(Cpus[1], ::getpid());
        ASSERT_NE(killed, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGBUS), 0);
        ASSERT_TRUE(run.PollUntil([&] { return engine.Crashes(2) > 0; }, "box 2 crashed"));
        const std::uint64_t box1 = engine.TestOf(1)->Progress();

        EXPECT_EQ(run.Crashed, (std::vector<TCrashed>{{2, 1, false}}));
        EXPECT_EQ(engine.Failures(2), 1u);
        ASSERT_EQ(engine.CrashDetails(2).size(), 1u);
        EXPECT_EQ(engine.CrashDetails(2)[0].Fault.Signal, SIGBUS);
        EXPECT_EQ(engine.CrashDetails(2)[0].Fault.Sender, ::getpid());
        const QStringList lines = run.LogLines();
        const QString crashed = QString("Errors: Core 2 (cpu%1): the test crashed (SIGBUS sent by "
                                        "process %2, ")
                                    .arg(Cpus[1])
                                    .arg(::getpid());
        EXPECT_EQ(lines.filter(crashed).size(), 1) << lines.join('\n').toStdString();
        if (stop) {
            EXPECT_TRUE(engine.StoppedOnError(2));
            EXPECT_EQ(engine.TestOf(2), nullptr);
            EXPECT_EQ(WorkerPinnedTo(Cpus[1], ::getpid()), 0);
            EXPECT_TRUE(lines.contains(
                QString("Warnings: Core 2 (cpu%1): test stopped on error.").arg(Cpus[1])));
        } else {
            EXPECT_TRUE(run.PollUntil([&] { return run.Moved(2); }, "box 2's fresh worker"));
            const long fresh = WorkerPinnedTo(Cpus[1], ::getpid());
            EXPECT_TRUE(fresh != 0 && fresh != killed) << fresh;
        }
        EXPECT_TRUE(run.PollUntil([&] { return run.Moved(1, box1); }, "box 1 running on"));
        EXPECT_EQ(engine.Crashes(1), 0u);
        EXPECT_EQ(engine.Failures(1), 0u);
        EXPECT_TRUE(engine.Running());
    }
}

// Box 1's worker stalls (the injector's hang) while box 2's is held from
// outside: box 1 is found hung once its worker had WorkerHangAfter of
// processor time without progress, its worker ended; box 2, which got no
// processor time to make progress in, is not blamed and runs on when let go.
TEST_F(WorkerFaultSession, AStallIsFoundHungAndAHeldWorkerIsNotBlamed) {
    TRealSession run({Cpus[0], Cpus[1]}, {Cpus[0], 2000, TFaultKind::fkHang});
    TRunController& engine = run.Engine();
    run.Start(TWorkload::wlFloat, true);
    ASSERT_TRUE(run.PollUntil([&] { return run.Moved(2); }, "box 2 working"));
    const long held = WorkerPinnedTo(Cpus[1], ::getpid());
    ASSERT_NE(held, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(held), SIGSTOP), 0);
    ASSERT_TRUE(run.PollUntil([&] { return engine.Held(2); }, "box 2's worker held"));
    const std::uint64_t box2 = engine.TestOf(2)->Progress();

    // The hung worker's processor time, read just before the poll that found it hung.
    std::chrono::nanoseconds ran{0};
    ASSERT_TRUE(run.PollUntil(
        [&] {
            if (const TCoreTest* test = engine.TestOf(1))
                ran = test->ProcessorTime();
            return engine.Crashes(1) > 0;
        },
        "box 1 hung"));
    // What the engine read a moment later, less the few milliseconds of
    // progress the worker made before its hang.
    EXPECT_GE(ran, WorkerHangAfter - 500ms) << "judged by its processor time";
    EXPECT_EQ(run.Crashed, (std::vector<TCrashed>{{1, 1, true}}));
    ASSERT_EQ(engine.CrashDetails(1).size(), 1u);
    EXPECT_TRUE(engine.CrashDetails(1)[0].Hung);
    EXPECT_GE(engine.CrashDetails(1)[0].AfterMs, std::chrono::milliseconds(WorkerHangAfter).count())
        << "no worker runs faster than the clock";
    EXPECT_TRUE(engine.StoppedOnError(1));
    EXPECT_EQ(WorkerPinnedTo(Cpus[0], ::getpid()), 0) << "the hung worker was ended";
    const QStringList lines = run.LogLines();
    EXPECT_EQ(lines
                  .filter(QString("Errors: Core 1 (cpu%1): the test hung: no progress in 5 s of "
                                  "processor time, after ")
                              .arg(Cpus[0]))
                  .size(),
              1)
        << lines.join('\n').toStdString();

    EXPECT_EQ(engine.Crashes(2), 0u);
    EXPECT_TRUE(engine.Held(2));
    run.Session->Refresh();
    EXPECT_TRUE(run.Session->Monitor().RowOf(2)->ReadingsText().endsWith(", not running"))
        << run.Session->Monitor().RowOf(2)->ReadingsText().toStdString();
    EXPECT_EQ(lines
                  .filter(QString("Core 2 (cpu%1): its worker was stopped from outside the "
                                  "program; it is not running")
                              .arg(Cpus[1]))
                  .size(),
              1)
        << lines.join('\n').toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(held), SIGCONT), 0);
    EXPECT_TRUE(run.PollUntil([&] { return run.Moved(2, box2); }, "box 2 running again"));
    EXPECT_TRUE(run.PollUntil([&] { return !engine.Held(2); }, "box 2 no longer held"));
    EXPECT_EQ(engine.Crashes(2), 0u);
    EXPECT_EQ(engine.Failures(2), 0u);
}

} // namespace
