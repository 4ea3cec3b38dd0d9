#pragma once

#include "platform/ProcessorSnapshot.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads the live state of every logical processor from the kernel's files:
// load from proc/stat, clock from cpufreq (else proc/cpuinfo), temperatures
// from hwmon (else thermal zones), topology and core kinds from sysfs, and the
// processors this program may run on from its status and its control group.
//
// Every path is taken below one root folder: "/" for the running program, a
// fixture folder in tests. All of it is outside data: every file is read with
// a size limit, numbers are checked, and a missing, empty or garbled file only
// leaves its reading empty. Nothing here throws on bad files.
//
// Sampling: each Sample reads the counters, clocks and temperatures anew. The
// topology and the list of sensors are read on the first Sample and again
// whenever the set of online or present processors changes or a sensor file
// can no longer be read (a module unloaded, a processor taken offline). Load
// is the share of the time since the previous Sample, so the first Sample has
// none. Not thread-safe: one owner calls Sample.
class TProcessorMonitor final {
public:
    explicit TProcessorMonitor(std::string Root = "/");
    ~TProcessorMonitor();
    TProcessorMonitor(const TProcessorMonitor&) = delete;
    TProcessorMonitor& operator=(const TProcessorMonitor&) = delete;

    RProcessorSnapshot Sample();

    // The most processors a file may name; larger ids count as garbage.
    static constexpr int MaxProcessors = 8192;

private:
    struct RTicks {
        std::uint64_t Busy = 0;
        std::uint64_t Total = 0;
    };
    struct RSensor {
        std::string Path;
        int Package = -1; // -1: the whole machine
        int Die = -1;     // die index within the package, or -1
        int Core = -1;    // core number within the package, or -1
    };

    std::string Path(const std::string& Relative) const;
    void ReadLayout(const std::vector<int>& Present, const std::vector<int>& Online);
    void ReadTopology(RProcessorInfo& Info) const;
    void ReadKinds();
    void FindSensors();
    void FindHwmonSensors();
    void FindThermalZones();
    void ReadAllowed(std::vector<RProcessorInfo>& Processors) const;
    std::vector<int> CpusetCpus() const;
    std::vector<int> GroupCpus(const std::string& Folder, const std::string& Leaf,
                               std::string_view Group) const;
    void ReadLoads(RProcessorSnapshot& Snapshot);
    void ReadClocks(std::vector<RProcessorInfo>& Processors) const;
    void ReadTemperatures(std::vector<RProcessorInfo>& Processors);

    std::string FRoot;
    bool FLayoutRead = false;
    std::vector<int> FPresent;
    std::vector<int> FOnline;
    std::vector<RProcessorInfo> FLayout; // topology and kinds, no readings
    std::vector<bool> FHasCpufreq;       // by position in FLayout
    // The clock files, kept open between refreshes (one per processor, so
    // their path lookups would dominate a refresh); by position in FLayout.
    struct RClockFiles;
    std::unique_ptr<RClockFiles> FClockFiles;
    bool FHybrid = false;
    std::vector<RSensor> FSensors;
    std::map<int, RTicks> FLastTicks;
    RTicks FLastMachine;
    bool FHaveMachine = false;
};
