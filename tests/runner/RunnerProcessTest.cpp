// SPDX-License-Identifier: GPL-3.0-or-later
// The built pyrolane-run, run for real for a few seconds at a time.
#include "log/RamLog.h"
#include "platform/Processors.h"
#include "report/ReportReader.h"
#include "report/RunReport.h"
#include "report/Verdict.h"
#include "stress/MemoryWorkload.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Processes.h"
#include "tests/support/ThreadTimes.h"
#include "tests/support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct RRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

RRun RunRunner(const QStringList& Args, const QString& Inject = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PYROLANE_INJECT_FAULT");
    if (!Inject.isEmpty())
        environment.insert("PYROLANE_INJECT_FAULT", Inject);
    process.setProcessEnvironment(environment);
    process.start(PYRO_RUNNER, Args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Reads the runner's output into Out until it holds Text; fails, with what was
// read, when the runner ends or Bound passes first.
testing::AssertionResult ReadUntil(QProcess& Process, const QByteArray& Text, QByteArray& Out,
                                   std::chrono::milliseconds Bound = 60s) {
    const QDeadlineTimer deadline(Bound);
    while (!Out.contains(Text)) {
        if (!Process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return testing::AssertionFailure()
                   << "no \"" << Text.toStdString() << "\" on the output; read: \""
                   << Out.toStdString() << '"';
        Out += Process.readAllStandardOutput();
    }
    return testing::AssertionSuccess();
}

// Waits until the run has begun (its opening line) and a worker of it has run
// on every one of Cpus since then: the run is testing. A worker process uses
// processor time to start, then none at its gate until the run lets it go, so
// only time it gains afterwards counts. The workers run at the lowest
// priority, so on a busy machine that may take a while.
testing::AssertionResult WaitUntilTesting(QProcess& Process, const std::vector<int>& Cpus) {
    QByteArray out;
    if (testing::AssertionResult opened = ReadUntil(Process, "Testing processors", out); !opened)
        return opened;
    const auto ran = [&](std::size_t i) {
        return ThreadTimes::Read(
                   ThreadTimes::PinnedTo(Cpus[i], static_cast<long>(Process.processId())))
            .Ran;
    };
    std::vector<double> first(Cpus.size());
    std::vector<double> now(Cpus.size());
    for (std::size_t i = 0; i < Cpus.size(); ++i)
        first[i] = ran(i);
    constexpr double Working = 0.02; // seconds: many batches, far beyond a start
    return WaitUntil(
        [&] {
            bool all = true;
            for (std::size_t i = 0; i < Cpus.size(); ++i) {
                now[i] = ran(i);
                all = all && now[i] - first[i] >= Working;
            }
            return all;
        },
        60s, "a worker of the run to run on every processor",
        [&] {
            std::ostringstream seen;
            for (std::size_t i = 0; i < Cpus.size(); ++i)
                seen << "cpu" << Cpus[i] << " " << now[i] - first[i] << " s; ";
            return seen.str();
        });
}

QJsonObject ReadReport(const QString& Path) {
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

class RunnerProcess : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Report() const { return Dir.filePath("run.json"); }
};

// A clean run: exit 0, an opening line naming every processor as everything else does, a
// report with every processor's results and no error, and the binary log beside it, readable
// by the log.
TEST_F(RunnerProcess, CleanRunReportsEveryProcessor) {
    const RRun run = RunRunner({"--workload", "float", "--duration", "2s", "--report", Report()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QStringList names;
    for (const int cpu : OnlineProcessorIds())
        names << QStringLiteral("Core %1 (cpu%2)").arg(names.size() + 1).arg(cpu);
    EXPECT_TRUE(run.Out.startsWith("Testing processors " + names.join(", ") + ": Floating point"))
        << run.Out.toStdString();
    const QJsonObject report = ReadReport(Report());
    EXPECT_EQ(report["endedBy"].toString(), "duration");
    EXPECT_EQ(report["errors"].toInt(), 0);
    EXPECT_EQ(report["options"].toObject()["workload"].toString(), "float");
    EXPECT_FALSE(report["machine"].toObject()["vectorInstructions"].toString().isEmpty());
    const QJsonArray processors = report["processors"].toArray();
    ASSERT_EQ(processors.size(), static_cast<qsizetype>(OnlineProcessorIds().size()));
    for (const QJsonValue& processor : processors) {
        EXPECT_GT(processor["results"].toDouble(), 0);
        EXPECT_EQ(processor["errors"].toInt(), 0);
        EXPECT_EQ(processor["workload"].toString(), "Floating point");
    }
    TRamLog log(false, nullptr, false);
    ASSERT_TRUE(log.LoadFromFile(Dir.filePath("run.ramlog")));
    EXPECT_TRUE(log.GetAsText().contains("Testing processors"));
    EXPECT_EQ(log.Count(true, lvErrors), 0);
}

// A fault injected on the last processor: exit 1, the errors on that processor
// only, in the output, the report and the log.
TEST_F(RunnerProcess, InjectedFaultFoundOnItsProcessor) {
    const int target = OnlineProcessorIds().back();
    const RRun run = RunRunner({"--workload", "memory", "--duration", "2", "--report", Report()},
                               QStringLiteral("%1:5").arg(target));
    ASSERT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    const int box = static_cast<int>(OnlineProcessorIds().size());
    EXPECT_TRUE(run.Out.contains(
        QStringLiteral("Core %1 (cpu%2), Cache and memory: wrong result").arg(box).arg(target)))
        << run.Out.toStdString();
    const QJsonObject report = ReadReport(Report());
    EXPECT_GT(report["errors"].toInt(), 0);
    for (const QJsonValue& processor : report["processors"].toArray()) {
        EXPECT_GT(processor["results"].toDouble(), 0);
        if (processor["cpu"].toInt() == target) {
            EXPECT_GT(processor["errors"].toInt(), 0);
            EXPECT_FALSE(processor["firstErrors"].toArray().isEmpty());
        } else {
            EXPECT_EQ(processor["errors"].toInt(), 0);
        }
    }
    TRamLog log(false, nullptr, false);
    ASSERT_TRUE(log.LoadFromFile(Dir.filePath("run.ramlog")));
    EXPECT_GT(log.Count(true, lvErrors), 0);

    // The window reads the report back: the failing processor in its summary, the history.
    const RLoadedReport loaded = ReadRunReport(Report());
    EXPECT_TRUE(loaded.Summary.contains(
        QRegularExpression(QStringLiteral("Core %1 \\(cpu%2\\): tested [^\n]*, [1-9]\\d* errors?")
                               .arg(box)
                               .arg(target))))
        << loaded.Summary.toStdString();
    ASSERT_NE(loaded.History, nullptr);
    EXPECT_EQ(loaded.History->Processors(), OnlineProcessorIds().size());
    EXPECT_GT(loaded.History->Frames(), 0u);

    // The seed printed at the start, in the report and with each wrong result runs
    // the failing batch again on that processor alone.
    const QRegularExpressionMatch opening =
        QRegularExpression(QStringLiteral("^Testing processors [^\n]*, seed (\\d+)\n"))
            .match(run.Out);
    ASSERT_TRUE(opening.hasMatch()) << run.Out.toStdString();
    const QString seed = opening.captured(1);
    EXPECT_EQ(report["seed"].toInteger(), seed.toLongLong());
    QJsonObject first;
    for (const QJsonValue& processor : report["processors"].toArray())
        if (processor["cpu"].toInt() == target)
            first = processor["firstErrors"].toArray().first().toObject();
    EXPECT_EQ(first["seed"].toInteger(), seed.toLongLong());
    const QString again = Dir.filePath("again.json");
    const RRun repeated = RunRunner({"--cpus", QString::number(target), "--workload", "memory",
                                     "--duration", "2", "--seed", seed, "--report", again},
                                    QStringLiteral("%1:5").arg(target));
    ASSERT_EQ(repeated.ExitCode, 1) << repeated.Err.toStdString();
    const QJsonObject repeat = ReadReport(again)["processors"]
                                   .toArray()
                                   .first()["firstErrors"]
                                   .toArray()
                                   .first()
                                   .toObject();
    for (const char* key : {"seed", "batch", "word", "expected", "got"})
        EXPECT_EQ(repeat[key], first[key]) << key;
}

// A cycle tests the cores one at a time, round and round until the run ends.
TEST_F(RunnerProcess, CycleGoesRoundTheCores) {
    const RRun run = RunRunner(
        {"--workload", "integer", "--cycle", "0.3s", "--duration", "1.5s", "--report", Report()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadReport(Report())["options"].toObject()["cycleSeconds"].toDouble(), 0.3);
    TRamLog log(false, nullptr, false);
    ASSERT_TRUE(log.LoadFromFile(Dir.filePath("run.ramlog")));
    EXPECT_GE(log.GetAsText().count(QStringLiteral("Cycle: testing Core ")), 4);
    EXPECT_TRUE(log.GetAsText().contains(
        QStringLiteral("Cycle: testing Core 1 (cpu%1).").arg(OnlineProcessorIds().front())));
}

// SIGTERM ends a run that has no end of its own: workers stopped, report
// written, exit 0 without errors.
TEST_F(RunnerProcess, SignalEndsTheRunWithAReport) {
    QProcess process;
    process.start(PYRO_RUNNER, {"--workload", "integer", "--level", "50", "--report", Report()});
    ASSERT_TRUE(WaitUntilTesting(process, OnlineProcessorIds()));
    const auto sent = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(ReadReport(Report())["endedBy"].toString(), "signal");
    // The 100 ms target is measured by a benchmark. Here the run has no end of
    // its own, so any bound proves the signal ended it; ending waits for the
    // workers, which run at the lowest priority and on a busy machine may wait
    // long for a processor to see the stop: ten seconds hold there too.
    EXPECT_LT(took, std::chrono::seconds(10));
}

// A signal that cuts a run short of its duration: the report is written and
// says so, and the exit status is 3 (1 had a wrong result been found). SIGHUP
// (a closed session) ends a run as SIGINT and SIGTERM do.
TEST_F(RunnerProcess, AnInterruptedRunIsReportedIncomplete) {
    for (const int signal : {SIGINT, SIGHUP}) {
        QFile::remove(Report());
        QProcess process;
        process.start(PYRO_RUNNER, {"--workload", "integer", "--level", "50", "--duration", "1h",
                                    "--report", Report()});
        ASSERT_TRUE(WaitUntilTesting(process, OnlineProcessorIds())) << signal;
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(process.exitCode(), 3) << signal;
        const QJsonObject report = ReadReport(Report());
        EXPECT_EQ(report["endedBy"].toString(), "signal");
        EXPECT_FALSE(report["complete"].toBool(true));
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput())
                        .contains("(before its duration): incomplete, 0 wrong result(s)"));
    }
}

// The runner, without the fault injector unless Inject gives it.
void StartRunner(QProcess& Process, const QStringList& Args, const QString& Inject = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PYROLANE_INJECT_FAULT");
    if (!Inject.isEmpty())
        environment.insert("PYROLANE_INJECT_FAULT", Inject);
    Process.setProcessEnvironment(environment);
    Process.start(PYRO_RUNNER, Args);
}

// The report's processor of system id Cpu; empty when it has none.
QJsonObject ProcessorOf(const QJsonObject& Report, int Cpu) {
    for (const QJsonValue& processor : Report["processors"].toArray())
        if (processor["cpu"].toInt() == Cpu)
            return processor.toObject();
    return {};
}

// Runs on the first two processors online, a worker on each: what another
// process does to one worker must show on its processor alone.
class RunnerFaultsFromOutside : public RunnerProcess {
protected:
    void SetUp() override {
        if (OnlineProcessorIds().size() < 2)
            GTEST_SKIP() << "needs two online processors";
        // The faults below would leave a core file of each worker behind.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }
    QStringList Args(const QString& Workload) const {
        return {"--cpus",     QStringLiteral("%1,%2").arg(Cpus[0]).arg(Cpus[1]),
                "--workload", Workload,
                "--report",   Report()};
    }
    // Ends a run without a duration, as an operator would, once it was seen to
    // do what it should; its output after Out.
    testing::AssertionResult EndRun(QProcess& Process, QByteArray& Out) const {
        ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
        if (!Process.waitForFinished(60000))
            return testing::AssertionFailure() << "the runner did not end";
        Out += Process.readAllStandardOutput();
        return testing::AssertionSuccess();
    }
    // The run's processors as its report has them: Cpus[0]'s passed with
    // results and without a fault, Cpus[1]'s with the verdict Verdict.
    void ExpectOnlySecondFailed(const QString& Verdict) const {
        const QJsonObject report = ReadReport(Report());
        EXPECT_TRUE(report["complete"].toBool());
        EXPECT_EQ(report["processors"].toArray().size(), 2);
        const QJsonObject other = ProcessorOf(report, Cpus[0]);
        EXPECT_EQ(other["verdict"].toString(), "passed");
        EXPECT_GT(other["results"].toDouble(), 0);
        EXPECT_EQ(other["errors"].toInt(-1), 0);
        EXPECT_EQ(other["crashes"].toInt(-1), 0);
        EXPECT_EQ(ProcessorOf(report, Cpus[1])["verdict"].toString(), Verdict);
    }

    const std::vector<int> Cpus = OnlineProcessorIds();
};

// Another process kills the worker on the second processor: the run goes on
// to its end, that processor crashed and a line names it with the signal and
// its sender; the other processor passed; the report is complete; exit 1.
TEST_F(RunnerFaultsFromOutside, AWorkerKilledFromOutsideFailsItsProcessorOnly) {
    QProcess process;
    StartRunner(process, Args("float") << "--duration"
                                       << "6");
    ASSERT_TRUE(WaitUntilTesting(process, {Cpus[0], Cpus[1]}));
    const long worker = WorkerPinnedTo(Cpus[1], static_cast<long>(process.processId()));
    ASSERT_NE(worker, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(worker), SIGSEGV), 0);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("Error: Core 2 (cpu%1): the test crashed (SIGSEGV sent by process %2, ")
            .arg(Cpus[1])
            .arg(::getpid())))
        << out.toStdString();
    ExpectOnlySecondFailed("crashed");
    const QJsonObject report = ReadReport(Report());
    EXPECT_EQ(report["endedBy"].toString(), "duration");
    const QJsonObject crashed = ProcessorOf(report, Cpus[1]);
    EXPECT_EQ(crashed["crashes"].toInt(), 1);
    EXPECT_GT(crashed["results"].toDouble(), 0);
}

// The fault injector's hang on the second processor: that worker is reported
// hung, its processor crashed, the other passed.
TEST_F(RunnerFaultsFromOutside, AStalledWorkerIsReportedHung) {
    QProcess process;
    StartRunner(process, Args("integer"), QStringLiteral("%1:2000:hang").arg(Cpus[1]));
    QByteArray out;
    // Five seconds of a lowest-priority worker's processor time: on a busy
    // machine, far more of the clock's.
    ASSERT_TRUE(ReadUntil(process, "the test hung", out, 300s));
    ASSERT_TRUE(EndRun(process, out));
    EXPECT_EQ(process.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Error: Core 2 (cpu%1): the test hung: no progress in "
                                            "5 s of processor time")
                                 .arg(Cpus[1])
                                 .toUtf8()))
        << out.toStdString();
    ExpectOnlySecondFailed("crashed");
    EXPECT_GE(ProcessorOf(ReadReport(Report()), Cpus[1])["crashes"].toInt(), 1);
}

