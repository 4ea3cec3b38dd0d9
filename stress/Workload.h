// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// What a stress worker computes while it runs. Spin is the plain busy loop and
// checks nothing; every other workload checks each result it computes.
enum class TWorkload { wlSpin, wlInteger, wlFloat, wlMemory };
constexpr std::size_t WorkloadCount = 4;
// Every workload, in order.
constexpr std::array<TWorkload, WorkloadCount> AllWorkloads{
    TWorkload::wlSpin, TWorkload::wlInteger, TWorkload::wlFloat, TWorkload::wlMemory};

// The name shown to the user: "Spin", "Integer", "Floating point", "Cache and memory".
const char* WorkloadCaption(TWorkload Workload);
// The short name used on command lines and in reports: spin, integer, float, memory.
const char* WorkloadKey(TWorkload Workload);
std::optional<TWorkload> WorkloadFromKey(std::string_view Key);

// The work one batch does, in the workload's unit: floating-point operations
// (a fused multiply-add counts as two), integer operations, bytes read or
// written. Spin has no batches: its unit is one pass of its loop.
std::uint64_t WorkPerBatch(TWorkload Workload);
// The unit of a rate, with its scale: "GFLOP/s" (1e9), "Gop/s" (1e9),
// "GB/s" (1e9), "M passes/s" (1e6).
const char* RateUnit(TWorkload Workload);
double RateScale(TWorkload Workload);
