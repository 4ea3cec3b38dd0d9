// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/main/TestAppData.h"

#include "frame/frmRamLog.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogVerbFilter.h"
#include "settings/IniFileEx.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The application object with a log window factory, as the program sets it up.
class frmRamLog : public ::testing::Test {
protected:
    // Each test starts from an empty log, with the error switch on and a factory that can build
    // the window. The tests change the switch and fill the log, and both belong to the application
    // object, not to the fixture, so they are set again here.
    void SetUp() override {
        TestAppData();
        TAppData::Initializing = false;
        AppData->LogClear();
        AppData->SetShowLogOnError(true);
        AppData->SetLogWindowFactory(&TfrmRamLog::CreateAttached);
    }
    // The window is deleted directly, not closed, so no deferred delete is left pending. Where a
    // test closed its window or never opened one, LogWindow() is null and the delete does nothing.
    void TearDown() override {
        delete AppData->LogWindow();
        AppData->SetLogWindowFactory(nullptr);
        // The hook is static and a test's lambda captures its local list by reference. Left in
        // place, it would let a copy in a later test write to a variable that no longer exists.
        TLogGrid::ClipboardAttempt = TLogGrid::SetClipboardText;
    }

    // The cast gives null both when there is no window and when the window is of another class, so
    // tests compare with nullptr before they use the result.
    TfrmRamLog* Window() const { return qobject_cast<TfrmRamLog*>(AppData->LogWindow()); }
    // Lets the pending events run after the request, so that showing and layout are done before a
    // test looks at the window. While a window is open, a further call returns that same window.
    TfrmRamLog* Open() const {
        AppData->PopUpLogWindow();
        QApplication::processEvents();
        return Window();
    }

    // Records the message boxes that would otherwise stop the test. As a member it exists before
    // SetUp() and until after TearDown(), so boxes raised there are caught too.
    FakeMessageBoxes Boxes;
};

TEST_F(frmRamLog, IsLaidOutAsDesigned) {
    TfrmRamLog Form;
    EXPECT_EQ(Form.windowTitle(), "Log");
    EXPECT_EQ(Form.size(), QSize(604, 513));
    EXPECT_EQ(Form.objectName(), "frmRamLog");
    EXPECT_FALSE(Form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowMaximizeButtonHint);
    Form.show();
    QApplication::processEvents();

    // The bottom bar, left to right.
    const std::vector<QWidget*> Bar = {Form.chkShowDate, Form.chkShowTime, Form.chkLogOnError,
                                       Form.trkLogVerb, Form.btnClear};
    // Each widget is compared with its right-hand neighbour: five widgets give four comparisons.
    // The strict comparison also rules out overlap.
    for (size_t I = 0; I + 1 < Bar.size(); ++I)
        EXPECT_LT(Bar[I]->geometry().right(), Bar[I + 1]->geometry().left()) << I;
    EXPECT_EQ(Form.chkShowDate->text(), "Show date");
    EXPECT_EQ(Form.chkShowTime->text(), "Show time");
    EXPECT_EQ(Form.chkLogOnError->text(), "Show log on error");
    EXPECT_TRUE(Form.chkLogOnError->isChecked());
    EXPECT_EQ(Form.chkLogOnError->toolTip(),
              "Show this Log window when it displays error or warning messages.");
    EXPECT_EQ(Form.btnClear->text(), "Clear");
    EXPECT_EQ(Form.btnClear->toolTip(), "Clear log");
    EXPECT_EQ(Form.btnClear->size(), QSize(68, 29));
    EXPECT_EQ(Form.pnlBottom->height(), 31);
    // QRect::right() is left + width - 1, so in a form 604 wide the last pixel column is 603 and
    // the button's right edge lies at 604 - 1 - 3 = 600.
    EXPECT_EQ(Form.btnClear->geometry().right(), Form.width() - 1 - 3) << "at the right edge";
    EXPECT_LT(Form.Log->geometry().bottom(), Form.pnlBottom->geometry().top());

    // The filter wins over the grid's stored level.
    EXPECT_EQ(Form.Log->Verbosity(), lvInfos);
    EXPECT_EQ(Form.trkLogVerb->VerboLabel->text(), "Log verbosity: Info");
    EXPECT_EQ(Form.trkLogVerb->Log(), Form.Log);

    const QList<QAction*> Items = Form.PopupMenu->actions();
    // Five commands and the separator, which is an action as well. The lines below index up to 5,
    // so a wrong count has to end the test here.
    ASSERT_EQ(Items.size(), 6);
    EXPECT_EQ(Items[0]->text(), "Copy line");
    EXPECT_EQ(Items[1]->text(), "Copy all (filtered)");
    EXPECT_FALSE(Items[1]->isEnabled());
    EXPECT_EQ(Items[2]->text(), "Copy all (unfiltered)");
    EXPECT_EQ(Items[2]->toolTip(), "Returns all lines, even if a filter is applied.");
    EXPECT_TRUE(Items[3]->isSeparator());
    EXPECT_EQ(Items[4], Form.mnuSaveRtf);
    // The escape is the single ellipsis character; three full stops would not match.
    EXPECT_EQ(Items[4]->text(), "Save as RTF\u2026");
    EXPECT_EQ(Items[5], Form.mnuOpenLog);
    EXPECT_EQ(Items[5]->text(), "Open log file\u2026");

    // Keyboard order of the bar, then the grid.
    const std::vector<QWidget*> Order = {
        Form.chkLogOnError, Form.btnClear,    Form.trkLogVerb->TrackBar(),
        Form.chkShowTime,   Form.chkShowDate, Form.Log};
    for (size_t I = 0; I + 1 < Order.size(); ++I) {
        QWidget* Next = Order[I]->nextInFocusChain();
        // The focus chain also holds widgets that the keyboard skips, such as labels and panels,
        // so the walk goes on to the next one with a focus policy. The chain is a ring, so it
        // comes round to a focusable widget and the loop ends.
        while (Next && Next->focusPolicy() == Qt::NoFocus)
            Next = Next->nextInFocusChain();
        EXPECT_EQ(Next, Order[I + 1]) << I;
    }
}

