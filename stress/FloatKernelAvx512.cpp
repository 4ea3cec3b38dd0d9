// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled with AVX-512 enabled: only called on a processor that has it.
#include "stress/FloatBatch.h"

#include <immintrin.h>

// Computes the batch eight numbers to a register, so all 96 values fit in the twelve registers and
// are loaded, stepped and stored once.
std::uint64_t FloatBatchAvx512(int Seed) {
    constexpr int width = 8;
    // There is no loop over passes here, so 12 registers of 8 must cover the batch exactly; other
    // constants would leave values unstepped or run past the array.
    static_assert(FloatValues == FloatAccumulators * width);
    alignas(64) double values[FloatValues];
    for (int i = 0; i < FloatValues; ++i)
        values[i] = FloatStart(Seed, i);
    const __m512d a = _mm512_set1_pd(FloatA);
    const __m512d b = _mm512_set1_pd(FloatB);
    __m512d acc[FloatAccumulators];
#pragma GCC unroll 12
    for (int j = 0; j < FloatAccumulators; ++j)
        acc[j] = _mm512_load_pd(values + j * width);
    for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = _mm512_fmadd_pd(acc[j], a, b);
    }
#pragma GCC unroll 12
    for (int j = 0; j < FloatAccumulators; ++j)
        _mm512_store_pd(values + j * width, acc[j]);
    return FloatChecksum(values);
}
