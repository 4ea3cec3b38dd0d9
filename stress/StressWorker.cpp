// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/StressWorker.h"

// Passes a driver's settings to the loop through FShared and sums its counts back. Where a setter
// bumps Control, it stores the value first: the release add pairs with the acquire load in
// TWorkloadLoop::Run, so a loop that sees the new Control sees the value too.
TStressWorker::TStressWorker(int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError,
                             std::uint64_t InjectEvery, std::size_t MemoryBytes)
    : FCpu(Cpu), FLoop(FShared, {InjectEvery, TFaultKind::fkWrongResult}, MemoryBytes) {
    FShared.Workload.store(Workload, std::memory_order_relaxed);
    FShared.Level.store(ClampLevel(Level), std::memory_order_relaxed);
    FShared.StopOnError.store(StopOnError, std::memory_order_relaxed);
}

// The body uses FShared and FLoop, so it must end here, before these members are destroyed.
TStressWorker::~TStressWorker() {
    Stop();
    Free();
}

void TStressWorker::SetWorkload(TWorkload Workload) {
    FShared.Workload.store(Workload, std::memory_order_relaxed);
    FShared.Control.fetch_add(1, std::memory_order_release);
}

// Needs no bump of Control, as RunUntil reads this setting afresh after each wrong result.
void TStressWorker::SetStopOnError(TStopOnError StopOnError) {
    FShared.StopOnError.store(StopOnError, std::memory_order_relaxed);
}

void TStressWorker::SetSeed(std::uint64_t Seed) {
    FShared.Seed.store(Seed, std::memory_order_relaxed);
}

void TStressWorker::SetLevel(int Level) {
    FShared.Level.store(ClampLevel(Level), std::memory_order_relaxed);
    FShared.Control.fetch_add(1, std::memory_order_release);
}

void TStressWorker::Stop() {
    FShared.Stop.store(true, std::memory_order_relaxed);
    FShared.Control.fetch_add(1, std::memory_order_release);
}

namespace {

// Loads each count separately, so a sum taken while the worker runs is not a snapshot of one
// instant.
std::uint64_t Sum(const RWorkerShared::TCounts& Counts) {
    std::uint64_t sum = 0;
    for (const auto& count : Counts)
        sum += count.load(std::memory_order_relaxed);
    return sum;
}

} // namespace

std::uint64_t TStressWorker::Results() const {
    return Sum(FShared.Results);
}

std::uint64_t TStressWorker::Errors() const {
    return Sum(FShared.Errors);
}

std::chrono::nanoseconds TStressWorker::BusyTime() const {
    return std::chrono::nanoseconds(Sum(FShared.BusyNs));
}
