// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/FaultInjection.h"
#include "stress/StressWorker.h"

#include <memory>
#include <vector>

// A wrong result and the processor that computed it.
struct RStressEvent {
    int Cpu = -1;
    RStressError Error;
};

// The workers of one test run, one per chosen processor: the engine behind the
// window and the headless runner. Created suspended, pinned to their
// processors at the lowest normal priority; Start lets them run; Stop (or the
// destructor) ends and joins them, after which their counts still read.
class TStressRun final {
public:
    TStressRun(const std::vector<int>& Cpus, TWorkload Workload, int Level,
               TStopOnError StopOnError, RFaultInjection Inject = {});
    ~TStressRun();
    TStressRun(const TStressRun&) = delete;
    TStressRun& operator=(const TStressRun&) = delete;

    void Start();
    // Every worker is told to stop before the first is waited for, so the
    // whole run ends within about one load period.
    void Stop();
    void SetWorkload(TWorkload Workload);
    void SetStopOnError(TStopOnError StopOnError);
    void SetLevel(int Level);

    // The errors the workers wrote down since the previous call, worker by worker.
    std::vector<RStressEvent> TakeNewErrors();
    // True when every worker has stopped on an error.
    bool AllStoppedOnError() const;
    std::uint64_t Errors() const;
    // The processors the system refused to pin a worker to.
    const std::vector<int>& PinRefused() const { return FPinRefused; }
    const std::vector<std::unique_ptr<TStressWorker>>& Workers() const { return FWorkers; }

private:
    std::vector<std::unique_ptr<TStressWorker>> FWorkers;
    std::vector<int> FTaken; // errors already handed out, per worker
    std::vector<int> FPinRefused;
    bool FStarted = false;
    bool FStopped = false;
};
