// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportReader.h"

#include "platform/Exception.h"
#include "report/RunTexts.h"
#include "run/ErrorTally.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <set>

namespace {

// The most processors and history frames a report may hold: far above any
// machine and any report the runner writes, low enough to bound the memory.
constexpr qsizetype MaxProcessors = 1 << 16;
// A history with all 4096 frames leaves room for 1024 processors before MaxPoints, 2^22, stops it;
// HistoryOf checks the list lengths first and their product after.
constexpr qsizetype MaxFrames = 4096;
// Points of a history read back: 4096 processors of 1024 frames, about 100 MB.
constexpr qsizetype MaxPoints = 1 << 22;
constexpr double MaxCount = 9007199254740992.0; // 2^53: counts beyond lose their units

// Each check that fails ends here, and since this never returns, the code after a check uses the
// value without a further guard. Where is the dotted name of the value, so a message ends like
// "options.level is not a number". Both texts go in with one arg call, so a percent sign in the
// first cannot take the second.
[[noreturn]] void Bad(const QString& Where, const QString& What) {
    throw Exception(QStringLiteral("Not a report of pyrolane-run: %1 %2").arg(Where, What));
}

// Only an absent key is refused. A JSON null is a value and passes, which lets callers such as
// OptionalNumber tell "given as nothing" from "left out".
QJsonValue Member(const QJsonObject& Object, const QString& Where, const char* Key) {
    const QJsonValue value = Object.value(QLatin1String(Key));
    if (value.isUndefined())
        Bad(Where + QLatin1Char('.') + QLatin1String(Key), QStringLiteral("is missing"));
    return value;
}

// Names a value for a message: "options" and "level" give options.level. Callers add an index such
// as [3] for a list entry.
QString Path(const QString& Where, const char* Key) {
    return Where + QLatin1Char('.') + QLatin1String(Key);
}

QJsonObject Object(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (!value.isObject())
        Bad(Path(Where, Key), QStringLiteral("is not an object"));
    return value.toObject();
}

// Most is inclusive: a list of exactly Most entries passes. Only the list and its length are
// checked here, so the caller must check the type of each entry it takes.
QJsonArray Array(const QJsonObject& Parent, const QString& Where, const char* Key, qsizetype Most) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (!value.isArray())
        Bad(Path(Where, Key), QStringLiteral("is not a list"));
    if (value.toArray().size() > Most)
        Bad(Path(Where, Key), QStringLiteral("has more than %1 entries").arg(Most));
    return value.toArray();
}

QString Text(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (!value.isString())
        Bad(Path(Where, Key), QStringLiteral("is not a text"));
    return value.toString();
}

bool Flag(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (!value.isBool())
        Bad(Path(Where, Key), QStringLiteral("is not true or false"));
    return value.toBool();
}

// Both bounds are inclusive. The range test is negated as a whole so that a NaN, which compares
// false with everything, is refused too. The casts to integer types elsewhere rely on the bounds
// given here.
double Number(const QJsonValue& Value, const QString& Where, double Low, double High) {
    if (!Value.isDouble())
        Bad(Where, QStringLiteral("is not a number"));
    const double number = Value.toDouble();
    if (!(number >= Low && number <= High))
        Bad(Where, QStringLiteral("is not from %1 to %2").arg(Low).arg(High));
    return number;
}

double Number(const QJsonObject& Parent, const QString& Where, const char* Key, double Low,
              double High) {
    return Number(Member(Parent, Where, Key), Path(Where, Key), Low, High);
}

// The key must be there even when it has nothing to say: null gives no value, while an absent key
// is an error from Member.
std::optional<double> OptionalNumber(const QJsonObject& Parent, const QString& Where,
                                     const char* Key, double Low, double High) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (value.isNull())
        return std::nullopt;
    return Number(value, Path(Where, Key), Low, High);
}

// Whole numbers from 0 to 2^53 are exact in a double, so the cast changes nothing. 3.5 passes the
// range check and is refused by the comparison with its floor.
std::uint64_t Count(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const double count = Number(Parent, Where, Key, 0, MaxCount);
    if (count != std::floor(count))
        Bad(Path(Where, Key), QStringLiteral("is not a whole number"));
    return static_cast<std::uint64_t>(count);
}

