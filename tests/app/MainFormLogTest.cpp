// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LoggedMessageBoxes.h"
#include "app/MainForm.h"
#include "controls/VellCheckBox.h"
#include "frame/frmRamLog.h"
#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "system/MessageBoxes.h"
#include "tests/app/MainFormFixture.h"
#include "tests/support/QtPrinters.h"

#include "platform/Processors.h"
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
    // The log is emptied before Start, so the first line a test reads is the one the new window
    // writes. ShowLogOnError is off because an error box would otherwise open the log window in
    // tests that don't ask for it.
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
        // The form goes first, while Logged is still the message box service and the log window
        // still exists.
        MainFormFixture::TearDown();
        // Without an opened log this deletes a null pointer, which does nothing.
        delete AppData->LogWindow();
        AppData->SetLogWindowFactory(nullptr);
        // Logged dies with the fixture, so the service must not keep pointing to it.
        SetMessageBoxService(FPrevious);
    }

    // The log's lines since the last call, with their levels.
    QStringList TakeLines() {
        const QStringList lines = AppLogLines();
        AppData->LogClear();
        return lines;
    }

    // Wraps the base fixture's fake, which is constructed earlier and destroyed later than this
    // member.
    TLoggedMessageBoxes Logged{Boxes};
    IMessageBoxService* FPrevious = nullptr;
};

// "Core k (cpuN)": the box and the system's number of its processor.
QString Started(int core, const char* what) {
    const std::vector<int> cpus = OnlineProcessorIds();
    // Boxes count from 1, the list from 0. With processors 0 and 2 online, box 2 is "Core 2
    // (cpu2)"; a box beyond the list gets no cpu part.
    const std::size_t at = static_cast<std::size_t>(core - 1);
    const QString name = at < cpus.size() ? QString("Core %1 (cpu%2)").arg(core).arg(cpus[at])
                                          : QString("Core %1").arg(core);
    return QString("%1: test %2.").arg(name, what);
}

TEST_F(MainFormLog, WritesWhatAUserWantsToFindLater) {
    EXPECT_EQ(TakeLines(), QStringList{"Info: Pyrolane v2.5.7: 2 logical processors."});

    Box(1)->click();
    Box(1)->click();
    EXPECT_EQ(TakeLines(),
              (QStringList{"Info: " + Started(1, "started"), "Info: " + Started(1, "stopped")}));
    Form->btnStartAll->click();
    Form->btnStopAll->click();
    EXPECT_EQ(TakeLines(),
              (QStringList{"Info: Test all.", "Info: " + Started(1, "started"),
                           "Info: " + Started(2, "started"), "Info: Stop all tests.",
                           "Info: " + Started(1, "stopped"), "Info: " + Started(2, "stopped")}));

    // Only boxes 1 and 2 exist, so 3 is refused with an error box.
    Form->RunThread(3, true);
    // The log line drops the word CRLF but keeps the spaces on both sides of it, hence the two in
    // a row.
    MsgBoxWarning("Careful CRLF now");
    // An information box leaves no line in the log, yet counts among the three shown.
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
    // The log holds two lines by now, the window's first and the started test, so the newest is in
    // the last row, index 2.
    ASSERT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Cells(0, 2), Started(1, "started"));
}

TEST_F(MainFormLog, AnErrorBoxOpensTheLogWithShowLogOnError) {
    AppData->SetShowLogOnError(true);
    // Box numbers start at 1, so 0 brings up the error box.
    Form->RunThread(0, true);
    ASSERT_NE(AppData->LogWindow(), nullptr);
    EXPECT_TRUE(AppData->LogWindow()->isVisible());
}

} // namespace
