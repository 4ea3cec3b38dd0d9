// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"

#include <QDateTime>

// A 90-second Float run on two processors, ended by its duration: Core 1
// (cpu4) found 2 wrong results, Core 2 (cpu6) none; both were under test the
// whole time and read 2.8 to 3.6 GHz, hottest 71.5 °C.
inline RRunResult TwoProcessorRun() {
    RRunResult result;
    result.Started = QDateTime::fromString("2026-03-01T10:00:00.000Z", Qt::ISODateWithMs);
    result.Ended = result.Started.addSecs(90);
    result.End = TRunEnd::reDuration;
    for (const int box : {1, 2}) {
        RProcessorResult processor;
        processor.Cpu = 2 + box * 2;
        processor.Name = QString("Core %1 (cpu%2)").arg(box).arg(processor.Cpu);
        processor.Workload = TWorkload::wlFloat;
        processor.TestedMs = 90'000;
        RWorkloadResult workload{TWorkload::wlFloat, {}, {}};
        workload.Counts.Results = 1000;
        workload.Counts.Errors = box == 1 ? 2 : 0;
        workload.Counts.BusyNs = 90'000'000'000;
        processor.Workloads.push_back(workload);
        processor.HottestC = 71.5;
        processor.ClockMinMHz = 2800;
        processor.ClockMaxMHz = 3600;
        result.Processors.push_back(processor);
    }
    return result;
}
