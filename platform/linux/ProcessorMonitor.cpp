// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessorMonitor.h"

#include "platform/linux/SysFiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <unistd.h>

using namespace SysFiles;

namespace {

// Describes the machine's processors: their layout, core kinds, load, clock, temperature and
// whether this process may run on them. Sample rebuilds the layout and the sensor list when
// LayoutChanged says so, refreshes the slower values in FLayout on a full sample or a new layout,
// copies FLayout to the snapshot and adds the loads there. Much is tied by position: Clocks,
// FHasCpufreq and FDieIndex follow FLayout, while Sensors and FSensorValues follow FSensors, so
// they must be rebuilt together. Load compares two samples, so the first has none.
constexpr auto CpuFolder = "sys/devices/system/cpu/";
// proc/stat and proc/cpuinfo grow with the processor count; 4 MiB holds
// thousands of processors.
constexpr std::size_t LargeFileLimit = std::size_t{4} * 1024 * 1024;
// A processor list: even 8192 processors listed one by one fit.
constexpr std::size_t ListLimit = std::size_t{64} * 1024;
// What a processor sensor may plausibly read, in thousandths of a degree.
constexpr long long LowestTemp = -100'000;
constexpr long long HighestTemp = 200'000;
// A clock beyond 100 GHz is garbage.
constexpr long long HighestClockKHz = 100'000'000;

std::string CpuPath(int id, const char* leaf) {
    return std::string(CpuFolder) + "cpu" + std::to_string(id) + "/" + leaf;
}

// An unreadable file and a list that ParseCpuList refuses both end as no value.
std::optional<std::vector<int>> ReadCpuList(const std::string& path) {
    const std::optional<std::string> text = ReadText(path);
    return text ? ParseCpuList(*text, TProcessorMonitor::MaxProcessors - 1) : std::nullopt;
}

// This is a binary search, so the ids must be in increasing order.
bool Contains(const std::vector<int>& sorted, int id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// The processors of the core of processor Id. The kernel's list always holds the processor
// itself, so a list without it (an empty one too) is as damaged as a garbled one.
std::optional<std::vector<int>> ReadSiblingList(const std::string& path, int id) {
    std::optional<std::vector<int>> list = ReadCpuList(path);
    if (list && !Contains(*list, id))
        list.reset();
    return list;
}

// Gives -1 for a file without a number, a negative number or one above the limit, which keeps the
// cast to int in range.
int TopologyNumber(const std::string& path) {
    const std::optional<long long> value = ReadInteger(path);
    return value && *value >= 0 && *value <= 0xFFFF'FFFLL ? static_cast<int>(*value) : -1;
}

// The unsigned numbers of one proc/stat line after its name: how many there
// are, the first ones in Fields; 0 on garbage.
template <std::size_t N>
std::size_t StatFields(std::string_view line, std::array<std::uint64_t, N>& fields) {
    std::size_t count = 0;
    // Starting at the first space skips the name. Runs of spaces count as one, so "cpu  10 20 30
    // 40" gives 4.
    std::size_t pos = line.find(' ');
    while (pos != std::string_view::npos && pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        if (pos >= line.size())
            break;
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        std::uint64_t value = 0;
        const auto [ptr, ec] = std::from_chars(line.data() + pos, line.data() + end, value);
        if (ec != std::errc() || ptr != line.data() + end)
            return 0;
        // Numbers beyond N are counted but not stored, so the result can exceed N and callers must
        // clamp it before using it as an index.
        if (count < N)
            fields[count] = value;
        ++count;
        pos = end;
    }
    return count;
}

// The number after Prefix in a name such as "hwmon3", "thermal_zone12" or
// "temp2_input"; -1 when the name is not of that form.
int NumberAfter(std::string_view name, std::string_view prefix, std::string_view suffix = {}) {
    // At least one character must remain between prefix and suffix. For "temp2_input" with "temp"
    // and "_input", 11 - 4 - 6 leaves one character, "2".
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return -1;
    const std::optional<long long> n =
        ParseInteger(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    return n && *n >= 0 && *n < 1'000'000 ? static_cast<int>(*n) : -1;
}

// Folder entries of the form PrefixN, in increasing order of N.
std::vector<std::string> NumberedFolders(const std::string& path, std::string_view prefix) {
    std::vector<std::pair<int, std::string>> numbered;
    for (const std::string& name : FolderNames(path))
        if (const int n = NumberAfter(name, prefix); n >= 0)
            numbered.emplace_back(n, name);
    // Sorted by number, because by name "hwmon10" would come before "hwmon2". FindHwmonSensors and
    // FindThermalZones number packages in this order.
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> names;
    names.reserve(numbered.size());
    for (auto& entry : numbered)
        names.push_back(std::move(entry.second));
    return names;
}

std::string FirstLine(const std::string& path) {
    const std::optional<std::string> text = ReadText(path, 4096);
    if (!text)
        return {};
    // Without a line break find gives npos, and substr then takes the whole text.
    return std::string(Trimmed(std::string_view(*text).substr(0, text->find('\n'))));
}

// A control-group path from proc/self/cgroup, refused when it could lead
// outside the cgroup folder.
bool SafeGroupPath(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.size() > 4096)
        return false;
    std::size_t pos = 0;
    while (pos < path.size()) {
        const std::size_t end = std::min(path.find('/', pos), path.size());
        const std::string_view part = path.substr(pos, end - pos);
        // Whole parts are compared, so "/a/../b" is refused while a group named "a..b" passes.
        if (part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        pos = end + 1;
    }
    return true;
}

} // namespace

// Keeps the files between samples. Online, Present and Stat stay for the monitor's lifetime;
// Clocks is refilled by ReadLayout and Sensors by FindSensors.
struct TProcessorMonitor::RFiles {
    RFiles(const std::string& cpus, const std::string& stat)
        : Online(cpus + "online"), Present(cpus + "present"), Stat(stat) {}
    TOpenFile Online;
    TOpenFile Present;
    TOpenFile Stat;
    std::vector<TOpenFile> Clocks;  // by position in FLayout
    std::vector<TOpenFile> Sensors; // by position in FSensors
};

TProcessorMonitor::TProcessorMonitor(std::string Root) : FRoot(std::move(Root)) {
    if (FRoot.empty() || FRoot.back() != '/')
        FRoot += '/';
    // Made only after FRoot has its final slash, because Path puts FRoot in front of each name.
    FFiles = std::make_unique<RFiles>(Path(CpuFolder), Path("proc/stat"));
}

// Defined here, where RFiles is a complete type, as deleting it requires.
TProcessorMonitor::~TProcessorMonitor() = default;

std::string TProcessorMonitor::Path(const std::string& Relative) const {
    return FRoot + Relative;
}

// The counters of the last sample live in the monitor, not in the snapshot, so the loads cover the
// time since the previous call of either Sample.
RProcessorSnapshot TProcessorMonitor::Sample() {
    RProcessorSnapshot snapshot;
    Sample(snapshot, TSampleKind::skFull);
    return snapshot;
}

void TProcessorMonitor::Sample(RProcessorSnapshot& Snapshot, TSampleKind Kind) {
    const bool relaid = LayoutChanged();
    // A sample of another kind refreshes only the loads and repeats the clocks, temperatures and
    // permissions last read. A new layout needs the full reading in any case, because ReadLayout
    // has just built FLayout without them.
    if (Kind == TSampleKind::skFull || relaid) {
        ReadAllowed();
        ReadClocks(relaid);
        ReadTemperatures();
    }
    // Assigned over the last snapshot's processors, whose memory it reuses.
    Snapshot.Processors = FLayout;
    Snapshot.Hybrid = FHybrid;
    Snapshot.MachineLoad.reset();
    // Loads go into the copy and not into FLayout, so a processor without two usable readings
    // shows no load instead of an old one.
    ReadLoads(Snapshot);
}

// Without Ids every clock is read on a full sample; an empty list watches none. The ids become a
// table of flags: 2 and 5 give six entries with those two set, and ReadClocks takes an id past the
// end as not watched.
void TProcessorMonitor::WatchClocks(const std::optional<std::vector<int>>& Ids) {
    if (!Ids) {
        FClockWatched.reset();
        return;
    }
    FClockWatched.emplace();
    for (const int id : *Ids) {
        if (id < 0 || id >= MaxProcessors)
            continue;
        if (FClockWatched->size() <= static_cast<std::size_t>(id))
            FClockWatched->resize(static_cast<std::size_t>(id) + 1);
        (*FClockWatched)[static_cast<std::size_t>(id)] = true;
    }
}

// Decides in two steps whether the layout must be read again. When both texts equal the last ones,
// nothing is parsed; otherwise the parsed lists are compared, so a text that differs only in its
// form does not cause a new layout. FLayoutRead being false overrules both steps, which covers the
// first sample and a sensor that vanished.
bool TProcessorMonitor::LayoutChanged() {
    FFiles->Online.Renew();
    FFiles->Present.Renew();
    const std::optional<std::string_view> onlineText = FFiles->Online.ReadText(ListLimit);
    const std::optional<std::string_view> presentText = FFiles->Present.ReadText(ListLimit);
    // Without a present list the folders count, which may change unseen.
    if (FLayoutRead && presentText && presentText == FPresentText && onlineText == FOnlineText)
        return false;
    // The texts are kept even when the layout turns out to be the same, so that the next sample
    // can take the short way out.
    FOnlineText = onlineText;
    FPresentText = presentText;
    const std::optional<std::vector<int>> online =
        onlineText ? ParseCpuList(*onlineText, MaxProcessors - 1) : std::nullopt;
    std::optional<std::vector<int>> present =
        presentText ? ParseCpuList(*presentText, MaxProcessors - 1) : std::nullopt;
    // Without a present list, every processor that is online or has a folder. The boot
    // processor is always present, so an empty list is a damaged one.
    if (!present || present->empty()) {
        // A set leaves the ids sorted and unique, as the comparison with FPresent and the search
        // in Contains need.
        std::set<int> ids;
        if (online)
            ids.insert(online->begin(), online->end());
        // Names such as "cpufreq" and "cpuidle" share the prefix but carry no number, so
        // NumberAfter drops them.
        for (const std::string& name : FolderNames(Path(CpuFolder)))
            if (const int id = NumberAfter(name, "cpu"); id >= 0 && id < MaxProcessors)
                ids.insert(id);
        present = std::vector<int>(ids.begin(), ids.end());
    }
    // Without an online list, a processor counts as online.
    const std::vector<int> onlineIds = online ? *online : *present;
    if (FLayoutRead && *present == FPresent && onlineIds == FOnline)
        return false;
    ReadLayout(*present, onlineIds);
    return true;
}

// Rebuilds FLayout and what is tied to it. The processors end up in increasing order of id, but a
// position is not an id: with processors 0 and 2, id 2 is at position 1. ReadKinds and NumberDies
// compare processors with each other, so they must run after the loop has added them all.
void TProcessorMonitor::ReadLayout(const std::vector<int>& Present,
                                   const std::vector<int>& Online) {
    FLayoutRead = true;
    FPresent = Present;
    FOnline = Online;
    FLayout.clear();
    FHasCpufreq.clear();
    FFiles->Clocks.clear();
    // Online processors missing from the present list still exist.
    std::set<int> ids(Present.begin(), Present.end());
    ids.insert(Online.begin(), Online.end());
    for (const int id : ids) {
        RProcessorInfo info;
        info.Id = id;
        info.Online = Contains(Online, id);
        if (info.Online)
            ReadTopology(info);
        // An offline processor gets an entry too, with an empty path, so that Clocks stays in step
        // with FLayout.
        FFiles->Clocks.emplace_back(info.Online ? Path(CpuPath(id, "cpufreq/scaling_cur_freq"))
                                                : std::string());
        FHasCpufreq.push_back(FFiles->Clocks.back().IsOpen());
        FLayout.push_back(std::move(info));
    }
    ReadKinds();
    NumberDies();
    FindSensors();
}

void TProcessorMonitor::ReadTopology(RProcessorInfo& Info) const {
    Info.Package = TopologyNumber(Path(CpuPath(Info.Id, "topology/physical_package_id")));
    Info.Die = TopologyNumber(Path(CpuPath(Info.Id, "topology/die_id")));
    Info.Core = TopologyNumber(Path(CpuPath(Info.Id, "topology/core_id")));
    // x86 kernels write 65535 for a cluster they do not know, arm64 ones -1.
    Info.Cluster = TopologyNumber(Path(CpuPath(Info.Id, "topology/cluster_id")));
    // An unknown cluster takes the package number, as if the whole package were one cluster.
    if (Info.Cluster < 0 || Info.Cluster == 0xFFFF)
        Info.Cluster = Info.Package;
    // core_cpus_list is the newer name of thread_siblings_list.
    std::optional<std::vector<int>> siblings =
        ReadSiblingList(Path(CpuPath(Info.Id, "topology/core_cpus_list")), Info.Id);
    // The older file is tried both when the newer one is missing and when its list is damaged.
    if (!siblings)
        siblings =
            ReadSiblingList(Path(CpuPath(Info.Id, "topology/thread_siblings_list")), Info.Id);
    // The processor itself is left out: for processor 0 the list "0,4" gives the single sibling 4.
    if (siblings)
        for (const int id : *siblings)
            if (id != Info.Id)
                Info.Siblings.push_back(id);
}

void TProcessorMonitor::ReadKinds() {
    FHybrid = false;
    const std::optional<std::vector<int>> performance =
        ReadCpuList(Path("sys/devices/cpu_core/cpus"));
    const std::optional<std::vector<int>> efficiency =
        ReadCpuList(Path("sys/devices/cpu_atom/cpus"));
    // Both lists must name processors, since one kind alone does not make a hybrid machine. A
    // processor in neither list keeps the kind it had.
    if (performance && efficiency && !performance->empty() && !efficiency->empty()) {
        for (RProcessorInfo& info : FLayout) {
            if (Contains(*performance, info.Id))
                info.Kind = TCoreKind::ckPerformance;
            else if (Contains(*efficiency, info.Id))
                info.Kind = TCoreKind::ckEfficiency;
        }
        FHybrid = true;
        return;
    }
    // Else the relative capacities: the upper half of the range is fast.
    std::vector<std::pair<RProcessorInfo*, long long>> capacities;
    // The pairs point into FLayout, so FLayout must not grow or shrink until the kinds are set.
    // Offline processors have no part in the range.
    for (RProcessorInfo& info : FLayout)
        if (const std::optional<long long> c = ReadInteger(Path(CpuPath(info.Id, "cpu_capacity")));
            info.Online && c && *c > 0)
            capacities.emplace_back(&info, *c);
    if (capacities.empty())
        return;
    const auto [low, high] =
        std::minmax_element(capacities.begin(), capacities.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    // Equal capacities mean a single kind of core, so no kind is set and FHybrid stays false.
    if (low->second == high->second)
        return;
    // Capacities of 446, 871 and 1024 give a middle of 735, so 446 counts as efficiency and the
    // other two as performance.
    const long long middle = (low->second + high->second) / 2;
    for (auto& [info, capacity] : capacities)
        info->Kind = capacity > middle ? TCoreKind::ckPerformance : TCoreKind::ckEfficiency;
    FHybrid = true;
}

void TProcessorMonitor::NumberDies() {
    // Dies are numbered within their package in the order of their ids.
    std::map<int, std::vector<int>> diesOfPackage;
    for (const RProcessorInfo& info : FLayout)
        if (info.Die >= 0)
            diesOfPackage[info.Package].push_back(info.Die);
    for (auto& [package, dies] : diesOfPackage) {
        std::sort(dies.begin(), dies.end());
        // The function unique drops only neighbouring duplicates, which is why the ids are sorted
        // first.
        dies.erase(std::unique(dies.begin(), dies.end()), dies.end());
    }
    FDieIndex.clear();
    for (const RProcessorInfo& info : FLayout) {
        const std::vector<int>& dies = diesOfPackage[info.Package];
        const auto at = std::find(dies.begin(), dies.end(), info.Die);
        // Die ids 0 and 4 of one package become 0 and 1, which FindHwmonSensors uses for its Tccd
        // sensors too. In a package with a single die the index is -1, so no die sensor matches
        // and the package's sensor applies.
        FDieIndex.push_back(
            dies.size() > 1 && at != dies.end() ? static_cast<int>(at - dies.begin()) : -1);
    }
}

// The order matters: FindThermalZones looks at what FindHwmonSensors added to FSensors. Files and
// values are sized last, from the finished list, so that ReadTemperatures can use one index for
// all three.
void TProcessorMonitor::FindSensors() {
    FSensors.clear();
    FindHwmonSensors();
    FindThermalZones();
    FFiles->Sensors.clear();
    for (const RSensor& sensor : FSensors)
        FFiles->Sensors.emplace_back(sensor.Path);
    FSensorValues.assign(FSensors.size(), std::nullopt);
}

void TProcessorMonitor::FindHwmonSensors() {
    const std::string folder = Path("sys/class/hwmon/");
    std::map<std::string, int> devicesOfName; // how many devices of a driver came before
    for (const std::string& device : NumberedFolders(folder, "hwmon")) {
        const std::string base = folder + device + "/";
        const std::string name = FirstLine(base + "name");
        const bool coretemp = name == "coretemp";
        const bool amd = name == "k10temp" || name == "zenpower";
        // Other drivers count when their name contains "cpu". Nothing tells which package they
        // measure, so their sensors later get package -1, the whole machine.
        const bool otherCpu = !coretemp && !amd && name.find("cpu") != std::string::npos;
        if (!coretemp && !amd && !otherCpu)
            continue;
        // Devices of one driver stand for the packages in order, unless a
        // label names the package.
        int package = devicesOfName[name]++;
        // Sensors are collected first and get their package after the loop, because the label that
        // names the package may come after those of the cores.
        std::vector<RSensor> found;
        bool haveTdie = false;
        for (const std::string& file : FolderNames(base)) {
            const int index = NumberAfter(file, "temp", "_input");
            if (index < 0)
                continue;
            const std::string label = FirstLine(base + "temp" + std::to_string(index) + "_label");
            RSensor sensor{base + file};
            int n = -1;
            if (coretemp && (n = NumberAfter(label, "Package id ")) >= 0) {
                package = n;
            } else if (coretemp && (n = NumberAfter(label, "Core ")) >= 0) {
                // This is the kernel's core id, the same number that ReadTopology puts in Core,
                // and not a processor id.
                sensor.Core = n;
            } else if (amd && (n = NumberAfter(label, "Tccd")) >= 1) {
                // Tccd labels count from 1 and die indexes from 0, so "Tccd1" belongs to die 0.
                sensor.Die = n - 1;
            } else if (amd && (label == "Tdie" || label == "Tctl")) {
                // Tctl may carry an offset for fan control; Tdie is the real one.
                if (label == "Tctl" && haveTdie)
                    continue;
                if (label == "Tdie") {
                    haveTdie = true;
                    // Removes a Tctl found earlier; together with the test above, Tdie wins in
                    // either order. Tccd sensors have a die and stay.
                    std::erase_if(found, [](const RSensor& s) { return s.Die < 0 && s.Core < 0; });
                }
            } else if (!otherCpu) {
                // Sensors of the known drivers with any other label are dropped, while those of
                // other drivers are kept whatever their label.
                continue;
            }
            found.push_back(std::move(sensor));
        }
        for (RSensor& sensor : found) {
            sensor.Package = otherCpu ? -1 : package;
            FSensors.push_back(std::move(sensor));
        }
    }
}

void TProcessorMonitor::FindThermalZones() {
    // Thermal zones only where hwmon told nothing about the processors.
    if (!FSensors.empty())
        return;
    const std::string folder = Path("sys/class/thermal/");
    int packages = 0;
    std::vector<RSensor> machine;
    for (const std::string& zone : NumberedFolders(folder, "thermal_zone")) {
        const std::string base = folder + zone + "/";
        const std::string type = FirstLine(base + "type");
        if (type == "x86_pkg_temp")
            FSensors.push_back(RSensor{base + "temp", packages++});
        else if (type.find("cpu") != std::string::npos || type.find("soc") != std::string::npos)
            machine.push_back(RSensor{base + "temp"});
    }
    // Without a package zone, the lowest-numbered of the general zones alone stands for the
    // machine.
    if (FSensors.empty() && !machine.empty())
        FSensors.push_back(machine.front());
}

void TProcessorMonitor::ReadAllowed() {
    std::optional<std::vector<int>> affinity;
    if (const std::optional<std::string> status = ReadText(Path("proc/self/status"))) {
        constexpr std::string_view key = "Cpus_allowed_list:";
        if (const std::size_t at = status->find(key); at != std::string::npos) {
            const std::size_t start = at + key.size();
            // On a last line without a line break find gives npos, and the minimum turns that into
            // the end of the text.
            const std::size_t end = std::min(status->find('\n', start), status->size());
            affinity = ParseCpuList(std::string_view(*status).substr(start, end - start),
                                    MaxProcessors - 1);
        }
    }
    const std::vector<int> cpuset = CpusetCpus();
    for (RProcessorInfo& info : FLayout) {
        // A list that is missing or cannot be parsed counts as no restriction, here as for the
        // cpuset below.
        info.InAffinity = !affinity || Contains(*affinity, info.Id);
        info.InCpuset = cpuset.empty() || Contains(cpuset, info.Id);
    }
}

std::vector<int> TProcessorMonitor::CpusetCpus() const {
    const std::optional<std::string> groups = ReadText(Path("proc/self/cgroup"));
    if (!groups)
        return {};
    // "N:...cpuset...:/path" is the old cpuset hierarchy, "0::/path" the
    // unified one; the first that names a set holds.
    std::string_view text = *groups;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text = end < text.size() ? text.substr(end + 1) : std::string_view();
        const std::size_t first = line.find(':');
        // The search starts after the first colon. In "4:cpuset:/box" the colons at 1 and 8
        // enclose the controllers "cpuset" and leave the group "/box"; in "0::/box" the
        // controllers are empty.
        const std::size_t second = line.find(':', first == std::string_view::npos ? 0 : first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view group = line.substr(second + 1);
        std::vector<int> cpus;
        if (line.substr(0, first) == "0" && controllers.empty())
            cpus = GroupCpus("sys/fs/cgroup", "cpuset.cpus.effective", group);
        else if (controllers.find("cpuset") != std::string_view::npos)
            cpus = GroupCpus("sys/fs/cgroup/cpuset", "cpuset.effective_cpus", group);
        // An empty result does not end the search, so a later line for the other hierarchy still
        // gets its turn.
        if (!cpus.empty())
            return cpus;
    }
    return {};
}

std::vector<int> TProcessorMonitor::GroupCpus(const std::string& Folder, const std::string& Leaf,
                                              std::string_view Group) const {
    if (!SafeGroupPath(Group))
        return {};
    // A group without its own cpuset file takes its parent's.
    std::string path(Group);
    for (;;) {
        // The root group becomes an empty string, so that the path does not get a double slash.
        // "/a/b" is tried as "/a/b", then "/a", then the root, after which the search ends.
        const std::string dir = path == "/" ? std::string() : path;
        if (const std::optional<std::vector<int>> cpus =
                ReadCpuList(Path(Folder + dir + "/" + Leaf));
            cpus && !cpus->empty())
            return *cpus;
        if (dir.empty())
            return {};
        // Cuts off the last part. For "/a" the slash is at 0, and the minimum length of 1 keeps
        // "/", so the root is still tried.
        path.resize(std::max<std::size_t>(path.rfind('/'), 1));
    }
}

void TProcessorMonitor::ReadLoads(RProcessorSnapshot& Snapshot) {
    // The last sample's counters become the earlier ones; this sample's are
    // read into the buffer of the one before.
    std::swap(FTicks, FLastTicks);
    // The swapped-in buffer holds counters from two samples ago. Clearing them also clears Seen,
    // so a processor missing from this reading is not taken for a current one.
    std::fill(FTicks.begin(), FTicks.end(), RTicks{});
    RTicks machine;
    FFiles->Stat.Renew();
    const std::optional<std::string_view> text =
        FFiles->Stat.ReadLeadingLines("cpu", LargeFileLimit);
    // When the file cannot be read there are no lines, so this sample gives no loads.
    std::string_view rest = text.value_or(std::string_view());
    std::array<std::uint64_t, 8> f{};
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        const std::size_t space = line.find(' ');
        // user nice system idle [iowait irq softirq steal [guest guest_nice]]
        const std::size_t count = StatFields(line, f);
        if (space == std::string_view::npos || count < 4)
            continue;
        // The array is shared by all lines, so the fields a short line lacks are zeroed; otherwise
        // they would keep the numbers of the line before.
        std::fill(f.begin() + static_cast<std::ptrdiff_t>(std::min(count, f.size())), f.end(), 0);
        RTicks t;
        // Guest time is not added, because the kernel already counts it in user and nice. Idle and
        // iowait, fields 3 and 4, count only toward the total.
        t.Busy = f[0] + f[1] + f[2] + f[5] + f[6] + f[7];
        t.Total = t.Busy + f[3] + f[4];
        t.Seen = true;
        const std::string_view name = line.substr(0, space);
        if (name == "cpu") {
            machine = t;
        } else if (const int id = NumberAfter(name, "cpu"); id >= 0 && id < MaxProcessors) {
            // The table grows to the highest id seen, so FTicks and FLastTicks can differ in size;
            // the function seen below checks the bounds of each.
            if (FTicks.size() <= static_cast<std::size_t>(id))
                FTicks.resize(static_cast<std::size_t>(id) + 1);
            FTicks[static_cast<std::size_t>(id)] = t;
        }
    }
    const auto share = [](const RTicks& before, const RTicks& after) -> std::optional<double> {
        // Counters that stood still or went back give no load, which also rules out a division by
        // zero and unsigned underflow. Busy going from 100 to 130 while Total goes from 400 to 500
        // gives 30 / 100 = 0.3.
        if (after.Total <= before.Total || after.Busy < before.Busy ||
            after.Busy - before.Busy > after.Total - before.Total)
            return std::nullopt;
        return static_cast<double>(after.Busy - before.Busy) /
               static_cast<double>(after.Total - before.Total);
    };
    const auto seen = [](const std::vector<RTicks>& ticks, int id) {
        return static_cast<std::size_t>(id) < ticks.size() &&
               ticks[static_cast<std::size_t>(id)].Seen;
    };
    for (RProcessorInfo& info : Snapshot.Processors)
        if (info.Online && seen(FTicks, info.Id) && seen(FLastTicks, info.Id))
            info.Load = share(FLastTicks[static_cast<std::size_t>(info.Id)],
                              FTicks[static_cast<std::size_t>(info.Id)]);
    if (machine.Seen && FLastMachine.Seen)
        Snapshot.MachineLoad = share(FLastMachine, machine);
    // Stored even when this reading failed. Seen is then false, so the next sample has no machine
    // load either and starts afresh from its own counters.
    FLastMachine = machine;
}

void TProcessorMonitor::ReadClocks(bool All) {
    const auto watched = [this, All](int id) {
        return All || !FClockWatched ||
               (static_cast<std::size_t>(id) < FClockWatched->size() &&
                (*FClockWatched)[static_cast<std::size_t>(id)]);
    };
    bool needCpuinfo = false;
    for (std::size_t i = 0; i < FLayout.size(); ++i) {
        RProcessorInfo& info = FLayout[i];
        if (!info.Online)
            continue;
        // Decided when the layout was read, not at each sample. The watch list has no say here,
        // because a single reading of proc/cpuinfo serves all these processors.
        if (!FHasCpufreq[i]) {
            info.ClockKHz.reset();
            needCpuinfo = true;
            continue;
        }
        // A processor not watched keeps the clock last read.
        if (!watched(info.Id))
            continue;
        // Cleared only after the watch test, so a watched processor whose reading fails shows no
        // clock instead of an old one.
        info.ClockKHz.reset();
        // One file per processor: no status call to see whether it was
        // replaced; a clock file that fails is opened again next time.
        TOpenFile& file = FFiles->Clocks[i];
        if (!file.IsOpen())
            file.Renew();
        const std::optional<long long> khz = file.ReadInteger();
        // The upper limit also keeps the cast to int in range.
        if (khz && *khz > 0 && *khz <= HighestClockKHz)
            info.ClockKHz = static_cast<int>(*khz);
    }
    if (!needCpuinfo)
        return;
    const std::optional<std::string> text = ReadText(Path("proc/cpuinfo"), LargeFileLimit);
    if (!text)
        return;
    // Blocks of "key<tabs>: value" lines, each starting with "processor".
    int current = -1;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (key == "processor") {
            const std::optional<long long> id = ParseInteger(value);
            // A damaged id gives -1, so the clock lines that follow are ignored until the next
            // "processor" line.
            current = id && *id >= 0 && *id < MaxProcessors ? static_cast<int>(*id) : -1;
        } else if (key == "cpu MHz" && current >= 0) {
            double mhz = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), mhz);
            // The whole value must be a number, and the negated comparison refuses a NaN as well.
            if (ec != std::errc() || ptr != value.data() + value.size() || !(mhz > 0) ||
                mhz * 1000 > HighestClockKHz)
                continue;
            // The id must be searched for, since a position in FLayout is not an id. A value of
            // 3400.123 MHz is stored as 3400123 kHz.
            for (std::size_t i = 0; i < FLayout.size(); ++i)
                if (FLayout[i].Id == current && FLayout[i].Online && !FHasCpufreq[i])
                    FLayout[i].ClockKHz = static_cast<int>(std::lround(mhz * 1000));
        }
    }
}

