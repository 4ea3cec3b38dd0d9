// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/HtmlReport.h"

#include "report/Verdict.h"
#include "run/ErrorTally.h"
#include "run/HardwareWatch.h"
#include "run/ReadingTexts.h"

#include <QSysInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// Builds the report of a run as one HTML page, with its style sheet and charts inside, so it needs
// no other files. RunReportHtml first asserts that the verdict belongs to the result and then
// joins the sections, each made by a function that returns its own piece of markup. The processors
// of the result, the verdict and the history are matched by index, which also picks the line
// colour, so their order must agree. Names and other free text pass through Escape where they are
// put into the markup.
constexpr double ChartWidth = 720;
constexpr double ChartHeight = 220;
// Room at the left for the value labels, which start at x 4.
constexpr double ChartLeft = 56;
// Room below the plot for the time labels.
constexpr double ChartBottom = 24;
// The legend and the lines take their colour by processor index modulo eight, so the ninth
// processor has the colour of the first.
constexpr std::array<const char*, 8> LineColours{"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                                 "#9467bd", "#8c564b", "#e377c2", "#17becf"};

// The classes failed, passed and warning are the ones VerdictCell writes, and legend is used by
// GraphsSection; a name changed here must change there too.
const char* const StyleSheet = R"(body{font-family:sans-serif;margin:1.5em;color:#111}
table{border-collapse:collapse;margin:.5em 0}
th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left}
.failed{color:#b00;font-weight:bold}.passed{color:#060}.warning{color:#a50;font-weight:bold}
svg{border:1px solid #ccc;max-width:100%;height:auto}
svg text{font-size:11px;font-family:sans-serif}
.legend span{display:inline-block;margin-right:1em}
@media print{body{margin:0}h2{break-after:avoid}figure,table{break-inside:avoid}
svg{border-color:#888}}
)";

// Replaces the angle brackets, the ampersand and the double quote, so the result fits both between
// tags and inside a double-quoted attribute. Escaping a text twice would show the escapes on the
// page.
QString Escape(const QString& Text) {
    return Text.toHtmlEscaped();
}

// Escapes both parts itself, so callers pass plain text. Both are filled in by one arg call, so a
// "%1" inside a name is not taken for a place to fill.
QString Row(const QString& Name, const QString& Value) {
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(Escape(Name), Escape(Value));
}

QString YesNo(bool Value) {
    return Value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString MachineSection(const RRunResult& Result) {
    // Host, processor, kernel and the number of logical processors are asked of the machine that
    // writes the report, at that moment; topology and instruction set come from the run's result.
    // hardware_concurrency may give 0 when the number is not known.
    return QStringLiteral("<h2>Machine</h2>\n<table>\n") +
           Row(QStringLiteral("Host"), QSysInfo::machineHostName()) +
           Row(QStringLiteral("Processor"), ProcessorModel()) +
           Row(QStringLiteral("Logical processors"),
               QString::number(std::thread::hardware_concurrency())) +
           Row(QStringLiteral("Topology"), Result.Topology) +
           Row(QStringLiteral("Kernel"),
               QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()) +
           Row(QStringLiteral("Vector instructions"),
               QString::fromLatin1(InstructionSetName(Result.Set))) +
           QStringLiteral("</table>\n");
}

QString OptionsSection(const RReportOptions& Options) {
    QStringList cpus;
    for (int cpu : Options.Cpus)
        cpus << QString::number(cpu);
    const QString none = QStringLiteral("none");
    // Options that were not set appear in words instead of being left out. Seconds are multiplied
    // by 1000 before the cast, since DurationText takes milliseconds: 90 seconds are passed as
    // 90000.
    return QStringLiteral("<h2>Options</h2>\n<table>\n") +
           Row(QStringLiteral("Processors"), cpus.join(QLatin1Char(','))) +
           Row(QStringLiteral("Workload"), QString::fromLatin1(WorkloadCaption(Options.Workload))) +
           Row(QStringLiteral("Level"), QStringLiteral("%1 %").arg(Options.Level)) +
           Row(QStringLiteral("Duration"),
               Options.DurationSeconds
                   ? DurationText(static_cast<qint64>(*Options.DurationSeconds * 1000))
                   : QStringLiteral("until interrupted")) +
           Row(QStringLiteral("One core at a time"),
               Options.CycleSeconds
                   ? DurationText(static_cast<qint64>(*Options.CycleSeconds * 1000)) +
                         (Options.CycleThreads == TCycleThreads::ctAllThreads
                              ? QStringLiteral(" each, every thread")
                              : QStringLiteral(" each"))
                   : none) +
           Row(QStringLiteral("Stop on error"), YesNo(Options.StopOnError)) +
           Row(QStringLiteral("Temperature limit"),
               Options.MaxTempC ? QStringLiteral("%1 \u00b0C").arg(*Options.MaxTempC) : none) +
           Row(QStringLiteral("Corrected errors fail the run"),
               YesNo(Options.Corrected == TCorrectedErrors::ceFail)) +
           QStringLiteral("</table>\n");
}

QString RunSection(const RRunResult& Result, const RVerdict& Verdict) {
    // Both times are given in UTC, so the page reads the same wherever it was written. The length
    // is the difference of these two times, and the seed's row is left out when there is none.
    return QStringLiteral("<h2>Run</h2>\n<table>\n") +
           Row(QStringLiteral("Started"), Result.Started.toUTC().toString(Qt::ISODate)) +
           Row(QStringLiteral("Ended"), Result.Ended.toUTC().toString(Qt::ISODate)) +
           Row(QStringLiteral("Length"), DurationText(Result.Started.msecsTo(Result.Ended))) +
           Row(QStringLiteral("Ended by"), EndedByWords(Verdict.EndedBy)) +
           Row(QStringLiteral("Complete"), YesNo(Verdict.Complete)) +
           (Result.Seed ? Row(QStringLiteral("Seed"), QString::number(*Result.Seed)) : QString()) +
           Row(QStringLiteral("Wrong results"), QString::number(Result.Errors())) +
           QStringLiteral("</table>\n");
}

// The cell of a processor's verdict, coloured as it weighs.
QString VerdictCell(TProcessorVerdict Verdict) {
    // Stays empty for pvNotChecked, which gives a cell without a class and so in the plain text
    // colour.
    QString style;
    switch (Verdict) {
    case TProcessorVerdict::pvFailed:
    case TProcessorVerdict::pvCrashed:
        style = QStringLiteral(" class=\"failed\"");
        break;
    case TProcessorVerdict::pvStoppedAtLimit:
    case TProcessorVerdict::pvIncomplete:
        style = QStringLiteral(" class=\"warning\"");
        break;
    case TProcessorVerdict::pvPassed:
        style = QStringLiteral(" class=\"passed\"");
        break;
    case TProcessorVerdict::pvNotChecked:
        break;
    }
    return QStringLiteral("<td%1>%2</td>").arg(style, Escape(VerdictWord(Verdict)));
}

// The wall time under test, the processor time the worker got where known,
// and the share when other work took much of it.
QString TestedCell(const RProcessorResult& Processor, const RWorkCounts& Totals) {
    // BusyNs is in nanoseconds and DurationText wants milliseconds, hence the division by 1000000:
    // 2500000000 becomes 2500. With no busy time known the second part is left out.
    QString text = TestedText(Processor.UnderTestMs(), Totals.BusyNs, Processor.Level);
    if (Totals.BusyNs > 0)
        text += QStringLiteral("; processor time ") + DurationText(Totals.BusyNs / 1000000);
    return text;
}

// Takes anything that can be tested and dereferenced like an optional. A value of 0 that is
// present is still shown; only an unset one leaves the cell empty.
QString OptionalText(const auto& Value, const QString& Unit) {
    return Value ? QStringLiteral("%1%2").arg(*Value).arg(Unit) : QString();
}

QString ProcessorRow(const RProcessorResult& Processor, TProcessorVerdict Verdict) {
    const RWorkCounts totals = Processor.Totals();
    // Only things that happened are noted, so the cell of a processor without incidents is empty.
    QStringList notes;
    if (Processor.MachineChecks.Corrected + Processor.MachineChecks.Uncorrected > 0)
        notes << QStringLiteral("%1 corrected, %2 uncorrected machine check(s)")
                     .arg(Processor.MachineChecks.Corrected)
                     .arg(Processor.MachineChecks.Uncorrected);
    if (Processor.StoppedAtC)
        notes << QStringLiteral("stopped at %1 \u00b0C").arg(*Processor.StoppedAtC);
    if (Processor.StoppedOnError)
        notes << QStringLiteral("stopped on error");
    if (Processor.Crashes > 0)
        notes << QStringLiteral("crashed %1 time(s)").arg(Processor.Crashes);
    // An unset count means that throttling was not read; like a count of 0 it adds no note.
    if (Processor.Throttles && *Processor.Throttles > 0)
        notes << QStringLiteral("throttled %1 time(s)").arg(*Processor.Throttles);
    QString clock;
    // The range needs both ends; with only one of them the cell stays empty.
    if (Processor.ClockMinMHz && Processor.ClockMaxMHz)
        clock =
            QStringLiteral("%1 to %2 MHz").arg(*Processor.ClockMinMHz).arg(*Processor.ClockMaxMHz);
    // These eight cells must keep the order of the headings in ProcessorsSection, from Workload to
    // Notes. They hold plain text, which is escaped in the loop below.
    const QStringList cells{QString::fromLatin1(WorkloadCaption(Processor.Workload)),
                            TestedCell(Processor, totals),
                            QString::number(totals.Results),
                            QString::number(totals.Errors),
                            RateText(Processor.Workload, totals),
                            OptionalText(Processor.HottestC, QStringLiteral(" \u00b0C")),
                            clock,
                            notes.join(QStringLiteral("; "))};
    // Name and verdict go in ahead of the loop, because VerdictCell returns finished markup that a
    // second escaping would spoil.
    QString row =
        QStringLiteral("<tr><td>%1</td>").arg(Escape(Processor.Name)) + VerdictCell(Verdict);
    for (const QString& cell : cells)
        row += QStringLiteral("<td>%1</td>").arg(Escape(cell));
    return row + QStringLiteral("</tr>\n");
}

QString ProcessorsSection(const RRunResult& Result, const RVerdict& Verdict) {
    QString html = QStringLiteral(
        "<h2>Processors</h2>\n<table>\n<tr><th>Processor</th><th>Verdict</th><th>Workload</th>"
        "<th>Tested</th><th>Results</th><th>Wrong results</th><th>Throughput</th>"
        "<th>Hottest</th><th>Clock</th><th>Notes</th></tr>\n");
    // Reads Verdict.Processors at the index of the result's processor, so it must be at least as
    // long. RunReportHtml calls AssertVerdictOf before this runs.
    for (std::size_t i = 0; i < Result.Processors.size(); ++i)
        html += ProcessorRow(Result.Processors[i], Verdict.Processors[i]);
    return html + QStringLiteral("</table>\n");
}

QString WrongResultsSection(const RRunResult& Result) {
    // The rows are collected first, so that "None." can take the place of the table when there are
    // none. They are grouped by processor and then by workload, so the times need not ascend down
    // the table.
    QString rows;
    for (const RProcessorResult& processor : Result.Processors)
        for (const RWorkloadResult& workload : processor.Workloads)
            for (const RStressError& error : workload.Details)
                rows += QStringLiteral(
                            "<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                            .arg(Escape(processor.Name),
                                 QDateTime::fromMSecsSinceEpoch(error.UnixMs, Qt::UTC)
                                     .toString(Qt::ISODateWithMs),
                                 Escape(QString::fromLatin1(WorkloadCaption(workload.Workload))),
                                 HexText(error.Expected), HexText(error.Got));
    if (rows.isEmpty())
        return QStringLiteral("<h2>Wrong results</h2>\n<p>None.</p>\n");
    return QStringLiteral("<h2>Wrong results</h2>\n<table>\n<tr><th>Processor</th><th>Time</th>"
                          "<th>Workload</th><th>Expected</th><th>Got</th></tr>\n") +
           rows + QStringLiteral("</table>\n");
}

// Each worker that crashed or hung, as it ended; left out when none did.
QString CrashesSection(const RRunResult& Result) {
    // Unlike the wrong results, this section vanishes with its heading when it has no rows. An
    // address or instruction of 0 leaves its cell blank.
    QString rows;
    for (const RProcessorResult& processor : Result.Processors)
        for (const RWorkerCrash& crash : processor.CrashDetails)
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                                   "<td>%6</td></tr>\n")
                        .arg(Escape(processor.Name),
                             QDateTime::fromMSecsSinceEpoch(crash.UnixMs, Qt::UTC)
                                 .toString(Qt::ISODateWithMs),
                             Escape(CrashCause(crash)),
                             crash.Fault.Address != 0 ? HexText(crash.Fault.Address) : QString(),
                             crash.Fault.Instruction != 0 ? HexText(crash.Fault.Instruction)
                                                          : QString(),
                             DurationText(crash.AfterMs));
    if (rows.isEmpty())
        return {};
    return QStringLiteral(
               "<h2>Crashes and hangs</h2>\n<table>\n<tr><th>Processor</th><th>Time</th>"
               "<th>Cause</th><th>Address</th><th>Instruction</th><th>After</th></tr>\n") +
           rows + QStringLiteral("</table>\n");
}

QString HardwareSection(const RRunResult& Result) {
    const RHardwareResult& hardware = Result.Hardware;
    // The items are plain text and are escaped together when the list is written, so a new kind of
    // item must not be escaped here.
    QStringList items;
    for (const RMachineCheck& check : hardware.FirstMachineChecks)
        items << MachineCheckText(check);
    // Only the first machine checks are listed one by one; this line gives the number of the rest.
    if (hardware.MachineChecksNotListed > 0)
        items << QStringLiteral("%1 more machine check(s)").arg(hardware.MachineChecksNotListed);
    if (hardware.MemoryErrors.Corrected + hardware.MemoryErrors.Uncorrected > 0)
        items << QStringLiteral("Memory errors: %1 corrected, %2 uncorrected")
                     .arg(hardware.MemoryErrors.Corrected)
                     .arg(hardware.MemoryErrors.Uncorrected);
    // Packages whose count is unset or 0 are passed over.
    for (const RThrottle& throttle : hardware.PackageThrottles)
        if (throttle.Count && *throttle.Count > 0)
            items << QStringLiteral("Package %1 throttled %2 time(s)")
                         .arg(throttle.Id)
                         .arg(*throttle.Count);
    for (const THardwareWatch::RPower& power : hardware.Power)
        items << QStringLiteral("Package %1 (%2): %3 to %4 W, %5 W on average")
                     .arg(power.Package)
                     .arg(power.Name)
                     .arg(power.MinWatts, 0, 'f', 1)
                     .arg(power.MaxWatts, 0, 'f', 1)
                     .arg(power.MeanWatts, 0, 'f', 1);
    // Sources that could not be read are named, so that their silence is not mistaken for a good
    // sign.
    for (const QString& problem : hardware.Unreadable)
        items << QStringLiteral("Not checked: ") + problem;
    // Reached with an empty list only when there was no event, no power reading and no unreadable
    // source.
    if (items.isEmpty())
        items << QStringLiteral("Nothing reported.");
    QString html = QStringLiteral("<h2>Hardware events</h2>\n<ul>\n");
    for (const QString& item : items)
        html += QStringLiteral("<li>%1</li>\n").arg(Escape(item));
    return html + QStringLiteral("</ul>\n");
}

// One chart: a line per processor over the run's time; gaps where a reading
// was not known.
struct RChart {
    QString Title;
    // Appended directly to the number, so it brings its own leading blank.
    QString Unit;
    // Picks the reading to draw out of a point of the history; NaN means it was not known.
    std::function<float(const TRunHistory::RPoint&)> Value;
};

// Used for labels and coordinates alike. QString::number writes a decimal point in every locale,
// which SVG needs because the comma separates x from y.
QString Number(double Value) {
    return QString::number(Value, 'f', 1);
}

// Works in two passes: the first finds the lowest and highest reading of all processors, the
// second draws the lines on that common scale. Each series must have a point for each entry of
// times, as both are read with the same index.
QString ChartSvg(const RChart& Chart, const RRunResult& Result, const TRunHistory& History) {
    const std::vector<std::int64_t> times = History.Times();
    // Only every stride-th point is drawn: a stride of 4 takes points 0, 4, 8 and so on. The scale
    // is still taken from all points, so a peak that is skipped in the line shows in the label.
    const std::size_t stride = HistoryStride(times.size());
    std::vector<std::vector<TRunHistory::RPoint>> series;
    // Starting from opposite infinities, the first reading sets both. If low is still above high
    // after the loop, no reading was known.
    double low = INFINITY, high = -INFINITY;
    for (std::size_t p = 0; p < History.Processors(); ++p) {
        series.push_back(History.Series(p));
        // NaN is left out here, as it has no place on the scale.
        for (const TRunHistory::RPoint& point : series.back())
            if (const float value = Chart.Value(point); !std::isnan(value)) {
                low = std::min<double>(low, value);
                high = std::max<double>(high, value);
            }
    }
    QString svg =
        QStringLiteral("<figure>\n<figcaption>%1</figcaption>\n").arg(Escape(Chart.Title));
    if (times.empty() || low > high)
        return svg + QStringLiteral("<p>No readings.</p>\n</figure>\n");
    // A flat line would make the scale divide by zero. With a constant 50 the scale runs from 50
    // to 51 and the line lies on the lower edge.
    if (high - low < 1e-6)
        high = low + 1;
    // The time axis runs from 0 to the last time. At least 1 ms is assumed, so a single point at
    // time 0 does not divide by zero.
    const double lastMs = std::max<double>(1, static_cast<double>(times.back()));
    // The 8 is the margin at the right, and in the next line the one at the top, which the fixed y
    // of the frame below repeats. The plot is 720 - 56 - 8 = 656 wide and 220 - 24 - 8 = 188 high.
    const double plotWidth = ChartWidth - ChartLeft - 8;
    const double plotHeight = ChartHeight - ChartBottom - 8;
    svg += QStringLiteral("<svg role=\"img\" viewBox=\"0 0 %1 %2\" width=\"%1\" height=\"%2\">\n"
                          "<title>%3</title>\n")
               .arg(ChartWidth)
               .arg(ChartHeight)
               .arg(Escape(Chart.Title));
    svg +=
        QStringLiteral(
            "<rect x=\"%1\" y=\"8\" width=\"%2\" height=\"%3\" fill=\"none\" stroke=\"#999\"/>\n")
            .arg(ChartLeft)
            .arg(plotWidth)
            .arg(plotHeight);
    // The highest value is written at the top of the plot and the lowest at its lower edge, y 188
    // + 8 = 196.
    svg += QStringLiteral("<text x=\"4\" y=\"16\">%1</text>\n<text x=\"4\" y=\"%2\">%3</text>\n")
               .arg(Escape(Number(high) + Chart.Unit))
               .arg(plotHeight + 8)
               .arg(Escape(Number(low) + Chart.Unit));
    // The time labels share the baseline 220 - 6 = 214, below the plot. The right one ends at x
    // 712, which is the right edge of the plot, 56 + 656.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\">0:00</text>\n<text x=\"%3\" y=\"%2\" "
                          "text-anchor=\"end\">%4</text>\n")
               .arg(ChartLeft)
               .arg(ChartHeight - 6)
               .arg(ChartWidth - 8)
               .arg(DurationText(static_cast<qint64>(lastMs)));
    for (std::size_t p = 0; p < series.size(); ++p) {
        const QString colour = QString::fromLatin1(LineColours[p % LineColours.size()]);
        // Each segment becomes a polyline of its own, so that a line breaks where readings are
        // missing instead of bridging the gap.
        QStringList segments{QString()};
        for (std::size_t i = 0; i < times.size(); i += stride) {
            const float value = Chart.Value(series[p][i]);
            if (std::isnan(value)) {
                // Opens a new segment only if the current one has points, so several unknown
                // readings in a row make one gap. Readings 1, 2, NaN, NaN, 3 give two segments,
                // the first with two points and the second with one.
                if (!segments.back().isEmpty())
                    segments << QString();
                continue;
            }
            // Half of the run's time lies at 56 + 656 / 2 = 384.
            const double x = ChartLeft + plotWidth * static_cast<double>(times[i]) / lastMs;
            // In SVG y grows downwards, so the share of the scale is taken from 1: the highest
            // value lands at y 8, the lowest at 196, and 50 on a scale from 0 to 100 at 102.
            const double y = 8 + plotHeight * (1 - (value - low) / (high - low));
            segments.back() += Number(x) + QLatin1Char(',') + Number(y) + QLatin1Char(' ');
        }
        // The history may hold more processors than the result; such a line is drawn with an empty
        // name.
        const QString name = p < Result.Processors.size() ? Result.Processors[p].Name : QString();
        for (const QString& points : segments)
            if (!points.isEmpty())
                svg += QStringLiteral("<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"1.2\" "
                                      "points=\"%2\"><title>%3</title></polyline>\n")
                           .arg(colour, points.trimmed(), Escape(name));
    }
    return svg + QStringLiteral("</svg>\n</figure>\n");
}

QString GraphsSection(const RRunResult& Result, const TRunHistory& History) {
    // Load is kept as a share and drawn in percent, so 0.5 becomes 50. An unknown load stays NaN
    // when multiplied and still leaves a gap.
    const std::array<RChart, 3> charts{
        RChart{QStringLiteral("Load"), QStringLiteral(" %"),
               [](const TRunHistory::RPoint& Point) { return Point.Load * 100; }},
        RChart{QStringLiteral("Clock"), QStringLiteral(" MHz"),
               [](const TRunHistory::RPoint& Point) { return Point.ClockMHz; }},
        RChart{QStringLiteral("Temperature"), QStringLiteral(" \u00b0C"),
               [](const TRunHistory::RPoint& Point) { return Point.TempC; }}};
    QString html = QStringLiteral("<h2>Graphs</h2>\n<p class=\"legend\">");
    // One legend serves all the charts, as a processor has the same colour in each.
    for (std::size_t p = 0; p < Result.Processors.size(); ++p)
        html += QStringLiteral("<span style=\"color:%1\">\u25a0 %2</span>")
                    .arg(QString::fromLatin1(LineColours[p % LineColours.size()]),
                         Escape(Result.Processors[p].Name));
    html += QStringLiteral("</p>\n");
    for (const RChart& chart : charts)
        html += ChartSvg(chart, Result, History);
    return html;
}

} // namespace

QByteArray RunReportHtml(const RReportOptions& Options, const RRunResult& Result,
                         const RVerdict& Verdict, const TRunHistory& History) {
    // Comes before any section, because ProcessorsSection relies on the two lists of processors
    // matching.
    AssertVerdictOf(Verdict, Result);
    const QString title = QStringLiteral("Pyrolane run on %1: %2")
                              .arg(QSysInfo::machineHostName(), StateWord(Verdict.State).toUpper());
    // The title is used twice, in the head and as the heading. Title and style sheet are filled in
    // by one arg call, so percent signs in either are left alone.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                                  "<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                                  "<style>\n%2</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(Escape(title), QString::fromLatin1(StyleSheet));
    html += MachineSection(Result) + OptionsSection(Options) + RunSection(Result, Verdict) +
            ProcessorsSection(Result, Verdict) + WrongResultsSection(Result) +
            CrashesSection(Result) + HardwareSection(Result) + GraphsSection(Result, History);
    html += QStringLiteral("</body>\n</html>\n");
    // Must stay UTF-8, the encoding that the page's head declares.
    return html.toUtf8();
}