QDateTime Time(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const QDateTime time = QDateTime::fromString(Text(Parent, Where, Key), Qt::ISODateWithMs);
    if (!time.isValid())
        Bad(Path(Where, Key), QStringLiteral("is not a time"));
    return time;
}

RMachineCheckCount ChecksOf(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const QJsonObject counts = Object(Parent, Where, Key);
    const QString at = Path(Where, Key);
    return {Count(counts, at, "corrected"), Count(counts, at, "uncorrected")};
}

// The report gives a rate and a time but no amount of work, so the work is computed back from
// them. The counts then yield the same rate when they are divided by time and RateScale again, as
// the metrics do.
RWorkloadResult WorkloadOf(const QJsonObject& Json, const QString& Where) {
    RWorkloadResult result;
    const std::optional<TWorkload> workload =
        WorkloadFromKey(Text(Json, Where, "workload").toStdString());
    if (!workload)
        Bad(Path(Where, "workload"), QStringLiteral("is not a workload"));
    result.Workload = *workload;
    const double seconds = Number(Json, Where, "secondsTested", 0, 1e9);
    // The limit of 1e9 seconds makes at most 1e18 nanoseconds, which fits a signed 64-bit integer
    // with its maximum of about 9.2e18.
    result.Counts.BusyNs = static_cast<std::int64_t>(seconds * 1e9);
    result.Counts.Results = Count(Json, Where, "results");
    // With null, Errors keeps its initial value. The key is still required, because Member runs
    // first.
    if (!Member(Json, Where, "errors").isNull())
        result.Counts.Errors = Count(Json, Where, "errors");
    const double rate = Number(Json, Where, "rate", 0, 1e12);
    // A rate and a time each in range can still give more work than a count holds.
    const double work = rate * RateScale(result.Workload) * seconds;
    // Converting a double that is too large for the integer type is undefined, so the work is
    // capped. 1.8e19 lies just below 2^64, about 1.845e19, and anything from there up, infinity
    // included, becomes the largest count.
    result.Counts.Work = work < 1.8e19 ? static_cast<std::uint64_t>(work)
                                       : std::numeric_limits<std::uint64_t>::max();
    return result;
}

// A level in percent, as the options and each processor have it.
int LevelOf(const QJsonObject& Parent, const QString& Where) {
    // The cast drops a fraction, so 99.5 becomes 99; the lower bound of 1 keeps the result from
    // becoming 0.
    return static_cast<int>(Number(Parent, Where, "level", 1, 100));
}

// A worker's crash or hang as the report tells it: what ended it, enough for
// the summary to say so.
RWorkerCrash CrashOf(const QJsonValue& Value, const QString& Where) {
    if (!Value.isObject())
        Bad(Where, QStringLiteral("is not an object"));
    const QJsonObject json = Value.toObject();
    RWorkerCrash crash;
    const QString kind = Text(json, Where, "kind");
    // Refusing other words first is what lets the next step treat "not hung" as crashed.
    if (kind != QStringLiteral("crashed") && kind != QStringLiteral("hung"))
        Bad(Path(Where, "kind"), QStringLiteral("is neither crashed nor hung"));
    crash.Hung = kind == QStringLiteral("hung");
    // The signal, exit code and sender may each be null, which leaves that field of Fault at its
    // initial value, but all three keys must be present.
    if (!Member(json, Where, "signal").isNull()) {
        // The signal comes as a name, not a number, and a name that SignalFromName does not know
        // ends the reading.
        const std::optional<int> signal = SignalFromName(Text(json, Where, "signal"));
        if (!signal)
            Bad(Path(Where, "signal"), QStringLiteral("is not a signal"));
        crash.Fault.Signal = *signal;
    }
    if (!Member(json, Where, "exitCode").isNull())
        crash.Fault.ExitCode = static_cast<int>(Number(json, Where, "exitCode", 0, 255));
    // The upper bound is the largest 32-bit int, so the cast cannot overflow; 0 and negative ids
    // are refused.
    if (!Member(json, Where, "sentBy").isNull())
        crash.Fault.Sender = static_cast<int>(Number(json, Where, "sentBy", 1, INT32_MAX));
    return crash;
}

