// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "run/TestOptions.h"

#include <QString>
#include <optional>
#include <vector>

// The verdict on a run, as data: made once from the run's options and result
// (RunVerdict), then read by every text, file and status the run ends with:
// the runner's closing line and exit status, the window's summary, the JSON
// and HTML reports and the metrics. None of them judges on its own, so none
// can disagree with another.
//
// A processor's verdict, the first that holds:
//   crashed        its worker ended abnormally;
//   FAILED         a wrong result, or a machine check that counts (corrected
//                  ones count unless the options ignore them);
//   stopped at the temperature limit
//                  its test was stopped hotter than the limit: it was not
//                  tested for the time asked, so it did not pass;
//   incomplete     the run was cut before its duration;
//   not checked    it ran nothing that checks its results (Spin), or nothing;
//   passed.
//
// The run's state, the first that holds:
//   running        it has not ended;
//   failed         a processor crashed or FAILED, or the hardware failed the
//                  run: a machine check on any processor, tested or not, or a
//                  memory error, that counts;
//   stopped at the temperature limit
//                  a processor was stopped at the limit;
//   incomplete     it was cut before its duration;
//   nothing checked
//                  no processor ran a checking workload: Spin did what it was
//                  asked, and says it checked nothing;
//   passed.
//
// Complete: false when the run was cut before a duration it had: by a signal,
// or every box cleared before the time. A run without a duration ends
// complete whichever way it ends, and one whose every processor stopped ends
// complete too: the options asked for that end.

// What one processor's test came to.
enum class TProcessorVerdict {
    pvPassed,
    pvFailed,
    pvCrashed,
    pvStoppedAtLimit,
    pvIncomplete,
    pvNotChecked,
};

// Where a run stands.
enum class TRunState {
    rsRunning,
    rsPassed,
    rsFailed,
    rsNothingChecked,
    rsIncomplete,
    rsStoppedAtLimit,
};

// What ended a run, in both programs' words.
enum class TEndedBy {
    ebNotEnded,
    ebDuration,
    ebSignal,
    ebStoppedOnError,          // every processor stopped on error (a crash is one)
    ebStoppedAtLimit,          // every processor stopped at the temperature limit
    ebStoppedOnErrorOrAtLimit, // every processor stopped, some of each
    ebCleared,                 // every box cleared (the window)
};

struct RVerdict {
    TRunState State = TRunState::rsRunning;
    TEndedBy EndedBy = TEndedBy::ebNotEnded;
    bool Complete = true;
    // A machine check or memory error that counts, wherever it was.
    bool HardwareFailed = false;
    std::vector<TProcessorVerdict> Processors; // parallel to RRunResult::Processors

    bool operator==(const RVerdict&) const = default;
};

// The verdict on Result, run with Options (which say whether corrected errors
// count and whether the run had a duration).
RVerdict RunVerdict(const RTestOptions& Options, const RRunResult& Result);

// Fails an assertion unless Verdict is one on Result: a verdict per processor.
void AssertVerdictOf(const RVerdict& Verdict, const RRunResult& Result);

// "passed", "FAILED", "crashed", "stopped at the temperature limit",
// "incomplete", "not checked".
QString VerdictWord(TProcessorVerdict Verdict);
// "running", "passed", "failed", "nothing checked", "incomplete", "stopped at
// the temperature limit".
QString StateWord(TRunState State);
// "duration", "signal", "every processor stopped on error", "every processor
// stopped at the temperature limit", "every processor stopped on error or at
// the temperature limit", "every processor cleared"; empty while running.
QString EndedByWords(TEndedBy EndedBy);
// How the engine saw a run end, from the words EndedByWords gives; none for
// other words.
std::optional<TRunEnd> RunEndFromWords(const QString& Words);

// The runner's exit statuses. A failure wins over a file not written (the
// messages tell that one); a file not written wins over a stop at the
// temperature limit and over an incomplete run. A run stopped at the limit
// has its own status: a cooling problem, not a wrong result, yet not a pass.
// Spin's "nothing checked" ends 0: it did what it was asked.
enum TExitStatus : int {
    esPassed = 0,     // passed, or nothing checked
    esFailed = 1,     // failed: a wrong result, a crash, or the hardware
    esBadUse = 2,     // a bad option, or a run that could not start (the runner's)
    esIncomplete = 3, // cut before its duration
    esNotWritten = 4, // a report, the log, the HTML report or the metrics not written
    esStoppedAtLimit = 5,
};

// Whether every file a run was asked to write was written.
enum class TFilesWritten { fwAll, fwNotAll };

// The exit status of an ended run (an assertion fails for a running one).
TExitStatus RunExitStatus(const RVerdict& Verdict, TFilesWritten Files);
