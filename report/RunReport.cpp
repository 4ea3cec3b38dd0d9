// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/RunReport.h"

#include "report/Verdict.h"
#include "run/ErrorTally.h"
#include "run/ReadingTexts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <set>
#include <thread>

namespace {

// Builds the JSON report of a run from its result, its options and a verdict worked out elsewhere.
// RunReportJson, near the end, puts it together from one helper per section: machine, options,
// each processor with its workloads, crashes and wrong results, the hardware and, when given, the
// history. The result's processors and the verdict's are matched by index, so both must keep the
// same order. A value that is unknown or does not apply is generally written as null, not as 0, so
// each helper decides which of the two a reader sees. Totals, Checked, UnderTestMs and Errors are
// recomputed from the stored counts on each call and serve the plain-text summary as well.
QString Time(std::int64_t UnixMs) {
    return QDateTime::fromMSecsSinceEpoch(UnixMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

// Text rather than a JSON number, because a double would round values above 2^53 and a wrong bit
// could vanish. The width of 16 covers the digits alone, not the "0x", so a 64-bit value always
// fills it exactly and columns of them line up.
QString HexText(std::uint64_t Value) {
    return QStringLiteral("0x%1").arg(Value, 16, 16, QLatin1Char('0'));
}

// The first "model name" line speaks for the whole machine. The result is empty when the file
// cannot be opened or has no such line, as on architectures whose cpuinfo does not print one.
QString ProcessorModel() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB is read. The file repeats a block for each logical processor, so the first
    // block, near the top, is enough even where the whole file is far longer.
    for (const QByteArray& line : file.read(1 << 16).split('\n'))
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    return {};
}

namespace {

// Apart from the instruction set, which the run recorded, these are read from the system when the
// report is written. The standard library gives 0 logical processors when it cannot tell.
QJsonObject MachineJson(TInstructionSet Set) {
    return {{QStringLiteral("hostname"), QSysInfo::machineHostName()},
            {QStringLiteral("kernel"), QSysInfo::kernelVersion()},
            {QStringLiteral("processor"), ProcessorModel()},
            {QStringLiteral("logicalProcessors"),
             static_cast<int>(std::thread::hardware_concurrency())},
            {QStringLiteral("vectorInstructions"), QString::fromLatin1(InstructionSetName(Set))}};
}

// Tests whether a value is present, not whether it is zero: an optional holding 0 is written as 0,
// an empty one as null. It suits the int and double readings; 64-bit counts go through
// OptionalCount.
QJsonValue Optional(const auto& Value) {
    return Value ? QJsonValue(*Value) : QJsonValue();
}

// The cast is needed because QJsonValue has no constructor for an unsigned 64-bit integer. Counts
// stay exact up to 2^53.
QJsonValue OptionalCount(const std::optional<std::uint64_t>& Count) {
    return Count ? QJsonValue(static_cast<double>(*Count)) : QJsonValue();
}

// Null where nothing was checked: a 0 there would read as every result right.
QJsonValue CheckedCount(bool Checked, std::uint64_t Count) {
    return Checked ? QJsonValue(static_cast<double>(Count)) : QJsonValue();
}

// A seed as a number when a JSON number holds it exactly, else as text.
QJsonValue OptionalSeed(const std::optional<std::uint64_t>& Seed) {
    if (!Seed)
        return QJsonValue();
    // Below 2^53 a double holds every integer. 9007199254740991 goes out as a number, while
    // 9007199254740992 already goes out as text, because the next integer up would round to the
    // same double. A reader must accept both forms, since a seed off by one would pick different
    // data.
    constexpr std::uint64_t Exact = std::uint64_t{1} << 53;
    return *Seed < Exact ? QJsonValue(static_cast<double>(*Seed))
                         : QJsonValue(QString::number(*Seed));
}

// The options the run was given, not what came of them. Limits that were not set are written as
// null, so that a reader can tell "no limit" from a limit of zero.
QJsonObject OptionsJson(const RReportOptions& Options) {
    QJsonArray cpus;
    for (int cpu : Options.Cpus)
        cpus.append(cpu);
    QJsonObject json{
        {QStringLiteral("cpus"), cpus},
        {QStringLiteral("workload"), QString::fromLatin1(WorkloadKey(Options.Workload))},
        {QStringLiteral("level"), Options.Level},
        {QStringLiteral("stopOnError"), Options.StopOnError},
        {QStringLiteral("report"), Options.ReportPath}};
    json.insert(QStringLiteral("durationSeconds"),
                Options.DurationSeconds ? QJsonValue(*Options.DurationSeconds) : QJsonValue());
    json.insert(QStringLiteral("cycleSeconds"),
                Options.CycleSeconds ? QJsonValue(*Options.CycleSeconds) : QJsonValue());
    json.insert(QStringLiteral("allThreads"), Options.CycleThreads == TCycleThreads::ctAllThreads);
    json.insert(QStringLiteral("maxTempC"), Optional(Options.MaxTempC));
    json.insert(QStringLiteral("ignoreCorrectedErrors"),
                Options.Corrected == TCorrectedErrors::ceIgnore);
    // Without an injected fault the key is left out altogether rather than set to null, so its
    // presence alone tells that errors in this report may have been provoked.
    if (Options.Inject.Every > 0)
        json.insert(
            QStringLiteral("injectedFault"),
            QJsonObject{
                {QStringLiteral("cpu"), Options.Inject.Cpu},
                {QStringLiteral("every"), static_cast<double>(Options.Inject.Every)},
                {QStringLiteral("kind"), QString::fromLatin1(FaultKindWord(Options.Inject.Kind))}});
    return json;
}

// A wrong result with what repeats it: the seed and the batch, on the processor
// and with the workload and set it names.
QJsonObject ErrorJson(const RStressError& Error, const std::optional<std::uint64_t>& Seed) {
    QJsonObject json{{QStringLiteral("time"), Time(Error.UnixMs)},
                     {QStringLiteral("seed"), OptionalSeed(Seed)},
                     {QStringLiteral("batch"), static_cast<double>(Error.Batch)},
                     {QStringLiteral("expected"), HexText(Error.Expected)},
                     {QStringLiteral("got"), HexText(Error.Got)}};
    // Only the memory workload's errors carry a word index. Readers must treat the key as
    // optional.
    if (Error.Workload == TWorkload::wlMemory)
        json.insert(QStringLiteral("word"), static_cast<double>(Error.Word));
    return json;
}

// Processor time, not wall time: a worker that got 1,500,000,000 ns gives 1.5 however long its
// test lasted.
double Seconds(const RWorkCounts& Counts) {
    return static_cast<double>(Counts.BusyNs) / 1e9;
}

QJsonObject WorkloadJson(const RWorkloadResult& Result, const std::optional<std::uint64_t>& Seed) {
    QJsonArray details;
    for (const RStressError& error : Result.Details)
        details.append(ErrorJson(error, Seed));
    // Spin computes nothing that could be compared, so its error counts become null through
    // CheckedCount.
    const bool checked = Result.Workload != TWorkload::wlSpin;
    // RateScale and RateUnit are asked about the same workload: the number is only right beside
    // the unit it was scaled for.
    const double rate = Result.Counts.PerSecond() / RateScale(Result.Workload);
    // The error count covers every wrong result, while the details may hold only some of them: 120
    // errors with 100 detailed give 20 not detailed. The subtraction is unsigned, so the details
    // must never outnumber the errors counted.
    return {{QStringLiteral("workload"), QString::fromLatin1(WorkloadKey(Result.Workload))},
            {QStringLiteral("checked"), checked},
            {QStringLiteral("secondsTested"), Seconds(Result.Counts)},
            {QStringLiteral("results"), static_cast<double>(Result.Counts.Results)},
            {QStringLiteral("errors"), CheckedCount(checked, Result.Counts.Errors)},
            {QStringLiteral("errorsNotDetailed"),
             CheckedCount(checked, Result.Counts.Errors - Result.Details.size())},
            {QStringLiteral("rate"), rate},
            {QStringLiteral("rateUnit"), QString::fromLatin1(RateUnit(Result.Workload))},
            {QStringLiteral("errorDetails"), details}};
}

// "big" and "little" on a machine with two kinds of core, else null.
QJsonValue KindJson(TCoreKind Kind) {
    switch (Kind) {
    case TCoreKind::ckPerformance:
        return QStringLiteral("big");
    case TCoreKind::ckEfficiency:
        return QStringLiteral("little");
    case TCoreKind::ckUnknown:
        break;
    }
    return QJsonValue();
}

// One shape for the machine checks of a processor, those of the run and the memory errors, so that
// a reader can parse all three alike.
QJsonObject CountJson(const RMachineCheckCount& Count) {
    return {{QStringLiteral("corrected"), static_cast<double>(Count.Corrected)},
            {QStringLiteral("uncorrected"), static_cast<double>(Count.Uncorrected)}};
}

// Whether the hardware failed the run is taken from the verdict and not derived from the counts
// here, so the report cannot contradict it. The counts beside it are the evidence, and corrected
// errors appear in them even when the options ignore them.
QJsonObject HardwareJson(const RHardwareResult& Result, const RVerdict& Verdict) {
    QJsonArray checks;
    // Only the checks kept in full are listed; the others are just a number under
    // "machineChecksNotListed". The processor named may be one that was not tested. Times are
    // seconds since boot: 2,500,000 microseconds give 2.5.
    for (const RMachineCheck& check : Result.FirstMachineChecks)
        checks.append(QJsonObject{
            {QStringLiteral("cpu"), check.Processor},
            {QStringLiteral("bank"), check.Bank},
            {QStringLiteral("corrected"), check.Kind == TMachineCheckKind::mkCorrected},
            {QStringLiteral("status"), HexText(check.Status)},
            {QStringLiteral("secondsSinceBoot"), static_cast<double>(check.Microseconds) / 1e6},
            {QStringLiteral("text"), QString::fromStdString(check.Text)}});
    QJsonArray packages;
    for (const RThrottle& throttle : Result.PackageThrottles)
        packages.append(QJsonObject{{QStringLiteral("package"), throttle.Id},
                                    {QStringLiteral("throttles"), OptionalCount(throttle.Count)}});
    QJsonArray power;
    for (const THardwareWatch::RPower& package : Result.Power)
        power.append(QJsonObject{{QStringLiteral("package"), package.Package},
                                 {QStringLiteral("name"), package.Name},
                                 {QStringLiteral("minWatts"), package.MinWatts},
                                 {QStringLiteral("meanWatts"), package.MeanWatts},
                                 {QStringLiteral("maxWatts"), package.MaxWatts}});
    return {{QStringLiteral("failed"), Verdict.HardwareFailed},
            {QStringLiteral("machineChecks"), CountJson(Result.MachineChecks)},
            {QStringLiteral("notReadable"), QJsonArray::fromStringList(Result.Unreadable)},
            {QStringLiteral("firstMachineChecks"), checks},
            {QStringLiteral("machineChecksNotListed"),
             static_cast<double>(Result.MachineChecksNotListed)},
            {QStringLiteral("memoryErrors"), CountJson(Result.MemoryErrors)},
            {QStringLiteral("packageThrottles"), packages},
            {QStringLiteral("power"), power}};
}

// A number the reports write in hex, or null where it is not known (0).
QJsonValue OptionalHex(std::uint64_t Value) {
    return Value != 0 ? QJsonValue(HexText(Value)) : QJsonValue();
}

QJsonArray CrashesJson(const std::vector<RWorkerCrash>& Crashes) {
    QJsonArray crashes;
    for (const RWorkerCrash& crash : Crashes) {
        const RWorkerFault& fault = crash.Fault;
        // Separates the three ways a worker can end. A hung one gets neither signal nor exit code,
        // even if its fault record holds one. One ended by a signal gets the signal's name and a
        // null exit code. Any other gets its exit code, 0 included: signal 0 with exit code 3 is
        // written as a null signal and 3.
        const bool signalled = !crash.Hung && fault.Signal != 0;
        crashes.append(QJsonObject{
            {QStringLiteral("kind"),
             crash.Hung ? QStringLiteral("hung") : QStringLiteral("crashed")},
            {QStringLiteral("cause"), CrashCause(crash)},
            {QStringLiteral("signal"),
             signalled ? QJsonValue(SignalName(fault.Signal)) : QJsonValue()},
            {QStringLiteral("exitCode"),
             !crash.Hung && !signalled ? QJsonValue(fault.ExitCode) : QJsonValue()},
            {QStringLiteral("address"), OptionalHex(fault.Address)},
            {QStringLiteral("instruction"), OptionalHex(fault.Instruction)},
            {QStringLiteral("sentBy"), fault.Sender != 0 ? QJsonValue(fault.Sender) : QJsonValue()},
            {QStringLiteral("time"), Time(crash.UnixMs)},
            {QStringLiteral("secondsIn"), static_cast<double>(crash.AfterMs) / 1000.0}});
    }
    return crashes;
}

QJsonObject ProcessorJson(const RProcessorResult& Result, TProcessorVerdict Verdict,
                          const std::optional<std::uint64_t>& Seed) {
    QJsonArray errors;
    QJsonArray workloads;
    // Each detailed wrong result is written twice: under its own workload, and in the processor's
    // flat "firstErrors". The flat list runs workload by workload, so it is not necessarily in
    // order of time.
    for (const RWorkloadResult& workload : Result.Workloads) {
        workloads.append(WorkloadJson(workload, Seed));
        for (const RStressError& error : workload.Details)
            errors.append(ErrorJson(error, Seed));
    }
    // Summed once and reused below, as each call to Totals adds up all workloads again.
    const RWorkCounts totals = Result.Totals();
    // Wall time in milliseconds, while the busy time in the totals is in nanoseconds. Both go to
    // ProcessorShare in those units.
    const qint64 underTestMs = Result.UnderTestMs();
    return {
        {QStringLiteral("cpu"), Result.Cpu},
        {QStringLiteral("name"), Result.Name},
        {QStringLiteral("workload"), QString::fromLatin1(WorkloadCaption(Result.Workload))},
        {QStringLiteral("level"), Result.Level},
        {QStringLiteral("checked"), Result.Checked()},
        {QStringLiteral("verdict"), VerdictWord(Verdict)},
        {QStringLiteral("secondsTested"), Seconds(totals)},
        {QStringLiteral("secondsUnderTest"), static_cast<double>(underTestMs) / 1000.0},
        {QStringLiteral("processorShare"), Optional(ProcessorShare(underTestMs, totals.BusyNs))},
        {QStringLiteral("results"), static_cast<double>(totals.Results)},
        {QStringLiteral("errors"), CheckedCount(Result.Checked(), totals.Errors)},
        {QStringLiteral("stoppedOnError"), Result.StoppedOnError},
        {QStringLiteral("stoppedAtC"), Optional(Result.StoppedAtC)},
        {QStringLiteral("crashes"), static_cast<double>(Result.Crashes)},
        {QStringLiteral("crashDetails"), CrashesJson(Result.CrashDetails)},
        {QStringLiteral("machineChecks"), CountJson(Result.MachineChecks)},
        {QStringLiteral("throttles"), OptionalCount(Result.Throttles)},
        {QStringLiteral("hottestC"), Optional(Result.HottestC)},
        {QStringLiteral("clockMinMHz"), Optional(Result.ClockMinMHz)},
        {QStringLiteral("clockMaxMHz"), Optional(Result.ClockMaxMHz)},
        {QStringLiteral("workloads"), workloads},
        {QStringLiteral("coreKind"), KindJson(Result.Kind)},
        {QStringLiteral("cluster"),
         Result.Cluster >= 0 ? QJsonValue(Result.Cluster) : QJsonValue()},
        {QStringLiteral("firstErrors"), errors}};
}

// A reading to a tenth, which is all a chart shows; null when unknown.
QJsonValue Reading(double Value) {
    // NaN marks an unknown reading, and JSON has no NaN, so it must be caught before the rounding.
    // 63.27 becomes 632.7, then 633, then 63.3.
    return std::isnan(Value) ? QJsonValue() : QJsonValue(std::round(Value * 10) / 10);
}

// Writes one chart line: the points of Series at the chosen frames, each turned into JSON by
// Value. Nothing checks the indices, so Series must have a point for every frame in the history's
// list of times.
QJsonArray Line(const std::vector<std::size_t>& Frames, const auto& Series, auto Value) {
    QJsonArray line;
    for (std::size_t frame : Frames)
        line.append(Value(Series[frame]));
    return line;
}

QJsonObject HistoryJson(const TRunHistory& History, const RRunResult& Result) {
    const std::vector<std::int64_t> times = History.Times();
    const std::size_t stride = HistoryStride(times.size());
    std::vector<std::size_t> frames;
    // The kept frames are chosen once and used for every line, which is what keeps entry k of each
    // array at the same moment. 1500 frames give a stride of 3 and 500 points, the last at index
    // 1497; the final frame is kept only when the stride lands on it.
    for (std::size_t i = 0; i < times.size(); i += stride)
        frames.push_back(i);
    QJsonArray timesMs;
    for (std::size_t frame : frames)
        timesMs.append(static_cast<double>(times[frame]));
    QJsonArray processors;
    for (std::size_t p = 0; p < History.Processors(); ++p) {
        const std::vector<TRunHistory::RPoint> series = History.Series(p);
        using RPoint = TRunHistory::RPoint;
        // Lines are matched to the result's processors by position. A line past the last of them
        // gets a null "cpu" instead of reading beyond the vector.
        processors.append(QJsonObject{
            {QStringLiteral("cpu"),
             p < Result.Processors.size() ? QJsonValue(Result.Processors[p].Cpu) : QJsonValue()},
            {QStringLiteral("load"),
             Line(frames, series,
                  [](const RPoint& Point) {
                      // Load runs from 0 to 1, so it keeps three decimals: 0.8764 becomes 0.876.
                      // Reading's single decimal would leave steps of ten percent.
                      return std::isnan(Point.Load)
                                 ? QJsonValue()
                                 : QJsonValue(std::round(Point.Load * 1000) / 1000);
                  })},
            {QStringLiteral("clockMHz"),
             Line(frames, series, [](const RPoint& Point) { return Reading(Point.ClockMHz); })},
            {QStringLiteral("tempC"),
             Line(frames, series, [](const RPoint& Point) { return Reading(Point.TempC); })},
            {QStringLiteral("errors"), Line(frames, series, [](const RPoint& Point) {
                 return QJsonValue(static_cast<double>(Point.Errors));
             })}});
    }
    QJsonArray packages;
    for (std::size_t p = 0; p < History.Packages(); ++p) {
        const std::vector<TRunHistory::RPackagePoint> series = History.PackageSeries(p);
        using RPoint = TRunHistory::RPackagePoint;
        // Packages carry no number here; their place in the array is all that tells them apart.
        packages.append(QJsonObject{
            {QStringLiteral("watts"),
             Line(frames, series, [](const RPoint& Point) { return Reading(Point.Watts); })},
            {QStringLiteral("throttles"), Line(frames, series, [](const RPoint& Point) {
                 // A count, so it is not rounded; it is stored as a floating-point value so that
                 // NaN can mean unknown.
                 return std::isnan(Point.Throttles) ? QJsonValue() : QJsonValue(Point.Throttles);
             })}});
    }
    return {{QStringLiteral("timesMs"), timesMs},
            {QStringLiteral("processors"), processors},
            {QStringLiteral("packages"), packages}};
}

} // namespace

// A processor that ran no counted workload gives default counts, which its callers take as no time
// and no errors.
RWorkCounts RProcessorResult::Totals() const {
    RWorkCounts totals;
    for (const RWorkloadResult& workload : Workloads)
        totals += workload.Counts;
    return totals;
}

// One workload other than Spin is enough: Spin together with the memory workload counts as
// checked. With no workloads at all the answer is false, so the error count is written as null.
bool RProcessorResult::Checked() const {
    for (const RWorkloadResult& workload : Workloads)
        if (workload.Workload != TWorkload::wlSpin)
            return true;
    return false;
}

// A TestedMs of 0 counts as not measured. The fallback divides nanoseconds down to whole
// milliseconds and drops the rest, so 1,999,999 ns give 1 ms.
qint64 RProcessorResult::UnderTestMs() const {
    return TestedMs > 0 ? TestedMs : Totals().BusyNs / 1'000'000;
}

// Touches only these two fields, so it can be applied to a result that already holds counts and
// readings.
void NoteTopology(RProcessorResult& Result, const RProcessorInfo& Info) {
    Result.Kind = Info.Kind;
    Result.Cluster = Info.Cluster;
}

// Wrong results alone. Machine checks, memory errors and crashes are counted elsewhere and do not
// show up here.
std::uint64_t RRunResult::Errors() const {
    std::uint64_t errors = 0;
    for (const RProcessorResult& processor : Processors)
        errors += processor.Totals().Errors;
    return errors;
}

RMachineCheckCount KnownMachineChecks(const RRunResult& Result) {
    RMachineCheckCount known;
    std::set<int> cpus;
    for (const RProcessorResult& processor : Result.Processors) {
        known.Corrected += processor.MachineChecks.Corrected;
        known.Uncorrected += processor.MachineChecks.Uncorrected;
        cpus.insert(processor.Cpu);
    }
    // A listed check on one of the result's processors is already in that processor's count, so
    // adding it again would count it twice; hence the set must be complete before this loop. If
    // cpu 2 counted 3 corrected checks and the list names two on cpu 2 and one on cpu 5, the
    // answer is 4. Checks that were not listed stay out, so the total may be too low.
    for (const RMachineCheck& check : Result.Hardware.FirstMachineChecks)
        if (!cpus.contains(check.Processor))
            ++(check.Kind == TMachineCheckKind::mkCorrected ? known.Corrected : known.Uncorrected);
    return known;
}

// Division rounded up, so that the points kept never exceed the maximum: 600 frames give 1, 601
// give 2, 1500 give 3. An empty history still gives 1, because a stride of 0 would never advance a
// loop.
std::size_t HistoryStride(std::size_t Frames) {
    return std::max<std::size_t>(1, (Frames + MaxHistoryPoints - 1) / MaxHistoryPoints);
}

QByteArray RunReportJson(const RReportOptions& Options, const RRunResult& Result,
                         const RVerdict& Verdict, const TRunHistory* History) {
    // Comes before the loop below, which indexes the verdict's processors with positions taken
    // from the result's.
    AssertVerdictOf(Verdict, Result);
    QJsonArray processors;
    for (std::size_t i = 0; i < Result.Processors.size(); ++i)
        processors.append(ProcessorJson(Result.Processors[i], Verdict.Processors[i], Result.Seed));
    // QJsonObject sorts its keys, so the order here is not the order in the file. The run's error
    // count is a number as soon as one processor checked anything, and null otherwise.
    QJsonObject report{
        {QStringLiteral("program"), QStringLiteral("pyrolane-run")},
        {QStringLiteral("machine"), MachineJson(Result.Set)},
        {QStringLiteral("options"), OptionsJson(Options)},
        {QStringLiteral("started"), Result.Started.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("ended"), Result.Ended.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("secondsRun"),
         static_cast<double>(Result.Started.msecsTo(Result.Ended)) / 1000.0},
        {QStringLiteral("state"), StateWord(Verdict.State)},
        {QStringLiteral("endedBy"), EndedByWords(Verdict.EndedBy)},
        {QStringLiteral("complete"), Verdict.Complete},
        {QStringLiteral("seed"), OptionalSeed(Result.Seed)},
        {QStringLiteral("errors"),
         CheckedCount(std::ranges::any_of(Result.Processors, &RProcessorResult::Checked),
                      Result.Errors())},
        {QStringLiteral("processors"), processors},
        {QStringLiteral("hardware"), HardwareJson(Result.Hardware, Verdict)}};
    // Without a history the key is missing, not null.
    if (History)
        report.insert(QStringLiteral("history"), HistoryJson(*History, Result));
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QString LogPathFor(const QString& ReportPath) {
    QString base = ReportPath;
    // The ending is matched in any case, and 5 is its length: "run.JSON" becomes "run.ramlog".
    // Other endings stay, so "run.txt" becomes "run.txt.ramlog".
    if (base.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        base.chop(5);
    return base + QStringLiteral(".ramlog");
}
