// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "report/Verdict.h"
#include "run/TestOptions.h"

#include <QString>

// The texts a run ends with, for the window and the runner alike, made from
// its result and the verdict on it.

// "01:02:03": hours, minutes and seconds, as the runner's lines count time.
QString ElapsedText(double Seconds);

// The runner's closing line: "Ended by duration after 00:00:10: passed, 0
// wrong result(s), 1 machine check(s)". After the ended-by words and the
// length come " (before its duration)" when the run is not complete, the
// run's state word, then the wrong results counted when anything was checked
// (else "nothing checked", unless the state says so already), and what the
// hardware reported beyond (machine checks listed, memory errors).
QString RunClosingLine(const RRunResult& Result, const RVerdict& Verdict);

// The window's summary of a run, also shown for a report read back. A first
// line "Test run of 1:30: passed." with the run's length and state; then a
// line per group of processors tested together (RRunResult::Groups; a
// processor in no group stands alone), in the order of their first
// processor: the time under test and, when the workers got clearly less of
// their processors than their level asks, the share they got (TestedText),
// the workloads with their rates, the failures (wrong results and machine
// checks that count) or "nothing checked" for Spin alone, "incomplete" when
// the run was cut short, what the hardware said of each processor, a crash, a
// stop at the temperature limit, the hottest temperature and the clock range
// where known. Groups that were not under test and did not fail are left
// out. Machine checks on processors outside the run, memory errors and the
// seed of a run that checked results close it, each as a line of its own.
QString RunSummaryText(const RTestOptions& Options, const RRunResult& Result,
                       const RVerdict& Verdict);
