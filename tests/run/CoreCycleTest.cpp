// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CoreCycle.h"

#include <gtest/gtest.h>

namespace {

RProcessorInfo Processor(int Id, int Package, int Core, std::vector<int> Siblings = {}) {
    RProcessorInfo info;
    info.Id = Id;
    info.Package = Package;
    info.Core = Core;
    info.Siblings = std::move(Siblings);
    return info;
}

// Two packages of two cores with two threads each, numbered the way many
// machines do: the second threads after all the first ones. Processor 8 has no
// topology.
RProcessorSnapshot Machine() {
    RProcessorSnapshot snapshot;
    for (int id = 0; id < 8; ++id)
        snapshot.Processors.push_back(Processor(id, id % 4 / 2, id % 2, {id ^ 4}));
    snapshot.Processors.push_back(Processor(8, -1, -1));
    return snapshot;
}

TEST(CoreCycle, OneStepPerCore) {
    const std::vector<int> all{8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(CoreCycleSteps(all, Machine(), TCycleThreads::ctFirstThread),
              (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {8}}));
    EXPECT_EQ(CoreCycleSteps(all, Machine(), TCycleThreads::ctAllThreads),
              (std::vector<std::vector<int>>{{0, 4}, {1, 5}, {2, 6}, {3, 7}, {8}}));
    // A core whose first thread was not chosen is tested on the thread that was.
    EXPECT_EQ(CoreCycleSteps({5, 2}, Machine(), TCycleThreads::ctFirstThread),
              (std::vector<std::vector<int>>{{2}, {5}}));
    EXPECT_TRUE(CoreCycleSteps({}, Machine(), TCycleThreads::ctAllThreads).empty());
}

// Two clusters whose core numbers both run 0 to 3, one thread per core: the
// sibling lists, not the core numbers, say which threads share a core.
TEST(CoreCycle, CoreNumbersRepeatingAcrossClustersAreSeparateCores) {
    RProcessorSnapshot snapshot;
    for (int id = 0; id < 8; ++id)
        snapshot.Processors.push_back(Processor(id, 0, id % 4));
    EXPECT_EQ(CoreCycleSteps({0, 1, 2, 3, 4, 5, 6, 7}, snapshot, TCycleThreads::ctAllThreads),
              (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}));
}

} // namespace
