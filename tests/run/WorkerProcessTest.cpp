// SPDX-License-Identifier: GPL-3.0-or-later
// The worker program run for real, as the engine runs it (TProcessCoreTest),
// meeting its faults from outside: a signal another process sends, a stall of
// the fault injector's, a hold (SIGSTOP), its data changed by another process.
#include "run/ProcessCoreTest.h"

#include "platform/Processors.h"
#include "stress/MemoryWorkload.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitUntil.h"

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Far beyond a worker's start on a machine busy with other work: only a hang
// waits this long.
constexpr std::chrono::seconds Bound{60};

std::string SignalName(int Signal) {
    return std::string("SIG") + ::sigabbrev_np(Signal);
}

// A worker process on the last processor online, started, and its process id.
class TRunningWorker {
public:
    explicit TRunningWorker(TWorkload Workload, RInjection Inject = {})
        : Cpu(OnlineProcessorIds().back()),
          Test(PYRO_WORKER, Cpu, Workload, 100, TStopOnError::soContinue, Inject, 1 << 20),
          Pid(WorkerPinnedTo(Cpu, ::getpid())) {
        Test.Start();
    }

    // Waits until it has done work: its loop runs, its fault handler is in place.
    testing::AssertionResult Working() const {
        if (!Test.StartProblem().isEmpty() || Pid == 0)
            return testing::AssertionFailure()
                   << "not started: " << Test.StartProblem().toStdString();
        return WaitUntil([&] { return Test.Progress() > 0; }, Bound, "the worker's first batches");
    }

    std::optional<RWorkerFault> AwaitFault() {
        std::optional<RWorkerFault> fault;
        EXPECT_TRUE(WaitUntil([&] { return (fault = Test.Fault()).has_value(); }, Bound,
                              "the worker's end"));
        return fault;
    }

    // Waits until the worker has had Span more processor time; true when it had.
    testing::AssertionResult Runs(std::chrono::nanoseconds Span) const {
        const std::chrono::nanoseconds from = Test.ProcessorTime();
        return WaitUntil([&] { return Test.ProcessorTime() - from >= Span; }, Bound,
                         "the worker's processor time");
    }

    const int Cpu;
    TProcessCoreTest Test;
    const long Pid;
};

// Sends Signal to Pid from a process of its own, as any other program could;
// that process's id.
pid_t SendFromAnotherProcess(long Pid, int Signal) {
    const pid_t sender = ::fork();
    if (sender == 0)
        ::_exit(::kill(static_cast<pid_t>(Pid), Signal) == 0 ? 0 : 1);
    int status = -1;
    ::waitpid(sender, &status, 0);
    EXPECT_EQ(status, 0) << "the sender could not send " << SignalName(Signal);
    return sender;
}

bool Alive(long Pid) {
    return ::kill(static_cast<pid_t>(Pid), 0) == 0;
}

class WorkerProcess : public testing::Test {
protected:
    // The faults below would leave a core file of each worker behind.
    static void SetUpTestSuite() {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
};

// Each fault signal, sent by another process to a worker busy checking, ends
// it as its fault: that signal, the sender's process id, and no address of
// its own.
TEST_F(WorkerProcess, ASignalFromAnotherProcessIsItsFaultWithItsSender) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        SCOPED_TRACE(SignalName(signal));
        TRunningWorker worker(TWorkload::wlFloat);
        ASSERT_TRUE(worker.Working());
        const pid_t sender = SendFromAnotherProcess(worker.Pid, signal);
        const std::optional<RWorkerFault> fault = worker.AwaitFault();
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->Signal, signal);
        EXPECT_EQ(fault->ExitCode, 0);
        EXPECT_EQ(fault->Sender, sender);
        EXPECT_EQ(fault->Address, 0u);
        EXPECT_FALSE(Alive(worker.Pid)) << "reaped";
    }
}

// The injector's crash is a fault of the worker's own: SIGSEGV at the address
// it wrote to, with the instruction that wrote, and no sender.
TEST_F(WorkerProcess, TheCrashKindFaultsAtItsOwnAddress) {
    TRunningWorker worker(TWorkload::wlInteger, {1000, TFaultKind::fkCrash});
    const std::optional<RWorkerFault> fault = worker.AwaitFault();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Signal, SIGSEGV);
    EXPECT_EQ(fault->Address, 0x10u);
    EXPECT_NE(fault->Instruction, 0u);
    EXPECT_EQ(fault->Sender, 0);
}

// The injector's hang: the worker moved on, then runs on without progress,
// and is neither ended nor held.
TEST_F(WorkerProcess, TheHangKindRunsOnWithoutProgress) {
    TRunningWorker worker(TWorkload::wlFloat, {2000, TFaultKind::fkHang});
    ASSERT_TRUE(worker.Working());
    // 2000 results take milliseconds of its time: it hangs well within this.
    ASSERT_TRUE(worker.Runs(300ms));
    const std::uint64_t stuck = worker.Test.Progress();
    ASSERT_TRUE(worker.Runs(300ms));
    EXPECT_EQ(worker.Test.Progress(), stuck);
    EXPECT_EQ(stuck, 1999u) << "every result before the fault moved it on";
    EXPECT_FALSE(worker.Test.Fault());
    EXPECT_FALSE(worker.Test.Held());
}

