// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/ReportOptions.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the headless runner was asked to do: what its reports record, and
// where its other files go and what it is asked beside a run.
struct RRunOptions : RReportOptions {
    static constexpr int LowestMaxTempC = 50;
    static constexpr int HighestMaxTempC = 110;

    QString HtmlPath;    // empty: no report for people
    QString MetricsPath; // empty: no metrics file
    bool Help = false;
    bool Version = false;
    bool CheckOnly = false; // check the options, then end without testing
};

// Reads the runner's arguments (without the program name). Allowed holds the
// processors the runner may use (online, in its affinity), the default list;
// Inject is the value of the fault injector's environment variable, if set.
// Everything is checked before anything runs: an unknown or repeated option, a
// missing or bad value, a processor that is not in Allowed, a level that is not
// 10 to 100 in steps of 10, a temperature limit that is not 50 to 110 °C, a duration that is not
// above zero, raise Exception with a message naming the option; so does a valued option followed by
// another option instead of its value (--report --stop-on-error). --help (-h)
// and --version win over every other check.
//
// The parser is our own rather than QCommandLineParser: that one takes the word
// after a valued option as its value even when it is another option, accepts
// an option given twice and words its messages its own way; each of those
// would need a check around it, which is most of what this parser is.
// --check-options goes through every check here (not the report's folder,
// which the run checks when it starts) and asks for no test.
RRunOptions ParseRunOptions(const QStringList& Args, const std::vector<int>& Allowed,
                            const std::optional<QString>& Inject = std::nullopt);

// "0,2-5" into 0 2 3 4 5, each checked against Allowed.
std::vector<int> ParseProcessorList(const QString& Text, const std::vector<int>& Allowed);
// "90", "90s", "1.5m", "2h", "1d", "1h30m" into seconds; zero, negative or absurd values raise.
double ParseDuration(const QString& Text, const QString& Option);

// The text of --help.
QString RunHelpText();
// The text of --version: "pyrolane-run 1.0.0.1".
QString RunVersionText();
