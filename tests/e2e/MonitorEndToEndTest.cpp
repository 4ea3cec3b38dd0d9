// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's processor rows read as assistive technology reads them:
// over AT-SPI, on a private session bus with its own accessibility bus, while
// a user ticks Core 1 under a real X server.
#include "tests/e2e/AtSpi.h"
#include "tests/e2e/ProgramUnderTest.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(MonitorEndToEnd, AssistiveTechnologyReadsCoreOnesLiveLoadWhileItIsTicked) {
    ProgramUnderTest app;
    AccessibilityBuses buses(app.Home.path());
    ASSERT_FALSE(buses.A11yAddress.isEmpty()) << "no accessibility bus";
    app.SetEnvironment(buses.Accessible(app.Environment()));
    const unsigned long window = app.Start(PYRO_EXE);
    ASSERT_NE(window, 0u) << "the main window never showed";

    const QDBusConnection bus = buses.A11y();
    const QString before = ReadFirstLoad(bus, "Pyrolane", "Core 1");
    EXPECT_TRUE(before.startsWith("load ")) << before.toStdString();
    EXPECT_FALSE(before.contains("running")) << before.toStdString();

    app.X.Click(window, Core1X, Core1Y);
    // Two refreshes, so the figure covers a whole half second of the test.
    QThread::msleep(1200);
    const QString ticked = ReadBeside(bus, "Pyrolane", "Core 1");
    const QRegularExpressionMatch load =
        QRegularExpression("^load (\\d+) %.*, running 0:0\\d$").match(ticked);
    ASSERT_TRUE(load.hasMatch()) << ticked.toStdString();
    EXPECT_GE(load.captured(1).toInt(), 99) << ticked.toStdString();

    EXPECT_TRUE(app.Close(window));
}

} // namespace
