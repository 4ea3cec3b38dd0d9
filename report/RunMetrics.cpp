// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/RunMetrics.h"

#include <array>
#include <cmath>

namespace {

// A label value with backslash, double quote and line feed escaped.
QString LabelValue(const QString& Text) {
    // Backslashes must be doubled first. Done later, this would also double the ones added for
    // quotes and line feeds: a quote would become two backslashes and a bare quote, which ends the
    // label value early.
    QString escaped = Text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return escaped;
}

// QString::number ignores the locale, so the decimal sign is a point everywhere. With 15
// significant digits 0.1 stays 0.1 and whole numbers below 1e15 are exact; larger ones are rounded
// and written with an exponent. NaN is spelled out because Qt would write it in lower case.
QString Value(double Number) {
    if (std::isnan(Number))
        return QStringLiteral("NaN");
    return QString::number(Number, 'g', 15);
}

// The text of one metric family, its samples added one by one.
class TFamily {
public:
    // The two header lines are written at once, so they precede the samples and appear even for a
    // family that gets none.
    TFamily(const char* Name, const char* Type, const char* Help)
        : FName(QString::fromLatin1(Name)) {
        FText = QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n")
                    .arg(FName, QString::fromLatin1(Help), QString::fromLatin1(Type));
    }
    // Labels come without braces and already escaped; kind="corrected" with 3 appends the name,
    // {kind="corrected"} and 3 on one line. Empty labels leave the braces out. Returning the
    // family lets calls be chained.
    TFamily& Add(const QString& Labels, double Number) {
        FText += FName +
                 (Labels.isEmpty() ? QString() : QLatin1Char('{') + Labels + QLatin1Char('}')) +
                 QLatin1Char(' ') + Value(Number) + QLatin1Char('\n');
        return *this;
    }
    // The reference lives only as long as the family, so a caller that chains from a temporary
    // must copy the text in the same statement.
    const QString& Text() const { return FText; }

private:
    QString FName;
    QString FText;
};

// The name is put in last, so a percent sign followed by a digit in it is not taken for a
// placeholder.
QString ProcessorLabels(const RProcessorResult& Processor) {
    return QStringLiteral("cpu=\"%1\",core=\"%2\"")
        .arg(Processor.Cpu)
        .arg(LabelValue(Processor.Name));
}

// The states in the order of their samples: those of the first version of
// the file first, so a collector's earlier series keep their place.
constexpr std::array<std::pair<TRunState, const char*>, 6> States{
    {{TRunState::rsRunning, "running"},
     {TRunState::rsPassed, "passed"},
     {TRunState::rsFailed, "failed"},
     {TRunState::rsIncomplete, "interrupted"},
     {TRunState::rsNothingChecked, "nothing_checked"},
     {TRunState::rsStoppedAtLimit, "stopped_at_limit"}}};

// Each state in the table gets a sample, 1 for the current one and 0 for the others, so a change
// of state shows in two series and none of them disappears.
QString StateFamily(TRunState State) {
    TFamily family("pyrolane_run_state", "gauge",
                   "1 for the state the run is in: running, passed, failed, interrupted, "
                   "nothing_checked or stopped_at_limit.");
    for (const auto& [state, name] : States)
        family.Add(QStringLiteral("state=\"%1\"").arg(QString::fromLatin1(name)),
                   state == State ? 1 : 0);
    return family.Text();
}

// Milliseconds become a double before the division, which keeps the fraction: 1500 gives 1.5.
QString TimeFamilies(const RRunResult& Result, TRunState State) {
    QString text = TFamily("pyrolane_run_start_time_seconds", "gauge",
                           "When the run started, in seconds since the Unix epoch.")
                       .Add({}, static_cast<double>(Result.Started.toMSecsSinceEpoch()) / 1000)
                       .Text();
    // Without a usable end time the whole end family is left out, header included, since a 0 would
    // read as an end in 1970.
    if (State == TRunState::rsRunning || !Result.Ended.isValid())
        return text;
    return text + TFamily("pyrolane_run_end_time_seconds", "gauge",
                          "When the run ended, in seconds since the Unix epoch.")
                      .Add({}, static_cast<double>(Result.Ended.toMSecsSinceEpoch()) / 1000)
                      .Text();
}

// The text format wants the samples of a family together under its header, while the data is
// grouped by processor. One pass therefore fills six families side by side, and they are joined at
// the end.
QString ProcessorFamilies(const RRunResult& Result) {
    TFamily results("pyrolane_processor_results_total", "counter",
                    "Results the processor computed and had checked.");
    TFamily wrong("pyrolane_processor_wrong_results_total", "counter",
                  "Results the processor computed wrong.");
    TFamily checks("pyrolane_processor_machine_checks_total", "counter",
                   "Machine checks the hardware reported for the processor during the run.");
    TFamily crashes("pyrolane_processor_crashes_total", "counter",
                    "Times the processor's worker crashed or hung during the run.");
    TFamily rate("pyrolane_processor_rate", "gauge",
                 "Work per second of processor time, in the unit the label names.");
    TFamily hottest("pyrolane_processor_hottest_celsius", "gauge",
                    "The highest temperature the processor reached during the run.");
    for (const RProcessorResult& processor : Result.Processors) {
        const QString labels = ProcessorLabels(processor);
        const RWorkCounts totals = processor.Totals();
        results.Add(labels, static_cast<double>(totals.Results));
        wrong.Add(labels, static_cast<double>(totals.Errors));
        checks.Add(labels + QStringLiteral(",kind=\"corrected\""),
                   static_cast<double>(processor.MachineChecks.Corrected));
        checks.Add(labels + QStringLiteral(",kind=\"uncorrected\""),
                   static_cast<double>(processor.MachineChecks.Uncorrected));
        crashes.Add(labels, static_cast<double>(processor.Crashes));
        // A processor with no rate gets no sample, not a 0. The division by RateScale brings the
        // figure to the unit in the label, so both must come from the same workload.
        if (totals.PerSecond() > 0)
            rate.Add(labels +
                         QStringLiteral(",unit=\"%1\"")
                             .arg(LabelValue(QString::fromLatin1(RateUnit(processor.Workload)))),
                     totals.PerSecond() / RateScale(processor.Workload));
        // This tests for a reading, not for a nonzero one, so 0 degrees is still written.
        if (processor.HottestC)
            hottest.Add(labels, *processor.HottestC);
    }
    return results.Text() + wrong.Text() + checks.Text() + crashes.Text() + rate.Text() +
           hottest.Text();
}

// These errors are counted for the run as a whole, so the samples carry no cpu label, and both
// kinds are written even at 0.
QString MemoryFamily(const RRunResult& Result) {
    return TFamily("pyrolane_memory_errors_total", "counter",
                   "Errors the memory controllers reported during the run.")
        .Add(QStringLiteral("kind=\"corrected\""),
             static_cast<double>(Result.Hardware.MemoryErrors.Corrected))
        .Add(QStringLiteral("kind=\"uncorrected\""),
             static_cast<double>(Result.Hardware.MemoryErrors.Uncorrected))
        .Text();
}

} // namespace

// The state comes from the verdict and also decides whether an end time is given; the figures come
// from the result. Processor names may go beyond ASCII, and the format is UTF-8.
QByteArray RunMetricsText(const RRunResult& Result, const RVerdict& Verdict) {
    return (StateFamily(Verdict.State) + TimeFamilies(Result, Verdict.State) +
            ProcessorFamilies(Result) + MemoryFamily(Result))
        .toUtf8();
}