// Another process changes a word of the working set of the second
// processor's worker during a cache and memory run: found there as a wrong
// result holding the value written, and nowhere else.
TEST_F(RunnerFaultsFromOutside, DataChangedInAWorkerIsFoundOnItsProcessorOnly) {
    QProcess process;
    StartRunner(process, Args("memory"));
    ASSERT_TRUE(WaitUntilTesting(process, {Cpus[0], Cpus[1]}));
    const long worker = WorkerPinnedTo(Cpus[1], static_cast<long>(process.processId()));
    ASSERT_NE(worker, 0);
    const std::uint64_t stride = TMemoryWorkload::Pattern(0, 1) - TMemoryWorkload::Pattern(0, 0);
    std::uintptr_t word = 0;
    ASSERT_TRUE(WaitUntil([&] { return (word = WorkingSetWord(worker, stride)) != 0; }, 60s,
                          "the working set in the worker's memory"));
    constexpr std::uint64_t Stray = 0x5a5a'0000'ffff'a5a5;
    // Written again until a check of the word comes between the worker's
    // write and its next one.
    const QByteArray found =
        QStringLiteral("Core 2 (cpu%1), Cache and memory: wrong result in word ")
            .arg(Cpus[1])
            .toUtf8();
    QByteArray out;
    bool refused = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            refused = !WriteWord(worker, word, Stray);
            process.waitForReadyRead(0);
            out += process.readAllStandardOutput();
            return refused || out.contains(found);
        },
        60s, "the wrong result on the output", [&] { return out.toStdString(); }));
    ASSERT_FALSE(refused) << "process_vm_writev refused";
    ASSERT_TRUE(EndRun(process, out));
    EXPECT_EQ(process.exitCode(), 1) << out.toStdString();
    EXPECT_FALSE(out.contains(
        QStringLiteral("Core 1 (cpu%1), Cache and memory: wrong result").arg(Cpus[0]).toUtf8()));
    ExpectOnlySecondFailed("FAILED");
    const QJsonObject changed = ProcessorOf(ReadReport(Report()), Cpus[1]);
    EXPECT_GT(changed["errors"].toInt(), 0);
    const QJsonArray errors = changed["firstErrors"].toArray();
    ASSERT_FALSE(errors.isEmpty());
    for (const QJsonValue& error : errors)
        EXPECT_EQ(error["got"].toString(), HexText(Stray));
}

