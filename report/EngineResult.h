// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "run/HardwareWatch.h"

#include <vector>

class TRunController;

// Each of Boxes' results from the run engine (counts, wrong results, stops,
// extremes seen), its processor's place in the machine from Seen and what the
// hardware said of it, then the hardware's whole report: Result's processors
// and hardware, replaced. Workload names what the boxes were asked to run.
void NoteEngineResults(const TRunController& Engine, const std::vector<int>& Boxes,
                       TWorkload Workload, const THardwareWatch& Hardware,
                       const RProcessorSnapshot& Seen, TCorrectedErrors Corrected,
                       RRunResult& Result);

// "1 package(s), 8 core(s), 16 thread(s)" from a sample of the monitor.
QString TopologyText(const RProcessorSnapshot& Snapshot);
