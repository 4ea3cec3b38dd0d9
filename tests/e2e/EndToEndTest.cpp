// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a real X server, driven as a user would: clicks on
// its controls, the close button, the processor load read from /proc/stat and
// its files read from disk.
#include "platform/Processors.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoadMeter.h"
#include "tests/support/ThreadTimes.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// The window's size: the design's 284 pixels and the processor readings;
// the design's 519 and the test options, five lines as tall as the test
// machine's fonts make them.
constexpr int WindowWidth = 284 + 336;
constexpr int WindowHeight = 519 + 120;
constexpr int Readings = WindowWidth - 284;

// Client-area points of the main window's controls as laid out.
constexpr int StartAllX = 196 + Readings;
constexpr int StartAllY = 133;
constexpr int StopAllX = 196 + Readings;
constexpr int StopAllY = 164;
constexpr int NewInstanceX = 199 + Readings;
constexpr int NewInstanceY = 363;
constexpr int TaskManagerX = 199 + Readings;
constexpr int TaskManagerY = 397;

// The load over a span of Ms: what is measured is a share of that span, so the
// span itself is the measurement, not a wait for something to happen.
Loads Measure(int ms) {
    return MeasureLoads(std::chrono::milliseconds(ms));
}

// The program's workers (its threads pinned to one processor each) on the
// given processors.
std::vector<long> Workers(long pid, const std::vector<int>& cpus) {
    std::vector<long> tids;
    for (const int cpu : cpus)
        for (const long tid : ThreadTimes::PinnedTo(cpu, pid))
            tids.push_back(tid);
    return tids;
}

// What the scheduler did with the threads over Ms. Other programs on the
// machine change how much processor time the threads get, but neither whether
// they were ready to run nor whether they ran at all. The span is what is
// tested: that stopped workers stay stopped can only be watched for a time,
// not awaited.
ThreadTimes Watch(const std::vector<long>& tids, int ms) {
    const ThreadTimes before = ThreadTimes::Read(tids);
    QThread::msleep(static_cast<unsigned long>(ms));
    return ThreadTimes::Read(tids) - before;
}

std::vector<ThreadTimes> ReadEach(const std::vector<long>& tids) {
    std::vector<ThreadTimes> times;
    for (const long tid : tids)
        times.push_back(ThreadTimes::Read(tid));
    return times;
}

// Waits until every thread of Tids did what Moved says since Before was read
// (ran, or gave its processor up), instead of a fixed pause after a click: the
// window handles the click at once, but a worker at the lowest priority needs
// a turn of its processor to start or stop, which a busy machine may give
// late. The bound only guards against a hang.
template <class F>
testing::AssertionResult WaitForThreads(const std::vector<long>& tids,
                                        const std::vector<ThreadTimes>& before, F moved,
                                        const std::string& what) {
    std::vector<ThreadTimes> since(tids.size());
    return WaitUntil(
        [&] {
            for (std::size_t i = 0; i < tids.size(); ++i)
                since[i] = ThreadTimes::Read(tids[i]) - before[i];
            return std::all_of(since.begin(), since.end(), moved);
        },
        60s, what,
        [&] {
            std::ostringstream seen;
            for (std::size_t i = 0; i < tids.size(); ++i)
                seen << "thread " << tids[i] << " ran " << since[i].Ran << " s, gave up "
                     << since[i].Yielded << " times; ";
            return seen.str();
        });
}

bool Ran(const ThreadTimes& since) {
    return since.Ran > 0;
}

bool Yielded(const ThreadTimes& since) {
    return since.Yielded > 0;
}

class EndToEnd : public testing::Test {
protected:
    unsigned long StartAndWait() { return App.Start(PYRO_EXE); }

    // Closes the window with its close button and waits for a clean end.
    void Close(unsigned long window) { ASSERT_TRUE(App.Close(window)); }

