// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/WorkloadLoop.h"

#include "stress/FloatBatch.h"
#include "stress/IntegerBatch.h"
#include "stress/KnownAnswers.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace {

// A write to an address no program owns, as a corrupted pointer makes it.
// Left out of the address checker's view, which would report it itself.
[[noreturn]] __attribute__((no_sanitize("address"))) void Crash() {
    // Read at run time, so the compiler sees no constant address to warn of.
    volatile std::uintptr_t address = 0x10;
    *reinterpret_cast<volatile std::uint64_t*>(address) = 1;
    __builtin_trap();
}

// Busy for good, and never moving its progress on.
[[noreturn]] void Hang() {
    for (;;)
        asm volatile("" ::: "memory");
}

} // namespace

TWorkloadLoop::TWorkloadLoop(RWorkerShared& Shared, RInjection Inject, std::size_t MemoryBytes)
    : FShared(Shared), FInject(Inject), FMemory(MemoryBytes), FUntilFlip(Inject.Every) {}

namespace {
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}
} // namespace

// Below 100 % the worker keeps a ledger since the level was set: the
// processor time it should have had by now (the level's share of the wall
// time) less what it had. It runs while it owes, until it is ahead by the
// hysteresis, then sleeps until it owes again; so busy spells last about
// Period * L and sleeps Period * (1 - L). Anything that delays it (a batch
// past its deadline, a late wake-up, other threads on its processor) shows in
// the ledger and is made good in the next spells. A debt above ForgivenDebt
// (the worker was suspended) is forgiven rather than worked off at full load.
void TWorkloadLoop::Run() {
    FSeed = FShared.Seed.load(std::memory_order_relaxed);
    FMemory.SetSeed(FSeed);
    constexpr std::chrono::nanoseconds ForgivenDebt = Period * 10;
    TClock::time_point wallStart;
    std::chrono::nanoseconds cpuStart{0};
    int ledgerLevel = 0;
    for (;;) {
        const std::uint32_t control = FShared.Control.load(std::memory_order_acquire);
        if (FShared.Stop.load(std::memory_order_relaxed))
            return;
        const TWorkload workload = FShared.Workload.load(std::memory_order_relaxed);
        const int level = FShared.Level.load(std::memory_order_relaxed);
        const double part = level / 100.0;
        TClock::time_point now = TClock::now();
        std::chrono::nanoseconds cpu = ThreadTime();
        std::chrono::nanoseconds owed{0};
        if (level < 100) {
            if (level != ledgerLevel) {
                ledgerLevel = level;
                wallStart = now;
                cpuStart = cpu;
            }
            owed = std::chrono::duration_cast<std::chrono::nanoseconds>((now - wallStart) * part) -
                   (cpu - cpuStart);
            if (owed > ForgivenDebt) {
                wallStart = now;
                cpuStart = cpu;
                owed = {};
            }
        }
        const auto hysteresis =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Period * part * (1 - part));
        if (level < 100 && owed <= -hysteresis) {
            const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(-owed / part);
            const timespec span{static_cast<time_t>(rest.count() / 1000000000),
                                static_cast<long>(rest.count() % 1000000000)};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &span, nullptr);
            continue;
        }
        const TClock::time_point deadline =
            level >= 100 ? TClock::time_point::max()
                         : now + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     (owed + hysteresis) / (1 - part));
        FBusyMark = cpu;
        const TRun run = RunUntil(control, workload, deadline);
        PublishBusy(workload);
        if (run == TRun::rnStopped)
            return;
        if (level >= 100)
            ledgerLevel = 0;
    }
}

// Adds the processor time since the last mark to the workload's, so a long
// spell at full load shows its time while it goes on.
void TWorkloadLoop::PublishBusy(TWorkload Workload) {
    const std::chrono::nanoseconds now = ThreadTime();
    RWorkerShared::Add(FShared.BusyNs, Workload,
                       static_cast<std::uint64_t>((now - FBusyMark).count()));
    FBusyMark = now;
}

TWorkloadLoop::TRun TWorkloadLoop::RunUntil(std::uint32_t Control, TWorkload Workload,
                                            TClock::time_point Deadline) {
    if (Workload != FLastRun && Workload == TWorkload::wlMemory)
        FMemoryBatch = 0;
    FLastRun = Workload;
    if (Workload == TWorkload::wlSpin)
        return Spin(Control, Deadline);
    constexpr std::uint64_t BatchesPerPublish = 64;
    const bool timed = Deadline != TClock::time_point::max();
    std::uint64_t batches = 0;
    while (FShared.Control.load(std::memory_order_relaxed) == Control) {
        if (++batches % BatchesPerPublish == 0)
            PublishBusy(Workload);
        const bool right = CheckBatch(Workload);
        FShared.Progress.store(FShared.Progress.load(std::memory_order_relaxed) + 1,
                               std::memory_order_relaxed);
        if (!right && FShared.StopOnError.load(std::memory_order_relaxed) == TStopOnError::soStop) {
            FShared.StoppedOnError.store(true, std::memory_order_release);
            return TRun::rnStopped;
        }
        if (timed && TClock::now() >= Deadline)
            return TRun::rnDeadline;
    }
    return TRun::rnChanged;
}

