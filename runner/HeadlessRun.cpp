// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/HeadlessRun.h"

#include "log/RamLog.h"
#include "platform/Failure.h"
#include "platform/ProcessorMonitor.h"
#include "platform/Processors.h"
#include "run/HardwareWatch.h"
#include "run/ReadingTexts.h"
#include "run/RunController.h"
#include "runner/RunReport.h"
#include "stress/StressRun.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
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
// The hardware's sources and the temperature limit are read this often.
constexpr auto HardwareEvery = 1s;
constexpr std::array<TWorkload, WorkloadCount> AllWorkloads{
    TWorkload::wlSpin, TWorkload::wlInteger, TWorkload::wlFloat, TWorkload::wlMemory};

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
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

std::chrono::nanoseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch());
}

QString CpuList(const std::vector<int>& Cpus) {
    QStringList list;
    for (int cpu : Cpus)
        list << QString::number(cpu);
    return list.join(QLatin1Char(','));
}

// The box of each chosen processor, numbered as the window numbers them: by
// their place among the online processors.
std::vector<int> BoxCpus(const std::vector<int>& Chosen) {
    std::vector<int> cpus = OnlineProcessorIds();
    for (int cpu : Chosen)
        if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end())
            cpus.push_back(cpu);
    return cpus;
}

int BoxOf(const std::vector<int>& Cpus, int Cpu) {
    return static_cast<int>(std::find(Cpus.begin(), Cpus.end(), Cpu) - Cpus.begin()) + 1;
}

void AddToLog(TRamLog& Log, TLogVerbLvl Level, const QString& Text) {
    switch (Level) {
    case lvErrors:
        Log.AddError(Text);
        break;
    case lvWarnings:
        Log.AddWarn(Text);
        break;
    case lvImportant:
        Log.AddImpo(Text);
        break;
    default:
        Log.AddInfo(Text);
    }
}

RHardwareResult HardwareResult(const THardwareWatch& Watch, TCorrectedErrors Corrected) {
    RHardwareResult result;
    result.Unreadable = Watch.Problems();
    result.FirstMachineChecks = Watch.Log().Events();
    result.MachineChecksNotListed = Watch.Log().NotKept();
    result.MemoryErrors = Watch.MemoryErrors();
    result.PackageThrottles = Watch.Throttle().Packages();
    result.Power = Watch.Power();
    result.Failed = Watch.AnyFailure(Corrected);
    return result;
}

// ", 2 machine checks, 1 memory error" for what the hardware reported; empty
// when it reported nothing.
QString HardwareClosing(const RRunResult& Result) {
    std::uint64_t checks = Result.Hardware.MachineChecksNotListed;
    checks += Result.Hardware.FirstMachineChecks.size();
    const std::uint64_t memory =
        Result.Hardware.MemoryErrors.Corrected + Result.Hardware.MemoryErrors.Uncorrected;
    QString text;
    if (checks > 0)
        text += QStringLiteral(", %1 machine check(s)").arg(checks);
    if (memory > 0)
        text += QStringLiteral(", %1 memory error(s)").arg(memory);
    return text;
}

} // namespace

// What one run keeps while it goes on.
struct RRunState {
    explicit RRunState(const std::string& Root)
        : Monitor(Root), Hardware(Root, Root + "dev/kmsg") {}

    TRamLog Log{false, nullptr, false};
    TProcessorMonitor Monitor;
    RProcessorSnapshot Seen; // the last sample, for the readings
    std::vector<int> Boxes;  // the chosen processors' boxes
    bool Terminal = false;
    TClock::time_point Start;
    TClock::time_point NextStatus;
    THardwareWatch Hardware;
    TClock::time_point NextHardware;
};

THeadlessRun::THeadlessRun(const RRunOptions& Options, std::FILE* Out, std::FILE* Err,
                           std::string SystemRoot)
    : FOptions(Options), FOut(Out), FErr(Err),
      FSystemRoot(SystemRoot.ends_with('/') ? SystemRoot : SystemRoot + '/') {}

