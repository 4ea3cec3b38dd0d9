// SPDX-License-Identifier: GPL-3.0-or-later
// One verdict, read by every output: each way a run ends against the words
// of the runner's closing line, the window's summary, the JSON report, the
// HTML report, the metrics and the exit status, and the verdict made again
// from the JSON report read back.
#include "report/Verdict.h"
#include "platform/EAssertionFailed.h"
#include "report/HtmlReport.h"
#include "report/ReportReader.h"
#include "report/RunMetrics.h"
#include "report/RunTexts.h"
#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What RunVerdict judges: what was asked for and what happened. Most rows change only one side, or
// both where the verdict depends on how they compare.
struct RRun {
    RReportOptions Options;
    RRunResult Result;
};

// Tested time and busy time are both ten seconds, a full share of the processor, so the summary
// has no reason to add that other work used it. Errors are left at zero.
RProcessorResult Processor(int Cpu, TWorkload Workload) {
    RProcessorResult processor;
    processor.Cpu = Cpu;
    processor.Name = QStringLiteral("Core %1 (cpu%2)").arg(Cpu + 1).arg(Cpu);
    processor.Workload = Workload;
    processor.TestedMs = 10'000;
    processor.Workloads = {{Workload, {.Results = 1000, .BusyNs = 10'000'000'000}, {}}};
    return processor;
}

// Ten seconds of Floating point on cpu0 and cpu1, asked for ten seconds and
// ended by that duration, every result right. Each row changes it.
RRun CleanRun() {
    // Returned by value, so a row can change its run freely without touching the next one.
    // Duration asked, start and end agree on ten seconds; a row that moves one of them makes the
    // run look cut.
    RRun run;
    run.Options.Cpus = {0, 1};
    run.Options.Workload = TWorkload::wlFloat;
    run.Options.DurationSeconds = 10;
    run.Result.Started = QDateTime::fromString("2026-03-01T10:00:00.000Z", Qt::ISODateWithMs);
    run.Result.Ended = run.Result.Started.addSecs(10);
    run.Result.End = TRunEnd::reDuration;
    run.Result.Processors = {Processor(0, TWorkload::wlFloat), Processor(1, TWorkload::wlFloat)};
    return run;
}

// The run cut at Seconds: its processors under test that long.
void EndAfter(RRun& Run, int Seconds, TRunEnd End) {
    // Moves the end, the tested time and the busy time together. With Seconds at 4 each processor
    // gets 4000 ms tested and 4,000,000,000 ns busy, still a full share. The duration asked for is
    // left alone, which is what makes the run end early.
    Run.Result.End = End;
    Run.Result.Ended = Run.Result.Started.addSecs(Seconds);
    for (RProcessorResult& processor : Run.Result.Processors) {
        processor.TestedMs = Seconds * 1000;
        // The LL keeps the product out of int: three seconds are already 3,000,000,000 ns, past
        // the 2,147,483,647 an int of 32 bits holds. Every processor must have a workload by now.
        processor.Workloads[0].Counts.BusyNs = Seconds * 1'000'000'000LL;
    }
}

// Sets the count rather than adding to it, and relies on the processor's first workload being
// there.
void FindErrors(RProcessorResult& Processor, std::uint64_t Errors) {
    Processor.Workloads[0].Counts.Errors = Errors;
}

// Fills only the processor and the kind; the other fields keep their defaults.
RMachineCheck Check(int Cpu, TMachineCheckKind Kind) {
    RMachineCheck check;
    check.Processor = Cpu;
    check.Kind = Kind;
    return check;
}

// The HTML's heading word and each processor's verdict cell.
struct RHtmlWords {
    QString Heading;
    // One entry per processor, in the result's order. A row that isn't found leaves an empty
    // string, so the comparison fails at that place instead of shifting the rest.
    QStringList Cells;
};

// Reads the page as text by patterns, so it depends on the exact markup of the heading and of the
// first two cells of a processor's row.
RHtmlWords HtmlWords(const QString& Html, const RRunResult& Result) {
    RHtmlWords words;
    // The greedy part before the colon runs to the last ": " that capitals follow, so a colon
    // earlier in the heading does no harm.
    const QRegularExpressionMatch heading =
        QRegularExpression(QStringLiteral("<h1>Pyrolane run on .*: ([A-Z ]+)</h1>")).match(Html);
    words.Heading = heading.captured(1);
    // The name is escaped because "Core 1 (cpu0)" has parentheses, which would otherwise form a
    // group, fail to match the text and shift the capture number. The class attribute is optional
    // and its group captures nothing, so capture 1 is the verdict's text with or without it.
    for (const RProcessorResult& processor : Result.Processors)
        words.Cells << QRegularExpression(
                           QStringLiteral("<tr><td>%1</td><td(?: class=\"[a-z]+\")?>([^<]*)</td>")
                               .arg(QRegularExpression::escape(processor.Name)))
                           .match(Html)
                           .captured(1);
    return words;
}

// The state the metrics give 1.
QString MetricsState(const QString& Metrics) {
    // Takes the first state whose value is 1 and gives an empty string if there is none, which
    // equals no expected label.
    return QRegularExpression(QStringLiteral("pyrolane_run_state\\{state=\"([a-z_]+)\"\\} 1\n"))
        .match(Metrics)
        .captured(1);
}

// Each row changes a clean run and spells out every output in full, so a change of wording in one
// place shows up here. The verdict is made once per row and handed to all outputs, then made again
// from the JSON alone.
TEST(Verdict, EveryWayARunEndsInTheWordsOfEveryOutput) {
    const struct {
        const char* Case;
        // Applied to a fresh clean run, so it states just what sets this case apart.
        std::function<void(RRun&)> Change;
        const char* Closing;
        const char* Summary;
        // The state as the JSON report words it. The HTML heading and the metrics have columns of
        // their own because they write it differently.
        const char* State;
        // Checked twice, against the JSON's processors and against the HTML's cells, which must
        // use the same words.
        QStringList Verdicts;
        const char* EndedBy;
        bool Complete;
        // True only where a hardware error counts against the run, so it stays false when
        // corrected errors are ignored although some were seen.
        bool HardwareFailed;
        const char* Heading;
        const char* Metrics;
        // 0 for passed and for nothing checked, 1 for failed, 3 for incomplete, 5 for the
        // temperature limit; all rows assume that every file was written.
        int Exit;
    } cases[] = {
        {"duration",
         [](RRun&) {},
         "Ended by duration after 00:00:10: passed, 0 wrong result(s)",
         "Test run of 0:10: passed.\n"
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors.\n"
         "Core 2 (cpu1): tested 0:10, Floating point, 0 errors.",
         "passed",
         {"passed", "passed"},
         "duration",
         true,
         false,
         "PASSED",
         "passed",
         0},
        {"signal before the duration",
         [](RRun& Run) { EndAfter(Run, 4, TRunEnd::reSignal); },
         "Ended by signal after 00:00:04 (before its duration): incomplete, 0 wrong result(s)",
         "Test run of 0:04: incomplete.\n"
         "Core 1 (cpu0): tested 0:04, Floating point, 0 errors, incomplete.\n"
         "Core 2 (cpu1): tested 0:04, Floating point, 0 errors, incomplete.",
         "incomplete",
         {"incomplete", "incomplete"},
         "signal",
         false,
         false,
         "INCOMPLETE",
         "interrupted",
         3},
        {"signal, no duration asked",
         [](RRun& Run) {
             // With no duration asked for there is nothing to cut short: the same signal after the
             // same four seconds now leaves a complete, passed run, and the closing line drops
             // "(before its duration)".
             Run.Options.DurationSeconds.reset();
             EndAfter(Run, 4, TRunEnd::reSignal);
         },
         "Ended by signal after 00:00:04: passed, 0 wrong result(s)",
         "Test run of 0:04: passed.\n"
         "Core 1 (cpu0): tested 0:04, Floating point, 0 errors.\n"
         "Core 2 (cpu1): tested 0:04, Floating point, 0 errors.",
         "passed",
         {"passed", "passed"},
         "signal",
         true,
         false,
         "PASSED",
         "passed",
         0},
        {"every processor stopped on error",
         [](RRun& Run) {
             // Three seconds of ten, yet the run is complete: it ended by the rule it was given,
             // not by being cut.
             Run.Options.StopOnError = true;
             EndAfter(Run, 3, TRunEnd::reStopped);
             for (RProcessorResult& processor : Run.Result.Processors) {
                 // Different counts show that the processors aren't mixed up: cpu0 gets 1 and cpu1
                 // gets 2, which makes the 3 wrong results of the closing line.
                 FindErrors(processor, static_cast<std::uint64_t>(processor.Cpu) + 1);
                 // The end itself only says that all stopped; this mark on each processor is what
                 // the words "stopped on error" come from.
                 processor.StoppedOnError = true;
             }
         },
         "Ended by every processor stopped on error after 00:00:03: failed, 3 wrong result(s)",
         "Test run of 0:03: failed.\n"
         "Core 1 (cpu0): tested 0:03, Floating point, 1 error.\n"
         "Core 2 (cpu1): tested 0:03, Floating point, 2 errors.",
         "failed",
         {"FAILED", "FAILED"},
         "every processor stopped on error",
         true,
         false,
         "FAILED",
         "failed",
         1},
        {"temperature limit",
         [](RRun& Run) {
             Run.Options.MaxTempC = 95;
             EndAfter(Run, 3, TRunEnd::reStopped);
             // A fraction on purpose: the summary gives whole degrees, so 96.25 reads as 96 °C.
             Run.Result.Processors[0].StoppedAtC = 96.25;
             Run.Result.Processors[1].StoppedAtC = 97;
         },
         "Ended by every processor stopped at the temperature limit after 00:00:03: stopped at "
         "the temperature limit, 0 wrong result(s)",
         "Test run of 0:03: stopped at the temperature limit.\n"
         "Core 1 (cpu0): tested 0:03, Floating point, 0 errors, stopped at the temperature limit "
         "(96 \u00b0C).\n"
         "Core 2 (cpu1): tested 0:03, Floating point, 0 errors, stopped at the temperature limit "
         "(97 \u00b0C).",
         "stopped at the temperature limit",
         {"stopped at the temperature limit", "stopped at the temperature limit"},
         "every processor stopped at the temperature limit",
         true,
         false,
         "STOPPED AT THE TEMPERATURE LIMIT",
         "stopped_at_limit",
         5},
        {"one stopped on error, one at the limit",
         [](RRun& Run) {
             // The two reasons to stop in one run. The ended-by words name both, each processor
             // keeps its own verdict, and for the run as a whole the failure wins over the limit.
             Run.Options.StopOnError = true;
             Run.Options.MaxTempC = 95;
             EndAfter(Run, 3, TRunEnd::reStopped);
             FindErrors(Run.Result.Processors[0], 1);
             Run.Result.Processors[0].StoppedOnError = true;
             Run.Result.Processors[1].StoppedAtC = 97;
         },
         "Ended by every processor stopped on error or at the temperature limit after 00:00:03: "
         "failed, 1 wrong result(s)",
         "Test run of 0:03: failed.\n"
         "Core 1 (cpu0): tested 0:03, Floating point, 1 error.\n"
         "Core 2 (cpu1): tested 0:03, Floating point, 0 errors, stopped at the temperature limit "
         "(97 \u00b0C).",
         "failed",
         {"FAILED", "stopped at the temperature limit"},
         "every processor stopped on error or at the temperature limit",
         true,
         false,
         "FAILED",
         "failed",
         1},
        {"every box cleared before the time",
         [](RRun& Run) { EndAfter(Run, 6, TRunEnd::reCleared); },
         "Ended by every processor cleared after 00:00:06 (before its duration): incomplete, 0 "
         "wrong result(s)",
         "Test run of 0:06: incomplete.\n"
         "Core 1 (cpu0): tested 0:06, Floating point, 0 errors, incomplete.\n"
         "Core 2 (cpu1): tested 0:06, Floating point, 0 errors, incomplete.",
         "incomplete",
         {"incomplete", "incomplete"},
         "every processor cleared",
         false,
         false,
         "INCOMPLETE",
         "interrupted",
         3},
        {"every box cleared, no duration asked",
         [](RRun& Run) {
             // As with the signal, clearing the boxes of a run without a duration leaves it
             // complete and passed.
             Run.Options.DurationSeconds.reset();
             EndAfter(Run, 6, TRunEnd::reCleared);
         },
         "Ended by every processor cleared after 00:00:06: passed, 0 wrong result(s)",
         "Test run of 0:06: passed.\n"
         "Core 1 (cpu0): tested 0:06, Floating point, 0 errors.\n"
         "Core 2 (cpu1): tested 0:06, Floating point, 0 errors.",
         "passed",
         {"passed", "passed"},
         "every processor cleared",
         true,
         false,
         "PASSED",
         "passed",
         0},
        {"spin only",
         [](RRun& Run) {
             Run.Options.Workload = TWorkload::wlSpin;
             // Spin's results are there, 1000 on each processor, but nothing checks them, so the
             // closing line says "nothing checked" where a count of wrong results would stand.
             Run.Result.Processors = {Processor(0, TWorkload::wlSpin),
                                      Processor(1, TWorkload::wlSpin)};
         },
         "Ended by duration after 00:00:10: nothing checked",
         "Test run of 0:10: nothing checked.\n"
         "Core 1 (cpu0): tested 0:10, Spin, nothing checked.\n"
         "Core 2 (cpu1): tested 0:10, Spin, nothing checked.",
         "nothing checked",
         {"not checked", "not checked"},
         "duration",
         true,
         false,
         "NOTHING CHECKED",
         "nothing_checked",
         0},
        {"spin cut by a signal",
         [](RRun& Run) {
             // The options still ask for Floating point; the outputs say Spin because they go by
             // what each processor ran.
             Run.Result.Processors = {Processor(0, TWorkload::wlSpin),
                                      Processor(1, TWorkload::wlSpin)};
             // Has to come after the processors are replaced, since new ones carry ten seconds of
             // tested and busy time. Being cut outweighs having checked nothing: the verdict is
             // incomplete, and the words keep both facts.
             EndAfter(Run, 4, TRunEnd::reSignal);
         },
         "Ended by signal after 00:00:04 (before its duration): incomplete, nothing checked",
         "Test run of 0:04: incomplete.\n"
         "Core 1 (cpu0): tested 0:04, Spin, nothing checked, incomplete.\n"
         "Core 2 (cpu1): tested 0:04, Spin, nothing checked, incomplete.",
         "incomplete",
         {"incomplete", "incomplete"},
         "signal",
         false,
         false,
         "INCOMPLETE",
         "interrupted",
         3},
        {"an uncorrected machine check on a tested processor",
         [](RRun& Run) {
             // The pair holds corrected errors first, then uncorrected ones. The same check is
             // entered here for the processor and below in the run's total, as the two are read
             // separately: the summary counts it as an error of Core 2, the closing line as a
             // machine check beside 0 wrong results.
             Run.Result.Processors[1].MachineChecks = {0, 1};
             Run.Result.Hardware.MachineChecks = {0, 1};
             Run.Result.Hardware.FirstMachineChecks = {Check(1, TMachineCheckKind::mkUncorrected)};
         },
         "Ended by duration after 00:00:10: failed, 0 wrong result(s), 1 machine check(s)",
         "Test run of 0:10: failed.\n"
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors.\n"
         "Core 2 (cpu1): tested 0:10, Floating point, 1 error, 1 uncorrected machine check.",
         "failed",
         {"passed", "FAILED"},
         "duration",
         true,
         true,
         "FAILED",
         "failed",
         1},
        {"a machine check on a processor not tested",
         [](RRun& Run) {
             // Only the run's total has it, because processor 5 was not under test. Both tested
             // processors pass and the run fails all the same, with a summary line for the other
             // processors to say why.
             Run.Result.Hardware.MachineChecks = {0, 1};
             Run.Result.Hardware.FirstMachineChecks = {Check(5, TMachineCheckKind::mkUncorrected)};
         },
         "Ended by duration after 00:00:10: failed, 0 wrong result(s), 1 machine check(s)",
         "Test run of 0:10: failed.\n"
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors.\n"
         "Core 2 (cpu1): tested 0:10, Floating point, 0 errors.\n"
         "Other processors: 1 uncorrected machine check.",
         "failed",
         {"passed", "passed"},
         "duration",
         true,
         true,
         "FAILED",
         "failed",
         1},
        {"memory errors",
         [](RRun& Run) {
             // Two corrected memory errors belong to no processor, so both processors pass, but
             // they fail the run because corrected errors count by default.
             Run.Result.Hardware.MemoryErrors = {2, 0};
         },
         "Ended by duration after 00:00:10: failed, 0 wrong result(s), 2 memory error(s)",
         "Test run of 0:10: failed.\n"
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors.\n"
         "Core 2 (cpu1): tested 0:10, Floating point, 0 errors.\n"
         "Memory: 2 corrected errors, not tied to any processor.",
         "failed",
         {"passed", "passed"},
         "duration",
         true,
         true,
         "FAILED",
         "failed",
         1},
        {"corrected errors counted",
         [](RRun& Run) {
             // The options are left as they are, which shows the default: one corrected check is
             // enough to fail its processor and the run.
             Run.Result.Processors[0].MachineChecks = {1, 0};
             Run.Result.Hardware.MachineChecks = {1, 0};
             Run.Result.Hardware.FirstMachineChecks = {Check(0, TMachineCheckKind::mkCorrected)};
         },
         "Ended by duration after 00:00:10: failed, 0 wrong result(s), 1 machine check(s)",
         "Test run of 0:10: failed.\n"
         "Core 1 (cpu0): tested 0:10, Floating point, 1 error, 1 corrected machine check.\n"
         "Core 2 (cpu1): tested 0:10, Floating point, 0 errors.",
         "failed",
         {"FAILED", "passed"},
         "duration",
         true,
         true,
         "FAILED",
         "failed",
         1},
        {"corrected errors ignored",
         [](RRun& Run) {
             // Ignored errors don't change the verdict but are still told in the closing line and
             // the summary.
             Run.Options.Corrected = TCorrectedErrors::ceIgnore;
             Run.Result.Processors[0].MachineChecks = {1, 0};
             // The numbers have to agree with each other: 3 in all, 1 of them on cpu0 and listed,
             // which leaves the 2 not listed below and the 2 that the summary gives to other
             // processors.
             Run.Result.Hardware.MachineChecks = {3, 0};
             Run.Result.Hardware.FirstMachineChecks = {Check(0, TMachineCheckKind::mkCorrected)};
             Run.Result.Hardware.MachineChecksNotListed = 2;
             Run.Result.Hardware.MemoryErrors = {1, 0};
         },
         "Ended by duration after 00:00:10: passed, 0 wrong result(s), 3 machine check(s), 1 "
         "memory error(s)",
         "Test run of 0:10: passed.\n"
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors, 1 corrected machine check.\n"
         "Core 2 (cpu1): tested 0:10, Floating point, 0 errors.\n"
         "Other processors: 2 corrected machine checks.\n"
         "Memory: 1 corrected error, not tied to any processor.",
         "passed",
         {"passed", "passed"},
         "duration",
         true,
         false,
         "PASSED",
         "passed",
         0},
        {"every worker crashed",
         [](RRun& Run) {
             // Neither StopOnError nor a processor's mark for it is set: a crash alone stops a
             // processor and is worded as a stop on error.
             EndAfter(Run, 2, TRunEnd::reStopped);
             Run.Result.Processors[0].Crashes = 1;
             // More than one crash is told with its count, while a single one is just "crashed".
             // The wrong result added below doesn't change this processor's verdict, as the crash
             // comes before it.
             Run.Result.Processors[1].Crashes = 3;
             FindErrors(Run.Result.Processors[1], 1);
         },
         "Ended by every processor stopped on error after 00:00:02: failed, 1 wrong result(s)",
         "Test run of 0:02: failed.\n"
         "Core 1 (cpu0): tested 0:02, Floating point, 0 errors, crashed.\n"
         "Core 2 (cpu1): tested 0:02, Floating point, 1 error, crashed 3 times.",
         "failed",
         {"crashed", "crashed"},
         "every processor stopped on error",
         true,
         false,
         "FAILED",
         "failed",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        RRun run = CleanRun();
        c.Change(run);
        // Judged once, and every output below is given this same verdict rather than working out
        // its own.
        const RVerdict verdict = RunVerdict(run.Options, run.Result);

        EXPECT_EQ(RunClosingLine(run.Result, verdict), QString::fromUtf8(c.Closing));
        EXPECT_EQ(RunSummaryText(run.Options, run.Result, verdict), QString::fromUtf8(c.Summary));

        // Kept for the end of the loop, where the report is read back from these very bytes.
        const QByteArray json = RunReportJson(run.Options, run.Result, verdict);
        // Bytes that don't parse give an empty object, so the comparisons below fail instead of
        // crashing.
        const QJsonObject report = QJsonDocument::fromJson(json).object();
        EXPECT_EQ(report["state"].toString(), QString::fromUtf8(c.State));
        QStringList verdicts;
        for (const QJsonValue& processor : report["processors"].toArray())
            verdicts << processor["verdict"].toString();
        EXPECT_EQ(verdicts, c.Verdicts);
        EXPECT_EQ(report["endedBy"].toString(), QString::fromUtf8(c.EndedBy));
        // Compared as a JSON value, not through toBool, which would turn a missing key into false
        // and let it pass in the rows that expect false.
        EXPECT_EQ(report["complete"], QJsonValue(c.Complete));
        EXPECT_EQ(report["hardware"]["failed"], QJsonValue(c.HardwareFailed));

        const RHtmlWords html = HtmlWords(
            QString::fromUtf8(RunReportHtml(run.Options, run.Result, verdict, TRunHistory(2, 0))),
            run.Result);
        EXPECT_EQ(html.Heading, QString::fromUtf8(c.Heading));
        EXPECT_EQ(html.Cells, c.Verdicts);

        EXPECT_EQ(MetricsState(QString::fromUtf8(RunMetricsText(run.Result, verdict))),
                  QString::fromUtf8(c.Metrics));
        EXPECT_EQ(RunExitStatus(verdict, TFilesWritten::fwAll), c.Exit);

        // A report read back, on another machine: the same verdict, the same summary.
        const RLoadedReport loaded = ParseRunReport(json);
        // The reader gets nothing but the JSON, so this holds only if the report carries all that
        // the verdict was made from. The whole verdict is compared, not just its state.
        EXPECT_EQ(loaded.Verdict, verdict);
        // The same expected text as for the live run, so details such as crashes, memory errors
        // and ignored checks must survive the trip too.
        EXPECT_EQ(loaded.Summary, QString::fromUtf8(c.Summary));
    }
}

// A failure wins over a file not written; a file not written over a stop at
// the temperature limit and an incomplete run; a running run has no status.
TEST(Verdict, ExitStatusWhenAFileWasNotWritten) {
    // With all files written these states give 1, 5, 3, 0 and 0. A missing file turns all but the
    // first into 4, so even a passed run doesn't report success.
    const struct {
        TRunState State;
        int Exit;
    } cases[] = {
        {TRunState::rsFailed, 1},     {TRunState::rsStoppedAtLimit, 4},
        {TRunState::rsIncomplete, 4}, {TRunState::rsNothingChecked, 4},
        {TRunState::rsPassed, 4},
    };
    for (const auto& c : cases) {
        // The state is enough here; the rest of the verdict keeps its defaults.
        RVerdict verdict;
        verdict.State = c.State;
        EXPECT_EQ(RunExitStatus(verdict, TFilesWritten::fwNotAll), c.Exit)
            << StateWord(c.State).toStdString();
    }
    // A verdict as first made is not that of an ended run, so asking for its status throws, even
    // with every file written.
    EXPECT_THROW(RunExitStatus(RVerdict{}, TFilesWritten::fwAll), EAssertionFailed);
}

// While the run goes on its state is running, whatever it found so far; it
// has no end, and is complete until cut.
TEST(Verdict, ARunningRunIsRunning) {
    RRun run = CleanRun();
    // Only the end is changed; the duration and the times stay those of the clean run.
    run.Result.End = TRunEnd::reRunning;
    // An error is there on purpose: it would make an ended run fail, so the state below shows that
    // running comes before it.
    FindErrors(run.Result.Processors[0], 1);
    const RVerdict verdict = RunVerdict(run.Options, run.Result);
    EXPECT_EQ(verdict.State, TRunState::rsRunning);
    EXPECT_EQ(verdict.EndedBy, TEndedBy::ebNotEnded);
    EXPECT_TRUE(EndedByWords(verdict.EndedBy).isEmpty());
    EXPECT_TRUE(verdict.Complete);
    // The processors are judged while the run goes on: cpu0 has already failed, though the run's
    // own state doesn't say so yet.
    EXPECT_EQ(verdict.Processors,
              (std::vector{TProcessorVerdict::pvFailed, TProcessorVerdict::pvPassed}));
    EXPECT_EQ(MetricsState(QString::fromUtf8(RunMetricsText(run.Result, verdict))), "running");
}

// The ended-by words read back as the end they name; no other words do.
TEST(Verdict, EndedByWordsReadBack) {
    // The way back loses detail: three different wordings for stopped processors all give
    // reStopped, and which one it was has to come from the processors themselves.
    const struct {
        TEndedBy EndedBy;
        TRunEnd End;
    } cases[] = {
        {TEndedBy::ebDuration, TRunEnd::reDuration},
        {TEndedBy::ebSignal, TRunEnd::reSignal},
        {TEndedBy::ebStoppedOnError, TRunEnd::reStopped},
        {TEndedBy::ebStoppedAtLimit, TRunEnd::reStopped},
        {TEndedBy::ebStoppedOnErrorOrAtLimit, TRunEnd::reStopped},
        {TEndedBy::ebCleared, TRunEnd::reCleared},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunEndFromWords(EndedByWords(c.EndedBy)), c.End)
            << EndedByWords(c.EndedBy).toStdString();
    // The match is exact, in case and in spaces. The empty string matters most: it is what a run
    // that has not ended gives as its words, and it must not read back as an end.
    for (const char* words : {"", "interruption", "Duration", "duration "})
        EXPECT_EQ(RunEndFromWords(QString::fromLatin1(words)), std::nullopt) << words;
}

// An output given the verdict of another run fails an assertion rather than
// read past its processors.
TEST(Verdict, AVerdictOfAnotherRunIsRefused) {
    RRun run = CleanRun();
    RVerdict other = RunVerdict(run.Options, run.Result);
    // Leaves one verdict for two processors, so an output that pairs them by position would run
    // past the end of the list.
    other.Processors.pop_back();
    EXPECT_THROW(RunReportJson(run.Options, run.Result, other), EAssertionFailed);
    EXPECT_THROW(RunSummaryText(run.Options, run.Result, other), EAssertionFailed);
}

} // namespace
