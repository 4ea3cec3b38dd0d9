// The real program under a real X server, driven as a user would: clicks on
// its controls, the close button, the processor load read from /proc/stat and
// its files read from disk.
#include "tests/e2e/XServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LoadMeter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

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

Loads Measure(int ms) {
    return MeasureLoads(std::chrono::milliseconds(ms));
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        WriteStub("xdg-open", "#!/bin/sh\necho \"$@\" >> \"$HOME/opened.txt\"\n");
        WriteStub("gnome-system-monitor", "#!/bin/sh\ntouch \"$HOME/monitor-started\"\n");
        Program.setProcessEnvironment(X.ProgramEnvironment(Home.path(), Stubs.path()));
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }

    void WriteStub(const QString& name, const QByteArray& script) {
        QFile file(Stubs.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(script);
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    unsigned long StartAndWait() {
        Program.start(PYRO_EXE, {});
        return X.WaitForWindow("Pyrolane v", 30000);
    }

    // Closes the window with its close button and waits for a clean end.
    void Close(unsigned long window) {
        X.RequestClose(window);
        ASSERT_TRUE(Program.waitForFinished(15000)) << "the program did not end after closing";
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
    }

    // One start and close, the window seen at the given place.
    void StartExpectAtAndClose(QPoint expected, const char* when) {
        const unsigned long window = StartAndWait();
        ASSERT_NE(window, 0u) << when;
        EXPECT_EQ(X.Position(window), expected) << when;
        Close(window);
    }

    QString IniFile() const { return Home.filePath(".config/Pyrolane/Pyrolane.ini"); }
    QString AutoStartEntry() const { return Home.filePath(".config/autostart/pyrolane.desktop"); }

    QByteArray Read(const QString& path) const { return ReadBytes(path); }

    void Replace(const QByteArray& from, const QByteArray& to) {
        ASSERT_TRUE(WriteBytes(IniFile(), Read(IniFile()).replace(from, to)));
    }

    QTemporaryDir Home;
    QTemporaryDir Stubs;
    XServer X;
    QProcess Program;
};

} // namespace

TEST_F(EndToEnd, TickingCoreOneLoadsProcessorZeroAndClosingEndsTheProgram) {
    const unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u) << "the main window never showed";
    EXPECT_EQ(X.Title(window), QString("Pyrolane v") + PYRO_VERSION_TEXT);
    EXPECT_TRUE(QFileInfo(Home.filePath(".config/Pyrolane")).isDir());

    const Loads idle = Measure(1000);
    X.Click(window, Core1X, Core1Y);
    QThread::msleep(300);
    const Loads loaded = Measure(2000);
    EXPECT_GE(loaded.First, 0.99);
    EXPECT_LE(loaded.Others, idle.Others + 0.10) << "idle level " << idle.Others;

    X.Click(window, StopAllX, StopAllY);
    QThread::msleep(300);
    EXPECT_LT(MeasureProcessLoad(Program.processId(), std::chrono::milliseconds(1000)), 0.05)
        << "the worker still runs";

    // Every processor loaded, and the window still answers at once.
    X.Click(window, StartAllX, StartAllY);
    QThread::msleep(300);
    EXPECT_GE(Measure(2000).LeastLoaded, 0.99);
    QElapsedTimer answer;
    answer.start();
    X.Click(window, StopAllX, StopAllY);
    EXPECT_LT(answer.elapsed(), 2000);
    QThread::msleep(300);
    EXPECT_LT(MeasureProcessLoad(Program.processId(), std::chrono::milliseconds(1000)), 0.05);

    X.Click(window, TaskManagerX, TaskManagerY);
    for (int i = 0; i < 100 && !QFile::exists(Home.filePath("monitor-started")); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(Home.filePath("monitor-started")))
        << "the system monitor was not started";

    // A second, independent copy: its own window, closed on its own.
    X.Click(window, NewInstanceX, NewInstanceY);
    QList<unsigned long> windows;
    for (int i = 0; i < 600 && windows.size() < 2; ++i, QThread::msleep(50))
        windows = X.Windows("Pyrolane v");
    ASSERT_EQ(windows.size(), 2) << "no second instance";
    const unsigned long second = windows.first() == window ? windows.last() : windows.first();
    X.RequestClose(second);
    for (int i = 0; i < 300 && X.Windows("Pyrolane v").size() > 1; ++i)
        QThread::msleep(50);
    EXPECT_EQ(X.Windows("Pyrolane v"), QList<unsigned long>{window});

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
    const QByteArray keys = Read(Home.filePath(".config/Vellworks/registry.ini"));
    for (const char* value :
         {"DisplayName=Pyrolane", "UninstallString=", "App data path=", "Install path="})
        EXPECT_TRUE(keys.contains(value)) << value;
    EXPECT_FALSE(QFile::exists(AutoStartEntry())) << "no log-on entry on a first start";

    // Second start: where it was left, and now with its log-on entry. Moved by the user...
    unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(X.Position(window), centred);
    EXPECT_TRUE(Read(AutoStartEntry()).contains(PYRO_EXE));
    X.Move(window, 100, 150);
    QThread::msleep(300);
    Close(window);
    EXPECT_TRUE(Read(IniFile()).contains("Top=150\nLeft=100\n"));
    EXPECT_EQ(Read(Home.filePath(".config/Vellworks/registry.ini")), keys)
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
    X.Move(window, 10, 20);
    QThread::msleep(300);
    Close(window);
    EXPECT_EQ(Read(IniFile()), before);
}
