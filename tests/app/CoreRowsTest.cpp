// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreRows.h"
#include "app/CoreReadings.h"
#include "app/CoreRow.h"
#include "app/MainForm.h"
#include "app/QuickPicks.h"
#include "controls/VellCheckBox.h"
#include "log/RamLog.h"
#include "run/RunController.h"
#include "run/RunSession.h"
#include "tests/app/MainFormFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <unistd.h>

namespace {

// The main window over a fixture machine (or this one), after its late
// initialization.
class CoreRowsTest : public MainFormFixture {
protected:
    void Start(const std::string& root, int cores) { MainFormFixture::Start(cores, root); }
    TCoreRow* RowOfBox(int core) const { return qobject_cast<TCoreRow*>(Box(core)->parent()); }
    static QString Log() { return AppData->RamLog->GetAsText(); }
};

TEST_F(CoreRowsTest, RowsShowReadingsAndGreyTheProcessorsThisProgramMayNotUse) {
    const TFixtureCopy tree("vm2");
    tree.Write("sys/devices/system/cpu/present", "0-2\n"); // cpu2 is offline
    tree.Write("proc/self/status", "Cpus_allowed_list:\t0\n");
    Start(tree.RootText(), 2);

    const std::vector<TCoreRow*>& rows = Form->CoreRows()->RowWidgets();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->Box(), Box(1));
    EXPECT_EQ(rows[1]->Box(), Box(2));
    EXPECT_EQ(rows[2]->Box(), nullptr);
    EXPECT_GT(rows[2]->y(), rows[1]->y());
    EXPECT_FALSE(rows[2]->isEnabled());
    EXPECT_TRUE(rows[2]->toolTip().contains("Offline"));
    EXPECT_TRUE(Box(1)->isEnabled());
    EXPECT_FALSE(Box(2)->isEnabled());
    EXPECT_TRUE(Box(2)->toolTip().contains("outside this program's processor affinity"));

    // "Test all" leaves the greyed box alone.
    Form->btnStartAll->click();
    EXPECT_EQ(Form->edtMask->text(), "01");
    EXPECT_EQ(Suspends(1), 0);
    EXPECT_EQ(Suspends(2), 1);

    // The readings, as assistive technology reads them beside the box.
    tree.NextStat();
    Form->Session()->Refresh();
    QAccessibleInterface* readings = QAccessible::queryAccessibleInterface(RowOfBox(1)->Readings());
    ASSERT_NE(readings, nullptr);
    EXPECT_EQ(readings->role(), QAccessible::StaticText);
    EXPECT_TRUE(readings->text(QAccessible::Name).startsWith("load 100 %, 2.10 GHz, running 0:"))
        << readings->text(QAccessible::Name).toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Box(1))->text(QAccessible::Name), "Core 1");
    EXPECT_EQ(Box(1)->accessibleDescription(), readings->text(QAccessible::Name));
    EXPECT_EQ(Form->CoreRows()->MachineLabel()->text(), "Whole machine: 63 %");
    EXPECT_TRUE(Form->CoreRows()->MachineLabel()->isVisibleTo(Form.get()));
    EXPECT_TRUE(Form->grpCores->isAncestorOf(Form->CoreRows()->MachineLabel()));
}

// What the hardware reports shows on the row of its processor: a machine
// check turns it red with its kind, throttling is counted in it, the
// packages' power stands under the list and the event is in the log.
TEST_F(CoreRowsTest, TheHardwaresReportsShowOnTheirRows) {
    TFixtureCopy tree("hwerrors");
    Start(tree.RootText(), 4);
    TCoreRows& rows = *Form->CoreRows();
    EXPECT_FALSE(rows.PowerLabel()->isVisibleTo(Form.get())) << "no power known yet";

    QFile kmsg(tree.File("dev/kmsg"));
    ASSERT_TRUE(kmsg.open(QIODevice::Append));
    kmsg.write("\n0,4000,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 Bank 5: "
               "9000004000010005\n0,4001,1,-;mce: [Hardware Error]: CPU 1: Machine Check: 0 "
               "Bank 5: 9000004000010005\n");
    kmsg.close();
    tree.Write("sys/devices/system/cpu/cpu2/thermal_throttle/core_throttle_count", "23\n");
    Form->Session()->WatchHardware();

    EXPECT_EQ(RowOfBox(2)->StatusText(), "2 corrected machine checks");
    EXPECT_TRUE(RowOfBox(2)->styleSheet().contains("#f4a9a0")) << "not red";
    EXPECT_EQ(RowOfBox(3)->StatusText(), "throttled 3 times");
    EXPECT_FALSE(RowOfBox(3)->styleSheet().contains("#f4a9a0"));
    EXPECT_EQ(RowOfBox(1)->StatusText(), "");
    EXPECT_TRUE(Log().contains("Corrected machine check on cpu1, bank 5")) << Log().toStdString();
    // Energy counters that did not move: no power drawn, but power known.
    EXPECT_EQ(rows.PowerLabel()->text(), "Package 0: 0 W, Package 1: 0 W");
    EXPECT_TRUE(rows.PowerLabel()->isVisibleTo(Form.get()));
    EXPECT_TRUE(Form->grpCores->isAncestorOf(rows.PowerLabel()));
}

