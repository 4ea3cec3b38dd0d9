// SPDX-License-Identifier: GPL-3.0-or-later
// The self-checking workloads in the real program under a real X server: with
// a fault injected on Core 1's processor, a user ticks Core 1 and Core 2 and
// reads, as assistive technology reads it, that Core 1's row shows errors and
// Core 2's none.
#include "platform/Processors.h"
#include "tests/e2e/AtSpi.h"
#include "tests/e2e/DesktopInput.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Processes.h"
#include "tests/support/ThreadTimes.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;

// Starts the program with "Integer" chosen (the workload is kept in the
// settings file, as the window keeps it), the log window kept from popping up
// over the boxes at the first error, and Inject as the fault injector's
// setting (none when empty); 0 when its window never shows.
unsigned long StartWithInteger(ProgramUnderTest& app, const AccessibilityBuses& buses,
                               const QString& inject) {
    if (!WriteBytes(app.HomeFile(".config/Pyrolane/Pyrolane.ini"),
                    "[AppData Settings]\nShowOnError=0\n[MainForm]\ncmbWorkload=1\n"))
        return 0;
    QProcessEnvironment env = buses.Accessible(app.Environment());
    env.remove("PYROLANE_INJECT_FAULT");
    if (!inject.isEmpty())
        env.insert("PYROLANE_INJECT_FAULT", inject);
    app.SetEnvironment(env);
    return app.Start(PYRO_EXE);
}

// As StartWithInteger, with a fault injected on Core 1's processor every Every results.
unsigned long StartWithFault(ProgramUnderTest& app, const AccessibilityBuses& buses, int every) {
    return StartWithInteger(app, buses, QString("%1:%2").arg(OnlineProcessorIds()[0]).arg(every));
}

void ClickBox(XServer& x, unsigned long window, const QRect& box) {
    // The check mark is at the box's left end.
    const QPoint at = QPoint(box.left() + 8, box.center().y()) - x.Position(window);
    x.Click(window, at.x(), at.y());
}

void ClickMiddle(XServer& x, unsigned long window, const QRect& control) {
    const QPoint at = control.center() - x.Position(window);
    x.Click(window, at.x(), at.y());
}

// The processor time the program's threads on Cpu alone (its workers there)
// were given. Seen keeps each thread's latest reading, so a thread that ended
// still counts.
double WorkerRan(const QProcess& program, int cpu, std::map<long, double>& seen) {
    for (const long tid : ThreadTimes::PinnedTo(cpu, static_cast<long>(program.processId())))
        seen[tid] = std::max(seen[tid], ThreadTimes::Read(tid).Ran);
    double ran = 0;
    for (const auto& [tid, seconds] : seen)
        ran += seconds;
    return ran;
}

// Waits until Done, judged by what the program's workers on Cpu were given:
// they run at the lowest priority, so while other programs fill the
// processors they may get a hundredth of one and any wall-clock limit could
// be passed by a correct program. Gives up once they ran Budget seconds of
// processor time and MinWallMs passed (for the program's own timers, at
// normal priority: its poll and the rows' refresh); HangMs only guards
// against a hang, under the test's time-out. The failure says What was
// awaited.
template <class Done>
testing::AssertionResult WaitOnWorkers(const QProcess& program, int cpu, double budget,
                                       const std::string& what, Done done) {
    constexpr qint64 MinWallMs = 10'000;
    constexpr qint64 HangMs = 200'000;
    std::map<long, double> seen;
    const double from = WorkerRan(program, cpu, seen);
    QElapsedTimer wall;
    wall.start();
    while (!done()) {
        const double ran = WorkerRan(program, cpu, seen) - from;
        if ((ran >= budget && wall.elapsed() >= MinWallMs) || wall.elapsed() >= HangMs)
            return testing::AssertionFailure()
                   << what << " not seen after the workers on cpu" << cpu << " ran " << ran
                   << " s of processor time in " << wall.elapsed() << " ms";
        QThread::msleep(50);
    }
    return testing::AssertionSuccess();
}

// Core 1's count of errors as its row reads (0 while it shows none); nothing
// when the row could not be read.
std::optional<quint64> ErrorsRead(const QDBusConnection& bus) {
    static const QRegularExpression count("(\\d+) errors?\\b");
    const QString row = ReadBeside(bus, "Pyrolane", "Core 1");
    if (!row.startsWith("load "))
        return std::nullopt;
    return count.match(row).captured(1).toULongLong();
}

