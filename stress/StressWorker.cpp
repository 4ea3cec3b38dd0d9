#include "stress/StressWorker.h"

#include "stress/FloatBatch.h"
#include "stress/IntegerBatch.h"
#include "stress/KnownAnswers.h"

#include <algorithm>
#include <ctime>

namespace {
int ClampLevel(int Level) {
    return std::clamp((Level + 5) / 10 * 10, 10, 100);
}
} // namespace

TStressWorker::TStressWorker(int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError,
                             std::uint64_t InjectEvery, std::size_t MemoryBytes)
    : FCpu(Cpu), FStopOnError(StopOnError), FInjectEvery(InjectEvery), FMemory(MemoryBytes),
      FWorkload(Workload), FLevel(ClampLevel(Level)), FUntilFlip(InjectEvery) {}

TStressWorker::~TStressWorker() {
    Stop();
    Free();
}

void TStressWorker::SetWorkload(TWorkload Workload) {
    FWorkload.store(Workload, std::memory_order_relaxed);
    FControl.fetch_add(1, std::memory_order_release);
}

void TStressWorker::SetLevel(int Level) {
    FLevel.store(ClampLevel(Level), std::memory_order_relaxed);
    FControl.fetch_add(1, std::memory_order_release);
}

void TStressWorker::Stop() {
    FStop.store(true, std::memory_order_relaxed);
    FControl.fetch_add(1, std::memory_order_release);
}

namespace {
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
} // namespace

