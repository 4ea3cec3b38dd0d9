// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportReader.h"

#include "platform/Exception.h"
#include "run/ReadingTexts.h"
#include "run/RunSummary.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// The most processors and history frames a report may hold: far above any
// machine and any report the runner writes, low enough to bound the memory.
constexpr qsizetype MaxProcessors = 1 << 16;
constexpr qsizetype MaxFrames = 4096;
// Points of a history read back: 4096 processors of 1024 frames, about 100 MB.
constexpr qsizetype MaxPoints = 1 << 22;
constexpr double MaxCount = 9007199254740992.0; // 2^53: counts beyond lose their units

[[noreturn]] void Bad(const QString& Where, const QString& What) {
    throw Exception(QStringLiteral("Not a report of pyrolane-run: %1 %2").arg(Where, What));
}

QJsonValue Member(const QJsonObject& Object, const QString& Where, const char* Key) {
    const QJsonValue value = Object.value(QLatin1String(Key));
    if (value.isUndefined())
        Bad(Where + QLatin1Char('.') + QLatin1String(Key), QStringLiteral("is missing"));
    return value;
}

QString Path(const QString& Where, const char* Key) {
    return Where + QLatin1Char('.') + QLatin1String(Key);
}

QJsonObject Object(const QJsonObject& Parent, const QString& Where, const char* Key) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (!value.isObject())
        Bad(Path(Where, Key), QStringLiteral("is not an object"));
    return value.toObject();
}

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

std::optional<double> OptionalNumber(const QJsonObject& Parent, const QString& Where,
                                     const char* Key, double Low, double High) {
    const QJsonValue value = Member(Parent, Where, Key);
    if (value.isNull())
        return std::nullopt;
    return Number(value, Path(Where, Key), Low, High);
}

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

RWorkloadResult WorkloadOf(const QJsonObject& Json, const QString& Where) {
    RWorkloadResult result;
    const std::optional<TWorkload> workload =
        WorkloadFromKey(Text(Json, Where, "workload").toStdString());
    if (!workload)
        Bad(Path(Where, "workload"), QStringLiteral("is not a workload"));
    result.Workload = *workload;
    const double seconds = Number(Json, Where, "secondsTested", 0, 1e9);
    result.Counts.BusyNs = static_cast<std::int64_t>(seconds * 1e9);
    result.Counts.Results = Count(Json, Where, "results");
    if (!Member(Json, Where, "errors").isNull())
        result.Counts.Errors = Count(Json, Where, "errors");
    const double rate = Number(Json, Where, "rate", 0, 1e12);
    result.Counts.Work = static_cast<std::uint64_t>(rate * RateScale(result.Workload) * seconds);
    return result;
}

RProcessorResult ProcessorOf(const QJsonValue& Value, const QString& Where) {
    if (!Value.isObject())
        Bad(Where, QStringLiteral("is not an object"));
    const QJsonObject json = Value.toObject();
    RProcessorResult result;
    result.Cpu = static_cast<int>(Number(json, Where, "cpu", 0, MaxProcessors));
    result.Name = Text(json, Where, "name");
    result.StoppedOnError = Flag(json, Where, "stoppedOnError");
    result.StoppedAtC = OptionalNumber(json, Where, "stoppedAtC", -100, 1000);
    result.MachineChecks = ChecksOf(json, Where, "machineChecks");
    result.HottestC = OptionalNumber(json, Where, "hottestC", -100, 1000);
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
    if (!result.Workloads.empty())
        result.Workload = result.Workloads.front().Workload;
    return result;
}

