// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SourceState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The memory errors of one memory controller or of one of its DIMMs since
// the run began; a count is none when its file cannot be read.
struct RMemoryErrors {
    std::string Name;  // "mc0", or "mc0/dimm2" for a DIMM
    std::string Label; // the DIMM's label where the firmware gives one
    std::optional<std::uint64_t> Corrected;
    std::optional<std::uint64_t> Uncorrected;
};

// Reads the memory controllers' error counts (EDAC) below a root folder ("/"
// for the running system, a fixture folder in tests), as the change since
// Start. The count files are found once, by Start, and kept open; a system
// without EDAC costs nothing per sample. Not thread-safe.
class TMemoryErrorMonitor final {
public:
    explicit TMemoryErrorMonitor(std::string Root = "/");
    ~TMemoryErrorMonitor();
    TMemoryErrorMonitor(const TMemoryErrorMonitor&) = delete;
    TMemoryErrorMonitor& operator=(const TMemoryErrorMonitor&) = delete;

    // Finds the controllers and their DIMMs; their counts now are the zero.
    void Start();
    // Reads every count again.
    void Sample();

    TSourceState State() const;
    // Controllers, each followed by its DIMMs, in the kernel's order.
    const std::vector<RMemoryErrors>& Errors() const { return FErrors; }

private:
    struct RCounters;
    void AddCounters(const std::string& Folder, RMemoryErrors Errors, const char* Corrected,
                     const char* Uncorrected);

    std::string FRoot;
    std::vector<RMemoryErrors> FErrors;
    std::vector<RCounters> FCounters; // by position in FErrors
};
