// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/MemoryWorkload.h"
#include "stress/WorkerShared.h"

#include <chrono>
#include <cstdint>

// The body of a stress worker, the same for a worker thread and a worker
// process: it runs the workload its shared block asks for, at the level it
// asks, counting into the block, until the block says stop or (with stop on
// error) a result is wrong. It runs on the calling thread and times itself by
// that thread's processor time.
//
// Load level: at level L the loop runs its workload for L % of the time, in
// spells of about Period * L / 100 with sleeps between them (at 100 it never
// sleeps). The share is counted in the processor time the thread got, in a
// ledger kept since the level was set, so whatever delayed it (a batch past
// its deadline, a late wake-up, other threads on its processor) is made good
// in the next spell (see Run).
//
// Batches: a checking workload computes one batch at a time (a few to some tens
// of microseconds) and compares its result with the known answer; the clock is
// read between batches only. The run's seed (in the shared block) picks the
// data: batch b of the integer and floating-point workloads computes known
// answer (b + seed) mod KnownAnswerCount, and the cache and memory workload's
// patterns follow the seed, so one seed always gives the same data. Spin at level 100 is the plain
// loop of the main window's workers: a load, a compare and a branch on the control word.
//
// Counts: results, wrong results, processor time and work done are counted
// exactly, apart for each workload, so a live switch leaves every workload's
// figures whole. The loop takes no lock and allocates nothing.
//
// Fault injection (for testing the checks and the engine): with Inject.Every
// n > 0, the n-th result checked (and every n-th after it) meets the fault of
// Inject.Kind. A crash or a hang ends a worker's usefulness for good; only a
// worker process should be given one.
class TWorkloadLoop final {
public:
    static constexpr std::chrono::microseconds Period{10037};

    TWorkloadLoop(RWorkerShared& Shared, RInjection Inject, std::size_t MemoryBytes);

    void Run();
    // For tests: the cache and memory workload's working set.
    TMemoryWorkload& Memory() { return FMemory; }

private:
    using TClock = std::chrono::steady_clock;
    enum class TRun { rnChanged, rnDeadline, rnStopped };

    TRun RunUntil(std::uint32_t Control, TWorkload Workload, TClock::time_point Deadline);
    TRun Spin(std::uint32_t Control, TClock::time_point Deadline);
    bool CheckBatch(TWorkload Workload);
    std::uint64_t NextFlip();
    std::uint64_t Inject();
    void PublishBusy(TWorkload Workload);
    void Record(TWorkload Workload, std::uint64_t Word, std::uint64_t Expected, std::uint64_t Got);

    RWorkerShared& FShared;
    const RInjection FInject;
    const TInstructionSet FSet = BestInstructionSet();
    TMemoryWorkload FMemory;
    std::uint64_t FBatch = 0;
    std::uint64_t FSeed = 0;
    // The cache and memory workload's own count: its rounds start again at
    // 0 whenever the worker comes to it from another workload, since the set
    // then holds no whole round's words.
    std::uint64_t FMemoryBatch = 0;
    TWorkload FLastRun = TWorkload::wlSpin;
    std::uint64_t FUntilFlip = 0;
    std::chrono::nanoseconds FBusyMark{0};    // processor time counted up to here
    std::array<int, WorkloadCount> FKeptOf{}; // kept errors per workload
};