// A report or log that cannot be written once the run has begun (a folder took its name) gives 4,
// and a wrong result wins over it: the messages still say what was not written.
TEST_F(RunnerProcess, AWrongResultWinsOverAReportNotWritten) {
    const int target = OnlineProcessorIds().back();
    const struct {
        const char* Blocked;
        bool Fault;
        int ExitCode;
        const char* Message;
    } cases[] = {
        {"run.json", false, 4, "the report was not written"},
        {"run.json", true, 1, "the report was not written"},
        {"run.ramlog", false, 4, "the log was not saved"},
        {"run.ramlog", true, 1, "the log was not saved"},
    };
    for (const auto& row : cases) {
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("PYROLANE_INJECT_FAULT");
        if (row.Fault)
            environment.insert("PYROLANE_INJECT_FAULT", QStringLiteral("%1:5").arg(target));
        process.setProcessEnvironment(environment);
        process.start(PYRO_RUNNER, {"--cpus", QString::number(target), "--workload", "memory",
                                    "--duration", "1", "--report", dir.filePath("run.json")});
        // The opening line comes after the report's folder was checked.
        QByteArray out;
        ASSERT_TRUE(ReadUntil(process, "Testing processors", out)) << row.Blocked;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("%1/inside").arg(row.Blocked)));
        ASSERT_TRUE(process.waitForFinished(60000)) << row.Blocked;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), row.ExitCode) << row.Blocked << " " << row.Fault;
        EXPECT_TRUE(err.contains(row.Message)) << err.toStdString();
    }
}

