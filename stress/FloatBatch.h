// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stress/InstructionSet.h"

#include <bit>
#include <cstdint>

// One batch of the floating-point workload: FloatValues numbers, each taken
// FloatSteps times through x := x * FloatA + FloatB, folded into one 64-bit
// checksum of their bit patterns. The numbers sit in 12 vector registers at
// the widest width (12 independent chains keep the multiply-add units full);
// narrower kernels take them in several passes, so every width computes the
// same numbers. The batch's seed picks the starting values.
//
// AVX2, AVX-512, NEON and SVE fuse each multiply-add (one rounding); SSE2 has
// no fused form and rounds twice. The two give different bits, so each has its
// own table of known answers (KnownAnswers.h).
constexpr int FloatValues = 96;
constexpr int FloatSteps = 1024;
constexpr int FloatAccumulators = 12;
// A value moves slowly (by about a quarter of its distance to 1 over a batch),
// so a wrong bit lasts to the end; neither constant is a short binary fraction,
// so nearly every product and sum is rounded.
constexpr double FloatA = 0.99975586;
constexpr double FloatB = 0.00024414; // the values drift towards B / (1 - A), about 1

inline double FloatStart(int Seed, int Index) {
    return 1.0 + static_cast<double>((Seed * FloatValues + Index) % 4096) / 16384.0;
}

// Each value's bits are rotated by its index, so two equal flips in two values
// do not cancel.
inline std::uint64_t FloatChecksum(const double* Values) {
    std::uint64_t sum = 0;
    for (int i = 0; i < FloatValues; ++i)
        sum ^= std::rotl(std::bit_cast<std::uint64_t>(Values[i]), i);
    return sum;
}

using TFloatBatch = std::uint64_t (*)(int Seed);

std::uint64_t FloatBatchSse2(int Seed);
std::uint64_t FloatBatchAvx2(int Seed);
std::uint64_t FloatBatchAvx512(int Seed);
std::uint64_t FloatBatchNeon(int Seed);
std::uint64_t FloatBatchSve(int Seed);
// The width of the processor's SVE registers in bits (128 to 2048), read at
// run time; only called on a processor that has SVE.
int SveVectorBits();

// The kernel of one instruction set; the caller checks that the processor has
// it. A set of the other processor family has no kernel: null.
TFloatBatch FloatBatchFor(TInstructionSet Set);
