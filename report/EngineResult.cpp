// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/EngineResult.h"

#include "run/RunController.h"

#include <array>
#include <set>

namespace {

// Gathers what the run engine and the hardware watch know into an RRunResult for the report.
// NoteEngineResults adds one processor result per box, in the order of Boxes, and then the
// hardware's part. ProcessorResult asks the engine by box number, but the hardware watch and the
// snapshot by the processor number that CpuOf gives for the box. TopologyText stands apart and
// only counts what a snapshot holds.
constexpr std::array<TWorkload, WorkloadCount> AllWorkloads{
    TWorkload::wlSpin, TWorkload::wlInteger, TWorkload::wlFloat, TWorkload::wlMemory};

// Corrected affects only the Failed flag; the other fields are filled alike for either choice.
RHardwareResult HardwareResult(const THardwareWatch& Watch, TCorrectedErrors Corrected) {
    RHardwareResult result;
    result.Unreadable = Watch.Problems();
    result.FirstMachineChecks = Watch.Log().Events();
    result.MachineChecksNotListed = Watch.Log().NotKept();
    result.MemoryErrors = Watch.MemoryErrors();
    result.PackageThrottles = Watch.Throttle().Packages();
    result.Power = Watch.Power();
    result.Failed = Watch.AnyFailure(Corrected);
    return result;
}

RProcessorResult ProcessorResult(const TRunController& Engine, int Box, TWorkload Workload,
                                 const THardwareWatch& Hardware, const RProcessorSnapshot& Seen) {
    RProcessorResult processor;
    processor.Cpu = Engine.CpuOf(Box);
    processor.Name = Engine.CoreName(Box);
    processor.Workload = Workload;
    processor.StoppedOnError = Engine.StoppedOnError(Box);
    // The engine counts thousandths of a degree: 85500 becomes 85.5. Without a stop the field
    // stays unset, which the report shows as no note.
    if (const std::optional<int> stopped = Engine.StoppedAtMilliC(Box))
        processor.StoppedAtC = *stopped / 1000.0;
    processor.MachineChecks = Hardware.MachineChecks(processor.Cpu);
    processor.Throttles = Hardware.Throttles(processor.Cpu);
    const TRunSummary::RReadings seen = Engine.Summary().Readings(Box);
    if (seen.HottestMilliC)
        processor.HottestC = *seen.HottestMilliC / 1000.0;
    if (seen.LowKHz)
        processor.ClockMinMHz = *seen.LowKHz / 1000;
    if (seen.HighKHz)
        processor.ClockMaxMHz = *seen.HighKHz / 1000;
    // A processor that the snapshot does not contain keeps its topology fields as they were made.
    if (const RProcessorInfo* info = Seen.Find(processor.Cpu))
        NoteTopology(processor, *info);
    // Workloads without busy time are left out, so the list holds what the box really ran, which
    // may be more than the one workload named above.
    for (const TWorkload workload : AllWorkloads)
        if (const RWorkCounts counts = Engine.Counts(Box, workload); counts.BusyNs > 0)
            processor.Workloads.push_back({workload, counts, Engine.Details(Box, workload)});
    return processor;
}

} // namespace

void NoteEngineResults(const TRunController& Engine, const std::vector<int>& Boxes,
                       TWorkload Workload, const THardwareWatch& Hardware,
                       const RProcessorSnapshot& Seen, TCorrectedErrors Corrected,
                       RRunResult& Result) {
    Result.Processors.clear();
    for (int box : Boxes)
        Result.Processors.push_back(ProcessorResult(Engine, box, Workload, Hardware, Seen));
    Result.Hardware = HardwareResult(Hardware, Corrected);
}

QString TopologyText(const RProcessorSnapshot& Snapshot) {
    std::set<int> packages;
    std::set<int> cores;
    int threads = 0;
    for (const RProcessorInfo& info : Snapshot.Processors) {
        // Processors that are offline count neither as threads nor towards cores and packages.
        if (!info.Online)
            continue;
        ++threads;
        packages.insert(info.Package);
        // A core is known by its first thread. If processors 0 and 8 both give 0, they add two
        // threads but one core.
        cores.insert(info.FirstThread());
    }
    return QStringLiteral("%1 package(s), %2 core(s), %3 thread(s)%4")
        .arg(packages.size())
        .arg(cores.size())
        .arg(threads)
        .arg(Snapshot.Hybrid ? QStringLiteral(", big and little cores") : QString());
}