// A reader that goes away (as "| head -1" does) loses the output; the run goes
// on to its end and writes its report.
TEST_F(RunnerProcess, AClosedOutputNeitherEndsTheRunNorLosesTheReport) {
    const int target = OnlineProcessorIds().back();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Often enough that the few milliseconds of processor time a lowest-priority
    // worker may get of a busy machine's two seconds find an error.
    environment.insert("PYROLANE_INJECT_FAULT", QStringLiteral("%1:5").arg(target));
    process.setProcessEnvironment(environment);
    process.start(PYRO_RUNNER, {"--cpus", QString::number(target), "--workload", "float",
                                "--duration", "2", "--report", Report()});
    QByteArray out;
    ASSERT_TRUE(ReadUntil(process, "Testing processors", out));
    process.closeReadChannel(QProcess::StandardOutput);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(process.exitCode(), 1);
    const QJsonObject report = ReadReport(Report());
    EXPECT_EQ(report["endedBy"].toString(), "duration");
    EXPECT_GT(report["errors"].toInt(), 0);
}

// Spin checks nothing: the report, the output and the exit status say so.
TEST_F(RunnerProcess, SpinIsReportedUnchecked) {
    const RRun run = RunRunner({"--cpus", QString::number(OnlineProcessorIds().front()),
                                "--duration", "1", "--report", Report()},
                               QStringLiteral("%1:1").arg(OnlineProcessorIds().front()));
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains("Ended by duration after 00:00:01: nothing checked"))
        << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(", nothing checked")) << run.Out.toStdString();
    const QJsonObject processor = ReadReport(Report())["processors"].toArray()[0].toObject();
    EXPECT_FALSE(processor["checked"].toBool(true));
    EXPECT_TRUE(processor["errors"].isNull());
    EXPECT_TRUE(ReadReport(Report())["errors"].isNull());
    EXPECT_GT(processor["workloads"].toArray()[0].toObject()["rate"].toDouble(), 0);
    EXPECT_EQ(processor["workloads"].toArray()[0].toObject()["rateUnit"].toString(), "M passes/s");
}

