#include "runner/HeadlessRun.h"

#include "log/RamLog.h"
#include "platform/Failure.h"
#include "platform/ProcessorMonitor.h"
#include "runner/RunReport.h"
#include "stress/CoreCycle.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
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

std::int64_t Ns(TClock::time_point Time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch()).count();
}

QString CpuList(const std::vector<int>& Cpus) {
    QStringList list;
    for (int cpu : Cpus)
        list << QString::number(cpu);
    return list.join(QLatin1Char(','));
}

} // namespace

// What one run keeps between its steps.
struct THeadlessRun::RState {
    TRamLog Log{false, nullptr, false};
    TProcessorMonitor Monitor;
    bool Terminal = false;
    std::int64_t StartNs = 0;
    std::int64_t EndNs = 0; // INT64_MAX: no end of its own
    std::int64_t NextStatusNs = 0;
    QString Step; // what the status line says of the cycle step
    std::map<int, RProcessorResult> Results;

    void Sample() {
        for (const RProcessorInfo& info : Monitor.Sample().Processors) {
            const auto seen = Results.find(info.Id);
            if (seen == Results.end())
                continue;
            RProcessorResult& result = seen->second;
            NoteTopology(result, info);
            if (info.TempMilliC)
                result.HottestC =
                    std::max(result.HottestC.value_or(-1000.0), *info.TempMilliC / 1000.0);
            if (info.ClockKHz) {
                const int mhz = *info.ClockKHz / 1000;
                result.ClockMinMHz = std::min(result.ClockMinMHz.value_or(mhz), mhz);
                result.ClockMaxMHz = std::max(result.ClockMaxMHz.value_or(mhz), mhz);
            }
        }
    }

    void Add(const TStressRun& Run) {
        for (const auto& worker : Run.Workers()) {
            RProcessorResult& result = Results[worker->Cpu()];
            result.Workload = worker->Workload();
            result.SecondsTested += std::chrono::duration<double>(worker->BusyTime()).count();
            result.Results += worker->Results();
            result.Errors += worker->Errors();
            result.StoppedOnError = result.StoppedOnError || worker->StoppedOnError();
            for (int i = 0; i < worker->ErrorsKept(); ++i)
                if (result.FirstErrors.size() < TStressWorker::KeptErrors)
                    result.FirstErrors.push_back(worker->Error(i));
        }
    }