// The history's line of one reading, parallel to its times: NaN where null.
std::vector<double> Line(const QJsonObject& Parent, const QString& Where, const char* Key,
                         qsizetype Frames, double Low, double High) {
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

std::shared_ptr<TRunHistory> HistoryOf(const QJsonObject& Report, std::size_t Processors) {
    const QString where = QStringLiteral("history");
    const QJsonObject json = Object(Report, QStringLiteral("report"), "history");
    const QJsonArray timesJson = Array(json, where, "timesMs", MaxFrames);
    const qsizetype frames = timesJson.size();
    std::vector<std::int64_t> times;
    for (qsizetype i = 0; i < frames; ++i) {
        const QString at = where + QStringLiteral(".timesMs[%1]").arg(i);
        times.push_back(static_cast<std::int64_t>(Number(timesJson[i], at, 0, MaxCount)));
        if (i > 0 && times[i] <= times[i - 1])
            Bad(at, QStringLiteral("is not later than the time before"));
    }
    const QJsonArray lines = Array(json, where, "processors", MaxProcessors);
    if (static_cast<std::size_t>(lines.size()) != Processors)
        Bad(where + QStringLiteral(".processors"),
            QStringLiteral("does not have a line per processor"));
    if (lines.size() * frames > MaxPoints)
        Bad(where, QStringLiteral("has more than %1 points").arg(MaxPoints));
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
    auto history = std::make_shared<TRunHistory>(Processors, 0, tierFrames, 1);
    std::vector<TRunHistory::RPoint> points(Processors);
    for (std::size_t frame = 0; frame < times.size(); ++frame) {
        for (std::size_t p = 0; p < Processors; ++p) {
            points[p].Load = static_cast<float>(loads[p][frame]);
            points[p].ClockMHz = static_cast<float>(clocks[p][frame]);
            points[p].TempC = static_cast<float>(temps[p][frame]);
            points[p].Errors =
                std::isnan(errors[p][frame]) ? 0 : static_cast<std::uint64_t>(errors[p][frame]);
            history->NoteErrors(times[frame], p, points[p].Errors);
        }
        history->Append(times[frame], points, {});
    }
    return history;
}

// The box number of "Core k (cpuN)", else Fallback.
int BoxOf(const QString& Name, int Fallback) {
    static const QRegularExpression pattern(QStringLiteral("^Core (\\d{1,5}) \\(cpu\\d+\\)$"));
    const QRegularExpressionMatch match = pattern.match(Name);
    return match.hasMatch() ? match.captured(1).toInt() : Fallback;
}

// The window's summary of the run, from the report's figures.
QString SummaryOf(const RRunResult& Result, TCorrectedErrors Corrected) {
    TRunSummary summary;
    std::vector<int> cpus;
    std::vector<std::vector<int>> groups;
    for (std::size_t i = 0; i < Result.Processors.size(); ++i) {
        const RProcessorResult& processor = Result.Processors[i];
        int box = BoxOf(processor.Name, static_cast<int>(i) + 1);
        if (box < 1 || box > MaxProcessors)
            box = static_cast<int>(i) + 1;
        if (cpus.size() < static_cast<std::size_t>(box))
            cpus.resize(static_cast<std::size_t>(box), -1);
        cpus[static_cast<std::size_t>(box - 1)] = processor.Cpu;
        groups.push_back({box});
        const RWorkCounts totals = processor.Totals();
        summary.AddTested(box, totals.BusyNs / 1000000);
        summary.AddErrors(box, totals.Errors);
        summary.AddHardwareErrors(box, FailingMachineChecks(processor.MachineChecks, Corrected));
        for (const RWorkloadResult& workload : processor.Workloads) {
            summary.NoteWorkload(box, workload.Workload);
            summary.SetCounts(box, workload.Workload, workload.Counts);
        }
        summary.NoteHardware(box, MachineCheckCountText(processor.MachineChecks));
        if (processor.StoppedAtC)
            summary.NoteStoppedAt(box, static_cast<int>(std::lround(*processor.StoppedAtC * 1000)));
        TRunSummary::RReadings readings;
        if (processor.HottestC)
            readings.HottestMilliC = static_cast<int>(std::lround(*processor.HottestC * 1000));
        if (processor.ClockMinMHz)
            readings.LowKHz = *processor.ClockMinMHz * 1000;
        if (processor.ClockMaxMHz)
            readings.HighKHz = *processor.ClockMaxMHz * 1000;
        summary.NoteReadings(box, readings);
    }
    summary.SetCpus(cpus);
    summary.SetMemoryErrors(Result.Hardware.MemoryErrors);
    return summary.Text(groups, Result.Started.msecsTo(Result.Ended));
}

} // namespace

RLoadedReport ParseRunReport(const QByteArray& Json) {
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
    if (Text(report, where, "program") != QStringLiteral("pyrolane-run"))
        Bad(Path(where, "program"), QStringLiteral("is not pyrolane-run"));
    RLoadedReport loaded;
    loaded.Hostname = Text(Object(report, where, "machine"), QStringLiteral("machine"), "hostname");
    RRunResult& result = loaded.Result;
    result.Started = Time(report, where, "started");
    result.Ended = Time(report, where, "ended");
    if (result.Ended < result.Started)
        Bad(Path(where, "ended"), QStringLiteral("is before the start"));
    result.EndedBy = Text(report, where, "endedBy");
    result.Complete = Flag(report, where, "complete");
    const QJsonArray processors = Array(report, where, "processors", MaxProcessors);
    for (qsizetype i = 0; i < processors.size(); ++i)
        result.Processors.push_back(
            ProcessorOf(processors[i], QStringLiteral("processors[%1]").arg(i)));
    const QJsonObject hardware = Object(report, where, "hardware");
    result.Hardware.Failed = Flag(hardware, QStringLiteral("hardware"), "failed");
    result.Hardware.MemoryErrors = ChecksOf(hardware, QStringLiteral("hardware"), "memoryErrors");
    if (report.contains(QStringLiteral("history")))
        loaded.History = HistoryOf(report, result.Processors.size());
    const bool ignoreCorrected =
        Flag(Object(report, where, "options"), QStringLiteral("options"), "ignoreCorrectedErrors");
    loaded.Summary =
        SummaryOf(result, ignoreCorrected ? TCorrectedErrors::ceIgnore : TCorrectedErrors::ceFail);
    return loaded;
}

RLoadedReport ReadRunReport(const QString& Path) {
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open the report: ") + file.errorString());
    // One byte past the limit tells a file too big from one just at it.
    return ParseRunReport(file.read(MaxReportBytes + 1));
}