// Gives the workers on Cpu Budget seconds of processor time under the
// workload chosen, then waits until Core 1's row counts more errors than it
// did at that point: the program's poll that raised the count has logged
// what the workers had found by then, this workload's first wrong results
// among them.
testing::AssertionResult GiveWorkers(const QProcess& program, const QDBusConnection& bus, int cpu,
                                     double budget) {
    std::map<long, double> seen;
    const double from = WorkerRan(program, cpu, seen);
    if (testing::AssertionResult ran =
            WaitOnWorkers(program, cpu, budget, "the workers' time",
                          [&] { return WorkerRan(program, cpu, seen) - from >= budget; });
        !ran)
        return ran;
    std::optional<quint64> counted;
    if (testing::AssertionResult read =
            WaitUntil([&] { return (counted = ErrorsRead(bus)).has_value(); }, 30s, "Core 1's row");
        !read)
        return read;
    return WaitOnWorkers(program, cpu, budget,
                         "Core 1's row counting more than " + std::to_string(*counted) + " errors",
                         [&] {
                             const std::optional<quint64> now = ErrorsRead(bus);
                             return now && *now > *counted;
                         });
}

// The settings a test's program starts with: the workload given, and no log
// window popping up over the boxes at the first error.
TEST(FaultEndToEnd, AnInjectedFaultShowsOnItsCoresRowOnly) {
    const std::vector<int> cpus = OnlineProcessorIds();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two online processors";
    ProgramUnderTest app;
    AccessibilityBuses buses(app.Home.path());
    ASSERT_FALSE(buses.A11yAddress.isEmpty()) << "no accessibility bus";

    const unsigned long window = StartWithFault(app, buses, 1000);
    ASSERT_NE(window, 0u) << "the main window never showed";

    const QDBusConnection bus = buses.A11y();
    // Once the rows show their first load, the window takes clicks.
    QString first;
    ASSERT_TRUE(ReadFirstLoad(bus, "Pyrolane", "Core 2", first));
    const QRect core1 = ExtentsOnScreen(bus, "Pyrolane", "Core 1");
    const QRect core2 = ExtentsOnScreen(bus, "Pyrolane", "Core 2");
    ASSERT_FALSE(core1.isEmpty() || core2.isEmpty()) << "the boxes were not found";
    EXPECT_FALSE(ReadBeside(bus, "Pyrolane", "Core 1").contains("error"));

    ClickBox(app.X, window, core1);
    ClickBox(app.X, window, core2);
    QElapsedTimer sinceClick;
    sinceClick.start();
    const QRegularExpression errors(", \\d+ errors?$");
    QString row1;
    // One result in a thousand goes wrong: a few milliseconds of the worker's time.
    EXPECT_TRUE(WaitOnWorkers(app.Program, cpus[0], 1.0, "errors on Core 1's row", [&] {
        row1 = ReadBeside(bus, "Pyrolane", "Core 1");
        return errors.match(row1).hasMatch();
    })) << row1.toStdString();
    RecordProperty("ErrorsReadAfterMs", static_cast<int>(sinceClick.elapsed()));
    // Core 2's row says it runs at its next refresh (the program's own timer,
    // about once a second), which a fast build's first error can beat.
    QString row2;
    EXPECT_TRUE(WaitUntil(
        [&] {
            row2 = ReadBeside(bus, "Pyrolane", "Core 2");
            return row2.contains("running");
        },
        30s, "Core 2's row to say it runs", [&] { return '"' + row2.toStdString() + '"'; }));
    EXPECT_FALSE(row2.contains("error")) << row2.toStdString();

    EXPECT_TRUE(app.Close(window));
}

