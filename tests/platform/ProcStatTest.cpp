// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ProcStat.h"

#include <gtest/gtest.h>

namespace {

// Columns: user nice system idle iowait irq softirq steal guest guest_nice.
TEST(ProcStat, BusyIsEverythingButIdleAndIoWaitAndGuestIsNotCountedTwice) {
    const ProcStatSample sample = ParseProcStat("cpu  99 99 99 99 99 99 99 99 99 99\n"
                                                "cpu0 10 1 5 100 7 2 3 4 6 1\n"
                                                "cpu13 1 2 3 4\n"
                                                "intr 1 2 3\n"
                                                "cpufreq 5\n");
    // Only cpu0 and cpu13 count: the total line "cpu", "intr" and "cpufreq" name no processor.
    ASSERT_EQ(sample.cpus.size(), 2U);
    // Busy is 10+1+5+2+3+4 = 25, and idle 100 plus iowait 7 make the total 132. The guest columns
    // 6 and 1 are left out, being already part of user and nice.
    EXPECT_EQ(sample.cpus.at(0), std::make_pair(uint64_t{25}, uint64_t{132}));
    // A line with four columns still counts: 1+2+3 = 6 busy, plus 4 idle.
    EXPECT_EQ(sample.cpus.at(13), std::make_pair(uint64_t{6}, uint64_t{10}));
}

TEST(ProcStat, BusyShareBetweenTwoReadings) {
    // Each pair is busy, then total: processor 0 gains 90 busy of 100, hence 0.9.
    const ProcStatSample before{{{0, {100, 1000}}, {1, {50, 1000}}}};
    const ProcStatSample after{{{0, {190, 1100}}, {1, {50, 1000}}}};
    EXPECT_DOUBLE_EQ(BusyShare(before, after, 0), 0.9);
    EXPECT_DOUBLE_EQ(BusyShare(before, after, 1), 0.0); // no time passed
    EXPECT_DOUBLE_EQ(BusyShare(before, after, 7), 0.0); // no such processor
}

TEST(ProcStat, ReadsThisMachine) {
    const ProcStatSample sample = ReadProcStat();
    ASSERT_FALSE(sample.cpus.empty());
    for (const auto& [cpu, times] : sample.cpus)
        EXPECT_LE(times.first, times.second) << "cpu" << cpu;
}

} // namespace
