// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PowerMonitor.h"

#include "platform/linux/SysFiles.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

using namespace SysFiles;

namespace {

// Measures power draw in watts, from the powercap energy counters of the processor packages or,
// where no package domain is found, from hwmon power sensors. Start fills FPackages and FSources
// in step, index by index, and takes the first sample; each later Sample updates Watts for the
// same entries. An energy counter gives power only as the difference of two samples over the time
// between them, so its first reading yields none, while a hwmon sensor states its power directly.
constexpr auto PowercapFolder = "sys/class/powercap/";
constexpr auto HwmonFolder = "sys/class/hwmon/";
constexpr std::size_t NameLimit = 256;
// What a package may plausibly draw, in microwatts: up to 10 kW.
constexpr long long HighestMicrowatts = 10'000'000'000LL;

// A file that cannot be read gives an empty name, which the callers take as no package or no
// label.
std::string ReadName(const std::string& path) {
    const std::optional<std::string> text = ReadText(path, NameLimit);
    return text ? std::string(Trimmed(*text)) : std::string();
}

// The package number of a powercap domain named "package-N"; none otherwise.
std::optional<int> PackageOfDomain(const std::string& name) {
    constexpr std::string_view prefix = "package-";
    // Parts of a package, such as "core" or "dram", have domains of their own; without the prefix
    // they are left out, so their energy is not counted beside the package's.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::optional<long long> n = ParseInteger(std::string_view(name).substr(prefix.size()));
    if (!n || *n < 0 || *n > 0xFFFF)
        return std::nullopt;
    return static_cast<int>(*n);
}

// "power1_input" or "power1_average": a sensor's power in microwatts.
bool IsPowerFile(const std::string& name) {
    const std::size_t underscore = name.find('_');
    // In "power1_input" the underscore is at 6 and the number is the one character at 5; in
    // "power_input" it is at 5, which leaves no number.
    if (name.compare(0, 5, "power") != 0 || underscore == std::string::npos || underscore == 5)
        return false;
    const std::string_view leaf = std::string_view(name).substr(underscore + 1);
    return (leaf == "input" || leaf == "average") &&
           ParseInteger(std::string_view(name).substr(5, underscore - 5)).value_or(-1) >= 0;
}

// The power from two readings of an energy counter that wraps to zero past
// Range; none when the readings make no sense.
std::optional<double> Watts(std::uint64_t last, std::uint64_t now, std::uint64_t range,
                            double seconds) {
    // A counter that went back is a wrap only if the range lies above the last reading; otherwise
    // range - last would underflow.
    if (now < last && range <= last)
        return std::nullopt;
    // With a range of 1000, a last reading of 990 and a new one of 20, the energy used is 1000 -
    // 990 + 20 = 30 microjoules.
    const std::uint64_t used = now >= last ? now - last : range - last + now;
    const double watts = static_cast<double>(used) / 1e6 / seconds;
    return watts * 1e6 <= static_cast<double>(HighestMicrowatts) ? std::optional<double>(watts)
                                                                 : std::nullopt;
}

} // namespace

struct TPowerMonitor::RSource {
    TOpenFile File;
    bool IsEnergy = false;   // an energy counter, else a power reading
    std::uint64_t Range = 0; // where an energy counter wraps to zero
    std::optional<std::uint64_t> LastEnergy;
    std::chrono::nanoseconds LastTime{};
};

TPowerMonitor::TPowerMonitor(std::string Root) : FRoot(std::move(Root)) {
    if (!FRoot.empty() && FRoot.back() != '/')
        FRoot += '/';
}

TPowerMonitor::~TPowerMonitor() = default;

void TPowerMonitor::Start(std::chrono::nanoseconds Now) {
    FProblem.clear();
    FPackages.clear();
    FSources.clear();
    FindPowercap();
    if (FPackages.empty())
        FindHwmon();
    Sample(Now);
}

// One domain per package: a package may show as more than one control type
// (the register interface and the memory-mapped one), which count the same.
void TPowerMonitor::FindPowercap() {
    const std::string root = FRoot + PowercapFolder;
    std::map<int, std::string> domains;
    for (const std::string& folder : FolderNames(root)) {
        const std::optional<int> package = PackageOfDomain(ReadName(root + folder + "/name"));
        // A folder already chosen gives way only if its name contains "mmio", so the register
        // interface wins whichever of the two is listed first.
        if (package &&
            (!domains.count(*package) || domains[*package].find("mmio") != std::string::npos))
            domains[*package] = folder;
    }
    for (const auto& [package, folder] : domains) {
        const std::string path = root + folder + "/";
        RSource source{TOpenFile(path + "energy_uj"), true, 0, std::nullopt, {}};
        // Copied at once, before a later call can change errno.
        const int error = errno;
        if (!source.File.IsOpen() && FProblem.empty())
            FProblem = std::string("package power not readable: ") + std::strerror(error) +
                       (error == EACCES ? " (the energy counters need root)" : "");
        const std::optional<long long> range = ReadInteger(path + "max_energy_range_uj");
        // Zero stands for an unknown range; Watts then gives no result for a counter that went
        // back.
        source.Range = range && *range > 0 ? static_cast<std::uint64_t>(*range) : 0;
        // A package whose counter did not open is listed all the same, so FPackages is not empty
        // and Start does not turn to hwmon.
        FPackages.push_back({package, "package-" + std::to_string(package), std::nullopt});
        FSources.push_back(std::move(source));
    }
}

void TPowerMonitor::FindHwmon() {
    const std::string root = FRoot + HwmonFolder;
    for (const std::string& hwmon : FolderNames(root)) {
        const std::string folder = root + hwmon + "/";
        const std::string name = ReadName(folder + "name");
        for (const std::string& file : FolderNames(folder)) {
            if (!IsPowerFile(file))
                continue;
            const std::string label = ReadName(folder + file.substr(0, file.find('_')) + "_label");
            FPackages.push_back({-1, label.empty() ? name : name + " " + label, std::nullopt});
            FSources.push_back({TOpenFile(folder + file), false, 0, std::nullopt, {}});
        }
    }
}

void TPowerMonitor::Sample(std::chrono::nanoseconds Now) {
    for (std::size_t i = 0; i < FSources.size(); ++i) {
        RSource& source = FSources[i];
        const std::optional<long long> value = source.File.ReadInteger();
        std::optional<double>& watts = FPackages[i].Watts;
        if (!value || *value < 0) {
            // Only the result is cleared. LastEnergy and LastTime stay, so the next good reading
            // gives the average over the whole gap.
            watts.reset();
            continue;
        }
        const auto reading = static_cast<std::uint64_t>(*value);
        if (!source.IsEnergy) {
            watts = *value <= HighestMicrowatts
                        ? std::optional<double>(static_cast<double>(reading) / 1e6)
                        : std::nullopt;
            continue;
        }
        const double seconds = std::chrono::duration<double>(Now - source.LastTime).count();
        // Without a positive time span the former Watts stays, which also avoids a division by
        // zero.
        if (source.LastEnergy && seconds > 0)
            watts = Watts(*source.LastEnergy, reading, source.Range, seconds);
        source.LastEnergy = reading;
        source.LastTime = Now;
    }
}

// One counter that failed to open in Start is enough for ssUnreadable; a read that fails in a
// later Sample only clears that entry's Watts.
TSourceState TPowerMonitor::State() const {
    if (FPackages.empty())
        return TSourceState::ssAbsent;
    return FProblem.empty() ? TSourceState::ssRead : TSourceState::ssUnreadable;
}
