// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/WorkCounts.h"
#include "stress/Workload.h"

#include <QString>
#include <cstdint>

// How a run writes its readings and names, in the window's rows, its
// summary, the runner's output and its report alike.

// "3.40 GHz", or "800 MHz" below a gigahertz.
QString ClockText(int KHz);
// Whole degrees.
int Degrees(int MilliC);
// "71 °C".
QString TemperatureText(int MilliC);
// "m:ss", or "h:mm:ss" from an hour on; a negative span reads as none.
QString DurationText(qint64 Ms);
// "1 error", "3 errors".
QString ErrorCountText(std::uint64_t Errors);
// "Core 3 (cpu2)": the box number and the processor's number as the system
// gives it (as taskset and /proc/cpuinfo use it); "Core 3" when there is none.
QString CoreName(int CoreNo, int Cpu);
// "12.3 GFLOP/s" for what Counts did with Workload; empty when nothing ran.
QString RateText(TWorkload Workload, const RWorkCounts& Counts);
