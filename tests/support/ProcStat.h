// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// One reading of the kernel's per-processor time counters (/proc/stat).
struct ProcStatSample {
    std::map<int, std::pair<uint64_t, uint64_t>> cpus; // cpu id -> (busy jiffies, total jiffies)
};

// Busy time is user, nice, system, irq, softirq and steal; the total adds idle
// and iowait. Guest time is already inside user and nice, so it is not added.
ProcStatSample ParseProcStat(const std::string& text);
ProcStatSample ReadProcStat();

// The share of the time between the two readings that `cpu` was busy, from
// 0.0 to 1.0; 0.0 when the processor is missing or no time passed.
double BusyShare(const ProcStatSample& before, const ProcStatSample& after, int cpu);
