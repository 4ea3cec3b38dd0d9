// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/Workload.h"

#include "stress/FloatBatch.h"
#include "stress/IntegerBatch.h"
#include "stress/MemoryWorkload.h"

#include <array>

namespace {
// Gives each workload its names, rate unit, scale and work per batch. The lookups by workload
// index Names with the enum's value, so its rows must stay in TWorkload's order; WorkloadFromKey
// searches the keys instead.
struct RNames {
    TWorkload Workload;
    const char* Caption;
    const char* Key;
    const char* Unit;
    double Scale;
};
constexpr std::array<RNames, WorkloadCount> Names{
    {{TWorkload::wlSpin, "Spin", "spin", "M passes/s", 1e6},
     {TWorkload::wlInteger, "Integer", "integer", "Gop/s", 1e9},
     {TWorkload::wlFloat, "Floating point", "float", "GFLOP/s", 1e9},
     {TWorkload::wlMemory, "Cache and memory", "memory", "GB/s", 1e9}}};
} // namespace

const char* WorkloadCaption(TWorkload Workload) {
    return Names[static_cast<std::size_t>(Workload)].Caption;
}

const char* WorkloadKey(TWorkload Workload) {
    return Names[static_cast<std::size_t>(Workload)].Key;
}

// The match is exact, case included; an unknown key gives nullopt.
std::optional<TWorkload> WorkloadFromKey(std::string_view Key) {
    for (const RNames& names : Names)
        if (Key == names.Key)
            return names.Workload;
    return std::nullopt;
}

std::uint64_t WorkPerBatch(TWorkload Workload) {
    switch (Workload) {
    case TWorkload::wlInteger:
        // The first factor is 64 bits wide, so the product is not computed in int.
        return std::uint64_t{IntegerLanes} * IntegerSteps * IntegerOpsPerStep;
    case TWorkload::wlFloat:
        return std::uint64_t{2} * FloatValues * FloatSteps;
    case TWorkload::wlMemory:
        // 8192 words of 8 bytes make 65536 bytes.
        return TMemoryWorkload::BlockWords * sizeof(std::uint64_t);
    case TWorkload::wlSpin:
        break;
    }
    // One pass; Spin adds its passes to Work itself, without calling this.
    return 1;
}

const char* RateUnit(TWorkload Workload) {
    return Names[static_cast<std::size_t>(Workload)].Unit;
}

double RateScale(TWorkload Workload) {
    return Names[static_cast<std::size_t>(Workload)].Scale;
}
