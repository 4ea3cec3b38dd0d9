// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreCycle.h"
#include "run/HardwareWatch.h"
#include "stress/Workload.h"

#include <cstdint>
#include <optional>

// The options of a run as one value: what the engine is given and gives back,
// what the window's option panel makes of its controls, what the runner
// makes of its command line, and what a report records. The load level is not
// here: it belongs to each box.
struct RTestOptions {
    TWorkload Workload = TWorkload::wlSpin;
    bool StopOnError = false;
    std::optional<double> DurationSeconds; // none: until stopped
    std::optional<double> CycleSeconds;    // one physical core at a time, this long each
    TCycleThreads CycleThreads = TCycleThreads::ctFirstThread; // what a cycle step tests
    std::optional<int> MaxTempC; // a processor hotter than this has its test stopped
    // Corrected machine checks and memory errors fail the run, or are reported only.
    TCorrectedErrors Corrected = TCorrectedErrors::ceFail;
    // The seed that picks the workloads' data; none: a new one for every run.
    std::optional<std::uint64_t> Seed;

    bool operator==(const RTestOptions&) const = default;
};
