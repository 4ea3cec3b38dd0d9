// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/SessionReport.h"

#include "report/HtmlReport.h"
#include "report/RunTexts.h"
#include "run/RunSession.h"
#include "stress/InstructionSet.h"

#include <algorithm>
#include <set>

namespace {

// Gathers what a session's engine, hardware watch and monitor know into one run result, and keeps
// the last ended run ready for its reports. The engine's RunStarted signal fixes the start time;
// its RunEnded signal takes the options, result, verdict and history in turn, writes the summary
// lines to the session and then emits Ended. Current() builds a result from the live objects at
// each call, whereas Html() and Json() read the members stored at the last end. The processors and
// the groups of a result both follow the engine's list of chosen boxes, which keeps their indexes
// in step.
RHardwareResult HardwareResult(const THardwareWatch& Watch) {
    RHardwareResult result;
    result.Unreadable = Watch.Problems();
    result.FirstMachineChecks = Watch.Log().Events();
    result.MachineChecksNotListed = Watch.Log().NotKept();
    result.MemoryErrors = Watch.MemoryErrors();
    result.PackageThrottles = Watch.Throttle().Packages();
    result.Power = Watch.Power();
    // Sums over every processor in the log, so the total also holds checks from processors that no
    // box of the run tested.
    for (const auto& [cpu, count] : Watch.Log().Counts()) {
        result.MachineChecks.Corrected += count.Corrected;
        result.MachineChecks.Uncorrected += count.Uncorrected;
    }
    return result;
}

// The engine is asked by box number, the hardware watch and the monitor by processor number, so
// Cpu has to be filled in before those are read.
RProcessorResult ProcessorResult(const TRunSession& Session, int Box) {
    const TRunController& engine = Session.Engine();
    const THardwareWatch& hardware = Session.Hardware();
    RProcessorResult processor;
    processor.Cpu = engine.CpuOf(Box);
    processor.Name = engine.CoreName(Box);
    processor.Workload = engine.Options().Workload;
    processor.Level = engine.Level(Box);
    processor.TestedMs = engine.TestedMs(Box);
    processor.StoppedOnError = engine.StoppedOnError(Box);
    processor.Crashes = engine.Crashes(Box);
    processor.CrashDetails = engine.CrashDetails(Box);
    // Left unset unless the engine stopped this box for its heat: the verdict takes the mere
    // presence of a value as a stop at the limit. 95500 becomes 95.5.
    if (const std::optional<int> stopped = engine.StoppedAtMilliC(Box))
        processor.StoppedAtC = *stopped / 1000.0;
    processor.MachineChecks = hardware.MachineChecks(processor.Cpu);
    processor.Throttles = hardware.Throttles(processor.Cpu);
    const TRunSummary::RReadings seen = engine.Summary().Readings(Box);
    if (seen.HottestMilliC)
        processor.HottestC = *seen.HottestMilliC / 1000.0;
    if (seen.LowKHz)
        processor.ClockMinMHz = *seen.LowKHz / 1000;
    if (seen.HighKHz)
        processor.ClockMaxMHz = *seen.HighKHz / 1000;
    // A processor the monitor's snapshot does not list keeps its default topology fields.
    if (const RProcessorInfo* info = Session.Monitor().Snapshot().Find(processor.Cpu))
        NoteTopology(processor, *info);
    // Workloads without busy time are left out, so the list names just those that ran on this box.
    for (const TWorkload workload : AllWorkloads)
        if (const RWorkCounts counts = engine.Counts(Box, workload); counts.BusyNs > 0)
            processor.Workloads.push_back({workload, counts, engine.Details(Box, workload)});
    return processor;
}

// The engine's groups of boxes tested together, as places in Boxes; a box
// alone is no group.
std::vector<std::vector<std::size_t>> Groups(const TRunController& Engine,
                                             const std::vector<int>& Boxes) {
    std::vector<std::vector<std::size_t>> groups;
    for (const std::vector<int>& group : Engine.Groups()) {
        std::vector<std::size_t> places;
        // Boxes of a group that are not in Boxes are dropped, the others become indexes: with
        // Boxes {3, 4, 7} the group {4, 7} gives {1, 2}.
        for (const int box : group)
            if (const auto at = std::find(Boxes.begin(), Boxes.end(), box); at != Boxes.end())
                places.push_back(static_cast<std::size_t>(at - Boxes.begin()));
        // Counted after the dropping above: a pair with one box chosen is no group here.
        if (places.size() > 1)
            groups.push_back(places);
    }
    return groups;
}

} // namespace

