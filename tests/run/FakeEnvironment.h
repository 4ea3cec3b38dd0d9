// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunEnvironment.h"
#include "run/SpinWorkers.h"
#include "tests/log/ManualClock.h"
#include "tests/run/FakeCoreTest.h"

#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// Processors Cpus as the topology a cycle reads: each on a physical core of
// its own, or (Siblings) all the threads of one core.
inline RProcessorSnapshot CoresSnapshot(const std::vector<int>& Cpus, bool Siblings = false) {
    RProcessorSnapshot snapshot;
    for (std::size_t i = 0; i < Cpus.size(); ++i) {
        RProcessorInfo info;
        info.Id = Cpus[i];
        info.Package = 0;
        info.Core = Siblings ? 0 : static_cast<int>(i);
        for (const int other : Cpus)
            if (Siblings && other != Cpus[i])
                info.Siblings.push_back(other);
        snapshot.Processors.push_back(info);
    }
    return snapshot;
}

// Records what the window would do with its spin workers.
class TSpinSpy final : public TSpinWorkers {
public:
    void Run(int CoreNo, bool Run) override { Calls.emplace_back(CoreNo, Run); }
    bool Repin(int, int) override { return true; }
    std::chrono::nanoseconds ProcessorTime(int CoreNo) const override {
        const auto at = Ran.find(CoreNo);
        return at == Ran.end() ? std::chrono::nanoseconds{0} : at->second;
    }
    std::vector<std::pair<int, bool>> Calls;
    std::map<int, std::chrono::nanoseconds> Ran; // each box's processor time, as the test says
};

// The world of an engine under test: a clock the test moves, the log kept as
// "<level> <text>" lines, readings, machine checks and topology the test sets,
// and fake stress workers (TFakeCoreTest) whose state the test reads in Made.
class TFakeEnvironment : public IRunEnvironment {
public:
    const IClock& Clock() const override { return FClock; }
    void Log(TLogVerbLvl Level, const QString& Text) override {
        Lines << QString::number(Level) + " " + Text;
    }
    RReading Reading(int CoreNo) const override {
        const auto at = Readings.find(CoreNo);
        return at == Readings.end() ? RReading{} : at->second;
    }
    RProcessorSnapshot Topology() const override { return Snapshot; }
    RMachineCheckCount MachineChecks(int Cpu) const override {
        const auto at = Checks.find(Cpu);
        return at == Checks.end() ? RMachineCheckCount{} : at->second;
    }
    RMachineCheckCount MemoryErrors() const override { return Memory; }
    std::unique_ptr<TCoreTest> MakeTest(int Cpu, TWorkload Workload, int Level,
                                        TStopOnError StopOnError) override {
        return Workers.Make(Cpu, Workload, Level, StopOnError);
    }
    TSpinWorkers* SpinWorkers() override { return Spin; }

    // Moves the clock on.
    void Advance(qint64 Ms) { FClock.AdvanceMs(Ms); }
    QStringList LinesWith(const QString& Part) const { return Lines.filter(Part); }

    QStringList Lines;
    std::map<int, RReading> Readings;         // by box
    std::map<int, RMachineCheckCount> Checks; // by system processor
    RMachineCheckCount Memory;
    RProcessorSnapshot Snapshot; // the topology a cycle reads
    TFakeWorkers Workers;
    std::vector<std::shared_ptr<RFakeState>>& Made = Workers.Made; // every worker made, in order
    TSpinWorkers* Spin = nullptr;

private:
    TManualClock FClock;
};
