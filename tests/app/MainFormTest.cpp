// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/CoreRow.h"
#include "app/CoreRows.h"
#include "app/GraphsForm.h"
#include "app/RunOptionsPanel.h"
#include "controls/InternetLabel.h"
#include "controls/VellCheckBox.h"
#include "platform/EPlatformError.h"
#include "platform/XdgAutoStart.h"
#include "run/RunSession.h"
#include "tests/app/MainFormFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A main window that has been through its late initialization with a chosen
// processor count.
class MainFormTest : public MainFormFixture {};

} // namespace

// The processor count comes from the replaceable CoreCountSource, so the expected four boxes do
// not depend on the machine. Building the window neither shows it nor makes boxes; both come with
// the late initialization, which is why the same two things are checked before and after
// DeliverLateInit().
TEST_F(MainFormTest, ShowsOneClearedBoxPerProcessorTopToBottomAfterLateInit) {
    TMainForm::CoreCountSource = [] { return 4; };
    Form = std::make_unique<TMainForm>();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Form->CoreBoxes().empty());
    DeliverLateInit();

    EXPECT_TRUE(Form->isVisible());
    ASSERT_EQ(Form->CoreBoxes().size(), 4u);
    // Starts at -1 so that a first box at the very top, y = 0, would still count as below it. The
    // comparison is strict: two boxes at the same height fail.
    int lastTop = -1;
    for (int core = 1; core <= 4; ++core) {
        EXPECT_EQ(Box(core)->text(), "Core " + QString::number(core));
        EXPECT_FALSE(Box(core)->isChecked());
        // Positions are compared in the window's coordinates, because a widget's own y() is
        // relative to its direct parent and says nothing about the order of boxes with different
        // parents.
        const int top = Box(core)->mapTo(Form.get(), QPoint()).y();
        EXPECT_GT(top, lastTop);
        lastTop = top;
        // A suspend count of 1 is the idle state of a worker whose box is clear; 0 means it runs.
        EXPECT_EQ(Suspends(core), 1);
    }
    EXPECT_EQ(Form->lblHomePage->toolTip(), TMainForm::HomePage());
    EXPECT_FALSE(qApp->styleSheet().isEmpty()) << "the visual style was not applied";
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(MainFormTest, TickingAndClearingABoxRunsAndSuspendsItsWorker) {
    Start(4);
    Box(3)->click();
    // The mask has one digit per box with core 1 at the right, so core 3 of 4 gives "0100".
    EXPECT_EQ(Form->edtMask->text(), "0100");
    EXPECT_EQ(Suspends(3), 0);
    EXPECT_EQ(Suspends(1), 1);
    Box(3)->click();
    EXPECT_EQ(Form->edtMask->text(), "0000");
    EXPECT_EQ(Suspends(3), 1);
}

// The graphs open with the ticked boxes' lines and are fed by every refresh.
TEST_F(MainFormTest, GraphsShowTheTickedBoxesAndFollowTheRefreshes) {
    Start(3);
    Box(2)->click();
    Form->btnGraphs->click();
    ASSERT_NE(Form->Graphs(), nullptr);
    EXPECT_TRUE(Form->Graphs()->isVisible());
    QStringList shown;
    for (int row = 0; row < Form->Graphs()->lstCores->count(); ++row)
        if (Form->Graphs()->lstCores->item(row)->checkState() == Qt::Checked)
            shown << Form->Graphs()->lstCores->item(row)->text();
    EXPECT_EQ(shown, QStringList({"Core 2"}));
    // The count is taken just before the refresh, so the check holds however many frames the start
    // has already recorded.
    const std::size_t before = Form->History().Frames();
    Form->Session()->Refresh();
    EXPECT_EQ(Form->History().Frames(), before + 1);
    Box(2)->click();
}

// One box is ticked beforehand to show that "Test all" sets boxes rather than toggling them: a
// toggle would clear core 2 and give "1101" instead of "1111".
TEST_F(MainFormTest, TestAllRunsOnlyTheClearedBoxes) {
    Start(4);
    Box(2)->click();
    Form->btnStartAll->click();
    EXPECT_EQ(Form->edtMask->text(), "1111");
    for (int core = 1; core <= 4; ++core)
        EXPECT_EQ(Suspends(core), 0) << core;
    Form->btnStopAll->click();
    EXPECT_EQ(Form->edtMask->text(), "0000");
    for (int core = 1; core <= 4; ++core)
        EXPECT_EQ(Suspends(core), 1) << core;
}

