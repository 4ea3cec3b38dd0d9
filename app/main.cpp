// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LoggedMessageBoxes.h"
#include "app/MainForm.h"
#include "frame/AppData.h"
#include "frame/Application.h"
#include "frame/frmRamLog.h"
#include "platform/EIniFileException.h"
#include "platform/Failure.h"
#include "platform/FixedFileInfo.h"
#include "platform/ProfileBatch.h"
#include "platform/QtPlatformChoice.h"
#include "platform/RegionalFormats.h"
#include "platform/TerminationSignals.h"
#include "run/RunSeed.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"
#include "system/widgets/QtFileDialogs.h"
#include "system/widgets/QtMessageBoxService.h"

#include <QEvent>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

PYRO_DEFINE_VERSION_RECORD(PYRO_VERSION_MAJOR, PYRO_VERSION_MINOR, PYRO_VERSION_PATCH,
                           PYRO_VERSION_TWEAK);

namespace {

// A close asked for by a signal. One that came while the main window was still being made (a
// box during the loading runs the event loop) closes the window as soon as it exists.
bool CloseRequested = false;

// What the close button does: the tests stop, and the placement, the options and the settings
// are saved on the way out.
void CloseMainWindow() {
    CloseRequested = true;
    if (MainForm)
        MainForm->CloseUnattended();
}

// The settings file's batch over the program's closing (see TProfileBatch): the windows save
// their places and the test options, then the application object its settings, and the file is
// replaced once for them all. The batch opens when the main window is asked to close, before
// the window handles it (it closes the log window, which saves its place then), or at the latest
// when the event loop has ended; a close that the window refuses ends it again at once. The
// application object ends it as it saves its settings, so a failure of that one write is logged
// like every other save.
class TClosingBatch final : public QObject {
public:
    explicit TClosingBatch(TForm* MainWindow) {
        MainWindow->installEventFilter(this);
        // Emitted while the window handles a close it accepts.
        connect(MainWindow, &TForm::Closed, this, [this] { FAccepted = true; });
    }

    void Open() {
        if (!FBatch)
            FBatch.emplace(TAppData::IniFile());
    }

    void End() {
        if (!FBatch)
            return;
        try {
            FBatch->End();
        } catch (const EIniFileException&) {
            if (AppData)
                AppData->LogWarn("Cannot save INI file: " + FBatch->FileName());
        }
        FBatch.reset();
    }

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Close && !FBatch) {
            Open();
            FAccepted = false;
            QTimer::singleShot(0, this, [this] {
                if (!FAccepted)
                    End();
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

    std::optional<TProfileBatch> FBatch;
    bool FAccepted = false;
};

// Builds the application object and the main window, runs the event loop and
// takes it all down in order: forms first (the main window stops its workers
// and saves its place), then the application object (it saves the settings).
int Run(TApplication& application) {
    TMainForm::Seed = SeedArgument(QCoreApplication::arguments());
    auto appData = std::make_unique<TAppData>("Pyrolane", QString(), true, false);
    AppData = appData.get();
    AppData->SetLogWindowFactory(&TfrmRamLog::CreateAttached);
    // kill, Ctrl+C, a closed terminal and the end of the desktop session close the window as a
    // user would, instead of ending the program where it stands. Watched before the window
    // shows: one that can be seen can be sent a signal.
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::Received, CloseMainWindow);
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [](QSessionManager&) { CloseMainWindow(); });
    AppData->CreateMainForm(MainForm, true, false, flPosOnly);
    // A closed main window ends the program, also when another window of it is still up (a log
    // window the window manager holds maximised) or the main one was never shown.
    QObject::connect(MainForm, &TForm::Closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    TClosingBatch closing(MainForm);
    if (CloseRequested)
        CloseMainWindow();
    const int result = application.exec();
    closing.Open();
    delete MainForm;
    MainForm = nullptr;
    AppData = nullptr;
    appData.reset();
    closing.End();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    ApplyQtPlatformChoice(argc, argv);
    TApplication application(argc, argv);
    TRegionalFormats::Capture();
    QtMessageBoxService boxes;
    TLoggedMessageBoxes loggedBoxes(boxes);
    SetMessageBoxService(&loggedBoxes);
    QtFileDialogs dialogs;
    SetFileDialogs(&dialogs);
    try {
        return Run(application);
    } catch (const Failure& error) {
        // A start that fails is told to the user, not ended by the runtime.
        MsgBoxError(error.Message());
        return 1;
    }
}
