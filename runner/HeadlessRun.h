// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemClock.h"
#include "report/RunReport.h"
#include "runner/RunMetrics.h"
#include "runner/RunOptions.h"

#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

class TRamLog;
class TRunSession;
class TSessionReport;

// One run of the headless runner: options in, exit status out. The run
// itself is the session's (TRunSession), as in the window; this gives it the
// options, waits for signals, prints the status and writes the files.
//
// Order: the report's folder is checked (a file is made there and removed), a
// worker is made and pinned on every chosen processor, and only when all of
// that worked does the run start; so a bad report path or a processor that
// refuses the pin stops the run before any test, with nothing written. Then
// the main thread waits on SIGINT, SIGTERM and SIGHUP with a short timeout:
// between waits it polls the session and shows the status. The run ends at
// its duration, on a signal, or when every processor stopped on error or at
// the temperature limit; then the report and the binary log are written.
//
// The run's history, which the HTML report (--html) draws, is the session's.
// The metrics file (--metrics) is rewritten every few seconds while the run
// goes on and once at its end.
//
// Exit status: ExitClean when the whole duration ran (or, without one, until
// a signal) and every checked result was right; ExitErrors on a wrong result;
// ExitBadUse when nothing started; ExitInterrupted when a signal cut a run
// with a duration short (the report says it is incomplete); ExitNotWritten
// when the report, the log, the HTML report or the metrics at the end could
// not be written. Wrong results and hardware errors win over both; a file not
// written wins over an interruption.
//
// Output to a reader that went away is dropped: SIGPIPE is ignored (see
// BlockStopSignals), so the run and its report go on.
class THeadlessRun final {
public:
    static constexpr int ExitClean = 0;
    static constexpr int ExitErrors = 1;
    static constexpr int ExitBadUse = 2;
    static constexpr int ExitInterrupted = 3;
    static constexpr int ExitNotWritten = 4;

    // The environment variable that names another folder to read the
    // system's files below (readings, hardware sources, the kernel log as
    // dev/kmsg): a captured tree, or a fixture in tests.
    static constexpr const char* SystemRootVariable = "PYROLANE_SYSTEM_ROOT";

    // Out gets the status; Err the messages. Out is a terminal or not. The
    // run, its log and its status are timed by Clock.
    THeadlessRun(const RRunOptions& Options, std::FILE* Out, std::FILE* Err,
                 std::string SystemRoot = "/", const IClock& Clock = SystemClock::Instance());
    int Execute();

    // Blocks SIGINT, SIGTERM and SIGHUP (the wait receives them) and ignores
    // SIGPIPE. Call before any thread exists, so every thread inherits it.
    static void BlockStopSignals();

private:
    bool StartProblem();
    QString OpeningLine(const TRunSession& Session) const;
    void Print(const QString& Line);
    void Status(const TRunSession& Session);
    bool WriteMetrics(const RRunResult& Result, TRunState RunState);
    bool WriteHtml(const TSessionReport& Report);
    bool WriteReport(const TSessionReport& Report, const TRamLog& Log);

    const RRunOptions FOptions;
    std::FILE* const FOut;
    std::FILE* const FErr;
    const std::string FSystemRoot; // ends with a slash
    const IClock& FClock;
    bool FTerminal = false;
    QString FMetricsProblem;          // the last write's, told once while the run goes on
    std::optional<QStringList> FHeld; // lines said while the run starts, printed after its opening
};
