// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/StressRun.h"

#include <QString>
#include <optional>
#include <vector>

// What a run was asked to do, as its reports record it: the headless runner's
// options and the window's alike.
struct RReportOptions {
    std::vector<int> Cpus; // system processor ids, increasing, no repeats
    TWorkload Workload = TWorkload::wlSpin;
    int Level = 100;
    std::optional<double> DurationSeconds; // none: until stopped
    std::optional<double> CycleSeconds;    // one physical core at a time, this long each
    bool AllThreads = false;               // a cycle step tests every thread of its core
    bool StopOnError = false;
    std::optional<int> MaxTempC; // a processor hotter than this has its test stopped
    // Corrected machine checks and memory errors are reported but fail nothing.
    bool IgnoreCorrectedErrors = false;
    QString ReportPath; // empty: no report
    RFaultInjection Inject;
};
