// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreTest.h"

#include <memory>

// A real stress worker on one processor, at the lowest normal priority.
class TStressCoreTest final : public TCoreTest {
public:
    TStressCoreTest(int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError,
                    std::uint64_t InjectEvery);
    ~TStressCoreTest() override;

    void Start() override;
    void Stop() override;
    void Wait() override;
    void SetWorkload(TWorkload Workload) override { FWorker->SetWorkload(Workload); }
    void SetLevel(int Level) override { FWorker->SetLevel(Level); }
    void SetStopOnError(TStopOnError StopOnError) override { FWorker->SetStopOnError(StopOnError); }
    TWorkload Workload() const override { return FWorker->Workload(); }
    int Level() const override { return FWorker->Level(); }
    bool PinRefused() const override { return FPinRefused; }
    bool StoppedOnError() const override { return FWorker->StoppedOnError(); }
    RWorkCounts Counts(TWorkload Workload) const override;
    std::vector<RStressError> TakeNewErrors() override;

private:
    // Made in the constructor and not reset by Wait, so the forwarding methods use it without a
    // null check.
    std::unique_ptr<TStressWorker> FWorker;
    // Set once, in the constructor, from the result of SetAffinity.
    bool FPinRefused = false;
    bool FStarted = false;
    // Set by the first Wait and never cleared: the object cannot be started again afterwards.
    bool FWaited = false;
    // Index of the first kept error that TakeNewErrors has not yet returned. It only grows, so no
    // error is handed out twice.
    int FTaken = 0;
};
