// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Thread.h"
#include "stress/InstructionSet.h"
#include "stress/MemoryWorkload.h"
#include "stress/Workload.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

// One wrong result, as the worker that found it wrote it down.
struct RStressError {
    std::int64_t UnixMs = 0; // when, milliseconds since 1970 (UTC)
    TWorkload Workload = TWorkload::wlSpin;
    TInstructionSet Set = TInstructionSet::isSse2; // the floating-point kernel's
    std::uint64_t Batch = 0;
    std::uint64_t Word = 0; // the cache and memory workload's word index
    std::uint64_t Expected = 0;
    std::uint64_t Got = 0;
};

enum class TStopOnError { soContinue, soStop };

// A stress worker that runs one workload on one processor at a level of load.
//
// Load level: at level L the worker runs its workload for L % of the time,
// in spells of about Period * L / 100 with sleeps between them (at 100 it
// never sleeps). The share is counted in the processor time the thread got,
// in a ledger kept since the level was set, so whatever delayed it (a batch
// past its deadline, a late wake-up, other threads on its processor) is made
// good in the next spell (see Execute).
//
// Batches: a checking workload computes one batch at a time (a few to some tens
// of microseconds) and compares its result with the known answer; the clock is
// read between batches only. Spin at level 100 is the plain loop of the main
// window's workers: a load, a compare and a branch on the control word.
//
// Control: Workload, Level, StopOnError and Stop are set from any thread and take effect
// at the next batch (at once for Spin), or at the end of a sleep. Every change
// bumps the control word, which is all the spin loop looks at.
//
// Counts: results, wrong results, processor time and work done are counted
// exactly, apart for each workload, so a live switch leaves every workload's
// figures whole. Work is in the workload's own unit (WorkUnit): floating-point
// operations, integer operations, bytes read and written, or spin loop passes.
//
// Errors: the worker writes down the first KeptErrors wrong results of each
// workload in an array it only appends to, publishing each with a release
// store of ErrorsKept; another thread reads them without a lock. The worker
// body takes no lock and allocates nothing, so it may be suspended anywhere.
//
// Fault injection (for testing the checks): with InjectEvery n > 0 the worker
// flips one bit of every n-th result it checks.
class TStressWorker final : public TThread {
public:
    static constexpr int KeptErrors = 64;
    static constexpr std::chrono::microseconds Period{10037};

    // Created suspended, like every TThread; the first Resume starts it.
    TStressWorker(int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError,
                  std::uint64_t InjectEvery = 0,
                  std::size_t MemoryBytes = TMemoryWorkload::DefaultBytes());
    ~TStressWorker() override;

    int Cpu() const { return FCpu; }
    void SetWorkload(TWorkload Workload);
    void SetStopOnError(TStopOnError StopOnError);
    TWorkload Workload() const { return FWorkload.load(std::memory_order_relaxed); }
    // 10 to 100; other values are clamped into that range.
    void SetLevel(int Level);
    int Level() const { return FLevel.load(std::memory_order_relaxed); }
    // Makes the body end; Free then waits for it.
    void Stop();

    // Totals over every workload.
    std::uint64_t Results() const;
    std::uint64_t Errors() const;
    std::uint64_t Results(TWorkload Workload) const { return Of(FResults, Workload); }
    std::uint64_t Errors(TWorkload Workload) const { return Of(FErrors, Workload); }
    // In the workload's unit (WorkUnit in Workload.h).
    std::uint64_t Work(TWorkload Workload) const { return Of(FWork, Workload); }
    std::chrono::nanoseconds BusyTime(TWorkload Workload) const {
        return std::chrono::nanoseconds(Of(FBusyNs, Workload));
    }
    // The kept errors of every workload, in the order they were found.
    int ErrorsKept() const { return FErrorsKept.load(std::memory_order_acquire); }
    const RStressError& Error(int Index) const {
        return FErrorList[static_cast<std::size_t>(Index)];
    }
    // True once the worker ended its test on a wrong result.
    bool StoppedOnError() const { return FStoppedOnError.load(std::memory_order_acquire); }
    // The processor time spent running the workload.
    std::chrono::nanoseconds BusyTime() const;

protected:
    void Execute() override;

private:
    using TClock = std::chrono::steady_clock;
    using TCounts = std::array<std::atomic<std::uint64_t>, WorkloadCount>;
    enum class TRun { rnChanged, rnDeadline, rnStopped };

    TRun RunUntil(std::uint32_t Control, TWorkload Workload, TClock::time_point Deadline);
    TRun Spin(std::uint32_t Control, TClock::time_point Deadline);
    bool CheckBatch(TWorkload Workload);
    std::uint64_t NextFlip();
    void PublishBusy(TWorkload Workload);
    void Record(TWorkload Workload, std::uint64_t Word, std::uint64_t Expected, std::uint64_t Got);
    static std::uint64_t Of(const TCounts& Counts, TWorkload Workload) {
        return Counts[static_cast<std::size_t>(Workload)].load(std::memory_order_relaxed);
    }
    // Only the worker writes a count, so a plain add published by a store is enough.
    static void Add(TCounts& Counts, TWorkload Workload, std::uint64_t Amount) {
        std::atomic<std::uint64_t>& count = Counts[static_cast<std::size_t>(Workload)];
        count.store(count.load(std::memory_order_relaxed) + Amount, std::memory_order_relaxed);
    }

    const int FCpu;
    std::atomic<TStopOnError> FStopOnError;
    const std::uint64_t FInjectEvery;
    const TInstructionSet FSet = BestInstructionSet();
    TMemoryWorkload FMemory;
    std::atomic<std::uint32_t> FControl{0};
    std::atomic<bool> FStop{false};
    std::atomic<TWorkload> FWorkload;
    std::atomic<int> FLevel;

    // Written by the worker only.
    std::uint64_t FBatch = 0;
    // The cache and memory workload's own count: its rounds start again at
    // 0 whenever the worker comes to it from another workload, since the set
    // then holds no whole round's words.
    std::uint64_t FMemoryBatch = 0;
    TWorkload FLastRun = TWorkload::wlSpin;
    std::uint64_t FUntilFlip = 0;
    std::chrono::nanoseconds FBusyMark{0}; // processor time counted up to here
    TCounts FResults{};
    TCounts FErrors{};
    TCounts FWork{};
    TCounts FBusyNs{};
    std::array<int, WorkloadCount> FKeptOf{}; // kept errors per workload
    std::atomic<int> FErrorsKept{0};
    std::atomic<bool> FStoppedOnError{false};
    std::array<RStressError, KeptErrors * WorkloadCount> FErrorList{};
};
