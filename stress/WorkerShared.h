// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/InstructionSet.h"
#include "stress/Workload.h"

#include <algorithm>
#include <array>
#include <atomic>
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

// What an injected fault does to a worker (for testing the checks and the
// engine): makes a result wrong; crashes it (a write to an address that is
// not its own); makes it spin on without progress; or changes its cache and
// memory workload's working data, as a stray write would.
enum class TFaultKind : std::uint8_t { fkWrongResult, fkCrash, fkHang, fkCorrupt };

// One fault in every Every results a worker checks; Every 0: none.
struct RInjection {
    std::uint64_t Every = 0;
    TFaultKind Kind = TFaultKind::fkWrongResult;
};

// Everything a stress worker and whoever drives it share: the controls (set
// by the driver, read by the worker at its next batch), the worker's counts,
// the wrong results it kept, a progress count and, should the worker die of a
// signal, what its last act recorded. Atomics and plain data only, no
// pointers: the block lives in the worker's object for a worker thread, and in
// memory shared with a worker process, where whatever the worker writes here,
// even running wild, reaches nothing of its driver's but this block. A driver
// therefore reads every value as unchecked (see the readers' bounds).
//
// Control: every change of Workload, Level or Stop bumps Control, which is
// all the spin loop looks at. Gate is 0 until the worker may begin (a worker
// process waits on it).
//
// Errors: the worker writes down the first KeptErrors wrong results of each
// workload in ErrorList, which it only appends to, publishing each with a
// release store of ErrorsKept.
struct RWorkerShared {
    static constexpr int KeptErrors = 64;
    static constexpr int ErrorCapacity = KeptErrors * static_cast<int>(WorkloadCount);
    using TCounts = std::array<std::atomic<std::uint64_t>, WorkloadCount>;

    // Set by the driver.
    std::atomic<std::uint32_t> Gate{0};
    std::atomic<std::uint32_t> Control{0};
    std::atomic<bool> Stop{false};
    std::atomic<TWorkload> Workload{TWorkload::wlSpin};
    std::atomic<int> Level{100};
    std::atomic<TStopOnError> StopOnError{TStopOnError::soContinue};
    // The run's seed, which picks the data the workloads compute on; set
    // before the gate opens.
    std::atomic<std::uint64_t> Seed{0};

    // Written by the worker alone.
    TCounts Results{};
    TCounts Errors{};
    TCounts Work{};   // in the workload's unit (WorkPerBatch in Workload.h)
    TCounts BusyNs{}; // processor time spent on each workload
    std::atomic<int> ErrorsKept{0};
    std::atomic<bool> StoppedOnError{false};
    // Moves on with every batch checked and every stretch of spinning: a
    // worker that runs without moving it is stuck.
    std::atomic<std::uint64_t> Progress{0};
    // The fault signal a worker process died of, as its handler recorded it:
    // where its program was and, for a fault of its own, the address it
    // touched; for a signal sent to it, the sender's process id.
    std::atomic<int> FaultSignal{0};
    std::atomic<std::uint64_t> FaultAddress{0};
    std::atomic<std::uint64_t> FaultInstruction{0};
    std::atomic<int> FaultSender{0};
    std::array<RStressError, ErrorCapacity> ErrorList{};

    static std::uint64_t Of(const TCounts& Counts, TWorkload Workload) {
        return Counts[static_cast<std::size_t>(Workload)].load(std::memory_order_relaxed);
    }
    // Only the worker writes a count, so a plain add published by a store is enough.
    static void Add(TCounts& Counts, TWorkload Workload, std::uint64_t Amount) {
        std::atomic<std::uint64_t>& count = Counts[static_cast<std::size_t>(Workload)];
        count.store(count.load(std::memory_order_relaxed) + Amount, std::memory_order_relaxed);
    }
};

// A load level as a worker takes it: 10 to 100 in steps of 10, Level rounded
// and clamped into that.
inline int ClampLevel(int Level) {
    return std::clamp((Level + 5) / 10 * 10, 10, 100);
}

// A block shared between processes needs atomics that keep no lock of their own.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<TWorkload>::is_always_lock_free);
