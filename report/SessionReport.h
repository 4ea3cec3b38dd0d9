// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportOptions.h"
#include "report/RunReport.h"
#include "report/Verdict.h"
#include "run/RunHistory.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <memory>

class TRunSession;

// The report of a session's runs, for the window and the runner alike. When
// a run ends, it takes the options the run ran with, the result of every box
// chosen in it (its engine's counts, stops and extremes, its processor's
// place in the machine, what the hardware said) and its stretch of the
// history, judges it (RunVerdict), and writes the summary to the session's
// log (unless the user ended the run by clearing its boxes); all of that is
// kept until the next run ends. While a run goes on, it
// gives the result so far.
class TSessionReport final : public QObject {
    Q_OBJECT

public:
    // Base holds what the engine does not know (the report's path, the
    // injected fault); the rest of the options comes from the engine.
    TSessionReport(TRunSession& Session, RReportOptions Base, QObject* Parent = nullptr);
    ~TSessionReport() override;

    // A run has ended since the session began.
    bool Ready() const { return FHistory != nullptr; }
    // The last run that ended: its options, result, verdict and history.
    const RReportOptions& Options() const { return FOptions; }
    const RRunResult& Result() const { return FResult; }
    const RVerdict& Verdict() const { return FVerdict; }
    const TRunHistory* History() const { return FHistory.get(); }
    // The run going on (or the last one), as it stands now.
    RRunResult Current() const;
    // The last run's reports.
    QByteArray Html() const;
    QByteArray Json() const;

signals:
    // A run ended with this summary; its report is ready.
    void Ended(const QString& Summary);

private:
    void RunEnded();
    RReportOptions OptionsNow(const std::vector<int>& Boxes) const;

    TRunSession& FSession;
    const RReportOptions FBase;
    QDateTime FStarted;
    RReportOptions FOptions;
    RRunResult FResult;
    RVerdict FVerdict;
    std::unique_ptr<TRunHistory> FHistory;
};

// "1 package(s), 8 core(s), 16 thread(s)" from a sample of the monitor.
QString TopologyText(const RProcessorSnapshot& Snapshot);
