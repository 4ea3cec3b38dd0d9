// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HardwareErrorLog.h"
#include "run/WorkCounts.h"
#include "stress/Workload.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The tally of one run of tests, box by box (Core N), and its summary as
// text. Boxes are named "Core k (cpuN)" by the processors given to SetCpus. Plain data: the run
// controller feeds it while the run goes on and asks for the text when the run ends.
class TRunSummary final {
public:
    struct RReadings {
        std::optional<int> LowKHz, HighKHz, HottestMilliC;
    };
    // The wider clock range and the higher temperature of the two.
    static RReadings Merged(const RReadings& A, const RReadings& B);

    // Forgets everything: a new run begins.
    void Clear() {
        FCores.clear();
        FMemoryErrors = {};
    }

    void AddTested(int CoreNo, qint64 Ms);
    void AddErrors(int CoreNo, std::uint64_t Errors);
    // Machine checks that fail the box's processor: counted with its errors.
    void AddHardwareErrors(int CoreNo, std::uint64_t Errors);
    void NoteWorkload(int CoreNo, TWorkload Workload);
    // What the box's stress workers did with Workload this run, all told; a
    // workload with work counted shows its rate.
    void SetCounts(int CoreNo, TWorkload Workload, const RWorkCounts& Counts);
    // Box k tests processor Cpus[k - 1] (-1: unknown).
    void SetCpus(std::vector<int> Cpus) { FCpus = std::move(Cpus); }
    QString Name(int CoreNo) const;
    // What the hardware said of the box's processor in the run ("2 corrected
    // machine checks"); the last note stands.
    void NoteHardware(int CoreNo, const QString& Text);
    // The box's test was stopped hotter than the limit.
    void NoteStoppedAt(int CoreNo, int MilliC);
    // The memory controllers' errors in the run: they fail it, but no box.
    void SetMemoryErrors(const RMachineCheckCount& Errors) { FMemoryErrors = Errors; }
    // Widens the clock range and raises the hottest temperature seen.
    void NoteReadings(int CoreNo, const RReadings& Readings);

    std::uint64_t Errors(int CoreNo) const;
    // Its errors and the machine checks that failed it.
    std::uint64_t Failures(int CoreNo) const;
    RReadings Readings(int CoreNo) const;
    qint64 TestedMs(int CoreNo) const;

    // One line per group of boxes that were tested (a box alone, or in a cycle
    // the boxes of one physical core), in the order given: time tested,
    // workloads, failures (wrong results and machine checks that count), what
    // the hardware said, the temperature its test was stopped at, the hottest
    // temperature and the clock range where they are known. Groups nothing was
    // tested on and nothing failed on are left out. RunMs is the length of the
    // whole run. A group that ran Spin alone and had no failure checked
    // nothing and says so instead of counting errors. Memory errors close it,
    // as a line of their own.
    QString Text(const std::vector<std::vector<int>>& Groups, qint64 RunMs) const;

private:
    struct RCore {
        qint64 TestedMs = 0;
        std::uint64_t Errors = 0;
        std::uint64_t HardwareErrors = 0;
        std::optional<int> StoppedAtMilliC;
        std::set<TWorkload> Workloads;
        std::map<TWorkload, RWorkCounts> Counts;
        RReadings Readings;
        QString Hardware;
    };

    std::map<int, RCore> FCores;
    std::vector<int> FCpus;
    RMachineCheckCount FMemoryErrors;
};