void TProcessorMonitor::ReadTemperatures() {
    // The reading of each sensor; a sensor that cannot be read any more sends
    // the monitor looking for sensors again at the next sample.
    for (std::size_t i = 0; i < FSensors.size(); ++i) {
        TOpenFile& file = FFiles->Sensors[i];
        file.Renew();
        const std::optional<long long> v = file.ReadInteger();
        // Only a file that is gone clears FLayoutRead, which makes LayoutChanged report a new
        // layout and so runs FindSensors again. A sensor whose file still exists but cannot be
        // read just has no value this time.
        if (!v && access(file.Path().c_str(), F_OK) != 0)
            FLayoutRead = false;
        FSensorValues[i] = v && *v > LowestTemp && *v <= HighestTemp
                               ? std::optional<int>(static_cast<int>(*v))
                               : std::nullopt;
    }
    for (std::size_t p = 0; p < FLayout.size(); ++p) {
        RProcessorInfo& info = FLayout[p];
        info.TempMilliC.reset();
        if (!info.Online)
            continue;
        // The closest sensor wins: the core's, its die's, its package's, the machine's.
        int best = 0;
        // Each usable sensor gets a rank, and the highest wins whatever the order. With 60000 from
        // the package sensor and 55000 from the processor's own core, the ranks are 2 and 4, so
        // the processor gets 55000.
        for (std::size_t i = 0; i < FSensors.size(); ++i) {
            const RSensor& s = FSensors[i];
            if (!FSensorValues[i])
                continue;
            int rank = 0;
            // A sensor without a package fits every processor, but at the lowest rank. A processor
            // whose package is unknown accepts the sensors of package 0 and no other package.
            if (s.Package < 0) {
                rank = 1;
            } else if (s.Package != info.Package && !(info.Package < 0 && s.Package == 0)) {
                continue;
            } else if (s.Core >= 0) {
                // The sensor of another core gets 0, which can never exceed best, so it is passed
                // over.
                rank = s.Core == info.Core ? 4 : 0;
            } else if (s.Die >= 0) {
                rank = FDieIndex[p] == s.Die ? 3 : 0;
            } else {
                rank = 2;
            }
            // The comparison is strict, so the first of several sensors of equal rank stays.
            if (rank > best) {
                best = rank;
                info.TempMilliC = FSensorValues[i];
            }
        }
    }
}