// Sources this user may not read are said so in the log, once.
TEST_F(CoreRowsTest, AnUnreadableHardwareLogIsSaidInTheLog) {
    const QString problem = "hardware error log not readable: No such file or directory";
    const qsizetype before = Log().count(problem);
    Start(FixturePath("vm2").toStdString(), 2);
    Form->Session()->WatchHardware();
    EXPECT_EQ(Log().count(problem), before + 1) << Log().toStdString();
}

// The desktop fixture reads 64.25 °C on cpu0: above a limit of 60 its box
// is cleared as soon as a reading of its test comes, the row says why and
// the log has it; cpu4, on the other die, reads 58 °C and runs on.
TEST_F(CoreRowsTest, TheTemperatureLimitStopsTheHotProcessorOnly) {
    const TFixtureCopy tree("desktop16");
    Start(tree.RootText(), 16);
    RTestOptions limited = Form->Tests()->Options();
    limited.MaxTempC = 60;
    Form->Session()->SetOptions(limited);
    Box(1)->click();
    Box(5)->click();
    // The hottest reading of a test comes with the first full sample after it began.
    for (int i = 0; i < 40 && Box(1)->isChecked(); ++i) {
        QThread::msleep(50);
        Form->Session()->Refresh();
        Form->Tests()->Poll();
    }
    EXPECT_FALSE(Box(1)->isChecked());
    EXPECT_EQ(RowOfBox(1)->StatusText(), "stopped at 64 \u00b0C");
    EXPECT_TRUE(
        Log().contains("Core 1 (cpu0) stopped at 64 \u00b0C, above the limit of 60 \u00b0C"))
        << Log().toStdString();
    EXPECT_TRUE(Box(5)->isChecked());
    // The row's hint tells what the run engine read of its test.
    Form->Session()->Refresh();
    EXPECT_TRUE(RowOfBox(5)->toolTip().contains(
        "Since the test began: clock 4.00 GHz to 4.00 GHz, hottest 58 \u00b0C."))
        << RowOfBox(5)->toolTip().toStdString();
    Box(1)->click(); // ticked again: the reason goes
    EXPECT_EQ(RowOfBox(1)->StatusText(), "");
    Box(1)->click();
    Box(5)->click();
}