TEST_F(frmRamLog, OpensAttachedToTheApplicationsLogAndDetachesOnClosing) {
    // Logged before the window exists, to show that a window picks up the lines the log already
    // holds when it attaches.
    AppData->LogInfo("before");
    TfrmRamLog* Form = Open();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Log->RamLog(), AppData->RamLog.get());
    EXPECT_EQ(AppData->RamLog->LogObserver(), Form->Log);
    // Cells() takes the column first and then the row. Row 0 is the header, so the first log line
    // is in row 1.
    EXPECT_EQ(Form->Log->Cells(0, 1), "before");
    AppData->LogInfo("after");
    // The header and the two lines "before" and "after" make three rows. No explicit refresh is
    // needed, since the grid observes the log.
    EXPECT_EQ(Form->Log->RowCount(), 3);
    EXPECT_EQ(Open(), Form) << "one window";

    // Gives the window a position that can be recognised when it is read back from the settings
    // and from the next window.
    Form->move(120, 130);
    Form->close();
    // From here on Form points to a deleted window, so the checks ask AppData and a newly opened
    // window instead.
    QApplication::processEvents(); // the deferred delete
    EXPECT_EQ(AppData->LogWindow(), nullptr);
    EXPECT_NE(AppData->RamLog->LogObserver(), nullptr) << "the opener stands in again";
    AppData->LogInfo("nobody shows this");

    // The next window comes back where this one was left.
    const QByteArray Ini =
        TIniFileEx("frmRamLog", TAppData::IniFile()).Read("Left", QString()).toUtf8();
    // A missing key would have given the empty default, so a placement that was not stored fails
    // here.
    EXPECT_EQ(Ini, "120");
    EXPECT_EQ(Open()->pos(), QPoint(120, 130));
}

// The switch is tried from both sides: set through AppData it decides whether a message opens the
// window, and clicked in the window it is written back to AppData and to the log.
TEST_F(frmRamLog, AnErrorOpensTheWindowOnlyWithShowLogOnError) {
    AppData->SetShowLogOnError(false);
    AppData->LogError("quiet");
    EXPECT_EQ(Window(), nullptr);
    AppData->LogInfo("an info never opens it");
    EXPECT_EQ(Window(), nullptr);

    AppData->SetShowLogOnError(true);
    AppData->LogWarn("loud");
    // The lines below dereference Window(), so without a window the test has to end here.
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Window()->chkLogOnError->isChecked());

    // Unticked in the window, the application keeps the choice.
    Window()->chkLogOnError->click();
    // The choice is held in two places, the application's setting and the log's own ShowOnError.
    // Both must follow the box, or the two would disagree about the next error.
    EXPECT_FALSE(AppData->ShowLogOnError());
    EXPECT_FALSE(AppData->RamLog->ShowOnError);
    // Hiding keeps the window object, where closing would delete it. The next error therefore has
    // a window it could bring up, and that window must stay hidden.
    Window()->hide();
    AppData->LogError("again");
    EXPECT_FALSE(Window()->isVisible());
}

