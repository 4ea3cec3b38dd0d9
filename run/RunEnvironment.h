// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogVerbLvl.h"
#include "platform/HardwareErrorLog.h"
#include "platform/IClock.h"
#include "platform/ProcessorSnapshot.h"
#include "run/CoreTest.h"

#include <QString>
#include <memory>
#include <optional>

class TSpinWorkers;

// What the run engine needs of the world, given to it whole: the clock it
// times the run by, where its texts go, what the processors read, what the
// hardware reports, and the workers it starts. The run session is the real
// one; tests give fakes. Called on the engine's thread only.
class IRunEnvironment {
public:
    // What a box's processor reads now; none when unknown.
    struct RReading {
        std::optional<int> ClockKHz, TempMilliC;
    };

    virtual ~IRunEnvironment() = default;

    virtual const IClock& Clock() const = 0;
    // One text of the run, at its level.
    virtual void Log(TLogVerbLvl Level, const QString& Text) = 0;

    // The readings of box CoreNo's processor now.
    virtual RReading Reading(int CoreNo) const = 0;
    // The processors' place in the machine, for a cycle through the cores.
    virtual RProcessorSnapshot Topology() const = 0;

    // The machine checks the hardware reported on system processor Cpu, and
    // the memory controllers' errors, since the run began.
    virtual RMachineCheckCount MachineChecks(int Cpu) const = 0;
    virtual RMachineCheckCount MemoryErrors() const = 0;

    // A stress worker for system processor Cpu, made stopped.
    virtual std::unique_ptr<TCoreTest> MakeTest(int Cpu, TWorkload Workload, int Level,
                                                TStopOnError StopOnError) = 0;
    // The window's own spin workers, one per box; null where there are none
    // (a stress worker spins then).
    virtual TSpinWorkers* SpinWorkers() = 0;
};
