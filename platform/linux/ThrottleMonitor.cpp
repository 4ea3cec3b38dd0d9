// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ThrottleMonitor.h"

#include "platform/ProcessorMonitor.h"
#include "platform/linux/CounterFile.h"
#include "platform/linux/SysFiles.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace SysFiles;

namespace {

// Counts how often and for how long processors and packages were throttled, from the counter files
// under the system's cpu folder. Start lists the processors, opens their counters and those of
// each package, and takes a first sample; each later Sample reads the counters again and stores
// what Change gives. FProcessors runs parallel to FProcessorCounters, and FPackages to
// FPackageCounters, so entries of a pair must be added together. State judges by the latest
// sample.
constexpr auto ThrottleCpuFolder = "sys/devices/system/cpu/";

// The processor id of a folder named cpuN; none for other names.
std::optional<int> ProcessorId(const std::string& name) {
    // The size test comes first so that name[3] exists. Folders such as cpufreq and cpuidle share
    // the prefix and fail the digit test.
    if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0 || name[3] < '0' || name[3] > '9')
        return std::nullopt;
    // "cpu12" leaves "12" to parse. The range is checked on the long long, before it is narrowed
    // to int.
    const std::optional<long long> id = ParseInteger(std::string_view(name).substr(3));
    if (!id || *id < 0 || *id >= TProcessorMonitor::MaxProcessors)
        return std::nullopt;
    return static_cast<int>(*id);
}

} // namespace

struct TThrottleMonitor::RCounters {
    TCounterFile Count;
    TCounterFile Milliseconds;
};

// ThrottleCpuFolder has no leading slash, so the root must end in one. An empty root stays empty,
// which makes the paths relative to the current folder.
TThrottleMonitor::TThrottleMonitor(std::string Root) : FRoot(std::move(Root)) {
    if (!FRoot.empty() && FRoot.back() != '/')
        FRoot += '/';
}

// Defaulted here because RCounters is only complete in this file, and destroying the vectors of it
// needs the whole type.
TThrottleMonitor::~TThrottleMonitor() = default;

void TThrottleMonitor::Start() {
    FProcessors.clear();
    FPackages.clear();
    FProcessorCounters.clear();
    FPackageCounters.clear();
    std::vector<int> ids;
    for (const std::string& name : FolderNames(FRoot + ThrottleCpuFolder))
        if (const std::optional<int> id = ProcessorId(name))
            ids.push_back(*id);
    std::sort(ids.begin(), ids.end());         // cpu10 sorts before cpu2 by name
    std::map<int, std::string> packageFolders; // the first processor of each package
    for (const int id : ids) {
        const std::string folder = FRoot + ThrottleCpuFolder + "cpu" + std::to_string(id) + "/";
        const std::string throttle = folder + "thermal_throttle/";
        RCounters core{TCounterFile(throttle + "core_throttle_count"),
                       TCounterFile(throttle + "core_throttle_total_time_ms")};
        // The count file decides whether a processor is listed; a time file that does not open
        // does not exclude it.
        if (!core.Count.IsOpen())
            continue;
        FProcessors.push_back({id, {}, {}});
        FProcessorCounters.push_back(std::move(core));
        const std::optional<long long> package =
            ReadInteger(folder + "topology/physical_package_id");
        // emplace keeps an entry that is already there, so with ascending ids cpu0 and cpu1 of
        // package 0 leave cpu0's folder. Without a usable package number the processor itself
        // stays listed.
        if (package && *package >= 0 && *package < TProcessorMonitor::MaxProcessors)
            packageFolders.emplace(static_cast<int>(*package), throttle);
    }
    for (const auto& [package, throttle] : packageFolders) {
        RCounters counters{TCounterFile(throttle + "package_throttle_count"),
                           TCounterFile(throttle + "package_throttle_total_time_ms")};
        if (!counters.Count.IsOpen())
            continue;
        FPackages.push_back({package, {}, {}});
        FPackageCounters.push_back(std::move(counters));
    }
    Sample();
}

void TThrottleMonitor::Read(std::vector<RCounters>& Counters, std::vector<RThrottle>& Throttles) {
    for (std::size_t i = 0; i < Counters.size(); ++i) {
        Counters[i].Count.Read();
        Counters[i].Milliseconds.Read();
        Throttles[i].Count = Counters[i].Count.Change();
        Throttles[i].Milliseconds = Counters[i].Milliseconds.Change();
    }
}

void TThrottleMonitor::Sample() {
    Read(FProcessorCounters, FProcessors);
    Read(FPackageCounters, FPackages);
}

// A count of 0 is still a reading, as the test is whether a count is present. Packages play no
// part.
TSourceState TThrottleMonitor::State() const {
    if (FProcessors.empty())
        return TSourceState::ssAbsent;
    for (const RThrottle& throttle : FProcessors)
        if (throttle.Count)
            return TSourceState::ssRead;
    return TSourceState::ssUnreadable;
}
