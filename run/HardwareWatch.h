// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HardwareErrorLog.h"
#include "platform/MemoryErrorMonitor.h"
#include "platform/PowerMonitor.h"
#include "platform/ThrottleMonitor.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Whether a corrected error fails a run. The hardware fixed it, but a
// processor that needs fixing under load is one an operator may want to
// retire all the same; one who sorts by uncorrected errors alone ignores them.
enum class TCorrectedErrors { ceFail, ceIgnore };

// What the hardware itself reports during a run: machine checks per
// processor, memory errors, thermal throttling and package power, all as
// the change since Start. Each source that cannot be read is named with why
// (Problems), never counted as clean. The sources are read below a root
// folder ("/", or a fixture folder in tests) and the kernel log at its own
// path. Polled by its owner, about once a second: every source keeps its
// files open, and one the system lacks costs nothing. Not thread-safe.
class THardwareWatch final {
public:
    // The power of a package over the run.
    struct RPower {
        int Package = -1;
        QString Name;
        double MinWatts = 0;
        double MeanWatts = 0;
        double MaxWatts = 0;
        int Samples = 0;
    };

    explicit THardwareWatch(std::string Root = "/", std::string KernelLog = "/dev/kmsg");

    // A run begins: what the sources counted before is not its.
    void Start(std::chrono::nanoseconds Now);
    // Reads every source; the lines to log for the machine checks found.
    QStringList Poll(std::chrono::nanoseconds Now);

    RMachineCheckCount MachineChecks(int Cpu) const;
    // The thermal throttling of the processor's core; none when not known.
    std::optional<std::uint64_t> Throttles(int Cpu) const;
    // Every memory controller's errors, all told.
    RMachineCheckCount MemoryErrors() const;
    // The processor had a machine check that counts.
    bool Failed(int Cpu, TCorrectedErrors Corrected) const;
    // Any machine check or memory error that counts.
    bool AnyFailure(TCorrectedErrors Corrected) const;
    // "2 corrected machine checks"; empty when there was none.
    QString ErrorText(int Cpu) const;
    // The sources that could not be read, each with why.
    QStringList Problems() const;
    std::vector<RPower> Power() const;

    const THardwareErrorLog& Log() const { return FLog; }
    const TMemoryErrorMonitor& Memory() const { return FMemory; }
    const TThrottleMonitor& Throttle() const { return FThrottle; }
    const TPowerMonitor& PowerMonitor() const { return FPower; }

private:
    struct RPowerSum {
        double Min = 0, Max = 0, Sum = 0;
        int Samples = 0;
    };
    void AddPower();

    THardwareErrorLog FLog;
    TMemoryErrorMonitor FMemory;
    TThrottleMonitor FThrottle;
    TPowerMonitor FPower;
    std::map<std::size_t, RPowerSum> FPowerSums; // by position in the power monitor's packages
};

// "1 uncorrected machine check, 2 corrected machine checks"; empty for none.
QString MachineCheckCountText(const RMachineCheckCount& Count);
// The machine checks of Count that fail a run.
std::uint64_t FailingMachineChecks(const RMachineCheckCount& Count, TCorrectedErrors Corrected);

// One machine check in words: where, what kind, and the kernel's text.
QString MachineCheckText(const RMachineCheck& Check);
