// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/IntegerBatch.h"

// Starts four lanes from the seed, steps them side by side and folds them into one checksum.
std::uint64_t IntegerBatch(int Seed) {
    std::uint64_t lanes[IntegerLanes];
    for (int lane = 0; lane < IntegerLanes; ++lane)
        lanes[lane] = IntegerStart(Seed, lane);
    for (int step = 0; step < IntegerSteps; ++step) {
#pragma GCC unroll 4
        for (std::uint64_t& x : lanes)
            x = IntegerStep(x);
    }
    std::uint64_t sum = 0;
    // Rotations of 0, 16, 32 and 48 bits keep equal flips in two lanes from cancelling.
    for (int lane = 0; lane < IntegerLanes; ++lane)
        sum ^= std::rotl(lanes[lane], 16 * lane);
    return sum;
}