void THeadlessRun::BlockStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// The report's folder and every processor's pin, before anything runs.
bool THeadlessRun::StartProblem() {
    if (const QString problem = ReportFolderProblem(FOptions.ReportPath); !problem.isEmpty()) {
        std::fprintf(FErr, "pyrolane-run: %s\n", problem.toUtf8().constData());
        return true;
    }
    const TStressRun probe(FOptions.Cpus, FOptions.Workload, FOptions.Level,
                           TStopOnError::soContinue);
    if (probe.PinRefused().empty())
        return false;
    std::fprintf(FErr, "pyrolane-run: --cpus: the system refuses to run a test on processor %d\n",
                 probe.PinRefused().front());
    return true;
}

// A line on the output, over the status line on a terminal. A reader that
// went away loses it; nothing else changes.
void THeadlessRun::Print(const RRunState& State, const QString& Line) {
    std::fprintf(FOut, "%s%s\n", State.Terminal ? "\r\033[K" : "", Line.toUtf8().constData());
    std::fflush(FOut);
}

int THeadlessRun::Execute() {
    if (StartProblem())
        return ExitBadUse;

    RRunState state(FSystemRoot);
    state.Terminal = isatty(fileno(FOut)) == 1;
    const std::vector<int> cpus = BoxCpus(FOptions.Cpus);
    for (int cpu : FOptions.Cpus)
        state.Boxes.push_back(BoxOf(cpus, cpu));
    TRunController engine(
        nullptr, cpus, [&state] { return state.Monitor.Sample(); }, FOptions.Inject);
    engine.Log = [this, &state](TLogVerbLvl Level, const QString& Text) {
        AddToLog(state.Log, Level, Text);
        if (Level >= lvImportant)
            Print(state, Level == lvErrors ? QStringLiteral("Error: ") + Text : Text);
    };
    engine.MachineChecks = [&state](int Cpu) { return state.Hardware.MachineChecks(Cpu); };
    engine.MemoryErrors = [&state] { return state.Hardware.MemoryErrors(); };
    engine.SetTempLimit(FOptions.MaxTempC);
    engine.SetCorrectedErrors(FOptions.IgnoreCorrectedErrors ? TCorrectedErrors::ceIgnore
                                                             : TCorrectedErrors::ceFail);
    engine.Readings = [&state, &engine](int CoreNo) {
        TRunSummary::RReadings readings;
        if (const RProcessorInfo* info = state.Seen.Find(engine.CpuOf(CoreNo))) {
            readings.LowKHz = info->ClockKHz;
            readings.HighKHz = info->ClockKHz;
            readings.HottestMilliC = info->TempMilliC;
        }
        return readings;
    };

    RRunResult result;
    result.Set = BestInstructionSet();
    QString what = QString::fromLatin1(WorkloadCaption(FOptions.Workload));
    if (FOptions.Workload == TWorkload::wlFloat)
        what += QStringLiteral(" (%1)").arg(QString::fromLatin1(InstructionSetName(result.Set)));
    if (FOptions.Workload == TWorkload::wlSpin)
        what += QStringLiteral(" (checks nothing)");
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
    // Watched from before the opening line: what the hardware reports after it is the run's.
    state.Hardware.Start(SteadyNow());
    state.Log.AddInfo(opening);
    Print(state, opening);

    engine.SetWorkload(FOptions.Workload);
    std::vector<int> all(cpus.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i) + 1;
    engine.SetLevel(all, FOptions.Level);
    engine.SetStopOnError(FOptions.StopOnError);
    engine.SetRunMinutes(FOptions.DurationSeconds.value_or(0) / 60.0);
    engine.SetCycle(FOptions.CycleSeconds.has_value(), FOptions.CycleSeconds.value_or(60) / 60.0,
                    FOptions.AllThreads ? TCycleThreads::ctAllThreads
                                        : TCycleThreads::ctFirstThread);
    state.Seen = state.Monitor.Sample();
    result.Started = QDateTime::currentDateTimeUtc();
    state.Start = TClock::now();
    state.NextStatus = state.Start + (state.Terminal ? TerminalStatusEvery : PlainStatusEvery);
    state.NextHardware = state.Start + HardwareEvery;
    for (const QString& problem : state.Hardware.Problems()) {
        state.Log.AddWarn(problem);
        Print(state, QStringLiteral("Not checked: ") + problem);
    }
    for (int box : state.Boxes)
        engine.Tick(box, true);

    const sigset_t stopSignals = StopSignals();
    const timespec slice{0, std::chrono::nanoseconds(WaitSlice).count()};
    while (engine.Running()) {
        if (sigtimedwait(&stopSignals, nullptr, &slice) > 0) {
            engine.Interrupt();
            break;
        }
        engine.Poll();
        if (engine.Running() && TClock::now() >= state.NextHardware)
            WatchHardware(state);
        if (engine.Running() && TClock::now() >= state.NextStatus)
            Status(engine, state);
    }
    result.Ended = QDateTime::currentDateTimeUtc();
    LogMachineChecks(state, state.Hardware.Poll(SteadyNow()));

    const TRunController::TEnd end = engine.LastEnd();
    const bool anyHot = std::any_of(state.Boxes.begin(), state.Boxes.end(),
                                    [&engine](int box) { return engine.StoppedAtMilliC(box); });
    result.EndedBy = end == TRunController::TEnd::enInterrupted ? QStringLiteral("signal")
                     : end == TRunController::TEnd::enTimeUp    ? QStringLiteral("duration")
                     : !anyHot ? QStringLiteral("every processor stopped on error")
                               : QStringLiteral("every processor stopped on error "
                                                "or at the temperature limit");
    result.Complete = end != TRunController::TEnd::enInterrupted || !FOptions.DurationSeconds;
    for (int box : state.Boxes) {
        RProcessorResult processor;
        processor.Cpu = engine.CpuOf(box);
        processor.Name = engine.CoreName(box);
        processor.Workload = FOptions.Workload;
        processor.StoppedOnError = engine.StoppedOnError(box);
        if (const std::optional<int> stopped = engine.StoppedAtMilliC(box))
            processor.StoppedAtC = *stopped / 1000.0;
        processor.MachineChecks = state.Hardware.MachineChecks(processor.Cpu);
        processor.Throttles = state.Hardware.Throttles(processor.Cpu);
        const TRunSummary::RReadings seen = engine.Summary().Readings(box);
        if (seen.HottestMilliC)
            processor.HottestC = *seen.HottestMilliC / 1000.0;
        if (seen.LowKHz)
            processor.ClockMinMHz = *seen.LowKHz / 1000;
        if (seen.HighKHz)
            processor.ClockMaxMHz = *seen.HighKHz / 1000;
        for (const RProcessorInfo& info : state.Seen.Processors)
            if (info.Id == processor.Cpu)
                NoteTopology(processor, info);
        for (const TWorkload workload : AllWorkloads)
            if (const RWorkCounts counts = engine.Counts(box, workload); counts.BusyNs > 0)
                processor.Workloads.push_back({workload, counts, engine.Details(box, workload)});
        result.Processors.push_back(processor);
    }

    result.Hardware =
        HardwareResult(state.Hardware, FOptions.IgnoreCorrectedErrors ? TCorrectedErrors::ceIgnore
                                                                      : TCorrectedErrors::ceFail);

    const bool checked = FOptions.Workload != TWorkload::wlSpin;
    const QString closing =
        QStringLiteral("Ended by %1 after %2%3: %4%5")
            .arg(result.EndedBy, Clock(result.Started.msecsTo(result.Ended) / 1000.0),
                 result.Complete ? QString() : QStringLiteral(" (before its duration)"),
                 checked ? QStringLiteral("%1 wrong result(s)").arg(result.Errors())
                         : QStringLiteral("nothing checked"),
                 HardwareClosing(result));
    if (result.Errors() > 0 || result.Hardware.Failed)
        state.Log.AddWarn(closing);
    else
        state.Log.AddInfo(closing);
    Print(state, closing);

    if (!FOptions.ReportPath.isEmpty()) {
        try {
            state.Log.SaveToFile(LogPathFor(FOptions.ReportPath));
        } catch (const Failure& failure) {
            std::fprintf(FErr, "pyrolane-run: the log was not saved: %s\n", failure.what());
            return ExitNotWritten;
        }
        QSaveFile report(FOptions.ReportPath);
        if (!report.open(QIODevice::WriteOnly) ||
            report.write(RunReportJson(FOptions, result)) < 0 || !report.commit()) {
            std::fprintf(FErr, "pyrolane-run: the report was not written: %s\n",
                         report.errorString().toUtf8().constData());
            return ExitNotWritten;
        }
    }
    if (result.Errors() > 0 || result.Hardware.Failed)
        return ExitErrors;
    return result.Complete ? ExitClean : ExitInterrupted;
}

