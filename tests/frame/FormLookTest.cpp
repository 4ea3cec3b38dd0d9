// SPDX-License-Identifier: GPL-3.0-or-later
// The look the application object gives: hint timing and snapping to the
// screen's edges.
#include "frame/AppData.h"
#include "frame/HintTiming.h"
#include "frame/ScreenSnap.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/main/TestAppData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

void Wait(int Ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(HintTiming, HintHidesAfterHideHintAndTheFirstOneWaitsTheUsualPause) {
    TestAppData();
    EXPECT_GE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500)
        << "a hint that pops up at once would follow the pointer everywhere";
    AppData->SetHideHint(300);
    QWidget widget;
    widget.setToolTip("Starts every core");
    widget.show();
    // A hint goes as soon as its window is not the active one.
    widget.activateWindow();
    Wait(50);
    QHelpEvent help(QEvent::ToolTip, {5, 5}, widget.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&widget, &help);
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Starts every core");
    Wait(100);
    // Not gone before its time, however late this thread got the processor back.
    EXPECT_TRUE(QToolTip::isVisible() || shown.elapsed() >= 300);
    while (QToolTip::isVisible() && shown.elapsed() < 20000)
        Wait(10);
    EXPECT_FALSE(QToolTip::isVisible());
    // Qt's own time is ten seconds and more: a hint gone within five went by
    // the 300 ms asked for, with seconds to spare for a busy machine's delays
    // to this thread's timer.
    EXPECT_LT(shown.elapsed(), 5000) << "Qt's own time would be ten seconds and more";
}

TEST(ScreenSnap, EdgesWithinTheBufferAreTaken) {
    const QRect area(0, 0, 1920, 1040);
    const struct {
        const char* Name;
        QRect Frame;
        QPoint Expected;
    } cases[] = {
        {"near the left and top", {3, 4, 300, 500}, {0, 0}},
        {"just outside the top left", {-4, -2, 300, 500}, {0, 0}},
        {"one past the buffer", {5, 100, 300, 500}, {5, 100}},
        {"near the right and bottom", {1617, 537, 300, 500}, {1620, 540}},
        {"past the right edge", {1624, 100, 300, 500}, {1620, 100}},
        {"as wide as the area: the left wins", {2, 100, 1920, 500}, {0, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapToEdges(c.Frame, area, 4), c.Expected) << c.Name;
    EXPECT_EQ(SnapToEdges({105, 210, 10, 10}, {100, 200, 50, 50}, 10), QPoint(100, 200))
        << "a second screen's own edges";
}

TEST(ScreenSnap, FormSnapsWhenMovedOnlyWhenAskedTo) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool snap : {true, false}) {
        TForm form;
        form.ScreenSnap = snap;
        form.SnapBuffer = 4;
        form.resize(200, 100);
        form.show();
        form.move(area.x() + 3, area.y() + 50);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.pos(), QPoint(area.x() + (snap ? 0 : 3), area.y() + 50)) << snap;
    }
}

} // namespace