void TStressWorker::Execute() {
    // How much longer than asked the previous sleep was, taken off the next.
    std::chrono::nanoseconds overslept{0};
    for (;;) {
        const std::uint32_t control = FControl.load(std::memory_order_acquire);
        if (FStop.load(std::memory_order_relaxed))
            return;
        const TWorkload workload = FWorkload.load(std::memory_order_relaxed);
        const int level = FLevel.load(std::memory_order_relaxed);
        const std::chrono::nanoseconds cpuFrom = ThreadTime();
        const TClock::time_point wallFrom = TClock::now();
        const TRun run = level >= 100 ? RunUntil(control, workload, TClock::time_point::max())
                                      : RunShare(control, workload, level);
        const std::chrono::nanoseconds used = ThreadTime() - cpuFrom;
        FBusyNs.fetch_add(used.count(), std::memory_order_relaxed);
        if (run == TRun::rnStopped)
            return;
        if (level >= 100 || run == TRun::rnChanged) {
            overslept = {};
            continue;
        }
        // The sleep is sized by the processor time actually used, so the share
        // holds even when a batch ran past its deadline; the time the thread
        // waited while busy (other threads, the hypervisor) counts as rest.
        const TClock::time_point asleep = TClock::now();
        const std::chrono::nanoseconds rest = used * 100 / level - (asleep - wallFrom) - overslept;
        if (rest > std::chrono::nanoseconds::zero()) {
            const timespec span{static_cast<time_t>(rest.count() / 1000000000),
                                static_cast<long>(rest.count() % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &span, nullptr);
        }
        overslept = std::min<std::chrono::nanoseconds>(
            TClock::now() - asleep - std::max(rest, std::chrono::nanoseconds::zero()), Period);
    }
}

// Runs for Level % of one period, counted in the processor time this thread
// got: time other threads took from it in between is made up, up to the end
// of the period. The thread's own clock is a system call, so it is asked only
// when the wall clock says the share is used up.
TStressWorker::TRun TStressWorker::RunShare(std::uint32_t Control, TWorkload Workload, int Level) {
    const std::chrono::nanoseconds share = Period * Level / 100;
    const std::chrono::nanoseconds cpuStart = ThreadTime();
    const TClock::time_point start = TClock::now();
    const TClock::time_point periodEnd = start + Period;
    TClock::time_point deadline = start + share;
    for (;;) {
        const TRun run = RunUntil(Control, Workload, deadline);
        if (run != TRun::rnDeadline)
            return run;
        const std::chrono::nanoseconds missing = share - (ThreadTime() - cpuStart);
        if (missing < std::chrono::microseconds(20) || deadline >= periodEnd)
            return run;
        deadline = std::min(TClock::now() + missing, periodEnd);
    }
}

TStressWorker::TRun TStressWorker::RunUntil(std::uint32_t Control, TWorkload Workload,
                                            TClock::time_point Deadline) {
    if (Workload == TWorkload::wlSpin)
        return Spin(Control, Deadline);
    const bool timed = Deadline != TClock::time_point::max();
    while (FControl.load(std::memory_order_relaxed) == Control) {
        if (!CheckBatch(Workload) && FStopOnError == TStopOnError::soStop) {
            FStoppedOnError.store(true, std::memory_order_release);
            return TRun::rnStopped;
        }
        if (timed && TClock::now() >= Deadline)
            return TRun::rnDeadline;
    }
    return TRun::rnChanged;
}

TStressWorker::TRun TStressWorker::Spin(std::uint32_t Control, TClock::time_point Deadline) {
    if (Deadline == TClock::time_point::max()) {
        while (FControl.load(std::memory_order_relaxed) == Control) {
        }
        return TRun::rnChanged;
    }
    while (FControl.load(std::memory_order_relaxed) == Control)
        if (TClock::now() >= Deadline)
            return TRun::rnDeadline;
    return TRun::rnChanged;
}

// Counts down to the next injected fault: the bit to flip, or 0.
std::uint64_t TStressWorker::NextFlip() {
    if (FInjectEvery == 0 || --FUntilFlip > 0)
        return 0;
    FUntilFlip = FInjectEvery;
    return std::uint64_t{1} << (FBatch % 64);
}

bool TStressWorker::CheckBatch(TWorkload Workload) {
    const std::uint64_t batch = FBatch++;
    const auto seed = static_cast<int>(batch % KnownAnswerCount);
    std::uint64_t expected = 0;
    std::uint64_t got = 0;
    switch (Workload) {
    case TWorkload::wlInteger:
        expected = IntegerAnswers[static_cast<std::size_t>(seed)];
        got = IntegerBatch(seed) ^ NextFlip();
        break;
    case TWorkload::wlFloat:
        expected =
            (FSet == TInstructionSet::isSse2 ? FloatUnfusedAnswers
                                             : FloatFusedAnswers)[static_cast<std::size_t>(seed)];
        got = FloatBatchFor(FSet)(seed) ^ NextFlip();
        break;
    case TWorkload::wlMemory: {
        if (!TMemoryWorkload::IsCheck(batch, FMemory.Blocks())) {
            TMemoryWorkload::RMismatch unused;
            FMemory.Step(batch, 0, unused);
            return true;
        }
        TMemoryWorkload::RMismatch mismatch;
        FResults.store(FResults.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (FMemory.Step(batch, NextFlip(), mismatch))
            return true;
        Record(Workload, mismatch.Word, mismatch.Expected, mismatch.Got);
        return false;
    }
    case TWorkload::wlSpin:
        return true;
    }
    FResults.store(FResults.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (got == expected)
        return true;
    Record(Workload, 0, expected, got);
    return false;
}

void TStressWorker::Record(TWorkload Workload, std::uint64_t Word, std::uint64_t Expected,
                           std::uint64_t Got) {
    FErrors.store(FErrors.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const int kept = FErrorsKept.load(std::memory_order_relaxed);
    if (kept >= KeptErrors)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    FErrorList[static_cast<std::size_t>(kept)] = {static_cast<std::int64_t>(now.tv_sec) * 1000 +
                                                      now.tv_nsec / 1000000,
                                                  Workload,
                                                  FSet,
                                                  FBatch - 1,
                                                  Word,
                                                  Expected,
                                                  Got};
    FErrorsKept.store(kept + 1, std::memory_order_release);
}
