#pragma once

#include "platform/ProcessorSnapshot.h"

#include <vector>

enum class TCycleThreads { ctFirstThread, ctAllThreads };

// The steps of a cycle through the physical cores: one step per core that has
// a chosen processor, in the order of the cores' lowest chosen processor. A
// step tests the core's first chosen thread alone, or all its chosen threads.
// A processor the snapshot does not place on a core counts as a core of its own.
std::vector<std::vector<int>> CoreCycleSteps(const std::vector<int>& Cpus,
                                             const RProcessorSnapshot& Snapshot,
                                             TCycleThreads Threads);
