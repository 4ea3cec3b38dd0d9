// SPDX-License-Identifier: GPL-3.0-or-later
// The metrics file, byte for byte, and read back line by line as a collector
// reads it.
#include "report/RunMetrics.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Both tests start from this run. Each corrected and uncorrected pair holds two different numbers,
// so swapping the two kinds would change the text.
RRunResult OneProcessorRun() {
    RRunResult result;
    // Fixed UTC instants 90,500 ms apart: the start prints as whole seconds, 1700000000, and the
    // end keeps its fraction, 1700000090.5.
    result.Started = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    result.Ended = QDateTime::fromMSecsSinceEpoch(1700000090500, Qt::UTC);
    // The run ended by its duration, yet the expected text still marks it failed.
    result.End = TRunEnd::reDuration;
    RProcessorResult processor;
    processor.Cpu = 3;
    processor.Name = QStringLiteral("Core 4 \"a\\b\"\n(cpu3)"); // every character to escape
    processor.Workload = TWorkload::wlInteger;
    processor.HottestC = 71.5;
    processor.MachineChecks = {1, 0};
    // Results, wrong results, work and busy nanoseconds, in that order. With no work and no busy
    // time, the rate family in the exact text has its HELP and TYPE lines but no sample.
    processor.Workloads.push_back({TWorkload::wlInteger, {1000, 2, 0, 0}, {}});
    result.Processors.push_back(processor);
    result.Hardware.MemoryErrors = {0, 4};
    return result;
}

TEST(RunMetrics, ExactText) {
    // The literal needs its own delimiter because the label text contains a parenthesis followed
    // by a quote, which would end a plain raw string. Backslashes stand for themselves here, so
    // the newline in the name is expected as a backslash and an n, keeping the sample on one line.
    const QByteArray expected =
        R"metrics(# HELP pyrolane_run_state 1 for the state the run is in: running, passed, failed, interrupted, nothing_checked or stopped_at_limit.
# TYPE pyrolane_run_state gauge
pyrolane_run_state{state="running"} 0
pyrolane_run_state{state="passed"} 0
pyrolane_run_state{state="failed"} 1
pyrolane_run_state{state="interrupted"} 0
pyrolane_run_state{state="nothing_checked"} 0
pyrolane_run_state{state="stopped_at_limit"} 0
# HELP pyrolane_run_start_time_seconds When the run started, in seconds since the Unix epoch.
# TYPE pyrolane_run_start_time_seconds gauge
pyrolane_run_start_time_seconds 1700000000
# HELP pyrolane_run_end_time_seconds When the run ended, in seconds since the Unix epoch.
# TYPE pyrolane_run_end_time_seconds gauge
pyrolane_run_end_time_seconds 1700000090.5
# HELP pyrolane_processor_results_total Results the processor computed and had checked.
# TYPE pyrolane_processor_results_total counter
pyrolane_processor_results_total{cpu="3",core="Core 4 \"a\\b\"\n(cpu3)"} 1000
# HELP pyrolane_processor_wrong_results_total Results the processor computed wrong.
# TYPE pyrolane_processor_wrong_results_total counter
pyrolane_processor_wrong_results_total{cpu="3",core="Core 4 \"a\\b\"\n(cpu3)"} 2
# HELP pyrolane_processor_machine_checks_total Machine checks the hardware reported for the processor during the run.
# TYPE pyrolane_processor_machine_checks_total counter
pyrolane_processor_machine_checks_total{cpu="3",core="Core 4 \"a\\b\"\n(cpu3)",kind="corrected"} 1
pyrolane_processor_machine_checks_total{cpu="3",core="Core 4 \"a\\b\"\n(cpu3)",kind="uncorrected"} 0
# HELP pyrolane_processor_crashes_total Times the processor's worker crashed or hung during the run.
# TYPE pyrolane_processor_crashes_total counter
pyrolane_processor_crashes_total{cpu="3",core="Core 4 \"a\\b\"\n(cpu3)"} 0
# HELP pyrolane_processor_rate Work per second of processor time, in the unit the label names.
# TYPE pyrolane_processor_rate gauge
# HELP pyrolane_processor_hottest_celsius The highest temperature the processor reached during the run.
# TYPE pyrolane_processor_hottest_celsius gauge
pyrolane_processor_hottest_celsius{cpu="3",core="Core 4 \"a\\b\"\n(cpu3)"} 71.5
# HELP pyrolane_memory_errors_total Errors the memory controllers reported during the run.
# TYPE pyrolane_memory_errors_total counter
pyrolane_memory_errors_total{kind="corrected"} 0
pyrolane_memory_errors_total{kind="uncorrected"} 4
)metrics";
    const RRunResult result = OneProcessorRun();
    EXPECT_EQ(RunMetricsText(result, RunVerdict({}, result)).toStdString(), expected.toStdString());
}

// What a collector checks: every sample line belongs to a family announced by
// HELP and TYPE before it, names and labels are well formed, values are numbers.
void ExpectReadable(const QString& Text) {
    static const QRegularExpression comment(
        QStringLiteral(R"(^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)$)"));
    // The two literals join into one pattern: name, optional labels, a space, then the value.
    // Inside a label value a backslash may only precede a backslash, a quote or an n.
    static const QRegularExpression sample(QStringLiteral(
        R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*")"
        R"((?:,[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*")*\})? (-?[0-9.]+(?:e[+-]?[0-9]+)?|NaN)$)"));
    QSet<QString> helped, typed;
    // The last line must end in a newline too. It is chopped before the split, as it would
    // otherwise leave an empty last line that matches neither pattern.
    ASSERT_TRUE(Text.endsWith(QLatin1Char('\n')));
    for (const QString& line : Text.chopped(1).split(QLatin1Char('\n'))) {
        if (const auto match = comment.match(line); match.hasMatch()) {
            (match.captured(1) == QStringLiteral("HELP") ? helped : typed) << match.captured(2);
            continue;
        }
        const auto match = sample.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // The sets fill as the lines are read, so a header that came after its sample would not
        // count.
        EXPECT_TRUE(helped.contains(match.captured(1)) && typed.contains(match.captured(1)))
            << line.toStdString();
    }
}

TEST(RunMetrics, EveryStateReadsAsTheFormat) {
    RRunResult result = OneProcessorRun();
    // 5000 units of work in 1,000,000,000 ns, one second of busy time, give the processor a rate
    // sample, which the fixture alone does not.
    result.Processors.front().Workloads.front().Counts.Work = 5000;
    result.Processors.front().Workloads.front().Counts.BusyNs = 1000000000;
    // Sets the state directly instead of deriving it with RunVerdict, so the same counts can be
    // written under every state.
    const auto text = [&result](TRunState State) {
        RVerdict verdict;
        verdict.State = State;
        return QString::fromUtf8(RunMetricsText(result, verdict));
    };
    for (const TRunState state :
         {TRunState::rsRunning, TRunState::rsPassed, TRunState::rsFailed,
          TRunState::rsNothingChecked, TRunState::rsIncomplete, TRunState::rsStoppedAtLimit})
        ExpectReadable(text(state));
    const QString running = text(TRunState::rsRunning);
    EXPECT_TRUE(running.contains(QStringLiteral("pyrolane_run_state{state=\"running\"} 1\n")));
    // The result still has its end time set, so it is the running state that leaves out the
    // family, headers included.
    EXPECT_FALSE(running.contains(QStringLiteral("end_time"))); // not ended yet
    EXPECT_TRUE(running.contains(QStringLiteral("pyrolane_processor_rate{cpu=\"3\"")));
}

} // namespace
