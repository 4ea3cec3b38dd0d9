// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessorSnapshot.h"

#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

enum class TCycleThreads { ctFirstThread, ctAllThreads };

// The steps of a cycle through the physical cores: one step per core that has
// a chosen processor, in the order of the cores' lowest chosen processor. A
// step tests the core's first chosen thread alone, or all its chosen threads.
// Threads share a core by the kernel's sibling lists (RProcessorInfo::FirstThread);
// a processor the snapshot names no siblings for counts as a core of its own.
std::vector<std::vector<int>> CoreCycleSteps(const std::vector<int>& Cpus,
                                             const RProcessorSnapshot& Snapshot,
                                             TCycleThreads Threads);

// The cycle of a run through the physical cores of the chosen boxes, one core
// at a time, as boxes: which boxes are tested now, when the next core's turn
// comes, and which boxes were tested together, for the summary. It decides
// only; the engine starts and stops the workers it names.
//
// Box k (from 1) loads processor Cpus[k - 1] (-1: none known). The topology is
// read once a run, the first time a cycle needs it.
class TCoreCycle final {
public:
    using TTopology = std::function<RProcessorSnapshot()>;

    TCoreCycle(std::vector<int> Cpus, TTopology Topology);

    // A run begins: its topology is read afresh, the steps it tested are forgotten.
    void BeginRun();
    // Plans the steps of the Chosen boxes (none when Threads is none: no
    // cycle). The cycle goes on with the core it was at when that is still
    // chosen, keeping its time, else with the next one after it; the steps go
    // in the order of the boxes. True when the boxes tested now changed.
    bool Plan(std::optional<TCycleThreads> Threads, const std::vector<int>& Chosen, qint64 NowMs);
    // Moves on to the next core once the current one had StepMs; true when it did.
    bool MoveOnIfDue(qint64 NowMs, qint64 StepMs);
    // The run ended: nothing is tested; true when a step was.
    bool Stop();

    bool Cycling() const { return !FSteps.empty(); }
    // The boxes tested now; empty when not cycling.
    const std::vector<int>& Current() const { return FCurrent; }
    // Boxes holds CoreNo.
    static bool Contains(const std::vector<int>& Boxes, int CoreNo);
    // Every box once, those tested together in one group: a step that grew
    // (both threads chosen later) counts as the larger one.
    std::vector<std::vector<int>> Groups() const;

private:
    void MoveTo(std::size_t Step, qint64 NowMs);

    const std::vector<int> FCpus;
    const TTopology FTopology;
    std::optional<RProcessorSnapshot> FRunTopology;
    std::vector<std::vector<int>> FSteps;       // boxes, per physical core
    std::vector<std::vector<int>> FStepsTested; // every step seen this run
    std::size_t FStep = 0;
    qint64 FStepStart = 0;
    std::vector<int> FCurrent;
};
