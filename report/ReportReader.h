// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "report/Verdict.h"
#include "run/RunHistory.h"

#include <QByteArray>
#include <QString>
#include <memory>

// A runner's JSON report read back, for the window to show: the run's
// options and results, the verdict on them made again as the runner made it,
// its summary in the window's own words, and its history. The verdict is
// made from the figures, not taken from the report's words.
struct RLoadedReport {
    QString Hostname; // the machine it ran on
    RReportOptions Options;
    RRunResult Result;
    RVerdict Verdict;
    std::shared_ptr<TRunHistory> History; // null: the report has none
    QString Summary;                      // as the window sums up its own runs
};

// A report bigger than this is not one the runner wrote.
constexpr qint64 MaxReportBytes = 64 << 20;

// Reads the report at Path. A report may come from another machine, so it is
// outside input: each value read is checked for its type and range, and a
// file that is not a report, too big, or missing or mistyping a value raises
// Exception with a message naming the value. A report written before a
// processor's wall time under test, level and crashes and the run's machine
// check total were kept reads with its processor time as the wall time, the
// run's level, no crash, and the machine checks of its processors and of
// those it lists.
RLoadedReport ReadRunReport(const QString& Path);
// The same from the report's bytes.
RLoadedReport ParseRunReport(const QByteArray& Json);