// A worker stopped from outside is held: it gets no processor time and makes
// no progress, and is no fault; once let go it runs on.
TEST_F(WorkerProcess, AHeldWorkerStandsStillUntilLetGo) {
    TRunningWorker worker(TWorkload::wlInteger);
    ASSERT_TRUE(worker.Working());
    ASSERT_EQ(::kill(static_cast<pid_t>(worker.Pid), SIGSTOP), 0);
    ASSERT_TRUE(WaitUntil([&] { return worker.Test.Held(); }, Bound, "the worker held"));
    const std::chrono::nanoseconds ran = worker.Test.ProcessorTime();
    const std::uint64_t progress = worker.Test.Progress();
    EXPECT_GT(ran.count(), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(worker.Test.ProcessorTime(), ran);
    EXPECT_EQ(worker.Test.Progress(), progress);
    EXPECT_FALSE(worker.Test.Fault());

    ASSERT_EQ(::kill(static_cast<pid_t>(worker.Pid), SIGCONT), 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return !worker.Test.Held() && worker.Test.ProcessorTime() > ran &&
                   worker.Test.Progress() > progress;
        },
        Bound, "the worker running again"));
}

// A worker that cannot hear Stop, hung or held, is given StopGrace to end and
// then killed: Wait returns, the process is gone, and an end it was told to
// make is no fault.
TEST_F(WorkerProcess, WaitEndsAWorkerThatCannotHearStop) {
    const struct {
        const char* Name;
        RInjection Inject;
        bool Hold;
    } cases[] = {
        {"hung", {2, TFaultKind::fkHang}, false},
        {"held", {}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        TRunningWorker worker(TWorkload::wlFloat, row.Inject);
        // Past its first result, so in its loop (the hang kind at its second):
        // a worker still starting would hear Stop.
        ASSERT_TRUE(worker.Working());
        ASSERT_TRUE(worker.Runs(50ms));
        if (row.Hold) {
            ASSERT_EQ(::kill(static_cast<pid_t>(worker.Pid), SIGSTOP), 0);
            ASSERT_TRUE(WaitUntil([&] { return worker.Test.Held(); }, Bound, "the worker held"));
        }
        const auto from = std::chrono::steady_clock::now();
        worker.Test.Wait();
        EXPECT_GE(std::chrono::steady_clock::now() - from, TProcessCoreTest::StopGrace);
        EXPECT_FALSE(Alive(worker.Pid));
        EXPECT_FALSE(worker.Test.Fault());
    }
}

// The injector's corrupt kind changes a bit of the working set as a stray
// write would, between a word's write and its check: the worker's own check
// finds it, one bit off in the first word of a block.
TEST_F(WorkerProcess, TheCorruptKindIsFoundByTheMemoryCheck) {
    TRunningWorker worker(TWorkload::wlMemory, {10, TFaultKind::fkCorrupt});
    std::vector<RStressError> found;
    ASSERT_TRUE(WaitUntil(
        [&] {
            found = worker.Test.TakeNewErrors();
            return !found.empty();
        },
        Bound, "a wrong result"));
    for (const RStressError& error : found) {
        EXPECT_EQ(error.Workload, TWorkload::wlMemory);
        EXPECT_EQ(std::popcount(error.Got ^ error.Expected), 1);
        EXPECT_EQ(error.Word % TMemoryWorkload::BlockWords, 0u);
    }
}

// Another process changes a word of the worker's working set: the worker's
// next check of that word finds exactly the value written, as a wrong result
// of the cache and memory workload.
TEST_F(WorkerProcess, DataChangedFromOutsideIsAWrongResultOfTheWorker) {
    TRunningWorker worker(TWorkload::wlMemory);
    ASSERT_TRUE(worker.Working());
    const std::uint64_t stride = TMemoryWorkload::Pattern(0, 1) - TMemoryWorkload::Pattern(0, 0);
    std::uintptr_t word = 0;
    ASSERT_TRUE(WaitUntil([&] { return (word = WorkingSetWord(worker.Pid, stride)) != 0; }, Bound,
                          "the working set in the worker's memory"));
    // No pattern of the workload has this value at this word but by a chance
    // of one in 2^64.
    constexpr std::uint64_t Stray = 0x5a5a'0000'ffff'a5a5;
    // A change is found when it lands between the word's write and its check;
    // one that lands after the check is written over: it is made again until found.
    std::vector<RStressError> found;
    int refused = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!WriteWord(worker.Pid, word, Stray))
                refused = errno;
            const std::vector<RStressError> now = worker.Test.TakeNewErrors();
            found.insert(found.end(), now.begin(), now.end());
            return !found.empty() || refused != 0;
        },
        Bound, "a wrong result"));
    ASSERT_EQ(refused, 0) << "process_vm_writev: " << std::strerror(refused);
    for (const RStressError& error : found) {
        EXPECT_EQ(error.Workload, TWorkload::wlMemory);
        EXPECT_EQ(error.Got, Stray);
    }
}

} // namespace
