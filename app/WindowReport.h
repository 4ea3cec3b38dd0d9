// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportOptions.h"
#include "report/RunReport.h"
#include "run/RunHistory.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

class TCoreRows;
class TRunController;
class TRunOptionsPanel;

// The report of the window's last run that ended with a summary, for
// "Save report…": the run's options, each tested processor's results, what
// the hardware said and the readings kept for the graphs, taken when the run
// ends, so the window writes the same HTML report as the headless runner.
class TWindowReport final : public QObject {
    Q_OBJECT

public:
    // Follows Engine's runs; Options, Rows and History (a line per box) are
    // read as a run ends. HistoryMs is the clock History's frames are stamped by.
    TWindowReport(const TRunController& Engine, const TRunOptionsPanel& Options,
                  const TCoreRows& Rows, const TRunHistory& History,
                  std::function<qint64()> HistoryMs, QObject* Parent = nullptr);
    ~TWindowReport() override;

    // A run has ended with a summary since the window opened.
    bool Ready() const { return FHistory != nullptr; }
    QByteArray Html() const;
    // Asks for a file through the file dialog service and writes the report
    // there whole or not at all; a file that cannot be written is told in an
    // error box. False when nothing was written.
    bool Save() const;

signals:
    // A run ended: its report can be saved.
    void Noted();

private:
    void RunStarted();
    void RunEnded();
    RReportOptions OptionsOf(const std::vector<int>& Boxes) const;
    std::unique_ptr<TRunHistory> HistoryOf(const std::vector<int>& Boxes) const;

    const TRunController& FEngine;
    const TRunOptionsPanel& FOptionsPanel;
    const TCoreRows& FRows;
    const TRunHistory& FWindowHistory;
    const std::function<qint64()> FHistoryMs;
    QDateTime FStarted;
    qint64 FStartMs = 0; // on the history's clock
    RReportOptions FOptions;
    RRunResult FResult;
    std::unique_ptr<TRunHistory> FHistory;
};
