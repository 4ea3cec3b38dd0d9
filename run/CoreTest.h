// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/WorkCounts.h"
#include "stress/WorkerShared.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// How a worker ended on its own, without being told to: killed by a signal
// (a crash) or by an exit of its own.
struct RWorkerFault {
    int Signal = 0; // 0: it exited, with ExitCode
    int ExitCode = 0;
    std::uint64_t Address = 0;     // a fault of its own touched this address; 0: none known
    std::uint64_t Instruction = 0; // where its program was; 0: not known
    int Sender = 0;                // the process that sent the signal; 0: its own fault
};

// A worker that had this much processor time without moving its progress on
// has hung. Its slowest batch takes well under a millisecond, so this is
// thousands of batches missed: no load, however heavy, makes a sound worker
// look hung, since only processor time it was given counts, and a worker held
// from outside (SIGSTOP) gets none. A few seconds, so a hang is found soon.
constexpr std::chrono::seconds WorkerHangAfter{5};

// A worker that crashed (Fault) or hung, as the engine found it: when, and
// how long after its worker started.
struct RWorkerCrash {
    bool Hung = false; // it ran on without progress and was ended
    RWorkerFault Fault;
    std::int64_t UnixMs = 0;
    std::int64_t AfterMs = 0;
};

// The stress worker of one processor as the engine drives it; tests put fakes
// in its place. Made stopped; Start lets it run; Stop tells it to end and Wait
// waits for it (and ends a worker that will not), after which its counts
// still read. Counts are the worker's own, since it was made. A worker may
// live in another process: everything it says is read as unchecked.
class TCoreTest {
public:
    virtual ~TCoreTest() = default;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Wait() = 0;
    virtual void SetWorkload(TWorkload Workload) = 0;
    virtual void SetLevel(int Level) = 0;
    virtual void SetStopOnError(TStopOnError StopOnError) = 0;
    // The run's seed, which picks the data it computes on; before Start.
    virtual void SetSeed(std::uint64_t Seed) = 0;
    virtual TWorkload Workload() const = 0;
    virtual int Level() const = 0;
    // Why the worker could not be started at all; empty when it was.
    virtual QString StartProblem() const = 0;
    // The system refused to pin it to its processor.
    virtual bool PinRefused() const = 0;
    // It ended its test on a wrong result.
    virtual bool StoppedOnError() const = 0;
    virtual RWorkCounts Counts(TWorkload Workload) const = 0;
    // The wrong results it wrote down since the previous call, oldest first.
    virtual std::vector<RStressError> TakeNewErrors() = 0;

    // How it ended on its own, once it has; none while it runs, and none for
    // an end it was told to make (Stop, Kill).
    virtual std::optional<RWorkerFault> Fault() = 0;
    // Moves on while it gets work done.
    virtual std::uint64_t Progress() const = 0;
    // The processor time it has run.
    virtual std::chrono::nanoseconds ProcessorTime() const = 0;
    // Stopped from outside (SIGSTOP and the like): alive but not running, so
    // no progress is owed.
    virtual bool Held() const = 0;
    // Ends it at once: a worker that hung.
    virtual void Kill() = 0;
};