// A seed, a number or (past a double's exact integers) its digits; none when
// null or absent.
std::optional<std::uint64_t> SeedOf(const QJsonObject& Parent, const QString& Where) {
    // This asks the object directly, not through Member, because Member would refuse a report
    // without a seed.
    const QJsonValue value = Parent.value(QStringLiteral("seed"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The digits are parsed as a 64-bit integer and never pass through a double, so
    // 18446744073709551615 arrives exactly. One more than that does not fit, clears ok and is
    // refused, as is an empty text.
    if (value.isString()) {
        bool ok = false;
        const std::uint64_t seed = value.toString().toULongLong(&ok);
        if (!ok)
            Bad(Path(Where, "seed"), QStringLiteral("is not a seed"));
        return seed;
    }
    // As a number the seed may be at most 2^53. Above that, neighbouring doubles are two or more
    // apart, so a larger seed has to come as text.
    return static_cast<std::uint64_t>(Number(Parent, Where, "seed", 0, 9007199254740992.0));
}

// A processor of the report; Level is the run's, for a report that does not
// give each processor's.
RProcessorResult ProcessorOf(const QJsonValue& Value, const QString& Where, int Level) {
    // Keys tested with contains may be absent, and their fields then keep the initial value or,
    // for the level, take the run's. The others are required, though some of them may be null.
    if (!Value.isObject())
        Bad(Where, QStringLiteral("is not an object"));
    const QJsonObject json = Value.toObject();
    RProcessorResult result;
    result.Cpu = static_cast<int>(Number(json, Where, "cpu", 0, MaxProcessors));
    result.Name = Text(json, Where, "name");
    result.Level = json.contains(QStringLiteral("level")) ? LevelOf(json, Where) : Level;
    // The report has seconds and the result milliseconds; rounding to the nearest turns 12.3456 s
    // into 12346 ms where a plain cast would give 12345.
    if (json.contains(QStringLiteral("secondsUnderTest")))
        result.TestedMs = std::llround(Number(json, Where, "secondsUnderTest", 0, 1e9) * 1000);
    if (json.contains(QStringLiteral("crashes")))
        result.Crashes = Count(json, Where, "crashes");
    // The details are read apart from the count of crashes. The list may hold at most KeptErrors
    // entries, so it can be shorter than the count.
    if (json.contains(QStringLiteral("crashDetails"))) {
        const QJsonArray crashes = Array(json, Where, "crashDetails", RWorkerShared::KeptErrors);
        for (qsizetype i = 0; i < crashes.size(); ++i)
            result.CrashDetails.push_back(
                CrashOf(crashes[i], Path(Where, "crashDetails") + QStringLiteral("[%1]").arg(i)));
    }
    result.StoppedOnError = Flag(json, Where, "stoppedOnError");
    result.StoppedAtC = OptionalNumber(json, Where, "stoppedAtC", -100, 1000);
    result.MachineChecks = ChecksOf(json, Where, "machineChecks");
    result.HottestC = OptionalNumber(json, Where, "hottestC", -100, 1000);
    // The condition asks whether a value is present, not whether it is nonzero, so a clock of 0
    // MHz is kept and only null leaves the field alone. The limit of 1e6 fits an int.
    if (const auto low = OptionalNumber(json, Where, "clockMinMHz", 0, 1e6))
        result.ClockMinMHz = static_cast<int>(*low);
    if (const auto high = OptionalNumber(json, Where, "clockMaxMHz", 0, 1e6))
        result.ClockMaxMHz = static_cast<int>(*high);
    const QJsonArray workloads = Array(json, Where, "workloads", WorkloadCount);
    for (qsizetype i = 0; i < workloads.size(); ++i) {
        const QString at = Path(Where, "workloads") + QStringLiteral("[%1]").arg(i);
        if (!workloads[i].isObject())
            Bad(at, QStringLiteral("is not an object"));
        result.Workloads.push_back(WorkloadOf(workloads[i].toObject(), at));
    }
    // The processor's own workload is that of its first entry; the metrics take their rate unit
    // and scale from it. With an empty list it keeps its initial value, and front() would have
    // nothing to return.
    if (!result.Workloads.empty())
        result.Workload = result.Workloads.front().Workload;
    return result;
}

RReportOptions OptionsOf(const QJsonObject& Report) {
    const QString where = QStringLiteral("options");
    const QJsonObject json = Object(Report, QStringLiteral("report"), "options");
    RReportOptions options;
    const QJsonArray cpus = Array(json, where, "cpus", MaxProcessors);
    // The index goes into the name, so a bad fourth entry is reported as options.cpus[3].
    for (qsizetype i = 0; i < cpus.size(); ++i)
        options.Cpus.push_back(static_cast<int>(
            Number(cpus[i], where + QStringLiteral(".cpus[%1]").arg(i), 0, MaxProcessors)));
    const std::optional<TWorkload> workload =
        WorkloadFromKey(Text(json, where, "workload").toStdString());
    if (!workload)
        Bad(Path(where, "workload"), QStringLiteral("is not a workload"));
    options.Workload = *workload;
    options.Level = LevelOf(json, where);
    options.StopOnError = Flag(json, where, "stopOnError");
    // A null duration or cycle stays an empty optional, which keeps it distinct from a value of 0.
    options.DurationSeconds = OptionalNumber(json, where, "durationSeconds", 0, 1e9);
    options.CycleSeconds = OptionalNumber(json, where, "cycleSeconds", 0, 1e9);
    options.CycleThreads = Flag(json, where, "allThreads") ? TCycleThreads::ctAllThreads
                                                           : TCycleThreads::ctFirstThread;
    // The limit is whole degrees, so 95.5 is kept as 95; null leaves MaxTempC as the options start
    // out.
    if (const auto limit = OptionalNumber(json, where, "maxTempC", -100, 1000))
        options.MaxTempC = static_cast<int>(*limit);
    options.Corrected = Flag(json, where, "ignoreCorrectedErrors") ? TCorrectedErrors::ceIgnore
                                                                   : TCorrectedErrors::ceFail;
    options.ReportPath = Text(json, where, "report");
    return options;
}

// The run's machine checks; a report written before their total was kept has
// its processors' and, of those it lists, the others'.
RMachineCheckCount MachineChecksOf(const QJsonObject& Hardware, const RRunResult& Result) {
    // The processors must be in Result before this is called, because the path for older reports
    // counts from them. When the total is there it is taken as it stands, and the listed checks
    // are not read.
    const QString where = QStringLiteral("hardware");
    if (Hardware.contains(QStringLiteral("machineChecks")))
        return ChecksOf(Hardware, where, "machineChecks");
    // A copy takes the listed checks, so they serve the count only and do not end up in the result
    // that the caller keeps.
    RRunResult listed = Result;
    const QJsonArray checks = Array(Hardware, where, "firstMachineChecks", MaxProcessors);
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const QString at = where + QStringLiteral(".firstMachineChecks[%1]").arg(i);
        if (!checks[i].isObject())
            Bad(at, QStringLiteral("is not an object"));
        // Only the processor and the kind are filled in; the other fields of the check keep their
        // initial values.
        RMachineCheck check;
        check.Processor =
            static_cast<int>(Number(checks[i].toObject(), at, "cpu", 0, MaxProcessors));
        check.Kind = Flag(checks[i].toObject(), at, "corrected") ? TMachineCheckKind::mkCorrected
                                                                 : TMachineCheckKind::mkUncorrected;
        listed.Hardware.FirstMachineChecks.push_back(check);
    }
    return KnownMachineChecks(listed);
}

// The history's line of one reading, parallel to its times: NaN where null.
std::vector<double> Line(const QJsonObject& Parent, const QString& Where, const char* Key,
                         qsizetype Frames, double Low, double High) {
    // Frames is the upper limit here and the exact length below: a longer list fails in Array, a
    // shorter one in the next test. HistoryOf can therefore index each line by frame without a
    // bounds check.
    const QJsonArray values = Array(Parent, Where, Key, Frames);
    if (values.size() != Frames)
        Bad(Path(Where, Key), QStringLiteral("does not have a value per time"));
    std::vector<double> line;
    for (qsizetype i = 0; i < Frames; ++i)
        line.push_back(
            values[i].isNull()
                ? std::numeric_limits<double>::quiet_NaN()
                : Number(values[i], Path(Where, Key) + QStringLiteral("[%1]").arg(i), Low, High));
    return line;
}

// Checks the times, the number of lines and the number of points first, then reads the readings by
// processor and feeds them to the history frame by frame. With no times at all the result is an
// empty history, not a null pointer.
std::shared_ptr<TRunHistory> HistoryOf(const QJsonObject& Report, std::size_t Processors) {
    const QString where = QStringLiteral("history");
    const QJsonObject json = Object(Report, QStringLiteral("report"), "history");
    const QJsonArray timesJson = Array(json, where, "timesMs", MaxFrames);
    const qsizetype frames = timesJson.size();
    std::vector<std::int64_t> times;
    for (qsizetype i = 0; i < frames; ++i) {
        const QString at = where + QStringLiteral(".timesMs[%1]").arg(i);
        times.push_back(static_cast<std::int64_t>(Number(timesJson[i], at, 0, MaxCount)));
        // Times must strictly increase: 0, 500, 500 is refused at timesMs[2].
        if (i > 0 && times[i] <= times[i - 1])
            Bad(at, QStringLiteral("is not later than the time before"));
    }
    const QJsonArray lines = Array(json, where, "processors", MaxProcessors);
    if (static_cast<std::size_t>(lines.size()) != Processors)
        Bad(where + QStringLiteral(".processors"),
            QStringLiteral("does not have a line per processor"));
    // Each length may be in range while the product is not: 4096 processors with 1024 frames just
    // pass, with 1025 they do not. The test stands before the readings are copied, so an oversized
    // history costs no further memory.
    if (lines.size() * frames > MaxPoints)
        Bad(where, QStringLiteral("has more than %1 points").arg(MaxPoints));
    // Each is indexed by processor first and frame second, the reverse of the order in which the
    // loop below appends.
    std::vector<std::vector<double>> loads, clocks, temps, errors;
    for (qsizetype p = 0; p < lines.size(); ++p) {
        const QString at = where + QStringLiteral(".processors[%1]").arg(p);
        if (!lines[p].isObject())
            Bad(at, QStringLiteral("is not an object"));
        const QJsonObject line = lines[p].toObject();
        loads.push_back(Line(line, at, "load", frames, 0, 1));
        clocks.push_back(Line(line, at, "clockMHz", frames, 0, 1e6));
        temps.push_back(Line(line, at, "tempC", frames, -100, 1000));
        errors.push_back(Line(line, at, "errors", frames, 0, MaxCount));
    }
    // Thinned already: every frame fits the first tier, which holds an even number.
    const std::size_t tierFrames = std::max<std::size_t>(2, (times.size() + 1) / 2 * 2);
    // The size is the number of times rounded up to an even number, at least 2: 5 times give 6, 4
    // give 4 and none give 2.
    auto history = std::make_shared<TRunHistory>(Processors, 0, tierFrames, 1);
    // One buffer serves all frames; it is right to reuse it because the four readings set below
    // are overwritten for each processor in each frame.
    std::vector<TRunHistory::RPoint> points(Processors);
    for (std::size_t frame = 0; frame < times.size(); ++frame) {
        for (std::size_t p = 0; p < Processors; ++p) {
            // A NaN from a null reading stays NaN as a float, so a gap in load, clock or
            // temperature is passed on as a gap.
            points[p].Load = static_cast<float>(loads[p][frame]);
            points[p].ClockMHz = static_cast<float>(clocks[p][frame]);
            points[p].TempC = static_cast<float>(temps[p][frame]);
            // Converting NaN to an integer is undefined, and a count has no way to say "unknown",
            // so a null error reading becomes 0.
            points[p].Errors =
                std::isnan(errors[p][frame]) ? 0 : static_cast<std::uint64_t>(errors[p][frame]);
            history->NoteErrors(times[frame], p, points[p].Errors);
        }
        history->Append(times[frame], points, {});
    }
    return history;
}

} // namespace