// Suspends add up, so the count tells a worker suspended once from one suspended twice. The
// workers begin at 1, and "Stop all tests" must pass over clear boxes, or each count here would
// become 2.
TEST_F(MainFormTest, StopAllWithNothingTickedSuspendsNothing) {
    Start(3);
    Form->btnStopAll->click();
    for (int core = 1; core <= 3; ++core)
        EXPECT_EQ(Suspends(core), 1) << "suspended twice: " << core;
}

TEST_F(MainFormTest, ProcessorOutOfRangeShowsWrongCpuCore) {
    Start(2);
    // Cores are numbered from 1, so with two processors 0 and 3 are the nearest numbers outside
    // the range on either side.
    for (const quint16 core : {quint16{0}, quint16{3}}) {
        // Emptied in each round so that the size of 1 below counts this round's box alone.
        Boxes.Boxes.clear();
        Form->RunThread(core, true);
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        EXPECT_EQ(Boxes.LastText(), "Wrong CPU core!");
        EXPECT_EQ(Boxes.Boxes[0].Caption, "Pyrolane - Error");
    }
    // A refused number must not reach a worker: both are still suspended exactly once.
    EXPECT_EQ(Suspends(1), 1);
    EXPECT_EQ(Suspends(2), 1);
}

TEST_F(MainFormTest, FailingProcessorCountLeavesAnEmptyGroupAndIdleButtons) {
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit a source of an int.
    TMainForm::CoreCountSource = []() -> int { throw EPlatformError("no processors"); };
    Form = std::make_unique<TMainForm>();
    DeliverLateInit();
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    EXPECT_EQ(Boxes.LastText(), "Cannot get CPU count info!");
    EXPECT_EQ(Boxes.Boxes[0].Caption, "Pyrolane - Warning");
    EXPECT_EQ(Form->CoreCount(), 0);
    EXPECT_TRUE(Form->CoreBoxes().empty());
    // With no boxes and no workers both buttons must do nothing; the box count is checked again at
    // the end to show that the clicks brought up no further message.
    Form->btnStartAll->click();
    Form->btnStopAll->click();
    EXPECT_TRUE(Form->Workers().Threads().empty());
    EXPECT_EQ(Boxes.Boxes.size(), 1);
}

// Ending has to cope with a worker that runs, one suspended after running and two that were never
// resumed. A worker that could not be ended would show as a test that does not return, not as a
// failed check.
TEST_F(MainFormTest, ClosingWithWorkersInEveryStateEndsWithoutHanging) {
    Start(4);
    Box(1)->click(); // running
    Box(2)->click();
    Box(2)->click(); // suspended; 3 and 4 never ran
    Form->close();
    // The title is read between close() and reset(), as the window object outlives its closing and
    // goes only with the reset.
    EXPECT_EQ(Form->windowTitle(), "Stopping tests...");
    Form.reset();
    EXPECT_TRUE(Launches.Calls.isEmpty());
}

TEST_F(MainFormTest, OneDrawInFiftyVisitsTheSimilarToolsPage) {
    // Of these draws only 1 makes the visit. 0 and 49 are the ends of a range of fifty values and
    // must not.
    for (const int draw : {0, 1, 49}) {
        Launches.Calls.clear();
        // The draw is captured by value because the function is kept outside this pass of the
        // loop. It is set before the window is built, so it is in place whenever the window asks
        // for it.
        TMainForm::RandomDraw = [draw] { return draw; };
        Start(1);
        // The launches are looked at only once the window is destroyed, so a visit made at any
        // point of its ending is counted.
        Form.reset();
        if (draw == 1) {
            ASSERT_EQ(Launches.Calls.size(), 1) << draw;
            EXPECT_EQ(Launches.Calls[0].Opened, TMainForm::HomePage());
        } else {
            EXPECT_TRUE(Launches.Calls.isEmpty()) << draw;
        }
    }
}

// A closing asked by a termination signal or the session's end saves as any other but makes no
// visit, even on the draw that would: nobody is there to see the page, or to answer the box that
// says it could not be opened, and that box would keep the program from its end.
TEST_F(MainFormTest, AnUnattendedClosingMakesNoVisit) {
    // The draw that does make the visit in an ordinary closing, so an empty list of launches below
    // is due to the unattended closing and not to chance.
    TMainForm::RandomDraw = [] { return 1; };
    Launches.Result = 31; // no browser to open the page with
    Start(1);
    Form->CloseUnattended();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->windowTitle(), "Stopping tests...");
    // Both lists are checked after the destruction too, since a visit or its error box could
    // otherwise still come from there.
    Form.reset();
    EXPECT_TRUE(Launches.Calls.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.isEmpty()) << Boxes.LastText().toStdString();
}

