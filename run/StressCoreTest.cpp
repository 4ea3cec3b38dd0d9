// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/StressCoreTest.h"

TStressCoreTest::TStressCoreTest(int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError,
                                 std::uint64_t InjectEvery)
    : FWorker(std::make_unique<TStressWorker>(Cpu, Workload, Level, StopOnError, InjectEvery)) {
    // Priority and pin are set before Start resumes the worker. A refused pin does not end
    // construction; PinRefused() reports it.
    FWorker->SetLowestPriority();
    FPinRefused = !FWorker->SetAffinity(Cpu);
}

TStressCoreTest::~TStressCoreTest() {
    Stop();
    Wait();
}

void TStressCoreTest::Start() {
    // A second Start, or one after Wait, does nothing, so Resume is called at most once.
    if (FStarted || FWaited)
        return;
    FStarted = true;
    FWorker->Resume();
}

void TStressCoreTest::Stop() {
    FWorker->Stop();
}

void TStressCoreTest::Wait() {
    if (FWaited)
        return;
    // Set before the calls below, so the destructor's Wait after an explicit one does not call
    // Free again.
    FWaited = true;
    FWorker->Stop();
    FWorker->Free();
}

RWorkCounts TStressCoreTest::Counts(TWorkload Workload) const {
    return {FWorker->Results(Workload), FWorker->Errors(Workload), FWorker->Work(Workload),
            FWorker->BusyTime(Workload).count()};
}

std::vector<RStressError> TStressCoreTest::TakeNewErrors() {
    std::vector<RStressError> errors;
    const int kept = FWorker->ErrorsKept();
    // With FTaken 2 and five errors kept, this returns errors 2, 3 and 4; the next call begins at
    // 5.
    for (; FTaken < kept; ++FTaken)
        errors.push_back(FWorker->Error(FTaken));
    return errors;
}