// The order of the steps matters: the options come before the processors, which may need the run's
// level; the processors before the hardware and the history, which need the processors or their
// number; the verdict and the summary last, from the finished options and result. Any failed check
// leaves by exception, so no half-filled report is returned.
RLoadedReport ParseRunReport(const QByteArray& Json) {
    // A report of exactly the limit passes. The shift turns bytes into the megabytes of the
    // message, 64 << 20 back into 64.
    if (Json.size() > MaxReportBytes)
        Bad(QStringLiteral("the file"),
            QStringLiteral("is bigger than %1 MB").arg(MaxReportBytes >> 20));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(Json, &error);
    if (error.error != QJsonParseError::NoError)
        Bad(QStringLiteral("the file"), QStringLiteral("is not JSON (%1 at byte %2)")
                                            .arg(error.errorString())
                                            .arg(error.offset));
    if (!document.isObject())
        Bad(QStringLiteral("the file"), QStringLiteral("is not a JSON object"));
    const QJsonObject report = document.object();
    const QString where = QStringLiteral("report");
    // Checked before the other values, so that JSON from some other program is refused for what it
    // is and not for a missing detail.
    if (Text(report, where, "program") != QStringLiteral("pyrolane-run"))
        Bad(Path(where, "program"), QStringLiteral("is not pyrolane-run"));
    RLoadedReport loaded;
    loaded.Hostname = Text(Object(report, where, "machine"), QStringLiteral("machine"), "hostname");
    RRunResult& result = loaded.Result;
    result.Started = Time(report, where, "started");
    result.Ended = Time(report, where, "ended");
    result.Seed = SeedOf(report, where);
    // A run that ends in the same millisecond it started is accepted.
    if (result.Ended < result.Started)
        Bad(Path(where, "ended"), QStringLiteral("is before the start"));
    const QString endedBy = Text(report, where, "endedBy");
    const std::optional<TRunEnd> end = RunEndFromWords(endedBy);
    if (!end)
        Bad(Path(where, "endedBy"), QStringLiteral("is not a way a run ends"));
    result.End = *end;
    // The value is dropped, but the call still demands that the key is there and is true or false.
    Flag(report, where, "complete"); // the verdict says it again, from the options
    loaded.Options = OptionsOf(report);
    const QJsonArray processors = Array(report, where, "processors", MaxProcessors);
    for (qsizetype i = 0; i < processors.size(); ++i)
        result.Processors.push_back(ProcessorOf(
            processors[i], QStringLiteral("processors[%1]").arg(i), loaded.Options.Level));
    const QJsonObject hardware = Object(report, where, "hardware");
    Flag(hardware, QStringLiteral("hardware"), "failed"); // so does the verdict
    result.Hardware.MemoryErrors = ChecksOf(hardware, QStringLiteral("hardware"), "memoryErrors");
    result.Hardware.MachineChecks = MachineChecksOf(hardware, result);
    // Only an absent key leaves the pointer null. A history given as JSON null goes on to
    // HistoryOf and is refused there as not an object.
    if (report.contains(QStringLiteral("history")))
        loaded.History = HistoryOf(report, result.Processors.size());
    loaded.Verdict = RunVerdict(loaded.Options, result);
    loaded.Summary = RunSummaryText(loaded.Options, result, loaded.Verdict);
    return loaded;
}

// Opening and reading happen here, all checks on the content in ParseRunReport. The bounded read
// keeps memory in check however large the file is, and a read that yields no bytes is refused
// there as not JSON.
RLoadedReport ReadRunReport(const QString& Path) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open the report: ") + file.errorString());
    // One byte past the limit tells a file too big from one just at it.
    return ParseRunReport(file.read(MaxReportBytes + 1));
}
