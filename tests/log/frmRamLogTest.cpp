/*
 * Drives the log window both alone and through the application object, which creates it from a
 * factory, opens it on request or on an error, and forgets it once it is closed. Messages logged
 * on AppData go into its RamLog, whose observer is the window's grid while a window is open; the
 * tests log lines, let the event loop run where the view needs it, and read the grid back. AppData
 * is shared by the tests, so the fixture clears the log before each one and removes the window,
 * the factory and the clipboard hook after it.
 */
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/main/TestAppData.h"

#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogVerbFilter.h"
#include "log/widgets/frmRamLog.h"
#include "settings/IniFileEx.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The application object with a log window factory, as the program sets it up.
class frmRamLog : public ::testing::Test {
protected:
    void SetUp() override {
        TestAppData();
        TAppData::Initializing = false;
        AppData->LogClear();
        AppData->SetShowLogOnError(true);
        AppData->SetLogWindowFactory(&TfrmRamLog::CreateAttached);
    }
    void TearDown() override {
        // Closing deletes the window only once events run, so it is deleted directly here. The
        // clipboard hook has to go back too: a test's lambda refers to its local list, which is
        // gone by now.
        delete AppData->LogWindow();
        AppData->SetLogWindowFactory(nullptr);
        TLogGrid::ClipboardAttempt = TLogGrid::SetClipboardText;
    }

    // Null when no window exists, which lets the tests tell a closed window from a hidden one.
    TfrmRamLog* Window() const { return qobject_cast<TfrmRamLog*>(AppData->LogWindow()); }
    TfrmRamLog* Open() const {
        AppData->PopUpLogWindow();
        QApplication::processEvents();
        return Window();
    }

    FakeMessageBoxes Boxes;
};

TEST_F(frmRamLog, IsLaidOutAsDesigned) {
    TfrmRamLog Form;
    EXPECT_EQ(Form.windowTitle(), "Log");
    EXPECT_EQ(Form.size(), QSize(604, 513));
    EXPECT_EQ(Form.objectName(), "frmRamLog");
    EXPECT_FALSE(Form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Positions are settled only once the form has been shown and its layout events have run, so
    // the geometry checks come after this.
    Form.show();
    QApplication::processEvents();

    // The bottom bar, left to right.
    const std::vector<QWidget*> Bar = {Form.chkShowDate, Form.chkShowTime, Form.chkLogOnError,
                                       Form.trkLogVerb, Form.btnClear};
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
    // right() is the last pixel inside the button: in a form 604 wide the last column is 603, and
    // a margin of 3 leaves 600.
    EXPECT_EQ(Form.btnClear->geometry().right(), Form.width() - 1 - 3) << "at the right edge";
    EXPECT_LT(Form.Log->geometry().bottom(), Form.pnlBottom->geometry().top());

    // The filter wins over the grid's stored level.
    EXPECT_EQ(Form.Log->Verbosity(), lvInfos);
    EXPECT_EQ(Form.trkLogVerb->VerboLabel->text(), "Log verbosity: Info");
    EXPECT_EQ(Form.trkLogVerb->Log(), Form.Log);

    const QList<QAction*> Items = Form.PopupMenu->actions();
    ASSERT_EQ(Items.size(), 3);
    EXPECT_EQ(Items[0]->text(), "Copy line");
    EXPECT_EQ(Items[1]->text(), "Copy all (filtered)");
    EXPECT_FALSE(Items[1]->isEnabled());
    EXPECT_EQ(Items[2]->text(), "Copy all (unfiltered)");
    EXPECT_EQ(Items[2]->toolTip(), "Returns all lines, even if a filter is applied.");

    // Keyboard order of the bar, then the grid.
    const std::vector<QWidget*> Order = {
        Form.chkLogOnError, Form.btnClear,    Form.trkLogVerb->TrackBar(),
        Form.chkShowTime,   Form.chkShowDate, Form.Log};
    for (size_t I = 0; I + 1 < Order.size(); ++I) {
        QWidget* Next = Order[I]->nextInFocusChain();
        // The focus chain also holds widgets that take no focus, such as labels, and the Tab key
        // passes over them.
        while (Next && Next->focusPolicy() == Qt::NoFocus)
            Next = Next->nextInFocusChain();
        EXPECT_EQ(Next, Order[I + 1]) << I;
    }
}

TEST_F(frmRamLog, OpensAttachedToTheApplicationsLogAndDetachesOnClosing) {
    AppData->LogInfo("before");
    TfrmRamLog* Form = Open();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->Log->RamLog(), AppData->RamLog.get());
    EXPECT_EQ(AppData->RamLog->LogObserver(), Form->Log);
    EXPECT_EQ(Form->Log->Cells(0, 1), "before");
    AppData->LogInfo("after");
    // One row more than there are lines: row 0 is not a message, so the two messages stand in rows
    // 1 and 2.
    EXPECT_EQ(Form->Log->RowCount(), 3);
    EXPECT_EQ(Open(), Form) << "one window";

    Form->move(120, 130);
    Form->close();
    QApplication::processEvents(); // the deferred delete
    EXPECT_EQ(AppData->LogWindow(), nullptr);
    EXPECT_NE(AppData->RamLog->LogObserver(), nullptr) << "the opener stands in again";
    // This would reach a deleted grid if closing had left it registered as the log's observer.
    AppData->LogInfo("nobody shows this");

    // The next window comes back where this one was left.
    const QByteArray Ini =
        TIniFileEx("frmRamLog", TAppData::IniFile()).Read("Left", QString()).toUtf8();
    EXPECT_EQ(Ini, "120");
    EXPECT_EQ(Open()->pos(), QPoint(120, 130));
}

