// SPDX-License-Identifier: GPL-3.0-or-later
// Advanced SIMD, which every arm64 processor running Linux has: two numbers a
// register, each multiply-add fused.
#include "stress/FloatBatch.h"

#include <arm_neon.h>

std::uint64_t FloatBatchNeon(int Seed) {
    constexpr int width = 2;
    constexpr int perPass = FloatAccumulators * width;
    alignas(16) double values[FloatValues];
    for (int i = 0; i < FloatValues; ++i)
        values[i] = FloatStart(Seed, i);
    const float64x2_t a = vdupq_n_f64(FloatA);
    const float64x2_t b = vdupq_n_f64(FloatB);
    for (int pass = 0; pass < FloatValues / perPass; ++pass) {
        double* part = values + pass * perPass;
        float64x2_t acc[FloatAccumulators];
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = vld1q_f64(part + j * width);
        for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
            for (int j = 0; j < FloatAccumulators; ++j)
                acc[j] = vfmaq_f64(b, acc[j], a); // b + acc * a, rounded once
        }
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            vst1q_f64(part + j * width, acc[j]);
    }
    return FloatChecksum(values);
}
