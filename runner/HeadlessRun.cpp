#include "runner/HeadlessRun.h"

#include "log/RamLog.h"
#include "platform/Failure.h"
#include "platform/ProcessorMonitor.h"
#include "runner/RunReport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto WaitSlice = 20ms;
constexpr auto TerminalStatusEvery = 1s;
constexpr auto PlainStatusEvery = 10s;

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Empty when the report can be written where asked; else why not.
QString ReportFolderProblem(const QString& Path) {
    if (Path.isEmpty())
        return {};
    const QFileInfo info(Path);
    if (info.isDir())
        return QStringLiteral("--report: %1 is a folder").arg(Path);
    QTemporaryFile probe(info.absoluteDir().filePath(QStringLiteral(".pyrolane-run-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("--report: cannot write in the folder %1 (%2)")
            .arg(info.absolutePath(), probe.errorString());
    return {};
}

QString Clock(double Seconds) {
    const auto total = static_cast<long long>(Seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// The hottest temperature and the clock range seen on each processor.
class TReadings {
public:
    void Sample(TProcessorMonitor& Monitor) {
        const RProcessorSnapshot snapshot = Monitor.Sample();
        for (const RProcessorInfo& info : snapshot.Processors) {
            RProcessorResult& seen = FSeen[info.Id];
            if (info.TempMilliC)
                seen.HottestC =
                    std::max(seen.HottestC.value_or(-1000.0), *info.TempMilliC / 1000.0);
            if (info.ClockKHz) {
                const int mhz = *info.ClockKHz / 1000;
                seen.ClockMinMHz = std::min(seen.ClockMinMHz.value_or(mhz), mhz);
                seen.ClockMaxMHz = std::max(seen.ClockMaxMHz.value_or(mhz), mhz);
            }
        }
    }
    void Fill(RProcessorResult& Result) const {
        const auto seen = FSeen.find(Result.Cpu);
        if (seen == FSeen.end())
            return;
        Result.HottestC = seen->second.HottestC;
        Result.ClockMinMHz = seen->second.ClockMinMHz;
        Result.ClockMaxMHz = seen->second.ClockMaxMHz;
    }

private:
    std::map<int, RProcessorResult> FSeen;
};

} // namespace

THeadlessRun::THeadlessRun(const RRunOptions& Options, std::FILE* Out, std::FILE* Err)
    : FOptions(Options), FOut(Out), FErr(Err) {}

void THeadlessRun::BlockStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int THeadlessRun::Execute() {
    if (const QString problem = ReportFolderProblem(FOptions.ReportPath); !problem.isEmpty()) {
        std::fprintf(FErr, "pyrolane-run: %s\n", problem.toUtf8().constData());
        return ExitBadUse;
    }
    const bool terminal = isatty(fileno(FOut)) == 1;
    TRamLog log(false, nullptr, false);
    TStressRun run(FOptions.Cpus, FOptions.Workload, FOptions.Level,
                   FOptions.StopOnError ? TStopOnError::soStop : TStopOnError::soContinue,
                   FOptions.Inject);
    if (!run.PinRefused().empty()) {
        std::fprintf(FErr,
                     "pyrolane-run: --cpus: the system refuses to run a test on processor %d\n",
                     run.PinRefused().front());
        return ExitBadUse;
    }

    RRunResult result;
    result.Set = BestInstructionSet();
    QString what = QString::fromLatin1(WorkloadCaption(FOptions.Workload));
    if (FOptions.Workload == TWorkload::wlFloat)
        what += QStringLiteral(" (%1)").arg(QString::fromLatin1(InstructionSetName(result.Set)));
    QStringList cpus;
    for (int cpu : FOptions.Cpus)
        cpus << QString::number(cpu);
    const QString opening =
        QStringLiteral("Testing processors %1: %2 at %3 %%4")
            .arg(cpus.join(QLatin1Char(',')), what)
            .arg(FOptions.Level)
            .arg(FOptions.DurationSeconds
                     ? QStringLiteral(" for %1").arg(Clock(*FOptions.DurationSeconds))
                     : QString());
    log.AddInfo(opening);
    std::fprintf(FOut, "%s\n", opening.toUtf8().constData());
    std::fflush(FOut);

    TProcessorMonitor monitor;
    TReadings readings;
    readings.Sample(monitor);
    result.Started = QDateTime::currentDateTimeUtc();
    const TClock::time_point start = TClock::now();
    const TClock::time_point end =
        FOptions.DurationSeconds
            ? start + std::chrono::duration_cast<TClock::duration>(
                          std::chrono::duration<double>(*FOptions.DurationSeconds))
            : TClock::time_point::max();
    run.Start();

    const auto reportErrors = [&] {
        for (const RStressEvent& event : run.TakeNewErrors()) {
            const QString text = ErrorText(event.Cpu, event.Error);
            log.AddError(text);
            std::fprintf(FOut, "%sError: %s\n", terminal ? "\r\033[K" : "",
                         text.toUtf8().constData());
        }
    };
    const sigset_t stopSignals = StopSignals();
    TClock::time_point nextStatus = start + (terminal ? TerminalStatusEvery : PlainStatusEvery);
    for (;;) {
        const TClock::time_point now = TClock::now();
        const auto wait =
            std::min<TClock::duration>(WaitSlice, std::max<TClock::duration>(end - now, 0ns));
        const timespec timeout{
            0,
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count())};
        if (sigtimedwait(&stopSignals, nullptr, &timeout) > 0) {
            result.EndedBy = QStringLiteral("signal");
            break;
        }
        reportErrors();
        if (TClock::now() >= end) {
            result.EndedBy = QStringLiteral("duration");
            break;
        }
        if (run.AllStoppedOnError()) {
            result.EndedBy = QStringLiteral("every processor stopped on error");
            break;
        }
        if (TClock::now() < nextStatus)
            continue;
        nextStatus += terminal ? TerminalStatusEvery : PlainStatusEvery;
        readings.Sample(monitor);
        const double elapsed = std::chrono::duration<double>(TClock::now() - start).count();
        std::uint64_t results = 0;
        for (const auto& worker : run.Workers())
            results += worker->Results();
        std::fprintf(FOut, "%s%s%s  results %llu  errors %llu%s", terminal ? "\r\033[K" : "",
                     Clock(elapsed).toUtf8().constData(),
                     FOptions.DurationSeconds
                         ? (" of " + Clock(*FOptions.DurationSeconds).toStdString()).c_str()
                         : "",
                     static_cast<unsigned long long>(results),
                     static_cast<unsigned long long>(run.Errors()), terminal ? "" : "\n");
        std::fflush(FOut);
    }
    run.Stop();
    result.Ended = QDateTime::currentDateTimeUtc();
    reportErrors();
    readings.Sample(monitor);

    for (const auto& worker : run.Workers()) {
        RProcessorResult processor;
        processor.Cpu = worker->Cpu();
        processor.Workload = worker->Workload();
        processor.SecondsTested = std::chrono::duration<double>(worker->BusyTime()).count();
        processor.Results = worker->Results();
        processor.Errors = worker->Errors();
        processor.StoppedOnError = worker->StoppedOnError();
        for (int i = 0; i < worker->ErrorsKept(); ++i)
            processor.FirstErrors.push_back(worker->Error(i));
        readings.Fill(processor);
        result.Processors.push_back(processor);
    }
    const QString closing =
        QStringLiteral("Ended by %1 after %2: %3 wrong result(s)")
            .arg(result.EndedBy, Clock(result.Started.msecsTo(result.Ended) / 1000.0))
            .arg(result.Errors());
    if (result.Errors() > 0)
        log.AddWarn(closing);
    else
        log.AddInfo(closing);
    std::fprintf(FOut, "%s%s\n", terminal ? "\r\033[K" : "", closing.toUtf8().constData());
    std::fflush(FOut);

    if (!FOptions.ReportPath.isEmpty()) {
        try {
            log.SaveToFile(LogPathFor(FOptions.ReportPath));
        } catch (const Failure& failure) {
            std::fprintf(FErr, "pyrolane-run: the log was not saved: %s\n", failure.what());
            return ExitBadUse;
        }
        QSaveFile report(FOptions.ReportPath);
        if (!report.open(QIODevice::WriteOnly) ||
            report.write(RunReportJson(FOptions, result)) < 0 || !report.commit()) {
            std::fprintf(FErr, "pyrolane-run: the report was not written: %s\n",
                         report.errorString().toUtf8().constData());
            return ExitBadUse;
        }
    }
    return result.Errors() > 0 ? ExitErrors : ExitClean;
}
