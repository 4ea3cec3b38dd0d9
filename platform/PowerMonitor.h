// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SourceState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The power one package (or one power sensor) draws.
struct RPackagePower {
    int Package = -1;            // -1 where the source does not say which package
    std::string Name;            // "package-0", or a sensor's name and label
    std::optional<double> Watts; // none until two readings, or when unreadable
};

// Reads the packages' power below a root folder ("/" for the running system,
// a fixture folder in tests): from the powercap energy counters, as the
// energy used between two samples over the time between them (a counter that
// wrapped past its range counts on), else from hwmon power sensors, which
// give the power itself. Current kernels let only root read the energy
// counters; then the source is unreadable, with its reason, never zero. The
// files are found once, by Start, and kept open. The caller gives the time
// of each sample from a steady clock. Not thread-safe.
class TPowerMonitor final {
public:
    explicit TPowerMonitor(std::string Root = "/");
    ~TPowerMonitor();
    TPowerMonitor(const TPowerMonitor&) = delete;
    TPowerMonitor& operator=(const TPowerMonitor&) = delete;

    void Start(std::chrono::nanoseconds Now);
    void Sample(std::chrono::nanoseconds Now);

    TSourceState State() const;
    // Why the power cannot be read; empty while it can.
    const std::string& Problem() const { return FProblem; }
    // By increasing package, then by name.
    const std::vector<RPackagePower>& Packages() const { return FPackages; }

private:
    struct RSource;
    void FindPowercap();
    void FindHwmon();

    std::string FRoot;
    std::string FProblem;
    std::vector<RPackagePower> FPackages;
    std::vector<RSource> FSources; // by position in FPackages
};
