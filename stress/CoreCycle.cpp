// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/CoreCycle.h"

#include <algorithm>
#include <map>

// Sorts the chosen processors, then groups them into steps through a map from each core to the
// index of its step.
std::vector<std::vector<int>> CoreCycleSteps(const std::vector<int>& Cpus,
                                             const RProcessorSnapshot& Snapshot,
                                             TCycleThreads Threads) {
    std::vector<int> sorted = Cpus;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::vector<int>> steps;
    std::map<int, std::size_t> stepOfCore; // a core's first thread to its step
    for (int cpu : sorted) {
        const RProcessorInfo* info = Snapshot.Find(cpu);
        const int core = info != nullptr ? info->FirstThread() : cpu;
        // An existing entry is left alone, so steps.size() is stored only for a new core, as the
        // index its step is about to get. If 0 and 4 share a core, as do 1 and 5, choosing all
        // four gives {0, 4}, {1, 5} or just {0}, {1}.
        const auto [at, added] = stepOfCore.try_emplace(core, steps.size());
        if (added)
            steps.push_back({cpu});
        else if (Threads == TCycleThreads::ctAllThreads)
            steps[at->second].push_back(cpu);
    }
    return steps;
}