// Works through the widgets and menu actions and not through the grid's methods, so the connection
// between each control and its handler is tested as well.
TEST_F(frmRamLog, HandlersDoWhatTheirCaptionsSay) {
    TfrmRamLog* Form = Open();
    // This line is below the window's Info level, so the grid hides it while the log keeps it.
    // That tells a copy of all lines from a copy of the shown ones.
    AppData->LogVerb("hidden at Info");
    AppData->LogInfo("shown");
    QStringList Copied;
    // Collects the text in place of a write to the system clipboard. Returning true reports
    // success, so each copy makes one attempt and adds one entry to the list.
    TLogGrid::ClipboardAttempt = [&](const QString& Text) {
        Copied.append(Text);
        return true;
    };

    Form->chkShowTime->click();
    EXPECT_TRUE(Form->Log->ShowTime());
    Form->chkShowDate->click();
    EXPECT_TRUE(Form->Log->ShowDate());
    // Time and date share one column beside the message, so switching on both still gives two
    // columns, not three.
    EXPECT_EQ(Form->Log->ColCount(), 2);

    Form->mnuCopyAll->trigger();
    // The hidden line is included, and the lines are joined by CR LF with none after the last.
    EXPECT_EQ(Copied.last(), "hidden at Info\r\nshown");
    Form->mnuCopy->trigger(); // no current line: nothing copied, no error
    EXPECT_EQ(Copied.size(), 1);
    // The view takes in new rows with a delay, so a single pass over the events might come too
    // early. Five passes with pauses of 20 ms give it about 100 ms; selectRow() below needs the
    // row to be there.
    for (int I = 0; I < 5; ++I, QThread::msleep(20))
        QApplication::processEvents(); // the new rows reach the view
    // View rows leave out both the header and the filtered lines. View row 0 is therefore "shown",
    // although it is the second line of the log.
    Form->Log->selectRow(0);
    Form->mnuCopy->trigger();
    EXPECT_EQ(Copied.last(), "shown");

    // The button empties the application's log itself, not just the display, and the grid falls
    // back to its header row.
    Form->btnClear->click();
    EXPECT_EQ(AppData->RamLog->Lines->Count(), 0);
    EXPECT_EQ(Form->Log->RowCount(), 1);
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

// Ticked or cleared by assistive technology's Toggle action or from code, a box takes effect
// as a click does.
TEST_F(frmRamLog, BoxesTakeEffectHoweverTheyAreToggled) {
    TfrmRamLog* Form = Open();
    AppData->LogInfo("m");
    // The line carries the time of the test run, so the check looks for the current year and does
    // not depend on the order of day and month.
    const QString Year = QString::number(QDate::currentDate().year());
    // A failed ASSERT leaves only the lambda and not the test. The caller therefore checks the
    // box's state again after each Toggle().
    const auto Toggle = [](QCheckBox* Box) {
        QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Box);
        ASSERT_NE(Accessible, nullptr);
        ASSERT_NE(Accessible->actionInterface(), nullptr);
        Accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };

    Toggle(Form->chkShowDate);
    ASSERT_TRUE(Form->chkShowDate->isChecked());
    EXPECT_TRUE(Form->Log->ShowDate());
    EXPECT_EQ(Form->Log->ColCount(), 2);
    // With the date shown, column 0 holds the date and the message moves to column 1.
    EXPECT_TRUE(Form->Log->Cells(0, 1).contains(Year)) << Form->Log->Cells(0, 1).toStdString();
    // setChecked() emits toggled() but not clicked(), so the grid follows only if the handler
    // listens to the change of state.
    Form->chkShowDate->setChecked(false);
    EXPECT_FALSE(Form->Log->ShowDate());
    Form->chkShowTime->setChecked(true);
    EXPECT_TRUE(Form->Log->ShowTime());

    Toggle(Form->chkLogOnError);
    ASSERT_FALSE(Form->chkLogOnError->isChecked());
    EXPECT_FALSE(AppData->ShowLogOnError()) << "the settings keep what the box shows";
    EXPECT_FALSE(AppData->RamLog->ShowOnError);
    Form->chkLogOnError->setChecked(true);
    EXPECT_TRUE(AppData->ShowLogOnError());
}