// Bad input: exit 2 with a message naming it, and nothing written.
TEST_F(RunnerProcess, BadInputRefusedBeforeAnyTest) {
    const struct {
        QStringList Args;
        const char* Message;
    } cases[] = {
        {{"--level", "55"}, "--level"},
        {{"--cpus", "4096"}, "processor 4096"},
        {{"--duration", "0"}, "--duration"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--report", "--stop-on-error"}, "--report: a value is missing"},
        {{"--report", "/nonexistent-folder/run.json"},
         "cannot write in the folder /nonexistent-folder"},
        {{"--report", "/proc/run.json"}, "cannot write in the folder /proc"},
    };
    for (const auto& c : cases) {
        QStringList args = c.Args;
        if (!args.contains("--report"))
            args << "--report" << Report();
        const RRun run = RunRunner(args << "--duration"
                                        << "1");
        EXPECT_EQ(run.ExitCode, 2) << c.Message;
        EXPECT_TRUE(run.Err.contains(c.Message)) << run.Err.toStdString();
        EXPECT_FALSE(run.Out.contains("Testing")) << c.Message;
        EXPECT_FALSE(QFile::exists(Report())) << c.Message;
    }
}

// A check of the options runs nothing and writes nothing; bad ones still give 2.
TEST_F(RunnerProcess, CheckOptionsRunsNothing) {
    const RRun good = RunRunner(
        {"--check-options", "--workload", "float", "--duration", "30m", "--report", Report()});
    EXPECT_EQ(good.ExitCode, 0) << good.Err.toStdString();
    EXPECT_FALSE(good.Out.contains("Testing"));
    EXPECT_FALSE(QFile::exists(Report()));
    const RRun bad = RunRunner({"--check-options", "--level", "55"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_TRUE(bad.Err.contains("--level")) << bad.Err.toStdString();
}

TEST_F(RunnerProcess, HelpListsEveryOption) {
    const RRun run = RunRunner({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* option : {"--cpus", "--workload", "--level", "--duration", "--stop-on-error",
                               "--report", "--max-temp", "--seed", "--ignore-corrected-errors",
                               "--help, -h", "--version", "Exit status:"})
        EXPECT_TRUE(run.Out.contains(option)) << option;
    for (const int status : {0, 1, 2, 3, 4, 5})
        EXPECT_TRUE(run.Out.contains(QStringLiteral("\n  %1  ").arg(status))) << status;
}

// The HTML report and the metrics of a run with a fault injected on the last
// processor: that processor named as failed, the graphs drawn, nothing to
// fetch or run; the metrics tell the run failed and where.
TEST_F(RunnerProcess, HtmlReportAndMetricsNameTheFailingProcessor) {
    const int target = OnlineProcessorIds().back();
    const int box = static_cast<int>(OnlineProcessorIds().size());
    const QString html = Dir.filePath("run.html");
    const QString metrics = Dir.filePath("run.prom");
    const RRun run = RunRunner(
        {"--workload", "integer", "--duration", "3", "--html", html, "--metrics", metrics},
        QStringLiteral("%1:5").arg(target));
    ASSERT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    QFile htmlFile(html);
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(htmlFile.readAll());
    EXPECT_TRUE(
        page.contains(QStringLiteral("<td>Core %1 (cpu%2)</td><td class=\"failed\">FAILED</td>")
                          .arg(box)
                          .arg(target)));
    // Load, clock and temperature; a machine that tells no temperature has no
    // line to draw in that one.
    EXPECT_EQ(page.count(QStringLiteral("<figure>")), 3);
    EXPECT_GE(page.count(QStringLiteral("<svg")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("<polyline")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    EXPECT_FALSE(page.contains(QStringLiteral("http")));
    QFile metricsFile(metrics);
    ASSERT_TRUE(metricsFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(metricsFile.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("pyrolane_run_state{state=\"failed\"} 1\n")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("pyrolane_processor_wrong_results_total{cpu=\"%1\"").arg(target)));
    EXPECT_TRUE(text.contains(QStringLiteral("pyrolane_run_end_time_seconds ")));
    // Written by renaming a finished file: no half-written file is left beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);
}

// The metrics' folder gone during the run: told, the run goes on, the report
// is still written, and the exit status says a file is missing.
TEST_F(RunnerProcess, AMetricsFolderGoneDoesNotCostTheReport) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir("textfile"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PYROLANE_INJECT_FAULT");
    process.setProcessEnvironment(environment);
    process.start(PYRO_RUNNER, {"--workload", "integer", "--duration", "2", "--report", Report(),
                                "--metrics", Dir.filePath("textfile/run.prom")});
    ASSERT_TRUE(process.waitForStarted());
    // Gone once the first metrics are written, while the run goes on.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Dir.filePath("textfile/run.prom")); }, 60s,
                          "the first metrics file"));
    ASSERT_TRUE(QDir(Dir.filePath("textfile")).removeRecursively());
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 4);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("metrics"));
    EXPECT_EQ(ReadReport(Report())["endedBy"].toString(), "duration");
}

// A run on the hardware fixture's files. Once the run has begun (its opening
// line), a machine check on processor 0 is written to the fixture's kernel
// log; the fixture's older records came before the run and are not its.
RRun RunOnHardwareFixture(const TFixtureCopy& Tree, const QStringList& Args) {
    QFile kmsg(Tree.File("dev/kmsg"));
    EXPECT_TRUE(kmsg.open(QIODevice::Append));
    kmsg.write("\n"); // ends the fixture's cut last record
    kmsg.flush();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PYROLANE_INJECT_FAULT");
    environment.insert("PYROLANE_SYSTEM_ROOT", Tree.Root());
    process.setProcessEnvironment(environment);
    process.start(PYRO_RUNNER, Args);
    QByteArray out;
    EXPECT_TRUE(ReadUntil(process, "Testing processors", out));
    kmsg.write("0,5000,1,-;mce: [Hardware Error]: CPU 0: Machine Check: 0 Bank 5: "
               "9000004000010005\n");
    kmsg.flush();
    EXPECT_TRUE(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    return {process.exitCode(), QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError())};
}

// A corrected machine check fails the run like a wrong result, unless the
// operator leaves corrected errors out; either way it is printed and reported.
TEST_F(RunnerProcess, AMachineCheckDuringTheRunFailsIt) {
    const QString cpu = QString::number(OnlineProcessorIds().front());
    for (const bool ignore : {false, true}) {
        TFixtureCopy tree("hwerrors");
        QStringList args{"--cpus",     cpu,   "--workload", "integer",
                         "--duration", "2.5", "--report",   Report()};
        if (ignore)
            args << "--ignore-corrected-errors";
        const RRun run = RunOnHardwareFixture(tree, args);
        EXPECT_EQ(run.ExitCode, ignore ? 0 : 1) << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains("Error: Corrected machine check on cpu0, bank 5"))
            << run.Out.toStdString();
        EXPECT_TRUE(run.Out.contains("0 wrong result(s), 1 machine check(s)"))
            << run.Out.toStdString();
        // The summary names it beside the processor's own errors, and counts
        // it among them when it fails the run.
        if (cpu == "0") {
            EXPECT_TRUE(run.Out.contains(ignore ? "0 errors, 1 corrected machine check"
                                                : "1 error, 1 corrected machine check"))
                << run.Out.toStdString();
        }
        const QJsonObject hardware = ReadReport(Report())["hardware"].toObject();
        EXPECT_EQ(hardware["failed"].toBool(), !ignore);
        const QJsonArray checks = hardware["firstMachineChecks"].toArray();
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks[0].toObject()["cpu"].toInt(), 0);
        EXPECT_EQ(hardware["packageThrottles"].toArray().size(), 2);
        EXPECT_EQ(hardware["power"].toArray()[0].toObject()["name"].toString(), "package-0");
        EXPECT_TRUE(hardware["notReadable"].toArray().isEmpty());
    }
}

