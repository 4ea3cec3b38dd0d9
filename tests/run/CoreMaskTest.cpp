// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/CoreMask.h"
#include "platform/EAssertionFailed.h"

#include <gtest/gtest.h>

// Checks the helpers that turn a text of binary digits into a 32-bit number and a processor
// number, counted from 1, into a mask with that one bit set.
TEST(BinString2Int, ReadsDigitsRightToLeft) {
    const struct {
        const char* Text;
        std::uint32_t Value;
    } cases[] = {
        {"0101", 5},
        {"1000", 8},
        {"", 0},
        {"1x1", 5}, // anything but "1" counts as 0
        {"2", 0},
        {"10000000000000000000000000000000", 0x80000000u},  // 32 digits: the top bit
        {"110000000000000000000000000000001", 0x80000001u}, // a 33rd digit falls outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(BinString2Int(c.Text), c.Value) << c.Text;
}

TEST(CoreNumber2CoreMask, OneBitPerProcessorAndNoneBeyond) {
    const int count = GetCoreCount();
    ASSERT_GE(count, 1);
    // Stops at 32 because shifting a 32-bit one by 32 or more is undefined; core 3 expects 1 << 2
    // = 4.
    for (int core = 1; core <= std::min(count, 32); ++core)
        EXPECT_EQ(CoreNumber2CoreMask(core), std::uint32_t{1} << (core - 1)) << core;
    EXPECT_EQ(CoreNumber2CoreMask(count + 1), 0u);
}

TEST(CoreNumber2CoreMask, ProcessorZeroFailsTheAssertion) {
    for (const int core : {0, -1}) {
        // The failed assertion arrives as an exception, so a call that returns normally reaches
        // FAIL, which ends the test.
        try {
            CoreNumber2CoreMask(core);
            FAIL() << "no assertion for " << core;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message(), "CoreNumber2CoreMask.CoreNo must be higher than 0!");
        }
    }
}
