// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreWorkers.h"

#include <gtest/gtest.h>

TEST(CoreWorkers, CreatesOneSuspendedWorkerPerProcessorInOrder) {
    TCoreWorkers workers;
    workers.Create(3);
    ASSERT_EQ(workers.Threads().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(workers.Threads()[k]->CoreID.load(), static_cast<int>(k) + 1);
        EXPECT_EQ(workers.Threads()[k]->SuspendCount(), 1);
    }
}

TEST(CoreWorkers, NothingIsCreatedForNoProcessors) {
    TCoreWorkers workers;
    workers.Create(0);
    EXPECT_TRUE(workers.Threads().empty());
}

TEST(CoreWorkers, RunPassesEachRequestToTheMatchingWorkerOnly) {
    TCoreWorkers workers;
    workers.Create(3);
    workers.Run(2, true);
    EXPECT_EQ(workers.Threads()[0]->SuspendCount(), 1);
    EXPECT_EQ(workers.Threads()[1]->SuspendCount(), 0);
    workers.Run(2, false);
    workers.Run(2, false); // counted by the thread, not toggled
    EXPECT_EQ(workers.Threads()[1]->SuspendCount(), 2);
    workers.Run(7, true); // no such worker: nothing happens
    for (const auto& worker : workers.Threads())
        EXPECT_GE(worker->SuspendCount(), 1);
}

// More workers than processors, in every state, some suspended twice over:
// the shutdown must end and free them all without hanging.
TEST(CoreWorkers, ShutdownEndsWorkersInEveryState) {
    TCoreWorkers workers;
    workers.Create(6);
    workers.Run(1, true); // running
    workers.Run(2, true);
    workers.Run(2, false); // suspended
    workers.Run(3, true);
    workers.Run(3, false);
    workers.Run(3, false); // suspended twice
    workers.Run(5, true);  // running
    workers.Shutdown();    // 4 and 6 never ran
    EXPECT_TRUE(workers.Threads().empty());
    workers.Shutdown(); // a second shutdown finds nothing to stop
}
