// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "report/Verdict.h"

#include <QByteArray>

// The run's metrics in the text format a metrics collector reads from a
// folder of files: the run's state (Verdict's: running, passed, failed,
// interrupted for incomplete, nothing_checked, stopped_at_limit) and its start
// and end times, and per processor its results, wrong results, machine
// checks, throughput and hottest temperature, plus the memory errors. Every
// family has its HELP and TYPE lines; label values are escaped. A processor
// is labelled by its system number (cpu) and its name (core, "Core k
// (cpuN)").
QByteArray RunMetricsText(const RRunResult& Result, const RVerdict& Verdict);
