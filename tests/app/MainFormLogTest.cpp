#include "app/LoggedMessageBoxes.h"
#include "app/MainForm.h"
#include "controls/VellCheckBox.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/frmRamLog.h"
#include "system/MessageBoxes.h"
#include "tests/app/MainFormFixture.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The main window of a two-processor machine as the program sets it up: boxes logged to the
// application's log, and a log window to open.
class MainFormLog : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        TAppData::Initializing = false;
        AppData->LogClear();
        AppData->SetShowLogOnError(false);
        AppData->SetLogWindowFactory(&TfrmRamLog::CreateAttached);
        FPrevious = SetMessageBoxService(&Logged);
        Start(2);
    }
    void TearDown() override {
        MainFormFixture::TearDown();
        delete AppData->LogWindow();
        AppData->SetLogWindowFactory(nullptr);
        SetMessageBoxService(FPrevious);
    }

    // The log's lines since the last call, with their levels.
    QStringList TakeLines() {
        const QStringList lines = AppLogLines();
        AppData->LogClear();
        return lines;
    }

    TLoggedMessageBoxes Logged{Boxes};
    IMessageBoxService* FPrevious = nullptr;
};

TEST_F(MainFormLog, WritesWhatAUserWantsToFindLater) {
    EXPECT_EQ(TakeLines(), QStringList{"Info: Pyrolane v2.5.7: 2 logical processors."});

    Box(1)->click();
    Box(1)->click();
    EXPECT_EQ(TakeLines(), (QStringList{"Info: Core 1 (processor 1): test started.",
                                        "Info: Core 1 (processor 1): test stopped."}));
    Form->btnStartAll->click();
    Form->btnStopAll->click();
    EXPECT_EQ(TakeLines(),
              (QStringList{"Info: Test all.", "Info: Core 1 (processor 1): test started.",
                           "Info: Core 2 (processor 2): test started.", "Info: Stop all tests.",
                           "Info: Core 1 (processor 1): test stopped.",
                           "Info: Core 2 (processor 2): test stopped."}));

    Form->RunThread(3, true);
    MsgBoxWarning("Careful CRLF now");
    MsgBoxGeneric("Just so you know", QString(), MB_ICONINFORMATION);
    EXPECT_EQ(TakeLines(), (QStringList{"Errors: Wrong CPU core!", "Warnings: Careful  now"}));
    EXPECT_EQ(Boxes.Boxes.size(), 3) << "every box is still shown";

    Form.reset();
    EXPECT_EQ(TakeLines(), QStringList{"Info: Closing: every test stopped."});
}

TEST_F(MainFormLog, LogButtonOpensTheWindowOnTheApplicationsLog) {
    QAccessibleInterface* Accessible = QAccessible::queryAccessibleInterface(Form->btnLog);
    ASSERT_NE(Accessible, nullptr);
    EXPECT_EQ(Accessible->role(), QAccessible::Button);
    EXPECT_EQ(Accessible->text(QAccessible::Name), "Log");
    EXPECT_NE(Form->btnLog->focusPolicy(), Qt::NoFocus);

    Box(1)->click();
    Form->btnLog->click();
    auto* Window = qobject_cast<TfrmRamLog*>(AppData->LogWindow());
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->isVisible());
    const TLogGrid* Grid = Window->Log;
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(0, 2), "Core 1 (processor 1): test started.");
}

TEST_F(MainFormLog, AnErrorBoxOpensTheLogWithShowLogOnError) {
    AppData->SetShowLogOnError(true);
    Form->RunThread(0, true);
    ASSERT_NE(AppData->LogWindow(), nullptr);
    EXPECT_TRUE(AppData->LogWindow()->isVisible());
}

} // namespace
