// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/WorkCounts.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The figures of one run of tests, box by box (Core N): the wall time each
// was tested, its wrong results and the machine checks that failed it, and
// what its processor read while tested. Boxes are named "Core k (cpuN)" by the
// processors given to SetCpus. Plain data: the run engine feeds it while the
// run goes on; the run's report reads it when the run ends.
class TRunSummary final {
public:
    struct RReadings {
        std::optional<int> LowKHz, HighKHz, HottestMilliC;
    };
    // The wider clock range and the higher temperature of the two.
    static RReadings Merged(const RReadings& A, const RReadings& B);

    // Forgets everything: a new run begins.
    void Clear() { FCores.clear(); }

    void AddTested(int CoreNo, qint64 Ms);
    void AddErrors(int CoreNo, std::uint64_t Errors);
    // Machine checks that fail the box's processor: counted with its errors.
    void AddHardwareErrors(int CoreNo, std::uint64_t Errors);
    // The box's worker crashed or hung: a failure of its processor.
    void AddCrash(int CoreNo) { ++FCores[CoreNo].Crashes; }
    // Box k tests processor Cpus[k - 1] (-1: unknown).
    void SetCpus(std::vector<int> Cpus) { FCpus = std::move(Cpus); }
    QString Name(int CoreNo) const;
    // Widens the clock range and raises the hottest temperature seen.
    void NoteReadings(int CoreNo, const RReadings& Readings);

    std::uint64_t Errors(int CoreNo) const;
    // Its errors, the machine checks that failed it and its workers' crashes.
    std::uint64_t Failures(int CoreNo) const;
    RReadings Readings(int CoreNo) const;
    qint64 TestedMs(int CoreNo) const;

private:
    struct RCore {
        qint64 TestedMs = 0;
        std::uint64_t Errors = 0;
        std::uint64_t HardwareErrors = 0;
        std::uint64_t Crashes = 0;
        RReadings Readings;
    };

    std::map<int, RCore> FCores;
    std::vector<int> FCpus;
};
