#include "stress/Workload.h"

#include <array>

namespace {
struct RNames {
    TWorkload Workload;
    const char* Caption;
    const char* Key;
};
constexpr std::array<RNames, 4> Names{{{TWorkload::wlSpin, "Spin", "spin"},
                                       {TWorkload::wlInteger, "Integer", "integer"},
                                       {TWorkload::wlFloat, "Floating point", "float"},
                                       {TWorkload::wlMemory, "Cache and memory", "memory"}}};
} // namespace

const char* WorkloadCaption(TWorkload Workload) {
    return Names[static_cast<std::size_t>(Workload)].Caption;
}

const char* WorkloadKey(TWorkload Workload) {
    return Names[static_cast<std::size_t>(Workload)].Key;
}

std::optional<TWorkload> WorkloadFromKey(std::string_view Key) {
    for (const RNames& names : Names)
        if (Key == names.Key)
            return names.Workload;
    return std::nullopt;
}