// The window's menu saves the log as RTF where the user chose, through the application's file
// prompts; a save that fails says why.
TEST_F(frmRamLog, SavesAsRtf) {
    // Answers the file prompts while it lives. NextAnswer is the path the next prompt returns, and
    // FileRequests keeps what each prompt asked for.
    FakeFileDialogs Dialogs;
    QTemporaryDir Folder;
    TfrmRamLog* Form = Open();
    AppData->LogInfo("kept as RTF");
    AppData->LogError("and in red");

    const QString Chosen = Folder.filePath("chosen.rtf");
    // Has to be set before the trigger, because the action runs its prompt and the save before
    // trigger() returns.
    Dialogs.NextAnswer = Chosen;
    Form->mnuSaveRtf->trigger();
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    EXPECT_TRUE(Dialogs.FileRequests[0].SaveDialog);
    EXPECT_EQ(Dialogs.FileRequests[0].DefaultExt, "rtf");
    EXPECT_EQ(Dialogs.FileRequests[0].Filter, "Rich Text Format (*.rtf)|*.rtf|All files (*.*)|*.*");
    // The same grid exported directly is the reference, so this test needs no RTF text of its own.
    // The exact contents are checked in the LogGrid tests.
    Form->Log->SaveAsRtf(Folder.filePath("direct.rtf"));
    const QByteArray Saved = ReadBytes(Chosen);
    EXPECT_EQ(Saved, ReadBytes(Folder.filePath("direct.rtf")));
    EXPECT_TRUE(Saved.startsWith("{\\rtf1"));
    EXPECT_TRUE(Saved.contains("kept as RTF"));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());

    // The folder in this path does not exist, so the file cannot be created and the save has to
    // fail.
    Dialogs.NextAnswer = Folder.filePath("no such folder/x.rtf");
    Form->mnuSaveRtf->trigger();
    ASSERT_EQ(Boxes.Boxes.size(), 1);
    // Only the beginning is compared, since the reason that follows it can differ between systems.
    EXPECT_TRUE(Boxes.LastText().startsWith("Cannot save the log: "))
        << Boxes.LastText().toStdString();

    Dialogs.NextAnswer.reset(); // cancelled: nothing happens
    Form->mnuSaveRtf->trigger();
    // Still the one box from the failed save above: a cancelled prompt adds none.
    EXPECT_EQ(Boxes.Boxes.size(), 1);
}

