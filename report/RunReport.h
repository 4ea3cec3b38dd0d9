// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HardwareErrorLog.h"
#include "platform/ProcessorSnapshot.h"
#include "platform/ThrottleMonitor.h"
#include "report/ReportOptions.h"
#include "run/CoreTest.h"
#include "run/HardwareWatch.h"
#include "run/RunEnd.h"
#include "run/RunHistory.h"
#include "run/WorkCounts.h"
#include "stress/InstructionSet.h"
#include "stress/StressWorker.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

struct RVerdict;

// What one processor did with one workload over a run: exact counts and the
// wrong results detailed in the log.
struct RWorkloadResult {
    TWorkload Workload = TWorkload::wlSpin;
    RWorkCounts Counts;
    std::vector<RStressError> Details;
};

// What one processor did over a run.
struct RProcessorResult {
    int Cpu = -1;
    QString Name; // "Core k (cpuN)"
    TWorkload Workload = TWorkload::wlSpin;
    int Level = 100;     // the load level its test ran at, in percent
    qint64 TestedMs = 0; // wall time its test ran; Totals().BusyNs is the processor time it got
    bool StoppedOnError = false;
    std::uint64_t Crashes = 0;              // its worker crashed or hung this many times
    std::vector<RWorkerCrash> CrashDetails; // the first of them in full
    std::optional<double> StoppedAtC;       // stopped hotter than the limit, at this temperature
    RMachineCheckCount MachineChecks;
    std::optional<std::uint64_t> Throttles; // its core's; none where not known
    std::optional<double> HottestC;
    std::optional<int> ClockMinMHz;
    std::optional<int> ClockMaxMHz;
    std::vector<RWorkloadResult> Workloads; // those it ran

    RWorkCounts Totals() const;
    // Every workload it ran checks its results (Spin checks none).
    bool Checked() const;
    // Its wall time under test; where that was not measured, the processor
    // time its worker got (a report written before the wall time was kept).
    qint64 UnderTestMs() const;
    TCoreKind Kind = TCoreKind::ckUnknown; // big or little, on a machine with both
    int Cluster = -1;                      // -1: the system did not tell
};

// Takes the processor's place in the machine (kind of core, cluster) from a
// sample of the monitor.
void NoteTopology(RProcessorResult& Result, const RProcessorInfo& Info);

// What the hardware reported over a run beyond each processor's counts.
struct RHardwareResult {
    QStringList Unreadable; // each source that could not be read, with why
    std::vector<RMachineCheck> FirstMachineChecks;
    std::uint64_t MachineChecksNotListed = 0;
    RMachineCheckCount MemoryErrors;
    std::vector<RThrottle> PackageThrottles;
    std::vector<THardwareWatch::RPower> Power;
    // Every processor's machine checks over the run, tested or not: a machine
    // check fails the run wherever it happened.
    RMachineCheckCount MachineChecks;
};

// A whole run, for the report.
struct RRunResult {
    QDateTime Started;
    QDateTime Ended;
    TRunEnd End = TRunEnd::reRunning;
    // The seed that picked the workloads' data; none where not known.
    std::optional<std::uint64_t> Seed;
    TInstructionSet Set = TInstructionSet::isSse2;
    std::vector<RProcessorResult> Processors;
    // Processors tested together, as indices into Processors (a cycle's step:
    // the threads of one physical core), for the summary; a processor in no
    // group stands alone.
    std::vector<std::vector<std::size_t>> Groups;
    RHardwareResult Hardware;
    QString Topology; // "1 package, 8 cores, 16 threads"

    std::uint64_t Errors() const;
};

// The run's machine checks as far as Result tells them without their total:
// its processors' and, of the checks listed, those of other processors.
RMachineCheckCount KnownMachineChecks(const RRunResult& Result);

// Reports keep at most this many frames of a run's history per line: a day's
// history at every frame would make a file too big to mail.
constexpr std::size_t MaxHistoryPoints = 600;
// Every how many frames of a history of Frames a report keeps one, from the first.
std::size_t HistoryStride(std::size_t Frames);

// The report: the machine, the options, the results of every processor,
// workload by workload, and the verdict on each and on the run, as indented
// JSON. The run's "state", "endedBy" and "complete", each processor's
// "verdict" and "hardware"."failed" are Verdict's words. Beside each
// processor's "secondsTested" (the processor time its worker got) stand its
// "secondsUnderTest" (wall time) and "processorShare" (the one over the
// other, null where either is unknown). With a history (a line per processor
// of Result, in their order), "history" holds it, thinned as the HTML charts
// are: "timesMs" (since the run began), then per processor its "cpu" and its
// "load" (0 to 1), "clockMHz", "tempC" and "errors" (since the run began),
// and per package its "watts" and "throttles", each parallel to "timesMs",
// null where unknown.
QByteArray RunReportJson(const RReportOptions& Options, const RRunResult& Result,
                         const RVerdict& Verdict, const TRunHistory* History = nullptr);

// A 64-bit word as the reports write it: "0x000000000000002a".
QString HexText(std::uint64_t Value);

// The processor's model name from /proc/cpuinfo, read with a size limit.
QString ProcessorModel();

// The binary log's file beside the report: the report's name with ".json"
// (when it has it) replaced by ".ramlog".
QString LogPathFor(const QString& ReportPath);
