#include "stress/CoreCycle.h"

#include <algorithm>
#include <map>
#include <utility>

std::vector<std::vector<int>> CoreCycleSteps(const std::vector<int>& Cpus,
                                             const RProcessorSnapshot& Snapshot,
                                             TCycleThreads Threads) {
    std::vector<int> sorted = Cpus;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::vector<int>> steps;
    std::map<std::pair<int, int>, std::size_t> stepOfCore; // (package, core) to step
    for (int cpu : sorted) {
        const RProcessorInfo* info = Snapshot.Find(cpu);
        if (info == nullptr || info->Core < 0) {
            steps.push_back({cpu});
            continue;
        }
        const auto [at, added] = stepOfCore.try_emplace({info->Package, info->Core}, steps.size());
        if (added)
            steps.push_back({cpu});
        else if (Threads == TCycleThreads::ctAllThreads)
            steps[at->second].push_back(cpu);
    }
    return steps;
}
