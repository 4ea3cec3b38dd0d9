// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/TestOptions.h"
#include "stress/FaultInjection.h"

#include <QString>
#include <vector>

// What a run was asked to do, as its reports record it: the headless runner's
// options and the window's alike.
struct RReportOptions : RTestOptions {
    std::vector<int> Cpus; // system processor ids, increasing, no repeats
    int Level = 100;
    QString ReportPath; // empty: no report
    RFaultInjection Inject;
};