void THeadlessRun::WatchHardware(RRunState& State) {
    State.NextHardware += HardwareEvery;
    LogMachineChecks(State, State.Hardware.Poll(SteadyNow()));
    // The engine stops a processor past the limit by the readings it is given.
    if (FOptions.MaxTempC)
        State.Seen = State.Monitor.Sample();
}

void THeadlessRun::LogMachineChecks(RRunState& State, const QStringList& Lines) {
    for (const QString& line : Lines) {
        State.Log.AddError(line);
        Print(State, QStringLiteral("Error: ") + line);
    }
}

void THeadlessRun::Status(const TRunController& Engine, RRunState& State) {
    State.NextStatus += State.Terminal ? TerminalStatusEvery : PlainStatusEvery;
    State.Seen = State.Monitor.Sample();
    RWorkCounts counts;
    for (int box : State.Boxes)
        counts += Engine.Counts(box, FOptions.Workload);
    const double elapsed = std::chrono::duration<double>(TClock::now() - State.Start).count();
    QString line = Clock(elapsed);
    if (FOptions.DurationSeconds)
        line += QStringLiteral(" of ") + Clock(*FOptions.DurationSeconds);
    if (!Engine.CurrentStep().empty()) {
        QStringList names;
        for (int box : Engine.CurrentStep())
            names << Engine.CoreName(box);
        line += QStringLiteral("  testing ") + names.join(QStringLiteral(" + "));
    }
    if (FOptions.Workload == TWorkload::wlSpin)
        line += QStringLiteral("  nothing checked");
    else
        line += QStringLiteral("  results %1  errors %2").arg(counts.Results).arg(counts.Errors);
    std::uint64_t checks = 0;
    for (const auto& [cpu, count] : State.Hardware.Log().Counts())
        checks += count.Corrected + count.Uncorrected;
    if (checks > 0)
        line += QStringLiteral("  machine checks %1").arg(checks);
    for (const RPackagePower& package : State.Hardware.PowerMonitor().Packages())
        if (package.Watts && package.Package >= 0)
            line += QStringLiteral("  package %1 %2 W")
                        .arg(package.Package)
                        .arg(static_cast<int>(*package.Watts + 0.5));
    // The rate of one processor: the work of all per second of their processor time.
    if (const QString rate = RateText(FOptions.Workload, counts); !rate.isEmpty())
        line += QStringLiteral("  %1 per processor").arg(rate);
    std::fprintf(FOut, "%s%s%s", State.Terminal ? "\r\033[K" : "", line.toUtf8().constData(),
                 State.Terminal ? "" : "\n");
    std::fflush(FOut);
}