TEST_F(MainFormTest, NewInstanceStartsThisProgramAndFailuresAreShown) {
    Start(1);
    Form->btnNew->click();
    ASSERT_EQ(Launches.Calls.size(), 1);
    // The path is that of the running executable, which here is the test program itself.
    EXPECT_EQ(Launches.Calls[0].Program, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(Launches.Calls[0].Args.isEmpty());

    // The launch result is a code that the window turns into words: 5 is shown as the denied
    // access below.
    Launches.Result = 5;
    Form->btnNew->click();
    EXPECT_EQ(Boxes.LastText(), "The operating system denied access! Do you have admin rights?");
}

// The designed window plus the width of the processor readings, which the
// processor group takes; the controls beside it keep to the right edge.
constexpr int Readings = 336;

TEST_F(MainFormTest, LayoutFollowsTheDesign) {
    Start(2);
    // The test options, between the processor group and the logo, as tall as
    // their lines need at the window's font.
    const int Panel = Form->pnlRunOptions->sizeHint().height();
    EXPECT_EQ(Form->size(), QSize(284 + Readings, 519 + Panel));
    // Readings is added to the x of the right-hand controls and to the width of those that span
    // the window. Panel moves only the logo, whose bottom edge, 436 + Panel + 83, is the window's
    // height of 519 + Panel.
    const struct {
        QWidget* Control;
        QRect Bounds;
        QString Caption;
        QString Hint;
    } design[] = {
        {Form->lblHomePage, {3, 3, 278 + Readings, 22}, "Similar tools", TMainForm::HomePage()},
        {Form->grpCores,
         {3, 31, 110 + Readings, 402},
         "Stress core:",
         "Check a box to test its coresponding core. Uncheck to stop the test for that core."},
        {Form->btnStartAll, {139 + Readings, 119, 114, 28}, "Test all", ""},
        {Form->btnStopAll, {139 + Readings, 150, 114, 28}, "Stop all tests", ""},
        {Form->btnLog, {139 + Readings, 196, 114, 28}, "Log", "Show the log"},
        {Form->btnGraphs, {139 + Readings, 227, 114, 28}, "Graphs", "Show the readings over time"},
        {Form->btnSaveReport,
         {139 + Readings, 258, 114, 28},
         "Save report\u2026",
         "Save the last run's report as one web page to mail or print"},
        {Form->btnOpenReport,
         {139 + Readings, 289, 114, 28},
         "Open report\u2026",
         "Show the summary, log and graphs of a report of pyrolane-run"},
        {Form->chkStartAtLogOn,
         {139 + Readings, 320, 114, 22},
         "Start at log-on",
         "Start this program when you log on to the desktop"},
        {Form->btnNew,
         {139 + Readings, 348, 114, 31},
         "New instance",
         "Start an instance of itself"},
        {Form->btnTaskMgr, {139 + Readings, 382, 114, 31}, "Task Manager", "Run Task Manager"},
        {Form->Logo,
         {0, 436 + Panel, 284 + Readings, 83},
         "",
         "OS supported: Linux, with Qt " QT_VERSION_STR " or a later Qt 6"},
    };
    for (const auto& d : design) {
        EXPECT_EQ(d.Control->geometry(), d.Bounds) << d.Caption.toStdString();
        EXPECT_EQ(d.Control->toolTip(), d.Hint) << d.Caption.toStdString();
        // Reading the caption as a property lets one line serve labels, buttons and check boxes. A
        // group box has no "text" property, only a title, so it is asked separately; the logo
        // holds a picture and gives an empty text.
        QString caption = d.Control->property("text").toString();
        if (auto* group = qobject_cast<QGroupBox*>(d.Control))
            caption = group->title();
        EXPECT_EQ(caption, d.Caption);
    }
    // isVisibleTo() tells whether the control itself is hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(Form->edtMask->isVisibleTo(Form.get()));
    EXPECT_EQ(Form->lblMask->text(), "Core(s) to test");
    EXPECT_FALSE(Form->Logo->pixmap().isNull()) << "the logo did not decode";
    // The picture keeps its designed 284 pixels although its label is Readings wider: it is not
    // stretched.
    EXPECT_EQ(Form->Logo->pixmap().size(), QSize(284, 83));

    // Assistive technology sees each control under its caption.
    for (QWidget* control : std::initializer_list<QWidget*>{
             Box(1), Box(2), Form->btnStartAll, Form->btnStopAll, Form->btnLog, Form->btnGraphs,
             Form->chkStartAtLogOn, Form->btnNew, Form->btnTaskMgr, Form->lblHomePage}) {
        // Qt keeps the interface in its own cache, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), control->property("text").toString());
    }

    // Keyboard order: the processor boxes, then the buttons.
    QWidget* order[] = {Box(1),
                        Box(2),
                        Form->btnStartAll,
                        Form->btnStopAll,
                        Form->btnLog,
                        Form->btnGraphs,
                        Form->btnSaveReport,
                        Form->btnOpenReport,
                        Form->chkStartAtLogOn,
                        Form->btnNew,
                        Form->btnTaskMgr};
    // Eleven controls make ten neighbouring pairs, hence the bound of i + 1.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // The focus chain holds every widget of the window, so those that take no focus or are
        // hidden are stepped over. The chain is a ring and order[i] itself can take the focus, so
        // the search ends there at the latest.
        while (next && (next->focusPolicy() == Qt::NoFocus || !next->isVisibleTo(Form.get())))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << i;
    }
}

