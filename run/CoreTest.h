// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/WorkCounts.h"
#include "stress/StressWorker.h"

#include <vector>

// The stress worker of one processor as the engine drives it; tests put fakes
// in its place. Made stopped; Start lets it run; Stop tells it to end and Wait
// waits for it, after which its counts still read. Counts are the worker's
// own, since it was made.
class TCoreTest {
public:
    virtual ~TCoreTest() = default;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Wait() = 0;
    virtual void SetWorkload(TWorkload Workload) = 0;
    virtual void SetLevel(int Level) = 0;
    virtual void SetStopOnError(TStopOnError StopOnError) = 0;
    virtual TWorkload Workload() const = 0;
    virtual int Level() const = 0;
    // The system refused to pin it to its processor.
    virtual bool PinRefused() const = 0;
    // It ended its test on a wrong result.
    virtual bool StoppedOnError() const = 0;
    virtual RWorkCounts Counts(TWorkload Workload) const = 0;
    // The wrong results it wrote down since the previous call, oldest first.
    virtual std::vector<RStressError> TakeNewErrors() = 0;
};
