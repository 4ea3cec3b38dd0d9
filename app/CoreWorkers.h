// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MyThread.h"
#include "run/SpinWorkers.h"

#include <memory>
#include <vector>

// The stress workers of the main window, one per logical processor, worker k
// (from 0) loading processor k + 1. All are created suspended; Run resumes or
// suspends one; Shutdown stops and frees them all.
class TCoreWorkers final : public TSpinWorkers {
public:
    TCoreWorkers() = default;
    ~TCoreWorkers() override;
    TCoreWorkers(const TCoreWorkers&) = delete;
    TCoreWorkers& operator=(const TCoreWorkers&) = delete;

    // Creates Count suspended workers, pinned to the online processors in
    // order and at the lowest normal priority. Processor k is the k-th online
    // processor, so there is no limit of 32.
    void Create(int Count);

    // Resumes (Run) or suspends the first worker whose CoreID is CoreID;
    // nothing happens when none matches. Each request goes to the thread as
    // it is: the caller keeps resumes and suspends balanced.
    void Run(int CoreID, bool Run) override;

    // From the last worker to the first: stop marker and terminate for all,
    // then free each (which resumes a suspended or never-started worker once
    // and waits for it).
    void Shutdown();

    // The processor numbers (CoreID) of the workers the system refused to pin.
    std::vector<int> PinRefused() const;
    // Pins the worker of CoreID to the processor with system id Cpu again (the
    // system drops a pin when its processor goes offline); false when refused.
    bool Repin(int CoreID, int Cpu) override;
    // The processor time the worker of CoreID has run; zero when none matches.
    std::chrono::nanoseconds ProcessorTime(int CoreID) const override;

    // The workers in list order, for inspection.
    const std::vector<std::unique_ptr<TMyThread>>& Threads() const { return FThreads; }

private:
    std::vector<std::unique_ptr<TMyThread>> FThreads;
    std::vector<int> FPinRefused;
};
