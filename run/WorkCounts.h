// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What a worker did with one workload: results checked, wrong results, work
// in the workload's unit (WorkPerBatch) and the processor time it ran.
struct RWorkCounts {
    std::uint64_t Results = 0;
    std::uint64_t Errors = 0;
    std::uint64_t Work = 0;
    std::int64_t BusyNs = 0;

    RWorkCounts& operator+=(const RWorkCounts& Other) {
        Results += Other.Results;
        Errors += Other.Errors;
        Work += Other.Work;
        BusyNs += Other.BusyNs;
        return *this;
    }
    // Work per second of processor time; 0 when nothing ran.
    double PerSecond() const {
        return BusyNs > 0 && Work > 0
                   ? static_cast<double>(Work) * 1e9 / static_cast<double>(BusyNs)
                   : 0.0;
    }
};