TEST_F(frmRamLog, AnErrorOpensTheWindowOnlyWithShowLogOnError) {
    AppData->SetShowLogOnError(false);
    AppData->LogError("quiet");
    EXPECT_EQ(Window(), nullptr);
    AppData->LogInfo("an info never opens it");
    EXPECT_EQ(Window(), nullptr);

    AppData->SetShowLogOnError(true);
    AppData->LogWarn("loud");
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Window()->chkLogOnError->isChecked());

    // Unticked in the window, the application keeps the choice.
    Window()->chkLogOnError->click();
    EXPECT_FALSE(AppData->ShowLogOnError());
    EXPECT_FALSE(AppData->RamLog->ShowOnError);
    // Hidden rather than closed, so the window still exists and the next error shows that an
    // existing one is not brought back either.
    Window()->hide();
    AppData->LogError("again");
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(frmRamLog, HandlersDoWhatTheirCaptionsSay) {
    TfrmRamLog* Form = Open();
    // Kept in the log but left out of the grid at its Info level, which is what tells the
    // unfiltered copy from the visible rows.
    AppData->LogVerb("hidden at Info");
    AppData->LogInfo("shown");
    QStringList Copied;
    TLogGrid::ClipboardAttempt = [&](const QString& Text) {
        Copied.append(Text);
        return true;
    };

    Form->chkShowTime->click();
    EXPECT_TRUE(Form->Log->ShowTime());
    Form->chkShowDate->click();
    EXPECT_TRUE(Form->Log->ShowDate());
    // Date and time together add a single column beside the text.
    EXPECT_EQ(Form->Log->ColCount(), 2);

    Form->mnuCopyAll->trigger();
    EXPECT_EQ(Copied.last(), "hidden at Info\r\nshown");
    Form->mnuCopy->trigger(); // no current line: nothing copied, no error
    EXPECT_EQ(Copied.size(), 1);
    for (int I = 0; I < 5; ++I, QThread::msleep(20))
        QApplication::processEvents(); // the new rows reach the view
    // View rows count from the first message shown, unlike Cells, where that message is in row 1;
    // the filtered line takes no row.
    Form->Log->selectRow(0);
    Form->mnuCopy->trigger();
    EXPECT_EQ(Copied.last(), "shown");

    Form->btnClear->click();
    EXPECT_EQ(AppData->RamLog->Lines->Count(), 0);
    EXPECT_EQ(Form->Log->RowCount(), 1);
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

} // namespace