TEST_F(CoreRowsTest, QuickPicksTickTheBoxesAsAUserWould) {
    const TFixtureCopy tree("hybrid20");
    Start(tree.RootText(), 20);
    TQuickPicks* picks = Form->QuickPicks();

    picks->Action(TQuickPick::qpPerformance)->trigger();
    EXPECT_EQ(Form->edtMask->text(), "00000000111111111111");
    for (int core = 1; core <= 20; ++core)
        EXPECT_EQ(Suspends(core), core <= 12 ? 0 : 1) << core;
    picks->Action(TQuickPick::qpOnePerCore)->trigger();
    EXPECT_EQ(Form->edtMask->text(), "11111111010101010101");
    EXPECT_EQ(Suspends(2), 1);
    picks->Action(TQuickPick::qpInvert)->trigger();
    EXPECT_EQ(Form->edtMask->text(), "00000000101010101010");
    picks->Action(TQuickPick::qpNone)->trigger();
    EXPECT_EQ(Form->edtMask->text(), "00000000000000000000");
    for (int core = 1; core <= 20; ++core)
        EXPECT_EQ(Suspends(core), 1) << core;

    // The menu opens from the keyboard's menu key on a box and from the keys.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(Box(3), &menuKey);
    EXPECT_TRUE(picks->Menu()->isVisible());
    picks->Menu()->hide();
    EXPECT_EQ(picks->Action(TQuickPick::qpAll)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_TRUE(Form->grpCores->actions().contains(picks->Action(TQuickPick::qpAll)));
}

TEST_F(CoreRowsTest, KindPicksDoNothingWithoutCoresOfThatKind) {
    const TFixtureCopy tree("vm2");
    Start(tree.RootText(), 2);
    Box(1)->click();
    Form->QuickPicks()->Action(TQuickPick::qpEfficiency)->trigger();
    EXPECT_EQ(Form->edtMask->text(), "01");
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(Box(1), &menuKey);
    EXPECT_FALSE(Form->QuickPicks()->Action(TQuickPick::qpEfficiency)->isEnabled());
    EXPECT_TRUE(Form->QuickPicks()->Action(TQuickPick::qpAll)->isEnabled());
    Form->QuickPicks()->Menu()->hide();
}

TEST_F(CoreRowsTest, AProcessorGoingOfflineWhileTestedHasItsWorkerStoppedWithAWarning) {
    const TFixtureCopy tree("vm2");
    Start(tree.RootText(), 2);
    Box(1)->click();
    Box(2)->click();
    ASSERT_EQ(Suspends(2), 0);

    tree.Write("sys/devices/system/cpu/online", "0\n");
    Form->Session()->Refresh();
    EXPECT_FALSE(Box(2)->isChecked());
    EXPECT_FALSE(Box(2)->isEnabled());
    EXPECT_EQ(Suspends(2), 1);
    EXPECT_EQ(Form->edtMask->text(), "01");
    EXPECT_TRUE(Log().contains("Core 2 (cpu1) went offline while under test: its test was "
                               "stopped."));
    EXPECT_TRUE(Box(1)->isChecked());
    EXPECT_EQ(Suspends(1), 0);
    EXPECT_TRUE(Boxes.Boxes.isEmpty()) << "no box pops up for it";

    // Back online: tickable again, its worker pinned anew.
    tree.Write("sys/devices/system/cpu/online", "0-1\n");
    Form->Session()->Refresh();
    EXPECT_TRUE(Box(2)->isEnabled());
}

// The system really refuses the pin of a box beyond its processors.
TEST_F(CoreRowsTest, ARefusedPinIsShownInTheRowAndLogged) {
    const int online = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    Start("/", online + 1);
    EXPECT_EQ(Form->Workers().PinRefused(), std::vector<int>{online + 1});
    const RCoreRowView* row = Form->Session()->Monitor().RowOf(online + 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->StateText, "not pinned");
    EXPECT_TRUE(Box(online + 1)->toolTip().contains("refused to pin"));
    EXPECT_TRUE(
        Log().contains(QString("Core %1: the system refused to pin its worker").arg(online + 1)));
    EXPECT_EQ(Form->Session()->Monitor().RowOf(1)->StateText, "");
}

// A real restricted affinity, set in a child process before the window starts.
// The child leaves with _Exit: the font library's caches are not ours to free.
QString WindowUnderAffinityOfProcessorZero() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return "sched_setaffinity failed";
    TestAppData();
    FakeMessageBoxes boxes;
    TMainForm::CoreCountSource = [] { return 2; };
    TMainForm::RandomDraw = [] { return 0; };
    TMainForm form;
    DeliverLateInit(form);
    const std::vector<TVellCheckBox*> b = form.CoreBoxes();
    if (b.size() != 2 || !b[0]->isEnabled() || b[1]->isEnabled())
        return "Core 2 is not greyed";
    form.btnStartAll->click();
    if (form.edtMask->text() != "01")
        return "Test all gave " + form.edtMask->text();
    return form.Workers().Threads()[1]->SuspendCount() == 1 ? QString() : "worker 2 runs";
}

TEST(CoreRowsRealAffinity, ProcessorsOutsideTheAffinityAreGreyedAndNeverTicked) {
    if (sysconf(_SC_NPROCESSORS_ONLN) < 2)
        GTEST_SKIP() << "needs two processors";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString failure = WindowUnderAffinityOfProcessorZero();
            std::fputs(qPrintable(failure), stderr);
            std::_Exit(failure.isEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