    // One start and close, the window seen at the given place.
    void StartExpectAtAndClose(QPoint expected, const char* when) {
        const unsigned long window = StartAndWait();
        ASSERT_NE(window, 0u) << when;
        EXPECT_EQ(App.X.Position(window), expected) << when;
        Close(window);
    }

    QString IniFile() const { return App.HomeFile(".config/Pyrolane/Pyrolane.ini"); }
    QString AutoStartEntry() const { return App.HomeFile(".config/autostart/pyrolane.desktop"); }

    QByteArray Read(const QString& path) const { return ReadBytes(path); }

    void Replace(const QByteArray& from, const QByteArray& to) {
        ASSERT_TRUE(WriteBytes(IniFile(), Read(IniFile()).replace(from, to)));
    }

    ProgramUnderTest App;
};

} // namespace

TEST_F(EndToEnd, TickingCoreOneLoadsProcessorZeroAndClosingEndsTheProgram) {
    const unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u) << "the main window never showed";
    EXPECT_EQ(App.X.Title(window), QString("Pyrolane v") + PYRO_VERSION_TEXT);
    EXPECT_TRUE(QFileInfo(App.HomeFile(".config/Pyrolane")).isDir());

    const std::vector<int> cpus = OnlineProcessorIds();
    const std::vector<long> first = Workers(App.Program.processId(), {cpus.front()});
    const std::vector<long> all = Workers(App.Program.processId(), cpus);
    ASSERT_EQ(first.size(), 1u) << "no worker pinned to processor " << cpus.front();
    const std::vector<ThreadTimes> idle = ReadEach(first);
    App.X.Click(window, Core1X, Core1Y);
    ASSERT_TRUE(WaitForThreads(first, idle, Ran, "the ticked worker to run"));
    // The other workers on their own: read with the first one, their sum would
    // take in what it ran between the reads, more on a busy machine.
    std::vector<long> others;
    std::copy_if(all.begin(), all.end(), std::back_inserter(others),
                 [&](long tid) { return tid != first.front(); });
    const ThreadTimes firstBefore = ThreadTimes::Read(first);
    const ThreadTimes othersBefore = ThreadTimes::Read(others);
    const Loads loaded = Measure(2000);
    const ThreadTimes firstRan = ThreadTimes::Read(first) - firstBefore;
    // Never idle while the worker can run, whoever else wants the processor;
    // and no other worker ran.
    EXPECT_GE(loaded.First, 0.99);
    ASSERT_GT(firstRan.Ran, 0.0) << "the worker never ran: nothing was measured";
    EXPECT_EQ(firstRan.Yielded, 0) << "the worker gave its processor up";
    EXPECT_LT((ThreadTimes::Read(others) - othersBefore).Ran, 0.002);

    // Stopped workers neither run nor wait for a processor.
    const std::vector<ThreadTimes> running = ReadEach(first);
    App.X.Click(window, StopAllX, StopAllY);
    ASSERT_TRUE(WaitForThreads(first, running, Yielded, "the worker to stop"));
    const ThreadTimes stopped = Watch(all, 1000);
    EXPECT_LT(stopped.Ran + stopped.Waited, 0.002) << "the worker still runs";

    // Every processor loaded, and the window still answers at once.
    const std::vector<ThreadTimes> suspended = ReadEach(all);
    App.X.Click(window, StartAllX, StartAllY);
    ASSERT_TRUE(WaitForThreads(all, suspended, Ran, "every worker to run"));
    EXPECT_GE(Measure(2000).LeastLoaded, 0.99);
    const std::vector<ThreadTimes> loadedAll = ReadEach(all);
    QElapsedTimer answer;
    answer.start();
    App.X.Click(window, StopAllX, StopAllY);
    EXPECT_LT(answer.elapsed(), 2000);
    ASSERT_TRUE(WaitForThreads(all, loadedAll, Yielded, "every worker to stop"));
    const ThreadTimes stoppedAll = Watch(all, 1000);
    EXPECT_LT(stoppedAll.Ran + stoppedAll.Waited, 0.002) << "a worker still runs";

    App.X.Click(window, TaskManagerX, TaskManagerY);
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(App.HomeFile("monitor-started")); }, 30s,
                          "the system monitor to start (its stand-in's mark in the home)"));

    // A second, independent copy: its own window, closed on its own.
    App.X.Click(window, NewInstanceX, NewInstanceY);
    QList<unsigned long> windows;
    const auto count = [&] { return std::to_string(windows.size()) + " main windows"; };
    ASSERT_TRUE(WaitUntil(
        [&] {
            windows = App.X.Windows("Pyrolane v");
            return windows.size() == 2;
        },
        30s, "a second instance's main window", count));
    const unsigned long second = windows.first() == window ? windows.last() : windows.first();
    App.X.RequestClose(second);
    EXPECT_TRUE(WaitUntil(
        [&] {
            windows = App.X.Windows("Pyrolane v");
            return windows == QList<unsigned long>{window};
        },
        30s, "the second instance's window to go, the first to stay", count));

    Close(window);
}

