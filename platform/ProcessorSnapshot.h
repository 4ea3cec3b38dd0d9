// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

// What kind of core a processor belongs to on a processor with two kinds.
enum class TCoreKind { ckUnknown, ckPerformance, ckEfficiency };

// Why this program may not run on a processor; the first that applies.
enum class TProcessorBlock { pbNone, pbOffline, pbAffinity, pbCpuset };

// One logical processor as the monitor saw it at one refresh. Everything the
// system did not tell is left empty (-1 for the topology numbers).
struct RProcessorInfo {
    int Id = -1; // the system's number: cpuN
    bool Online = true;
    bool InAffinity = true; // in this program's processor affinity
    bool InCpuset = true;   // in the cpuset of this program's control group
    int Package = -1;
    int Die = -1;
    int Core = -1; // the core's number within its package
    // The cluster of cores sharing a cache (cluster_id, arm64's unit of big
    // and little cores); where the system names none, the package, which
    // older arm64 kernels numbered by cluster.
    int Cluster = -1;
    std::vector<int> Siblings; // the other processors of the same core, increasing
    TCoreKind Kind = TCoreKind::ckUnknown;
    std::optional<double> Load; // busy share since the previous refresh, 0 to 1
    std::optional<int> ClockKHz;
    std::optional<int> TempMilliC;

    // The lowest id of the processors of this core, the same for each of them. It comes from
    // the kernel's sibling lists, never from Core: on some machines core numbers restart in
    // each cluster. The processor itself when the system named no siblings.
    int FirstThread() const { return Siblings.empty() ? Id : std::min(Id, Siblings.front()); }

    TProcessorBlock Block() const {
        if (!Online)
            return TProcessorBlock::pbOffline;
        if (!InCpuset)
            return TProcessorBlock::pbCpuset;
        return InAffinity ? TProcessorBlock::pbNone : TProcessorBlock::pbAffinity;
    }
};

// Every processor the system has, online or not, in increasing order of Id.
struct RProcessorSnapshot {
    std::vector<RProcessorInfo> Processors;
    std::optional<double> MachineLoad; // the whole machine's busy share
    bool Hybrid = false;               // performance and efficiency cores seen

    const RProcessorInfo* Find(int Id) const {
        for (const RProcessorInfo& p : Processors)
            if (p.Id == Id)
                return &p;
        return nullptr;
    }
};
