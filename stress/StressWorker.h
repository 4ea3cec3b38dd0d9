// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Thread.h"
#include "stress/WorkloadLoop.h"

#include <chrono>
#include <cstdint>

// A stress worker thread: the workload loop (TWorkloadLoop, which says how it
// loads, counts and checks) on a thread of this process, with its shared
// block in this object. Workload, Level, StopOnError and Stop are set from any
// thread and take effect at the next batch (at once for Spin), or at the end
// of a sleep; the counts and kept errors are read from any thread without a
// lock. The body takes no lock and allocates nothing, so it may be suspended
// anywhere.
class TStressWorker final : public TThread {
public:
    static constexpr int KeptErrors = RWorkerShared::KeptErrors;
    static constexpr std::chrono::microseconds Period = TWorkloadLoop::Period;

    // Created suspended, like every TThread; the first Resume starts it.
    TStressWorker(int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError,
                  std::uint64_t InjectEvery = 0,
                  std::size_t MemoryBytes = TMemoryWorkload::DefaultBytes());
    ~TStressWorker() override;

    int Cpu() const { return FCpu; }
    void SetWorkload(TWorkload Workload);
    void SetStopOnError(TStopOnError StopOnError);
    // The seed that picks the data; before the first Resume.
    void SetSeed(std::uint64_t Seed);
    TWorkload Workload() const { return FShared.Workload.load(std::memory_order_relaxed); }
    // 10 to 100; other values are clamped into that range.
    void SetLevel(int Level);
    int Level() const { return FShared.Level.load(std::memory_order_relaxed); }
    // Makes the body end; Free then waits for it.
    void Stop();

    // Totals over every workload.
    std::uint64_t Results() const;
    std::uint64_t Errors() const;
    std::uint64_t Results(TWorkload Workload) const {
        return RWorkerShared::Of(FShared.Results, Workload);
    }
    std::uint64_t Errors(TWorkload Workload) const {
        return RWorkerShared::Of(FShared.Errors, Workload);
    }
    // In the workload's unit (WorkUnit in Workload.h).
    std::uint64_t Work(TWorkload Workload) const {
        return RWorkerShared::Of(FShared.Work, Workload);
    }
    std::chrono::nanoseconds BusyTime(TWorkload Workload) const {
        return std::chrono::nanoseconds(RWorkerShared::Of(FShared.BusyNs, Workload));
    }
    // The kept errors of every workload, in the order they were found.
    int ErrorsKept() const { return FShared.ErrorsKept.load(std::memory_order_acquire); }
    const RStressError& Error(int Index) const {
        return FShared.ErrorList[static_cast<std::size_t>(Index)];
    }
    // True once the worker ended its test on a wrong result.
    bool StoppedOnError() const { return FShared.StoppedOnError.load(std::memory_order_acquire); }
    // The processor time spent running the workload.
    std::chrono::nanoseconds BusyTime() const;
    // For tests: the cache and memory workload's working set.
    TMemoryWorkload& Memory() { return FLoop.Memory(); }

protected:
    void Execute() override { FLoop.Run(); }

private:
    const int FCpu;
    RWorkerShared FShared;
    TWorkloadLoop FLoop;
};
