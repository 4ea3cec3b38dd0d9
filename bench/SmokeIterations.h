// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>

// The iterations of a benchmark that fixes its own count: Count, or a single
// one in a smoke pass (PYRO_BENCH_SMOKE set), which only shows that every
// benchmark still builds, runs and reports no error.
inline benchmark::IterationCount SmokeIterations(benchmark::IterationCount Count) {
    return std::getenv("PYRO_BENCH_SMOKE") ? 1 : Count;
}