// The desktop fixture reads 64.25 °C on cpu0 (its first die): above a limit of 60 the
// processor's test stops at once, and the run with it.
TEST_F(RunnerProcess, TheTemperatureLimitStopsAHotProcessor) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PYROLANE_INJECT_FAULT");
    environment.insert("PYROLANE_SYSTEM_ROOT", FixturePath("desktop16"));
    process.setProcessEnvironment(environment);
    process.start(PYRO_RUNNER, {"--cpus", "0", "--workload", "integer", "--duration", "30",
                                "--max-temp", "60", "--report", Report()});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), esStoppedAtLimit) << out.toStdString();
    EXPECT_TRUE(out.contains("(cpu0) stopped at 64 \u00b0C, above the limit of 60 \u00b0C"))
        << out.toStdString();
    // The fixture has no kernel log: said, not taken as clean.
    EXPECT_TRUE(out.contains("Not checked: hardware error log not readable")) << out.toStdString();
    const QJsonObject report = ReadReport(Report());
    EXPECT_EQ(report["processors"].toArray()[0].toObject()["stoppedAtC"].toDouble(), 64.25);
    EXPECT_EQ(report["processors"].toArray()[0].toObject()["verdict"].toString(),
              "stopped at the temperature limit");
    EXPECT_EQ(report["state"].toString(), "stopped at the temperature limit");
    EXPECT_EQ(report["endedBy"].toString(), "every processor stopped at the temperature limit");
}

// The runner must start on a server without display or desktop libraries: it
// names neither the widget nor the GUI library among those it needs.
TEST(RunnerBinary, LinksNoWidgets) {
    QFile file(PYRO_RUNNER);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("libQt6Widgets.so"));
    EXPECT_FALSE(bytes.contains("libQt6Gui.so"));
    EXPECT_TRUE(bytes.contains("libQt6Core.so"));
}

} // namespace
