// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessorSnapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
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
// Sampling: a full sample reads the counters, the clocks (of the watched
// processors) and temperatures and the processors this program may run on
// anew. A sample of the loads reads the counters alone and repeats the rest
// from the last full sample, so that refreshing the loads often costs a few
// reads of open files and no file per processor. Either kind reads the lists
// of online and present processors, and reads the topology and the list of
// sensors again (with a full sample) on the first sample and whenever those
// lists change or a sensor file can no longer be read (a module unloaded, a
// processor taken offline). The files read often (counters, lists, clocks,
// sensors) are kept open and read from their start again. The counters,
// lists and sensors are opened again by their path when removed or replaced,
// a clock file when a read fails (sysfs fails the reads of a file whose
// device went, and a processor going offline changes the layout); a file
// that is gone reads as nothing. Load is the share of the time since the
// previous sample, so the first sample has none. Not thread-safe: one owner
// samples.
enum class TSampleKind { skFull, skLoads };

class TProcessorMonitor final {
public:
    explicit TProcessorMonitor(std::string Root = "/");
    ~TProcessorMonitor();
    TProcessorMonitor(const TProcessorMonitor&) = delete;
    TProcessorMonitor& operator=(const TProcessorMonitor&) = delete;

    // A full sample.
    RProcessorSnapshot Sample();
    // A sample of the given kind into Snapshot, whose memory is reused.
    void Sample(RProcessorSnapshot& Snapshot, TSampleKind Kind);
    // Limits the clocks that full samples read to these processors (the rows
    // in view and those under test: a file each); the others keep the clock
    // last read. None: every clock, as after a change of the layout.
    void WatchClocks(const std::optional<std::vector<int>>& Ids);

    // The most processors a file may name; larger ids count as garbage.
    static constexpr int MaxProcessors = 8192;

private:
    struct RTicks {
        std::uint64_t Busy = 0;
        std::uint64_t Total = 0;
        bool Seen = false;
    };
    struct RSensor {
        std::string Path;
        int Package = -1; // -1: the whole machine
        int Die = -1;     // die index within the package, or -1
        int Core = -1;    // core number within the package, or -1
    };
    // The files kept open between samples.
    struct RFiles;

    std::string Path(const std::string& Relative) const;
    // Reads the online and present lists; true when the layout must be read again.
    bool LayoutChanged();
    void ReadLayout(const std::vector<int>& Present, const std::vector<int>& Online);
    void ReadTopology(RProcessorInfo& Info) const;
    void ReadKinds();
    void NumberDies();
    void FindSensors();
    void FindHwmonSensors();
    void FindThermalZones();
    void ReadAllowed();
    std::vector<int> CpusetCpus() const;
    std::vector<int> GroupCpus(const std::string& Folder, const std::string& Leaf,
                               std::string_view Group) const;
    void ReadLoads(RProcessorSnapshot& Snapshot);
    void ReadClocks(bool All);
    void ReadTemperatures();

    std::string FRoot;
    bool FLayoutRead = false;
    std::vector<int> FPresent;
    std::vector<int> FOnline;
    // The online and present lists as last read, so that an unchanged list
    // costs no parsing; none when the file could not be read.
    std::optional<std::string> FOnlineText;
    std::optional<std::string> FPresentText;
    // Topology, kinds and the readings of the last full sample; no loads.
    std::vector<RProcessorInfo> FLayout;
    std::vector<bool> FHasCpufreq;                  // by position in FLayout
    std::optional<std::vector<bool>> FClockWatched; // by processor id; none: all
    // The die's index within its package when the package has more than
    // one die, else -1; by position in FLayout.
    std::vector<int> FDieIndex;
    std::unique_ptr<RFiles> FFiles;
    bool FHybrid = false;
    std::vector<RSensor> FSensors;
    std::vector<std::optional<int>> FSensorValues; // by position in FSensors
    // The counters of this sample and of the one before, by processor id.
    std::vector<RTicks> FTicks;
    std::vector<RTicks> FLastTicks;
    RTicks FLastMachine;
};
