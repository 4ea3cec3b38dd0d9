// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/StressRun.h"

// Drives one worker per entry of Cpus: the constructor builds them, Start resumes them, the
// setters pass each change to all of them, and Stop ends and frees them. FTaken runs parallel to
// FWorkers, so TakeNewErrors goes on where its last call ended. Once stopped, a run cannot be
// started again.
TStressRun::TStressRun(const std::vector<int>& Cpus, TWorkload Workload, int Level,
                       TStopOnError StopOnError, RFaultInjection Inject) {
    const std::size_t memoryBytes = TMemoryWorkload::DefaultBytes();
    for (int cpu : Cpus) {
        auto worker = std::make_unique<TStressWorker>(
            cpu, Workload, Level, StopOnError, cpu == Inject.Cpu ? Inject.Every : 0, memoryBytes);
        worker->SetLowestPriority();
        // A refused pin is only noted; the worker still joins the run.
        if (!worker->SetAffinity(cpu))
            FPinRefused.push_back(cpu);
        FWorkers.push_back(std::move(worker));
    }
    FTaken.assign(FWorkers.size(), 0);
}

TStressRun::~TStressRun() {
    Stop();
}

void TStressRun::Start() {
    if (FStarted || FStopped)
        return;
    FStarted = true;
    for (const auto& worker : FWorkers)
        worker->Resume();
}

void TStressRun::Stop() {
    if (FStopped)
        return;
    FStopped = true;
    for (const auto& worker : FWorkers)
        worker->Stop();
    for (const auto& worker : FWorkers)
        worker->Free();
}

void TStressRun::SetWorkload(TWorkload Workload) {
    for (const auto& worker : FWorkers)
        worker->SetWorkload(Workload);
}

void TStressRun::SetStopOnError(TStopOnError StopOnError) {
    for (const auto& worker : FWorkers)
        worker->SetStopOnError(StopOnError);
}

void TStressRun::SetLevel(int Level) {
    for (const auto& worker : FWorkers)
        worker->SetLevel(Level);
}

std::vector<RStressEvent> TStressRun::TakeNewErrors() {
    std::vector<RStressEvent> events;
    for (std::size_t i = 0; i < FWorkers.size(); ++i) {
        // Read once: an error added meanwhile waits for the next call. With FTaken[i] at 2 and
        // kept at 5, errors 2, 3 and 4 are handed out.
        const int kept = FWorkers[i]->ErrorsKept();
        for (; FTaken[i] < kept; ++FTaken[i])
            events.push_back({FWorkers[i]->Cpu(), FWorkers[i]->Error(FTaken[i])});
    }
    return events;
}

bool TStressRun::AllStoppedOnError() const {
    // An empty run would otherwise pass the loop and report true.
    if (FWorkers.empty())
        return false;
    for (const auto& worker : FWorkers)
        if (!worker->StoppedOnError())
            return false;
    return true;
}

// Counts past the kept limit too, so it can exceed the events handed out.
std::uint64_t TStressRun::Errors() const {
    std::uint64_t errors = 0;
    for (const auto& worker : FWorkers)
        errors += worker->Errors();
    return errors;
}
