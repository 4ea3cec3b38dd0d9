// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SourceState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How often a core or a package was throttled for heat since the run began,
// and for how long where the kernel says; none where a file cannot be read.
struct RThrottle {
    int Id = -1; // the processor's id, or the package's
    std::optional<std::uint64_t> Count;
    std::optional<std::uint64_t> Milliseconds;
};

// Reads the kernel's thermal throttle counters below a root folder ("/" for
// the running system, a fixture folder in tests) as the change since Start:
// per processor the counts of its core (the threads of a core read the
// same), per package the package's counts, read at one of its processors.
// The files are found once, by Start, and kept open; a system without the
// counters costs nothing per sample. Not thread-safe.
class TThrottleMonitor final {
public:
    explicit TThrottleMonitor(std::string Root = "/");
    ~TThrottleMonitor();
    TThrottleMonitor(const TThrottleMonitor&) = delete;
    TThrottleMonitor& operator=(const TThrottleMonitor&) = delete;

    // Finds the processors that have the counters; their counts now are the zero.
    void Start();
    void Sample();

    TSourceState State() const;
    // By increasing processor id.
    const std::vector<RThrottle>& Processors() const { return FProcessors; }
    // By increasing package id.
    const std::vector<RThrottle>& Packages() const { return FPackages; }

private:
    struct RCounters;
    static void Read(std::vector<RCounters>& Counters, std::vector<RThrottle>& Throttles);

    std::string FRoot;
    std::vector<RThrottle> FProcessors;
    std::vector<RThrottle> FPackages;
    std::vector<RCounters> FProcessorCounters; // by position in FProcessors
    std::vector<RCounters> FPackageCounters;   // by position in FPackages
};
