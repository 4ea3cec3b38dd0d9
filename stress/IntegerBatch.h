// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>

// One batch of the integer workload: IntegerLanes independent 64-bit states,
// each taken IntegerSteps times through IntegerStep (multiply, shifts, a
// data-dependent branch), folded into one checksum. The lanes run side by side
// so the processor's integer units work in parallel; the seed picks the
// starting states.
constexpr int IntegerLanes = 4;
constexpr int IntegerSteps = 4096;
// The arithmetic of one IntegerStep, as a rate counts it: shift, xor,
// multiply, then shift and xor or rotate and add (the branch not counted).
constexpr int IntegerOpsPerStep = 5;

inline std::uint64_t IntegerStart(int Seed, int Lane) {
    return static_cast<std::uint64_t>(Seed + 1) * 0x9E3779B97F4A7C15ULL +
           static_cast<std::uint64_t>(Lane) * 0xD1B54A32D192ED03ULL;
}

inline std::uint64_t IntegerStep(std::uint64_t x) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ULL;
    if (x >> 63)
        x += std::rotl(x, 17);
    else
        x ^= x >> 11;
    return x;
}

std::uint64_t IntegerBatch(int Seed);
