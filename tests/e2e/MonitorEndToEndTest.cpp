// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's processor rows read as assistive technology reads them:
// over AT-SPI, on a private session bus with its own accessibility bus, while
// a user ticks Core 1 under a real X server.
#include "tests/e2e/AtSpi.h"
#include "tests/e2e/ProgramUnderTest.h"

#include <QElapsedTimer>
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
    // The row says "running" from its first refresh after the tick; the reading
    // after that one covers a whole refresh of the test. The refreshes are the
    // program's own timer, at normal priority: the bound only guards against
    // a hang.
    const QRegularExpression running("^load (\\d+) %.*, running 0:0\\d$");
    QElapsedTimer clock;
    clock.start();
    QString first = ReadBeside(bus, "Pyrolane", "Core 1");
    while (!running.match(first).hasMatch() && clock.elapsed() < 30000) {
        QThread::msleep(50);
        first = ReadBeside(bus, "Pyrolane", "Core 1");
    }
    ASSERT_TRUE(running.match(first).hasMatch()) << first.toStdString();
    QString ticked = first;
    while (ticked == first && clock.elapsed() < 60000) {
        QThread::msleep(50);
        ticked = ReadBeside(bus, "Pyrolane", "Core 1");
    }
    const QRegularExpressionMatch load = running.match(ticked);
    ASSERT_TRUE(load.hasMatch()) << ticked.toStdString();
    EXPECT_GE(load.captured(1).toInt(), 99) << ticked.toStdString();

    EXPECT_TRUE(app.Close(window));
}

} // namespace
