// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// The answers of batches 0 to KnownAnswerCount - 1 of each checking workload,
// computed once by the plain scalar code of the tests (tests/stress) and kept
// here, so a worker never trusts the processor it tests to say what is right.
// A worker runs its batches round and round through these seeds.
constexpr int KnownAnswerCount = 16;

extern const std::array<std::uint64_t, KnownAnswerCount> IntegerAnswers;
// AVX2, AVX-512, NEON and SVE: one rounding per multiply-add.
extern const std::array<std::uint64_t, KnownAnswerCount> FloatFusedAnswers;
// SSE2: the product rounded, then the sum.
extern const std::array<std::uint64_t, KnownAnswerCount> FloatUnfusedAnswers;