TEST_F(MainFormTest, ButtonsAnchoredRightAndBottomFollowAResize) {
    Start(1);
    const int Panel = Form->pnlRunOptions->sizeHint().height();
    // 100 pixels more each way than the designed size. "Test all" moves right only, from 139 to
    // 239; "New instance" also moves down, from 348 to 448. The logo moves down and widens, and
    // the processor group grows in both directions.
    Form->resize(384 + Readings, 619 + Panel);
    EXPECT_EQ(Form->btnStartAll->geometry(), QRect(239 + Readings, 119, 114, 28));
    EXPECT_EQ(Form->btnNew->geometry(), QRect(239 + Readings, 448, 114, 31));
    EXPECT_EQ(Form->Logo->geometry(), QRect(0, 536 + Panel, 384 + Readings, 83));
    EXPECT_EQ(Form->grpCores->size(), QSize(210 + Readings, 502));
    // Smaller than the controls need: the window keeps what they need, and the
    // processor list stays as wide as its rows.
    Form->resize(284, 519);
    EXPECT_EQ(Form->size(), Form->minimumSize());
    const QWidget* row = Form->CoreRows()->RowOf(1);
    EXPECT_GE(row->width(), row->minimumSizeHint().width());
}

TEST_F(MainFormTest, ManyProcessorsScrollInsideTheGroup) {
    Start(64);
    ASSERT_EQ(Form->CoreBoxes().size(), 64u);
    // The same height as with two processors: further rows must not stretch the group.
    EXPECT_EQ(Form->grpCores->height(), 402);
    EXPECT_EQ(Form->Workers().Threads().size(), 64u);
}

// "Start at log-on" shows the AutoStartUp setting as loaded and changes it, and
// the log-on entry with it, at once; the window itself writes no entry at start.
TEST_F(MainFormTest, StartAtLogOnShowsAndChangesTheSetting) {
    const QString entry = TXdgAutoStart().EntryFileName(TAppData::AppShortName());
    // An entry left from before would make the checks below blame the window for a file it did not
    // write.
    QFile::remove(entry);
    const bool kept = AppData->AutoStartUp;
    // The order matters: the last pass leaves the setting off and the box clear, so the click
    // after the loop turns both on.
    for (const bool stored : {true, false}) {
        AppData->AutoStartUp = stored;
        Start(1);
        EXPECT_EQ(Form->chkStartAtLogOn->isChecked(), stored);
        EXPECT_FALSE(QFile::exists(entry)) << "no entry written by showing the setting";
    }

    Form->chkStartAtLogOn->click();
    EXPECT_TRUE(AppData->AutoStartUp);
    EXPECT_TRUE(ReadBytes(entry).contains(
        ("Exec=" + TXdgAutoStart::ExecValue(QCoreApplication::applicationFilePath())).toUtf8()));
    // Unlike click(), setChecked() emits toggled but not clicked, so this passes only if the
    // window follows the state of the box.
    Form->chkStartAtLogOn->setChecked(false);
    EXPECT_FALSE(AppData->AutoStartUp);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());

    // An entry that cannot be written is said; the setting stays as the user chose.
    const QString folder = TXdgAutoStart::DefaultFolder().chopped(1);
    // The folder has to go before a file can take its name. With a plain file in that place no
    // entry can be created below it, which makes the writing fail.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(WriteBytes(folder, "a file where the folder goes"));
    Form->chkStartAtLogOn->click();
    EXPECT_TRUE(AppData->AutoStartUp);
    EXPECT_EQ(Boxes.LastText(), "Cannot add the entry that starts this program at log-on.");
    // Removes the blocking file so that the folder can be made again, then the shared setting gets
    // back the value it had before this test.
    QFile::remove(folder);
    AppData->AutoStartUp = kept;
}
