#include "stress/CoreCycle.h"

#include <gtest/gtest.h>

namespace {

RProcessorInfo Processor(int Id, int Package, int Core) {
    RProcessorInfo info;
    info.Id = Id;
    info.Package = Package;
    info.Core = Core;
    return info;
}

// Two packages of two cores with two threads each, numbered the way many
// machines do: the second threads after all the first ones. Processor 8 has no
// topology.
RProcessorSnapshot Machine() {
    RProcessorSnapshot snapshot;
    for (int id = 0; id < 8; ++id)
        snapshot.Processors.push_back(Processor(id, id % 4 / 2, id % 2));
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

} // namespace
