// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "run/RunHistory.h"

#include <QByteArray>
#include <QString>
#include <memory>

// A runner's JSON report read back, for the window to show: the run's
// results, its summary in the window's own words, and its history.
struct RLoadedReport {
    QString Hostname; // the machine it ran on
    RRunResult Result;
    std::shared_ptr<TRunHistory> History; // null: the report has none
    QString Summary;                      // as the window sums up its own runs
};

// A report bigger than this is not one the runner wrote.
constexpr qint64 MaxReportBytes = 64 << 20;

// Reads the report at Path. A report may come from another machine, so it is
// outside input: each value read is checked for its type and range, and a
// file that is not a report, too big, or missing or mistyping a value raises
// Exception with a message naming the value.
RLoadedReport ReadRunReport(const QString& Path);
// The same from the report's bytes.
RLoadedReport ParseRunReport(const QByteArray& Json);
