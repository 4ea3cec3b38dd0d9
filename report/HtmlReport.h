// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/RunReport.h"
#include "run/RunHistory.h"

#include <QByteArray>

// The report for people: one HTML file a user can mail, attach or print,
// readable in any browser on any machine. It holds the machine, the options,
// the run's state in its heading and every processor's verdict (Verdict's
// words), the time each was under test and the processor time its worker
// got, the wrong results and what the hardware reported, the throughput, and
// the run's history as inline SVG charts of load, clock and temperature. It
// needs nothing beside it: no script, no style sheet or font from elsewhere,
// no network. Every text taken from the run or the machine is escaped. The
// markup is also well-formed XML, so a plain XML reader can check it.
QByteArray RunReportHtml(const RReportOptions& Options, const RRunResult& Result,
                         const RVerdict& Verdict, const TRunHistory& History);
