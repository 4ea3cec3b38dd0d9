// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/WorkCounts.h"
#include "stress/Workload.h"

#include <QString>
#include <cstdint>
#include <optional>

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
// The share of one processor a test got: the processor time its worker ran
// over the wall time it was under test; none when either is not known (0).
std::optional<double> ProcessorShare(qint64 WallMs, std::int64_t BusyNs);
// A test at Level percent got clearly less of its processor than the level
// asks: under nine tenths of it, so that a busy moment does not count.
bool ShareIsLow(double Share, int Level);
// "31 % of a processor: other work used it" where the share is known and
// low over a test of two seconds or more; empty otherwise.
QString LowShareText(qint64 WallMs, std::int64_t BusyNs, int Level);
// "tested 0:10", and where the share is known and low ", 31 % of a
// processor: other work used it".
QString TestedText(qint64 WallMs, std::int64_t BusyNs, int Level);
// "1 error", "3 errors".
QString ErrorCountText(std::uint64_t Errors);
// "Core 3 (cpu2)": the box number and the processor's number as the system
// gives it (as taskset and /proc/cpuinfo use it); "Core 3" when there is none.
QString CoreName(int CoreNo, int Cpu);
// "12.3 GFLOP/s" for what Counts did with Workload; empty when nothing ran.
QString RateText(TWorkload Workload, const RWorkCounts& Counts);
