// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled with AVX2 and FMA enabled: only called on a processor that has both.
#include "stress/FloatBatch.h"

#include <immintrin.h>

// Computes the batch four numbers to a register, in two passes of 48 values. Each pass loads
// twelve registers, takes them through all the steps and stores them back in place, so the
// checksum finds every value at its own index.
std::uint64_t FloatBatchAvx2(int Seed) {
    constexpr int width = 4;
    constexpr int perPass = FloatAccumulators * width;
    // The aligned loads and stores fault on an address that is not a multiple of 32; each offset
    // is a whole number of 4-double registers, which keeps to that.
    alignas(32) double values[FloatValues];
    for (int i = 0; i < FloatValues; ++i)
        values[i] = FloatStart(Seed, i);
    const __m256d a = _mm256_set1_pd(FloatA);
    const __m256d b = _mm256_set1_pd(FloatB);
    for (int pass = 0; pass < FloatValues / perPass; ++pass) {
        double* part = values + pass * perPass;
        __m256d acc[FloatAccumulators];
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = _mm256_load_pd(part + j * width);
        for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
            for (int j = 0; j < FloatAccumulators; ++j)
                acc[j] = _mm256_fmadd_pd(acc[j], a, b);
        }
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            _mm256_store_pd(part + j * width, acc[j]);
    }
    return FloatChecksum(values);
}