    std::uint64_t Errors() const {
        std::uint64_t errors = 0;
        for (const auto& [cpu, result] : Results)
            errors += result.Errors;
        return errors;
    }
};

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
    const TStopOnError stopOnError =
        FOptions.StopOnError ? TStopOnError::soStop : TStopOnError::soContinue;
    {
        // Every processor must take its pin before anything runs.
        TStressRun probe(FOptions.Cpus, FOptions.Workload, FOptions.Level, stopOnError);
        if (!probe.PinRefused().empty()) {
            std::fprintf(FErr,
                         "pyrolane-run: --cpus: the system refuses to run a test on processor %d\n",
                         probe.PinRefused().front());
            return ExitBadUse;
        }
    }

    RState state;
    state.Terminal = isatty(fileno(FOut)) == 1;
    for (int cpu : FOptions.Cpus)
        state.Results[cpu].Cpu = cpu;
    const std::vector<std::vector<int>> steps =
        FOptions.CycleSeconds ? CoreCycleSteps(FOptions.Cpus, state.Monitor.Sample(),
                                               FOptions.AllThreads ? TCycleThreads::ctAllThreads
                                                                   : TCycleThreads::ctFirstThread)
                              : std::vector<std::vector<int>>{FOptions.Cpus};
    RRunResult result;
    result.Set = BestInstructionSet();
    QString what = QString::fromLatin1(WorkloadCaption(FOptions.Workload));
    if (FOptions.Workload == TWorkload::wlFloat)
        what += QStringLiteral(" (%1)").arg(QString::fromLatin1(InstructionSetName(result.Set)));
    const QString opening =
        QStringLiteral("Testing processors %1: %2 at %3 %%4%5")
            .arg(CpuList(FOptions.Cpus), what)
            .arg(FOptions.Level)
            .arg(FOptions.DurationSeconds
                     ? QStringLiteral(" for %1").arg(Clock(*FOptions.DurationSeconds))
                     : QString(),
                 FOptions.CycleSeconds ? QStringLiteral(", one core at a time for %1 each")
                                             .arg(Clock(*FOptions.CycleSeconds))
                                       : QString());
    state.Log.AddInfo(opening);
    std::fprintf(FOut, "%s\n", opening.toUtf8().constData());
    std::fflush(FOut);

    state.Sample();
    result.Started = QDateTime::currentDateTimeUtc();
    const TClock::time_point start = TClock::now();
    state.StartNs = Ns(start);
    state.EndNs = FOptions.DurationSeconds
                      ? state.StartNs + static_cast<std::int64_t>(*FOptions.DurationSeconds * 1e9)
                      : INT64_MAX;
    state.NextStatusNs = Ns(start + (state.Terminal ? TerminalStatusEvery : PlainStatusEvery));
    TEnd end = TEnd::enStep;
    for (std::size_t step = 0; end == TEnd::enStep; step = (step + 1) % steps.size()) {
        std::vector<int> cpus = steps[step];
        std::erase_if(cpus, [&](int cpu) { return state.Results[cpu].StoppedOnError; });
        if (cpus.empty()) {
            const bool anyLeft =
                std::any_of(steps.begin(), steps.end(), [&](const std::vector<int>& other) {
                    return std::any_of(other.begin(), other.end(),
                                       [&](int cpu) { return !state.Results[cpu].StoppedOnError; });
                });
            end = anyLeft ? TEnd::enStep : TEnd::enAllStopped;
            continue;
        }
        if (FOptions.CycleSeconds) {
            state.Step = QStringLiteral("  core %1/%2: processor %3")
                             .arg(step + 1)
                             .arg(steps.size())
                             .arg(CpuList(cpus));
            state.Log.AddInfo(QStringLiteral("Testing processor %1 alone").arg(CpuList(cpus)));
        }
        TStressRun run(cpus, FOptions.Workload, FOptions.Level, stopOnError, FOptions.Inject);
        const std::int64_t stepEnd =
            FOptions.CycleSeconds
                ? std::min(state.EndNs, Ns(TClock::now()) +
                                            static_cast<std::int64_t>(*FOptions.CycleSeconds * 1e9))
                : state.EndNs;
        run.Start();
        end = Watch(run, state, stepEnd);
        run.Stop();
        ReportErrors(run, state);
        state.Add(run);
    }
    result.Ended = QDateTime::currentDateTimeUtc();
    state.Sample();
    result.EndedBy = end == TEnd::enSignal     ? QStringLiteral("signal")
                     : end == TEnd::enDuration ? QStringLiteral("duration")
                                               : QStringLiteral("every processor stopped on error");
    for (const auto& [cpu, processor] : state.Results)
        result.Processors.push_back(processor);

    const QString closing =
        QStringLiteral("Ended by %1 after %2: %3 wrong result(s)")
            .arg(result.EndedBy, Clock(result.Started.msecsTo(result.Ended) / 1000.0))
            .arg(result.Errors());
    if (result.Errors() > 0)
        state.Log.AddWarn(closing);
    else
        state.Log.AddInfo(closing);
    std::fprintf(FOut, "%s%s\n", state.Terminal ? "\r\033[K" : "", closing.toUtf8().constData());
    std::fflush(FOut);

    if (!FOptions.ReportPath.isEmpty()) {
        try {
            state.Log.SaveToFile(LogPathFor(FOptions.ReportPath));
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

// Waits on the stop signals in short slices until the step, or the run, ends;
// between waits it passes on the errors found and shows the status.
THeadlessRun::TEnd THeadlessRun::Watch(TStressRun& Run, RState& State, std::int64_t StepEndNs) {
    const sigset_t stopSignals = StopSignals();
    for (;;) {
        const std::int64_t now = Ns(TClock::now());
        const std::int64_t wait = std::clamp<std::int64_t>(
            StepEndNs - now, 0, std::chrono::nanoseconds(WaitSlice).count());
        const timespec timeout{0, static_cast<long>(wait)};
        if (sigtimedwait(&stopSignals, nullptr, &timeout) > 0)
            return TEnd::enSignal;
        ReportErrors(Run, State);
        const std::int64_t after = Ns(TClock::now());
        if (after >= State.EndNs)
            return TEnd::enDuration;
        if (Run.AllStoppedOnError() || after >= StepEndNs)
            return TEnd::enStep;
        if (after >= State.NextStatusNs)
            Status(Run, State);
    }
}

void THeadlessRun::Status(const TStressRun& Run, RState& State) {
    State.NextStatusNs +=
        std::chrono::nanoseconds(State.Terminal ? TerminalStatusEvery : PlainStatusEvery).count();
    State.Sample();
    std::uint64_t results = 0;
    for (const auto& [cpu, result] : State.Results)
        results += result.Results;
    for (const auto& worker : Run.Workers())
        results += worker->Results();
    const double elapsed = static_cast<double>(Ns(TClock::now()) - State.StartNs) / 1e9;
    QString line = Clock(elapsed);
    if (FOptions.DurationSeconds)
        line += QStringLiteral(" of ") + Clock(*FOptions.DurationSeconds);
    line += QStringLiteral("%1  results %2  errors %3")
                .arg(State.Step)
                .arg(results)
                .arg(State.Errors() + Run.Errors());
    std::fprintf(FOut, "%s%s%s", State.Terminal ? "\r\033[K" : "", line.toUtf8().constData(),
                 State.Terminal ? "" : "\n");
    std::fflush(FOut);
}

void THeadlessRun::ReportErrors(TStressRun& Run, RState& State) {
    for (const RStressEvent& event : Run.TakeNewErrors()) {
        const QString text = ErrorText(event.Cpu, event.Error);
        State.Log.AddError(text);
        std::fprintf(FOut, "%sError: %s\n", State.Terminal ? "\r\033[K" : "",
                     text.toUtf8().constData());
    }
}