TEST_F(EndToEnd, RemembersItsPlaceAndKeepsItsSettingsOnDisk) {
    // First start: centred on the screen at the designed size.
    const QPoint centred((1280 - WindowWidth) / 2, (1024 - WindowHeight) / 2);
    StartExpectAtAndClose(centred, "first start");
    const QByteArray ini = Read(IniFile());
    EXPECT_TRUE(ini.contains(
        "[AppData Settings]\nAutoStartUp=1\nStartMinim=0\nMinimize2Tray=1\nHideHint=4000\n"
        "Opacity=250\nShowOnError=0\nHintType=1\n"))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains(
        QString("[MainForm]\nWindowState=0\nTop=%1\nLeft=%2\nWidth=%3\nHeight=%4\nFormFont=\n")
            .arg(centred.y())
            .arg(centred.x())
            .arg(WindowWidth)
            .arg(WindowHeight)
            .toUtf8()))
        << ini.toStdString();
    const QByteArray keys = Read(App.HomeFile(".config/Vellworks/registry.ini"));
    for (const char* value :
         {"DisplayName=Pyrolane", "UninstallString=", "App data path=", "Install path="})
        EXPECT_TRUE(keys.contains(value)) << value;
    EXPECT_FALSE(QFile::exists(AutoStartEntry())) << "no log-on entry on a first start";

    // Second start: where it was left, and now with its log-on entry. Moved by the user...
    unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(App.X.Position(window), centred);
    EXPECT_TRUE(Read(AutoStartEntry()).contains(PYRO_EXE));
    ASSERT_TRUE(App.X.Move(window, 100, 150));
    Close(window);
    EXPECT_TRUE(Read(IniFile()).contains("Top=150\nLeft=100\n"));
    EXPECT_EQ(Read(App.HomeFile(".config/Vellworks/registry.ini")), keys)
        << "first-run writes on a later start";

    // ...it comes back at the new place; a log-on start switched off removes the entry.
    Replace("AutoStartUp=1", "AutoStartUp=0");
    StartExpectAtAndClose(QPoint(100, 150), "after the move");
    EXPECT_FALSE(QFile::exists(AutoStartEntry()));

    // A place off every screen is brought back onto the desktop.
    Replace("Left=100", "Left=5000");
    StartExpectAtAndClose(QPoint(1280 - WindowWidth / 2, 150), "off screen");
}

TEST_F(EndToEnd, ReadOnlySettingsFileLosesNothingAndClosesNormally) {
    StartExpectAtAndClose(QPoint((1280 - WindowWidth) / 2, (1024 - WindowHeight) / 2),
                          "first start");
    QFile(IniFile()).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = Read(IniFile());
    const unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(App.X.Move(window, 10, 20));
    Close(window);
    EXPECT_EQ(Read(IniFile()), before);
}