// A user switches the workload while Core 1 runs with a fault injected on its
// processor: every workload's wrong results reach the log, each named with
// Core 1 and its processor's system number.
TEST(FaultEndToEnd, EveryWorkloadSwitchedToLiveLogsItsWrongResults) {
    const std::vector<int> cpus = OnlineProcessorIds();
    ProgramUnderTest app;
    XServer& x = app.X;
    AccessibilityBuses buses(app.Home.path());
    ASSERT_FALSE(buses.A11yAddress.isEmpty()) << "no accessibility bus";
    // Often enough that the first workload alone passes the logged details' bound.
    const unsigned long window = StartWithFault(app, buses, 20);
    ASSERT_NE(window, 0u) << "the main window never showed";
    const QDBusConnection bus = buses.A11y();
    QString first;
    ASSERT_TRUE(ReadFirstLoad(bus, "Pyrolane", "Core 1", first));
    const QRect core1 = ExtentsOnScreen(bus, "Pyrolane", "Core 1");
    // The label's: the list of workloads sits just right of it.
    const QRect workload = ExtentsOnScreen(bus, "Pyrolane", "Workload").translated(60, 0);
    const QRect log = ExtentsOnScreen(bus, "Pyrolane", "Log");
    ASSERT_FALSE(core1.isEmpty() || workload.isEmpty() || log.isEmpty()) << "controls not found";

    ClickBox(x, window, core1);
    // Integer, then the next two in the list, each given time to go wrong.
    // A third of a second of the worker's time is thousands of results, one
    // in twenty of them wrong; the program's poll then logs them and its count
    // of the undetailed ones.
    for (int next = 0; next < 2; ++next) {
        EXPECT_TRUE(GiveWorkers(app.Program, bus, cpus[0], 0.3)) << "workload " << next;
        const int popups = PopupsShown(x.Display());
        ClickMiddle(x, window, workload);
        ASSERT_TRUE(WaitForPopup(x.Display(), popups)) << "the list of workloads never opened";
        Xdotool(x.Display(), {"key", "Down", "Return"});
    }
    EXPECT_TRUE(GiveWorkers(app.Program, bus, cpus[0], 0.3)) << "the last workload";

    ClickMiddle(x, window, log);
    const unsigned long logWindow = x.WaitForWindow("Log", 30000);
    ASSERT_NE(logWindow, 0u) << "the log window never showed";
    const QString copied = CopyWholeLog(x.Display(), logWindow);
    for (const char* caption : {"Integer", "Floating point", "Cache and memory"})
        EXPECT_TRUE(copied.contains(
            QString("Core 1 (cpu%1), %2: wrong result in ").arg(cpus[0]).arg(caption)))
            << caption << "\n"
            << copied.right(3000).toStdString();
    EXPECT_TRUE(copied.contains(QString("Core 1 (cpu%1), Integer: ").arg(cpus[0])) &&
                copied.contains(" more wrong results found and not detailed"))
        << "the bound was not passed";

    EXPECT_TRUE(app.Close(window));
}

// Another process kills Core 2's worker while a user watches: the window
// lives on, Core 2's row turns red and says "crashed", Core 1's row runs on.
TEST(FaultEndToEnd, AWorkerKilledFromOutsideTurnsItsRowRed) {
    const std::vector<int> cpus = OnlineProcessorIds();
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two online processors";
    // The program's workers would leave a core file behind.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ProgramUnderTest app;
    AccessibilityBuses buses(app.Home.path());
    ASSERT_FALSE(buses.A11yAddress.isEmpty()) << "no accessibility bus";
    const unsigned long window = StartWithInteger(app, buses, {});
    ASSERT_NE(window, 0u) << "the main window never showed";
    const QDBusConnection bus = buses.A11y();
    QString first;
    ASSERT_TRUE(ReadFirstLoad(bus, "Pyrolane", "Core 2", first));
    const QRect core1 = ExtentsOnScreen(bus, "Pyrolane", "Core 1");
    const QRect core2 = ExtentsOnScreen(bus, "Pyrolane", "Core 2");
    ASSERT_FALSE(core1.isEmpty() || core2.isEmpty()) << "the boxes were not found";
    ClickBox(app.X, window, core1);
    ClickBox(app.X, window, core2);

    const long program = static_cast<long>(app.Program.processId());
    long worker = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            worker = WorkerPinnedTo(cpus[1], program);
            return worker != 0 && ThreadTimes::Read(worker).Ran > 0.02;
        },
        200s, "Core 2's worker process at work"));
    constexpr unsigned long Red = 0xf4a9a0;
    EXPECT_EQ(app.X.PixelsOfColour(core2, Red), 0) << "red before the crash";
    ASSERT_EQ(::kill(static_cast<pid_t>(worker), SIGSEGV), 0);

    QString row2;
    EXPECT_TRUE(WaitUntil(
        [&] {
            row2 = ReadBeside(bus, "Pyrolane", "Core 2");
            return row2.contains("crashed");
        },
        30s, "Core 2's row to say it crashed", [&] { return '"' + row2.toStdString() + '"'; }));
    EXPECT_TRUE(WaitUntil([&] { return app.X.PixelsOfColour(core2, Red) > 0; }, 30s,
                          "Core 2's row drawn red"));
    EXPECT_EQ(app.X.PixelsOfColour(core1, Red), 0);

    std::map<long, double> seen;
    const double from = WorkerRan(app.Program, cpus[0], seen);
    EXPECT_TRUE(WaitUntil([&] { return WorkerRan(app.Program, cpus[0], seen) - from >= 0.1; }, 200s,
                          "Core 1's worker running on"));
    const QString row1 = ReadBeside(bus, "Pyrolane", "Core 1");
    EXPECT_TRUE(row1.contains("running") && !row1.contains("crashed") && !row1.contains("error"))
        << row1.toStdString();
    EXPECT_TRUE(app.Close(window));
}

} // namespace
