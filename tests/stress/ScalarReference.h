// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/FloatBatch.h"
#include "stress/IntegerBatch.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The workloads' batches computed the plain way, one number at a time, with
// scalar instructions only. These made the known answers that are checked in.

inline std::uint64_t ReferenceIntegerBatch(int Seed) {
    std::uint64_t sum = 0;
    for (int lane = 0; lane < IntegerLanes; ++lane) {
        std::uint64_t x = IntegerStart(Seed, lane);
        for (int step = 0; step < IntegerSteps; ++step)
            x = IntegerStep(x);
        sum ^= std::rotl(x, 16 * lane);
    }
    return sum;
}

enum class TRounding { rdFused, rdUnfused };

inline std::uint64_t ReferenceFloatBatch(int Seed, TRounding Rounding) {
    double values[FloatValues];
    for (int i = 0; i < FloatValues; ++i) {
        double x = FloatStart(Seed, i);
        for (int step = 0; step < FloatSteps; ++step) {
            if (Rounding == TRounding::rdFused) {
                x = std::fma(x, FloatA, FloatB);
            } else {
                const double product = x * FloatA;
                x = product + FloatB;
            }
        }
        values[i] = x;
    }
    return FloatChecksum(values);
}
