// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's processor rows read as assistive technology reads them:
// over AT-SPI, on a private session bus with its own accessibility bus, while
// a user ticks Core 1 under a real X server.
#include "tests/e2e/AtSpi.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(MonitorEndToEnd, AssistiveTechnologyReadsCoreOnesLiveLoadWhileItIsTicked) {
    ProgramUnderTest app;
    AccessibilityBuses buses(app.Home.path());
    ASSERT_FALSE(buses.A11yAddress.isEmpty()) << "no accessibility bus";
    app.SetEnvironment(buses.Accessible(app.Environment()));
    const unsigned long window = app.Start(PYRO_EXE);
    ASSERT_NE(window, 0u) << "the main window never showed";

    const QDBusConnection bus = buses.A11y();
    QString before;
    EXPECT_TRUE(ReadFirstLoad(bus, "Pyrolane", "Core 1", before));
    EXPECT_FALSE(before.contains("running")) << before.toStdString();

    app.X.Click(window, Core1X, Core1Y);
    // The row says "running" from its first refresh after the tick; the reading
    // after that one covers a whole refresh of the test. The refreshes are the
    // program's own timer, at normal priority: the bound only guards against
    // a hang.
    const QRegularExpression running("^load (\\d+) %.*, running 0:0\\d$");
    QString first;
    const auto seenFirst = [&] { return '"' + first.toStdString() + '"'; };
    ASSERT_TRUE(WaitUntil(
        [&] {
            first = ReadBeside(bus, "Pyrolane", "Core 1");
            return running.match(first).hasMatch();
        },
        30s, "Core 1's row to say it runs", seenFirst));
    QString ticked;
    ASSERT_TRUE(WaitUntil(
        [&] {
            ticked = ReadBeside(bus, "Pyrolane", "Core 1");
            return ticked != first;
        },
        30s, "Core 1's row's next reading after " + seenFirst()));
    const QRegularExpressionMatch load = running.match(ticked);
    ASSERT_TRUE(load.hasMatch()) << ticked.toStdString();
    EXPECT_GE(load.captured(1).toInt(), 99) << ticked.toStdString();

    EXPECT_TRUE(app.Close(window));
}

} // namespace
