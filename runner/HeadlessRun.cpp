// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/HeadlessRun.h"

#include "log/RamLog.h"
#include "platform/Failure.h"
#include "platform/WholeFile.h"
#include "report/HtmlReport.h"
#include "report/RunMetrics.h"
#include "report/RunTexts.h"
#include "report/SessionReport.h"
#include "run/ReadingTexts.h"
#include "run/RunSeed.h"
#include "run/RunSession.h"
#include "stress/StressRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <chrono>
#include <csignal>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto WaitSlice = 20ms;
constexpr qint64 TerminalStatusEveryMs = 1000;
constexpr qint64 PlainStatusEveryMs = 10000;
// The metrics file is rewritten this often: fresh enough for a collector that
// scrapes every 15 seconds.
constexpr qint64 MetricsEveryMs = 5000;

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

QString CoreList(const TRunController& Engine, const std::vector<int>& Boxes) {
    QStringList names;
    for (int box : Boxes)
        names << Engine.CoreName(box);
    return names.join(QStringLiteral(", "));
}

// The boxes of the chosen processors.
std::vector<int> BoxesOf(const std::vector<int>& Cpus, const std::vector<int>& Chosen) {
    std::vector<int> boxes;
    for (int cpu : Chosen)
        boxes.push_back(static_cast<int>(std::find(Cpus.begin(), Cpus.end(), cpu) - Cpus.begin()) +
                        1);
    return boxes;
}

} // namespace

THeadlessRun::THeadlessRun(const RRunOptions& Options, std::FILE* Out, std::FILE* Err,
                           std::string SystemRoot, const IClock& Clock)
    : FOptions(Options), FOut(Out), FErr(Err),
      FSystemRoot(SystemRoot.ends_with('/') ? SystemRoot : SystemRoot + '/'), FClock(Clock) {}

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
void THeadlessRun::Print(const QString& Line) {
    std::fprintf(FOut, "%s%s\n", FTerminal ? "\r\033[K" : "", Line.toUtf8().constData());
    std::fflush(FOut);
}

QString THeadlessRun::OpeningLine(const TRunSession& Session, std::uint64_t Seed) const {
    QString what = QString::fromLatin1(WorkloadCaption(FOptions.Workload));
    if (FOptions.Workload == TWorkload::wlFloat)
        what += QStringLiteral(" (%1)").arg(
            QString::fromLatin1(InstructionSetName(BestInstructionSet())));
    if (FOptions.Workload == TWorkload::wlSpin)
        what += QStringLiteral(" (checks nothing)");
    return QStringLiteral("Testing processors %1: %2 at %3 %%4%5, seed %6")
        .arg(CoreList(Session.Engine(), BoxesOf(Session.Cpus(), FOptions.Cpus)), what)
        .arg(FOptions.Level)
        .arg(FOptions.DurationSeconds
                 ? QStringLiteral(" for %1").arg(ElapsedText(*FOptions.DurationSeconds))
                 : QString(),
             FOptions.CycleSeconds ? QStringLiteral(", one core at a time for %1 each")
                                         .arg(ElapsedText(*FOptions.CycleSeconds))
                                   : QString())
        .arg(Seed);
}

int THeadlessRun::Execute() {
    if (StartProblem())
        return esBadUse;
    FTerminal = isatty(fileno(FOut)) == 1;

    TRamLog log(false, nullptr, false, FClock);
    TRunSession::RSetup setup;
    setup.Root = FSystemRoot;
    setup.Cpus = TRunSession::BoxCpus(-1, FOptions.Cpus);
    setup.Log = &log;
    setup.Inject = FOptions.Inject;
    setup.Clock = &FClock;
    setup.Polling = TRunSession::TPolling::poCaller;
    TRunSession session(setup);
    QObject::connect(
        &session, &TRunSession::Logged, [this](TLogVerbLvl Level, const QString& Text) {
            if (Level < lvImportant)
                return;
            const QString line = Level == lvErrors ? QStringLiteral("Error: ") + Text : Text;
            if (FHeld)
                FHeld->append(line);
            else
                Print(line);
        });
    TSessionReport report(session, FOptions);
    const std::vector<int> boxes = BoxesOf(session.Cpus(), FOptions.Cpus);

    // The opening line comes first in the log and on the output, yet is
    // printed only once the run has begun: what the hardware reports after
    // it is the run's. What the start says meanwhile is printed after it.
    // The seed is drawn here, not by the engine, for the opening line to tell it.
    RTestOptions options = FOptions;
    options.Seed = FOptions.Seed ? *FOptions.Seed : NewRunSeed();
    const QString opening = OpeningLine(session, *options.Seed);
    log.AddInfo(opening);
    FHeld.emplace();
    session.Start();
    session.SetOptions(options);
    std::vector<int> all(session.Cpus().size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i) + 1;
    session.Engine().SetLevel(all, FOptions.Level);
    for (int box : boxes)
        session.Tick(box, true);
    const QStringList held = *std::exchange(FHeld, std::nullopt);
    Print(opening);
    for (const QString& line : held)
        Print(line);

    const sigset_t stopSignals = StopSignals();
    const timespec slice{0, std::chrono::nanoseconds(WaitSlice).count()};
    const qint64 statusEveryMs = FTerminal ? TerminalStatusEveryMs : PlainStatusEveryMs;
    qint64 nextStatus = FClock.SteadyMs() + statusEveryMs;
    qint64 nextMetrics = FClock.SteadyMs();
    while (session.Engine().Running()) {
        if (sigtimedwait(&stopSignals, nullptr, &slice) > 0) {
            session.Engine().Interrupt();
            break;
        }
        session.Poll();
        if (!session.Engine().Running())
            break;
        if (FClock.SteadyMs() >= nextStatus) {
            nextStatus += statusEveryMs;
            Status(session);
        }
        // A collector's folder that fails for a moment does not end the test;
        // the last write, at the end, decides the exit status.
        if (!FOptions.MetricsPath.isEmpty() && FClock.SteadyMs() >= nextMetrics) {
            nextMetrics += MetricsEveryMs;
            const RRunResult now = report.Current();
            WriteMetrics(now, RunVerdict(FOptions, now));
        }
    }

    const RRunResult& result = report.Result();
    const RVerdict& verdict = report.Verdict();
    const QString closing = RunClosingLine(result, verdict);
    if (verdict.State == TRunState::rsFailed)
        log.AddWarn(closing);
    else
        log.AddInfo(closing);
    Print(closing);

    // Each file is written even when another could not be: the report is
    // worth having when the metrics folder is gone.
    const bool metricsWritten = WriteMetrics(result, verdict);
    const bool htmlWritten = WriteHtml(report);
    const bool reportWritten = WriteReport(report, log);
    return RunExitStatus(verdict, metricsWritten && htmlWritten && reportWritten
                                      ? TFilesWritten::fwAll
                                      : TFilesWritten::fwNotAll);
}

