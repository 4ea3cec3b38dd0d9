// SPDX-License-Identifier: GPL-3.0-or-later
// The log window of the real program under a real X server: a user ticks Core 1, opens the
// log with the "Log" button and copies what it shows through its pop-up menu.
#include "tests/e2e/DesktopInput.h"
#include "tests/e2e/ProgramUnderTest.h"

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

TEST(LogWindowEndToEnd, TheLogButtonShowsTheLineThatSaysTheTestStarted) {
    ProgramUnderTest App;
    XServer& X = App.X;
    const unsigned long Main = App.Start(PYRO_EXE);
    ASSERT_NE(Main, 0u) << "the main window never showed";

    X.Click(Main, Core1X, Core1Y);
    X.Click(Main, LogX, LogY);
    const unsigned long Log = X.WaitForWindow("Log", 30000);
    ASSERT_NE(Log, 0u) << "the log window never showed";
    EXPECT_EQ(X.Title(Log), "Log");

    const QString Copied = CopyWholeLog(X.Display(), Log);
    EXPECT_TRUE(
        QRegularExpression("Core 1 \\(cpu\\d+\\): test started\\.").match(Copied).hasMatch())
        << Copied.toStdString();

    // Closing the main window ends the program, the log window with it.
    EXPECT_TRUE(App.Close(Main));
}

} // namespace