QString TopologyText(const RProcessorSnapshot& Snapshot) {
    std::set<int> packages;
    std::set<int> cores;
    int threads = 0;
    for (const RProcessorInfo& info : Snapshot.Processors) {
        if (!info.Online)
            continue;
        ++threads;
        packages.insert(info.Package);
        // Threads of one core share their first thread, so the set counts cores: first threads 0,
        // 0, 2, 2 make two cores and four threads.
        cores.insert(info.FirstThread());
    }
    return QStringLiteral("%1 package(s), %2 core(s), %3 thread(s)%4")
        .arg(packages.size())
        .arg(cores.size())
        .arg(threads)
        .arg(Snapshot.Hybrid ? QStringLiteral(", big and little cores") : QString());
}

TSessionReport::TSessionReport(TRunSession& Session, RReportOptions Base, QObject* Parent)
    : QObject(Parent), FSession(Session), FBase(std::move(Base)) {
    connect(&Session.Engine(), &TRunController::RunStarted, this,
            [this] { FStarted = FromTDateTime(FSession.Clock().Now()).toUTC(); });
    connect(&Session.Engine(), &TRunController::RunEnded, this, &TSessionReport::RunEnded);
}

TSessionReport::~TSessionReport() = default;

RReportOptions TSessionReport::OptionsNow(const std::vector<int>& Boxes) const {
    const TRunController& engine = FSession.Engine();
    RReportOptions options = FBase;
    // Assigns the RTestOptions part alone; what RReportOptions adds to it stays as FBase has it.
    static_cast<RTestOptions&>(options) = engine.Options();
    options.Cpus.clear();
    for (const int box : Boxes)
        options.Cpus.push_back(engine.CpuOf(box));
    std::sort(options.Cpus.begin(), options.Cpus.end());
    // One level stands for the whole run: that of the first box in the list, not of the lowest
    // processor, or 100 with no box chosen.
    options.Level = Boxes.empty() ? 100 : engine.Level(Boxes.front());
    return options;
}

RRunResult TSessionReport::Current() const {
    const TRunController& engine = FSession.Engine();
    const std::vector<int> boxes = engine.Chosen();
    RRunResult result;
    result.Started = FStarted;
    // Derived from the engine's run time instead of a second clock reading, so Ended minus Started
    // is the run's length even if the clock was set meanwhile.
    result.Ended = FStarted.addMSecs(engine.RunMs());
    result.End = engine.LastEnd();
    result.Seed = engine.RunSeed();
    result.Set = BestInstructionSet();
    result.Topology = TopologyText(FSession.Monitor().Snapshot());
    for (const int box : boxes)
        result.Processors.push_back(ProcessorResult(FSession, box));
    // Needs the same boxes, in the same order, as the loop above: the places it returns index
    // result.Processors.
    result.Groups = Groups(engine, boxes);
    result.Hardware = HardwareResult(FSession.Hardware());
    return result;
}

// The run is judged once, here: the summary, the reports and the runner's
// lines and status all read this verdict.
void TSessionReport::RunEnded() {
    const std::vector<int> boxes = FSession.Engine().Chosen();
    // The order matters: the verdict is made from the options and result just stored, and the
    // summary from all three.
    FOptions = OptionsNow(boxes);
    FResult = Current();
    FVerdict = RunVerdict(FOptions, FResult);
    FHistory = FSession.RunHistory(boxes);
    const QString summary = RunSummaryText(FOptions, FResult, FVerdict);
    // A run cleared by hand is the user's own doing, often a moment long: its
    // report is kept, its summary not written out.
    if (FResult.End != TRunEnd::reCleared)
        for (const QString& line : summary.split(QLatin1Char('\n')))
            FSession.Write(lvImportant, line);
    // Emitted last, so that a receiver already finds the new result, verdict, history and reports.
    emit Ended(summary);
}

// Empty until a run has ended, as the history is dereferenced here; Json() passes on a null
// pointer instead.
QByteArray TSessionReport::Html() const {
    return FHistory ? RunReportHtml(FOptions, FResult, FVerdict, *FHistory) : QByteArray();
}

QByteArray TSessionReport::Json() const {
    return RunReportJson(FOptions, FResult, FVerdict, FHistory.get());
}

#include "moc_SessionReport.cpp"
