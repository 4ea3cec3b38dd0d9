#include "tests/support/LoadMeter.h"

#include "tests/support/ProcStat.h"

#include <algorithm>
#include <thread>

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
