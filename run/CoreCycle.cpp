// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CoreCycle.h"

#include <algorithm>
#include <map>
#include <utility>

// Splits the chosen processors into one step per physical core and walks through those steps by
// time, naming the boxes under test. BeginRun clears what belongs to a run, Plan rebuilds the
// steps whenever the choice changes, MoveOnIfDue advances and Stop ends. Each change of step goes
// through MoveTo, which also records the step for Groups. Times come from the caller, so all NowMs
// values must be on one clock.
std::vector<std::vector<int>> CoreCycleSteps(const std::vector<int>& Cpus,
                                             const RProcessorSnapshot& Snapshot,
                                             TCycleThreads Threads) {
    // Sorting puts each core's lowest chosen processor first: {5, 0, 4, 1} with cores {0, 4} and
    // {1, 5} gives steps {0, 4}, {1, 5}, or {0}, {1} with first threads alone.
    std::vector<int> sorted = Cpus;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::vector<int>> steps;
    std::map<int, std::size_t> stepOfCore; // a core's first thread to its step
    for (int cpu : sorted) {
        const RProcessorInfo* info = Snapshot.Find(cpu);
        const int core = info != nullptr ? info->FirstThread() : cpu;
        // steps.size() is the index the new step is about to get; for a known core the stored
        // index stays.
        const auto [at, added] = stepOfCore.try_emplace(core, steps.size());
        if (added)
            steps.push_back({cpu});
        else if (Threads == TCycleThreads::ctAllThreads)
            steps[at->second].push_back(cpu);
    }
    return steps;
}

bool TCoreCycle::Contains(const std::vector<int>& Boxes, int CoreNo) {
    return std::find(Boxes.begin(), Boxes.end(), CoreNo) != Boxes.end();
}

TCoreCycle::TCoreCycle(std::vector<int> Cpus, TTopology Topology)
    : FCpus(std::move(Cpus)), FTopology(std::move(Topology)) {}

void TCoreCycle::BeginRun() {
    FRunTopology.reset();
    FStepsTested.clear();
}

bool TCoreCycle::Plan(std::optional<TCycleThreads> Threads, const std::vector<int>& Chosen,
                      qint64 NowMs) {
    const std::vector<int> before = FCurrent;
    // Boxes count from 1, so 0 lies before all of them and the search below starts at the first
    // step.
    const int current = FCurrent.empty() ? 0 : FCurrent.front();
    FSteps.clear();
    std::vector<int> cpus;
    for (const int box : Chosen)
        if (box >= 1 && box <= static_cast<int>(FCpus.size()) && FCpus[box - 1] >= 0)
            cpus.push_back(FCpus[static_cast<std::size_t>(box - 1)]);
    if (Threads && !cpus.empty()) {
        // Without a topology function the snapshot is empty, and each processor becomes a core of
        // its own.
        if (!FRunTopology)
            FRunTopology = FTopology ? FTopology() : RProcessorSnapshot{};
        for (const std::vector<int>& step : CoreCycleSteps(cpus, *FRunTopology, *Threads)) {
            std::vector<int> boxes;
            for (const int cpu : step)
                boxes.push_back(
                    static_cast<int>(std::find(FCpus.begin(), FCpus.end(), cpu) - FCpus.begin()) +
                    1);
            FSteps.push_back(boxes);
        }
    }
    if (FSteps.empty()) {
        FCurrent.clear();
        return FCurrent != before;
    }
    std::size_t step = 0;
    // Going backwards leaves the first step after the current box: from box 3, steps {1, 5}, {2,
    // 6}, {4, 8} give {4, 8}. If none follows, step 0 stands.
    for (std::size_t i = FSteps.size(); i-- > 0;)
        if (FSteps[i].front() > current)
            step = i;
    // A step that still holds the current box overrides that choice.
    for (std::size_t i = 0; i < FSteps.size(); ++i)
        if (Contains(FSteps[i], current))
            step = i;
    const qint64 started = FStepStart;
    MoveTo(step, NowMs);
    // MoveTo restarted the time; an unchanged step gets its old start back, or frequent planning
    // would prolong it.
    if (FCurrent == before)
        FStepStart = started;
    return FCurrent != before;
}

bool TCoreCycle::MoveOnIfDue(qint64 NowMs, qint64 StepMs) {
    if (FSteps.empty() || NowMs - FStepStart < StepMs)
        return false;
    const std::vector<int> before = FCurrent;
    // A lone step wraps round to itself: its time restarts, but the result is false.
    MoveTo((FStep + 1) % FSteps.size(), NowMs);
    return FCurrent != before;
}

// FStepsTested is kept, so Groups still answers after the run.
bool TCoreCycle::Stop() {
    FSteps.clear();
    return !std::exchange(FCurrent, {}).empty();
}

void TCoreCycle::MoveTo(std::size_t Step, qint64 NowMs) {
    FStep = Step;
    FStepStart = NowMs;
    FCurrent = FSteps[Step];
    if (std::find(FStepsTested.begin(), FStepsTested.end(), FCurrent) == FStepsTested.end())
        FStepsTested.push_back(FCurrent);
}

std::vector<std::vector<int>> TCoreCycle::Groups() const {
    std::vector<std::vector<int>> groups;
    for (const std::vector<int>& step : FStepsTested) {
        const bool within =
            std::any_of(FStepsTested.begin(), FStepsTested.end(), [&](const auto& other) {
                // Strictly larger, or a step would rule itself out. {1} recorded before {1, 5} is
                // dropped.
                return other.size() > step.size() &&
                       std::all_of(step.begin(), step.end(),
                                   [&](int box) { return Contains(other, box); });
            });
        if (!within)
            groups.push_back(step);
    }
    for (int box = 1; box <= static_cast<int>(FCpus.size()); ++box)
        if (std::none_of(groups.begin(), groups.end(),
                         [box](const auto& group) { return Contains(group, box); }))
            groups.push_back({box});
    return groups;
}
