// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// The busy share of the processors over one span of time, read from /proc/stat.
struct Loads {
    double First = 0;       // processor 0
    double Others = 0;      // the busiest of the others
    double LeastLoaded = 1; // over all processors
};

// Sleeps for Span and tells how busy the processors were meanwhile.
Loads MeasureLoads(std::chrono::milliseconds Span);

// Sleeps for Span and tells how much processor time the process Pid used
// meanwhile, as a share of one processor (2.0 is two processors' worth).
// Unlike the machine's load, this is blind to every other program.
double MeasureProcessLoad(long Pid, std::chrono::milliseconds Span);
