// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessorSnapshot.h"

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