bool THeadlessRun::WriteHtml(const TSessionReport& Report) {
    if (FOptions.HtmlPath.isEmpty())
        return true;
    const QString problem = SaveWholeFile(FOptions.HtmlPath, Report.Html());
    if (problem.isEmpty())
        return true;
    std::fprintf(FErr, "pyrolane-run: the HTML report was not written: %s\n",
                 problem.toUtf8().constData());
    return false;
}

// The binary log, then the report beside it; neither when the log fails.
bool THeadlessRun::WriteReport(const TSessionReport& Report, const TRamLog& Log) {
    if (FOptions.ReportPath.isEmpty())
        return true;
    try {
        Log.SaveToFile(LogPathFor(FOptions.ReportPath));
    } catch (const Failure& failure) {
        std::fprintf(FErr, "pyrolane-run: the log was not saved: %s\n", failure.what());
        return false;
    }
    const QString problem = SaveWholeFile(FOptions.ReportPath, Report.Json());
    if (problem.isEmpty())
        return true;
    std::fprintf(FErr, "pyrolane-run: the report was not written: %s\n",
                 problem.toUtf8().constData());
    return false;
}

// False when the metrics could not be written; the message is out (while the
// run goes on, once for the same problem).
bool THeadlessRun::WriteMetrics(const RRunResult& Result, const RVerdict& Verdict) {
    if (FOptions.MetricsPath.isEmpty())
        return true;
    const QString problem = SaveWholeFile(FOptions.MetricsPath, RunMetricsText(Result, Verdict));
    const bool told = FMetricsProblem == problem;
    FMetricsProblem = problem;
    if (problem.isEmpty())
        return true;
    if (!told || Verdict.State != TRunState::rsRunning)
        std::fprintf(FErr, "pyrolane-run: the metrics were not written: %s\n",
                     problem.toUtf8().constData());
    return false;
}

void THeadlessRun::Status(const TRunSession& Session) {
    const TRunController& engine = Session.Engine();
    RWorkCounts counts;
    for (int box : BoxesOf(Session.Cpus(), FOptions.Cpus))
        counts += engine.Counts(box, FOptions.Workload);
    QString line = ElapsedText(static_cast<double>(engine.RunMs()) / 1000.0);
    if (FOptions.DurationSeconds)
        line += QStringLiteral(" of ") + ElapsedText(*FOptions.DurationSeconds);
    if (!engine.CurrentStep().empty()) {
        QStringList names;
        for (int box : engine.CurrentStep())
            names << engine.CoreName(box);
        line += QStringLiteral("  testing ") + names.join(QStringLiteral(" + "));
    }
    if (FOptions.Workload == TWorkload::wlSpin)
        line += QStringLiteral("  nothing checked");
    else
        line += QStringLiteral("  results %1  errors %2").arg(counts.Results).arg(counts.Errors);
    std::uint64_t checks = 0;
    for (const auto& [cpu, count] : Session.Hardware().Log().Counts())
        checks += count.Corrected + count.Uncorrected;
    if (checks > 0)
        line += QStringLiteral("  machine checks %1").arg(checks);
    for (const RPackagePower& package : Session.Hardware().PowerMonitor().Packages())
        if (package.Watts && package.Package >= 0)
            line += QStringLiteral("  package %1 %2 W")
                        .arg(package.Package)
                        .arg(static_cast<int>(*package.Watts + 0.5));
    // The rate of one processor: the work of all per second of their processor time.
    if (const QString rate = RateText(FOptions.Workload, counts); !rate.isEmpty())
        line += QStringLiteral("  %1 per processor").arg(rate);
    std::fprintf(FOut, "%s%s%s", FTerminal ? "\r\033[K" : "", line.toUtf8().constData(),
                 FTerminal ? "" : "\n");
    std::fflush(FOut);
}
