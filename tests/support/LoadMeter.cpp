// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LoadMeter.h"

#include "tests/support/ProcStat.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <thread>

// Measures load as the difference between two counter readings taken around a sleep, so the
// calling thread blocks for the whole Span. MeasureLoads works per processor through the samples
// of ProcStat, MeasureProcessLoad through the tick counts of one process, and nothing is kept
// between calls.
Loads MeasureLoads(std::chrono::milliseconds Span) {
    const ProcStatSample before = ReadProcStat();
    std::this_thread::sleep_for(Span);
    const ProcStatSample after = ReadProcStat();
    Loads loads{BusyShare(before, after, 0), 0, 1};
    for (const auto& [cpu, times] : after.cpus) {
        const double share = BusyShare(before, after, cpu);
        loads.LeastLoaded = std::min(loads.LeastLoaded, share);
        if (cpu != 0)
            loads.Others = std::max(loads.Others, share);
    }
    return loads;
}

namespace {

// User plus system time of a process, in clock ticks, from /proc/<pid>/stat.
long long CpuTicks(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces and brackets, so the split starts
    // after the last ')', at field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    return user + system;
}

} // namespace

double MeasureProcessLoad(long Pid, std::chrono::milliseconds Span) {
    const long long before = CpuTicks(Pid);
    std::this_thread::sleep_for(Span);
    const long long used = CpuTicks(Pid) - before;
    const double seconds = std::chrono::duration<double>(Span).count();
    // Ticks over ticks per second give the seconds used: 150 ticks within 1 s at 100 ticks a
    // second make 1.5.
    return static_cast<double>(used) / (seconds * static_cast<double>(sysconf(_SC_CLK_TCK)));
}
