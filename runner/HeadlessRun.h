// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SystemClock.h"
#include "report/RunReport.h"
#include "report/Verdict.h"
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
// Exit status: the run's verdict's (RunExitStatus), or esBadUse when nothing
// started.
//
// Output to a reader that went away is dropped: SIGPIPE is ignored (see
// BlockStopSignals), so the run and its report go on.
class THeadlessRun final {
public:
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
    QString OpeningLine(const TRunSession& Session, std::uint64_t Seed) const;
    void Print(const QString& Line);
    void Status(const TRunSession& Session);
    bool WriteMetrics(const RRunResult& Result, const RVerdict& Verdict);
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
