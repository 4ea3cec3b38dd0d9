// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/HeadlessRun.h"

#include "log/RamLog.h"
#include "platform/Failure.h"
#include "platform/ProcessorMonitor.h"
#include "platform/Processors.h"
#include "report/EngineResult.h"
#include "report/HtmlReport.h"
#include "report/RunReport.h"
#include "run/HardwareWatch.h"
#include "run/ReadingTexts.h"
#include "run/RunController.h"
#include "run/RunHistory.h"
#include "runner/RunMetrics.h"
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
#include <memory>
#include <set>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto WaitSlice = 20ms;
constexpr auto TerminalStatusEvery = 1s;
constexpr auto PlainStatusEvery = 10s;
// The hardware's sources and the temperature limit are read this often.
constexpr auto HardwareEvery = 1s;
// The metrics file is rewritten this often: fresh enough for a collector that
// scrapes every 15 seconds.
constexpr auto MetricsEvery = 5s;

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Empty when Option's file can be written where asked; else why not.
QString FolderProblem(const QString& Option, const QString& Path) {
    if (Path.isEmpty())
        return {};
    const QFileInfo info(Path);
    if (info.isDir())
        return QStringLiteral("%1: %2 is a folder").arg(Option, Path);
    QTemporaryFile probe(info.absoluteDir().filePath(QStringLiteral(".pyrolane-run-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("%1: cannot write in the folder %2 (%3)")
            .arg(Option, info.absolutePath(), probe.errorString());
    return {};
}

// Writes Bytes to Path whole or not at all: a reader never sees half a file.
QString WriteAtomically(const QString& Path, const QByteArray& Bytes) {
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) < 0 || !file.commit())
        return file.errorString();
    return {};
}

// The packages the history follows: those with a power reading or a throttle
// count, by number.
std::vector<int> HistoryPackages(const THardwareWatch& Watch) {
    std::set<int> ids;
    for (const RPackagePower& power : Watch.PowerMonitor().Packages())
        if (power.Package >= 0)
            ids.insert(power.Package);
    for (const RThrottle& throttle : Watch.Throttle().Packages())
        ids.insert(throttle.Id);
    return {ids.begin(), ids.end()};
}

float Reading(const std::optional<int>& Value, float Scale) {
    return Value ? static_cast<float>(*Value) / Scale : TRunHistory::Unknown;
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

QString CoreList(const TRunController& Engine, const std::vector<int>& Boxes) {
    QStringList names;
    for (int box : Boxes)
        names << Engine.CoreName(box);
    return names.join(QStringLiteral(", "));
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
    std::vector<int> Packages; // the history's packages
    std::unique_ptr<TRunHistory> History;
    TClock::time_point NextMetrics;
    QString MetricsProblem; // the last write's, told once while the run goes on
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
    const std::array<std::pair<const char*, QString>, 3> files{
        {{"--report", FOptions.ReportPath},
         {"--html", FOptions.HtmlPath},
         {"--metrics", FOptions.MetricsPath}}};
    for (const auto& [option, path] : files)
        if (const QString problem = FolderProblem(QString::fromLatin1(option), path);
            !problem.isEmpty()) {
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
    engine.SetCorrectedErrors(FOptions.Corrected);
    engine.Reading = [&state, &engine](int CoreNo) {
        const RProcessorInfo* info = state.Seen.Find(engine.CpuOf(CoreNo));
        return info ? TRunController::RReading{info->ClockKHz, info->TempMilliC}
                    : TRunController::RReading{};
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
            .arg(CoreList(engine, state.Boxes), what)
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
                    FOptions.CycleThreads);
    state.Seen = state.Monitor.Sample();
    result.Topology = TopologyText(state.Seen);
    state.Packages = HistoryPackages(state.Hardware);
    state.History = std::make_unique<TRunHistory>(state.Boxes.size(), state.Packages.size());
    result.Started = QDateTime::currentDateTimeUtc();
    state.Start = TClock::now();
    state.NextMetrics = state.Start;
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
            WatchHardware(engine, state);
        if (engine.Running() && TClock::now() >= state.NextStatus)
            Status(engine, state);
        // A collector's folder that fails for a moment does not end the test;
        // the last write, at the end, decides the exit status.
        if (engine.Running() && TClock::now() >= state.NextMetrics)
            WriteMetrics(engine, state, result, TRunState::rsRunning);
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
    NoteResults(engine, state, result);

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

    const bool failed = result.Errors() > 0 || result.Hardware.Failed;
    const TRunState runState = failed            ? TRunState::rsFailed
                               : result.Complete ? TRunState::rsPassed
                                                 : TRunState::rsInterrupted;
    // Each file is written even when another could not be: the report is
    // worth having when the metrics folder is gone.
    const bool metricsWritten = WriteMetrics(engine, state, result, runState);
    const bool htmlWritten = WriteHtml(state, result);
    const bool reportWritten = WriteReport(state, result);
    // A wrong result is the verdict an operator must not miss: it wins over a
    // file that was not written, which the messages already tell.
    if (!(reportWritten && metricsWritten && htmlWritten) && !failed)
        return ExitNotWritten;
    if (failed)
        return ExitErrors;
    return result.Complete ? ExitClean : ExitInterrupted;
}

bool THeadlessRun::WriteHtml(const RRunState& State, const RRunResult& Result) {
    if (FOptions.HtmlPath.isEmpty())
        return true;
    const QString problem =
        WriteAtomically(FOptions.HtmlPath, RunReportHtml(FOptions, Result, *State.History));
    if (problem.isEmpty())
        return true;
    std::fprintf(FErr, "pyrolane-run: the HTML report was not written: %s\n",
                 problem.toUtf8().constData());
    return false;
}

// The binary log, then the report beside it; neither when the log fails.
bool THeadlessRun::WriteReport(RRunState& State, const RRunResult& Result) {
    if (FOptions.ReportPath.isEmpty())
        return true;
    try {
        State.Log.SaveToFile(LogPathFor(FOptions.ReportPath));
    } catch (const Failure& failure) {
        std::fprintf(FErr, "pyrolane-run: the log was not saved: %s\n", failure.what());
        return false;
    }
    const QString problem =
        WriteAtomically(FOptions.ReportPath, RunReportJson(FOptions, Result, State.History.get()));
    if (problem.isEmpty())
        return true;
    std::fprintf(FErr, "pyrolane-run: the report was not written: %s\n",
                 problem.toUtf8().constData());
    return false;
}

// Each processor's results and what the hardware said, so far.
void THeadlessRun::NoteResults(const TRunController& Engine, const RRunState& State,
                               RRunResult& Result) const {
    NoteEngineResults(Engine, State.Boxes, FOptions.Workload, State.Hardware, State.Seen,
                      FOptions.Corrected,
                      Result);
}

// False when the metrics could not be written; the message is out (while the
// run goes on, once for the same problem).
bool THeadlessRun::WriteMetrics(const TRunController& Engine, RRunState& State, RRunResult& Result,
                                TRunState RunState) {
    if (FOptions.MetricsPath.isEmpty())
        return true;
    State.NextMetrics += MetricsEvery;
    if (RunState == TRunState::rsRunning)
        NoteResults(Engine, State, Result);
    const QString problem = WriteAtomically(FOptions.MetricsPath, RunMetricsText(Result, RunState));
    const bool told = State.MetricsProblem == problem;
    State.MetricsProblem = problem;
    if (problem.isEmpty())
        return true;
    if (!told || RunState != TRunState::rsRunning)
        std::fprintf(FErr, "pyrolane-run: the metrics were not written: %s\n",
                     problem.toUtf8().constData());
    return false;
}

// A frame of the history: every chosen processor's readings and wrong
// results, every package's power and throttles.
void THeadlessRun::NoteHistory(const TRunController& Engine, RRunState& State) {
    std::vector<TRunHistory::RPoint> points;
    for (int box : State.Boxes) {
        TRunHistory::RPoint point;
        point.Errors = Engine.Counts(box, FOptions.Workload).Errors;
        if (const RProcessorInfo* info = State.Seen.Find(Engine.CpuOf(box))) {
            point.Load = info->Load ? static_cast<float>(*info->Load) : TRunHistory::Unknown;
            point.ClockMHz = Reading(info->ClockKHz, 1000);
            point.TempC = Reading(info->TempMilliC, 1000);
        }
        points.push_back(point);
    }
    std::vector<TRunHistory::RPackagePoint> packages(State.Packages.size());
    for (std::size_t i = 0; i < State.Packages.size(); ++i) {
        for (const RPackagePower& power : State.Hardware.PowerMonitor().Packages())
            if (power.Package == State.Packages[i] && power.Watts)
                packages[i].Watts = static_cast<float>(*power.Watts);
        for (const RThrottle& throttle : State.Hardware.Throttle().Packages())
            if (throttle.Id == State.Packages[i] && throttle.Count)
                packages[i].Throttles = static_cast<double>(*throttle.Count);
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - State.Start);
    State.History->Append(ms.count(), points, packages);
}

void THeadlessRun::WatchHardware(TRunController& Engine, RRunState& State) {
    State.NextHardware += HardwareEvery;
    LogMachineChecks(State, State.Hardware.Poll(SteadyNow()));
    State.Seen = State.Monitor.Sample();
    NoteHistory(Engine, State);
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