// The passes are published every SpinPublish passes and at the end: a counter
// in a register costs the loop next to nothing.
TWorkloadLoop::TRun TWorkloadLoop::Spin(std::uint32_t Control, TClock::time_point Deadline) {
    constexpr std::uint64_t SpinPublish = 1 << 20;
    std::uint64_t passes = 0;
    TRun run = TRun::rnChanged;
    const bool timed = Deadline != TClock::time_point::max();
    while (FShared.Control.load(std::memory_order_relaxed) == Control) {
        if (++passes % SpinPublish == 0) {
            RWorkerShared::Add(FShared.Work, TWorkload::wlSpin, std::exchange(passes, 0));
            PublishBusy(TWorkload::wlSpin);
            FShared.Progress.store(FShared.Progress.load(std::memory_order_relaxed) + 1,
                                   std::memory_order_relaxed);
        }
        if (timed && TClock::now() >= Deadline) {
            run = TRun::rnDeadline;
            break;
        }
    }
    RWorkerShared::Add(FShared.Work, TWorkload::wlSpin, passes);
    return run;
}

// Counts down to the next injected fault: the bit to flip in the result
// (0: none), after the fault of another kind has struck.
std::uint64_t TWorkloadLoop::NextFlip() {
    if (FInject.Every == 0 || --FUntilFlip > 0)
        return 0;
    FUntilFlip = FInject.Every;
    return Inject();
}

std::uint64_t TWorkloadLoop::Inject() {
    const std::uint64_t bit = std::uint64_t{1} << (FBatch % 64);
    switch (FInject.Kind) {
    case TFaultKind::fkWrongResult:
        return bit;
    case TFaultKind::fkCrash:
        Crash();
    case TFaultKind::fkHang:
        Hang();
    case TFaultKind::fkCorrupt: {
        // A word of the working set the next check of its round reads.
        const std::span<std::uint64_t> words = FMemory.Words();
        words[(FBatch * TMemoryWorkload::BlockWords) % words.size()] ^= bit;
        return 0;
    }
    }
    return 0;
}

bool TWorkloadLoop::CheckBatch(TWorkload Workload) {
    const std::uint64_t batch = FBatch++;
    const auto seed = static_cast<int>((batch + FSeed % KnownAnswerCount) % KnownAnswerCount);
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
        const std::uint64_t step = FMemoryBatch++;
        if (!TMemoryWorkload::IsCheck(step, FMemory.Blocks())) {
            TMemoryWorkload::RMismatch unused;
            FMemory.Step(step, 0, unused);
            RWorkerShared::Add(FShared.Work, Workload, WorkPerBatch(Workload));
            return true;
        }
        TMemoryWorkload::RMismatch mismatch;
        RWorkerShared::Add(FShared.Results, Workload, 1);
        RWorkerShared::Add(FShared.Work, Workload, WorkPerBatch(Workload));
        if (FMemory.Step(step, NextFlip(), mismatch))
            return true;
        Record(Workload, mismatch.Word, mismatch.Expected, mismatch.Got);
        return false;
    }
    case TWorkload::wlSpin:
        return true;
    }
    RWorkerShared::Add(FShared.Results, Workload, 1);
    RWorkerShared::Add(FShared.Work, Workload, WorkPerBatch(Workload));
    if (got == expected)
        return true;
    Record(Workload, 0, expected, got);
    return false;
}

void TWorkloadLoop::Record(TWorkload Workload, std::uint64_t Word, std::uint64_t Expected,
                           std::uint64_t Got) {
    RWorkerShared::Add(FShared.Errors, Workload, 1);
    int& keptOf = FKeptOf[static_cast<std::size_t>(Workload)];
    if (keptOf >= RWorkerShared::KeptErrors)
        return;
    ++keptOf;
    const int kept = FShared.ErrorsKept.load(std::memory_order_relaxed);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    FShared.ErrorList[static_cast<std::size_t>(kept)] = {
        static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
        Workload,
        FSet,
        FBatch - 1,
        Word,
        Expected,
        Got};
    FShared.ErrorsKept.store(kept + 1, std::memory_order_release);
}
