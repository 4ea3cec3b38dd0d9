// The log window of the real program under a real X server: a user ticks Core 1, opens the
// log with the "Log" button and copies what it shows through its pop-up menu.
#include "tests/e2e/DesktopInput.h"
#include "tests/e2e/XServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <climits>
#include <gtest/gtest.h>

// After the test framework: Xlib defines macros (None) that it uses as names.
#include <X11/Xlib.h>

namespace {

// Client-area points of the main window's controls as laid out.
// The Log button sits right of the processor readings, 336 pixels wide.
constexpr int LogX = 196 + 336;
constexpr int LogY = 210;

TEST(LogWindowEndToEnd, TheLogButtonShowsTheLineThatSaysTheTestStarted) {
    QTemporaryDir Home;
    XServer X;
    QProcess Program;
    Program.setProcessEnvironment(X.ProgramEnvironment(Home.path()));
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    Program.start(PYRO_EXE, {});
    const unsigned long Main = X.WaitForWindow("Pyrolane v", 30000);
    ASSERT_NE(Main, 0u) << "the main window never showed";

    X.Click(Main, Core1X, Core1Y);
    X.Click(Main, LogX, LogY);
    const unsigned long Log = X.WaitForWindow("Log", 10000);
    ASSERT_NE(Log, 0u) << "the log window never showed";
    EXPECT_EQ(X.Title(Log), "Log");

    // Right click in the grid, then "Copy all (unfiltered)", the third item from the end
    // (below it: "Save as RTF…" and "Open log file…").
    Xdotool(X.Display(), {"mousemove", "--window", QString::number(Log), "200", "100"});
    Xdotool(X.Display(), {"click", "3"});
    QThread::msleep(300);
    Xdotool(X.Display(), {"key", "Up", "Up", "Up", "Return"});
    QThread::msleep(300);
    const QString Copied = ClipboardText(X.Display());
    EXPECT_TRUE(
        QRegularExpression("Core 1 \\(cpu\\d+\\): test started\\.").match(Copied).hasMatch())
        << Copied.toStdString();

    // Closing the main window ends the program, the log window with it.
    // A close request that meets the menu still going away is asked again.
    X.RequestClose(Main);
    bool Ended = Program.waitForFinished(5000);
    if (!Ended) {
        X.RequestClose(Main);
        Ended = Program.waitForFinished(15000);
    }
    ASSERT_TRUE(Ended) << "the program did not end after closing";
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);
    if (Program.state() != QProcess::NotRunning)
        Program.kill();
}

} // namespace
