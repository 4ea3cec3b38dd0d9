#pragma once

#include "platform/ProcessorSnapshot.h"
#include "runner/RunOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// What one processor did over a run.
struct RProcessorResult {
    int Cpu = -1;
    TWorkload Workload = TWorkload::wlSpin;
    double SecondsTested = 0; // processor time spent on the workload
    std::uint64_t Results = 0;
    std::uint64_t Errors = 0;
    bool StoppedOnError = false;
    std::optional<double> HottestC;
    std::optional<int> ClockMinMHz;
    std::optional<int> ClockMaxMHz;
    std::vector<RStressError> FirstErrors; // the first ones, as the worker kept them
    TCoreKind Kind = TCoreKind::ckUnknown; // big or little, on a machine with both
    int Cluster = -1;                      // -1: the system did not tell
};

// Takes the processor's place in the machine (kind of core, cluster) from a
// sample of the monitor.
void NoteTopology(RProcessorResult& Result, const RProcessorInfo& Info);

// A whole run, for the report.
struct RRunResult {
    QDateTime Started;
    QDateTime Ended;
    QString EndedBy; // "duration", "signal", "every processor stopped on error"
    TInstructionSet Set = TInstructionSet::isSse2;
    std::vector<RProcessorResult> Processors;

    std::uint64_t Errors() const;
};

// The report: the machine, the options and the results of every processor,
// as indented JSON.
QByteArray RunReportJson(const RRunOptions& Options, const RRunResult& Result);

// One wrong result in words, for the log and the terminal.
QString ErrorText(int Cpu, const RStressError& Error);

// The binary log's file beside the report: the report's name with ".json"
// (when it has it) replaced by ".ramlog".
QString LogPathFor(const QString& ReportPath);