// A log from elsewhere (a runner's .ramlog) opens read-only in a window of its own, which
// leaves the application's log and its window's placement alone.
TEST_F(frmRamLog, OpensALogFileReadOnlyInAWindowOfItsOwn) {
    FakeFileDialogs Dialogs;
    QTemporaryDir Folder;
    const QString File = Folder.filePath("run.ramlog");
    {
        // The log that writes the file lives in a scope of its own. It is gone before the file is
        // opened, so what the viewer shows can only have come from the file.
        TRamLog Runner(false, nullptr, false);
        Runner.AddInfo("run started");
        Runner.AddError("cpu3: wrong result");
        Runner.SaveToFile(File);
    }
    TfrmRamLog* Form = Open();
    // The stored position is compared with this value at the end, and the viewer is moved
    // somewhere else in between.
    Form->move(200, 210);
    AppData->LogInfo("the application's own");

    Dialogs.NextAnswer = File;
    Form->mnuOpenLog->trigger();
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    EXPECT_FALSE(Dialogs.FileRequests[0].SaveDialog);
    EXPECT_EQ(Dialogs.FileRequests[0].Filter,
              "Logs (*.ramlog *.txt)|*.ramlog;*.txt|All files (*.*)|*.*");
    // The viewer is created as a child of the window it was opened from, which is how the test
    // finds it. findChildren() does not return Form itself.
    const QList<TfrmRamLog*> Viewers = Form->findChildren<TfrmRamLog*>();
    ASSERT_EQ(Viewers.size(), 1);
    TfrmRamLog* Viewer = Viewers[0];
    EXPECT_TRUE(Boxes.Boxes.isEmpty()) << Boxes.LastText().toStdString();
    EXPECT_TRUE(Viewer->isVisible());
    EXPECT_TRUE(Viewer->ReadOnly());
    EXPECT_EQ(Viewer->windowTitle(), "Log - run.ramlog");
    EXPECT_NE(Viewer->Log->RamLog(), AppData->RamLog.get());
    EXPECT_EQ(AppData->RamLog->LogObserver(), Form->Log) << "the application's log stays shown";
    // Opens the filter wide enough for both lines, whatever level the viewer started with. The
    // header and two lines then make three rows.
    Viewer->trkLogVerb->SetVerbosity(lvVerbose);
    ASSERT_EQ(Viewer->Log->RowCount(), 3);
    EXPECT_EQ(Viewer->Log->Cells(0, 1), "run started");
    EXPECT_EQ(Viewer->Log->Cells(0, 2), "cpu3: wrong result");
    EXPECT_FALSE(Viewer->btnClear->isEnabled());
    EXPECT_FALSE(Viewer->chkLogOnError->isEnabled());
    EXPECT_TRUE(AppData->ShowLogOnError()) << "the viewer's box is not the application's";

    // This goes to the application's log. The viewer has a log of its own, so its row count stays
    // at three.
    AppData->LogError("not in the viewer");
    EXPECT_EQ(Viewer->Log->RowCount(), 3);
    // Saving from the viewer writes the file's lines.
    Dialogs.NextAnswer = Folder.filePath("run.rtf");
    Viewer->mnuSaveRtf->trigger();
    EXPECT_TRUE(ReadBytes(Folder.filePath("run.rtf")).contains("cpu3: wrong result"));

    Viewer->move(600, 610);
    Viewer->close();
    // Viewer is deleted here and must not be used below; the check asks Form for its children
    // instead.
    QApplication::processEvents(); // the deferred delete
    EXPECT_TRUE(Form->findChildren<TfrmRamLog*>().isEmpty());
    Form->close();
    QApplication::processEvents();
    EXPECT_EQ(TIniFileEx("frmRamLog", TAppData::IniFile()).Read("Left", QString()), "200")
        << "the viewer keeps no placement";
}

// A damaged or foreign file gives one error box that says so, and no window.
TEST_F(frmRamLog, ADamagedOrForeignFileIsAnError) {
    FakeFileDialogs Dialogs;
    QTemporaryDir Folder;
    const QString Good = Folder.filePath("good.ramlog");
    {
        TRamLog Log(false, nullptr, false);
        for (int I = 0; I < 50; ++I)
            Log.AddInfo("line " + QString::number(I));
        Log.SaveToFile(Good);
    }
    // The damaged cases are made from this intact file, so the damage is the only reason they can
    // fail.
    const QByteArray Whole = ReadBytes(Good);
    // Each case gives the file's name, its bytes and the start of the expected message. Plain text
    // is reported as foreign, while an empty, shortened or altered log counts as unreadable. In
    // the last case three bytes at the end are replaced, so the size stays the same and only the
    // contents are wrong.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    } Cases[] = {
        {"empty", "", "Cannot read the log file "},
        {"text", "Some notes, not a log\n", "This is not a log file of this program: "},
        {"cut short", Whole.left(Whole.size() / 2), "Cannot read the log file "},
        {"padding damaged", Whole.left(Whole.size() - 3) + "xyz", "Cannot read the log file "},
    };
    TfrmRamLog* Form = Open();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Emptied for each case, so that the count of one below belongs to this file alone.
        Boxes.Boxes.clear();
        const QString File = Folder.filePath(Case.Name);
        WriteBytes(File, Case.Bytes);
        Dialogs.NextAnswer = File;
        Form->mnuOpenLog->trigger();
        ASSERT_EQ(Boxes.Boxes.size(), 1);
        EXPECT_TRUE(Boxes.LastText().startsWith(Case.Says)) << Boxes.LastText().toStdString();
        EXPECT_TRUE(Boxes.LastText().contains(File));
        // A file that fails to load must not leave a half-built viewer behind, not even a hidden
        // one.
        EXPECT_TRUE(Form->findChildren<TfrmRamLog*>().isEmpty());
    }
    Boxes.Boxes.clear();
    // Called directly, without a parent or a prompt: the caller gets null, and the user still gets
    // the box.
    EXPECT_EQ(TfrmRamLog::CreateForLogFile(nullptr, Folder.filePath("missing")), nullptr);
    EXPECT_TRUE(Boxes.LastText().startsWith("Cannot read the log file "))
        << Boxes.LastText().toStdString();
}

} // namespace
