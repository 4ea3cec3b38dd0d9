// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled for SSE2, which every x86-64 processor has. It has no fused
// multiply-add: the product is rounded before the sum.
#include "stress/FloatBatch.h"

#include <emmintrin.h>

std::uint64_t FloatBatchSse2(int Seed) {
    constexpr int width = 2;
    constexpr int perPass = FloatAccumulators * width;
    alignas(16) double values[FloatValues];
    for (int i = 0; i < FloatValues; ++i)
        values[i] = FloatStart(Seed, i);
    const __m128d a = _mm_set1_pd(FloatA);
    const __m128d b = _mm_set1_pd(FloatB);
    for (int pass = 0; pass < FloatValues / perPass; ++pass) {
        double* part = values + pass * perPass;
        __m128d acc[FloatAccumulators];
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = _mm_load_pd(part + j * width);
        for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
            for (int j = 0; j < FloatAccumulators; ++j)
                acc[j] = _mm_add_pd(_mm_mul_pd(acc[j], a), b);
        }
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            _mm_store_pd(part + j * width, acc[j]);
    }
    return FloatChecksum(values);
}
