#include "app/LoggedMessageBoxes.h"
#include "app/MainForm.h"
#include "frame/AppData.h"
#include "frame/Application.h"
#include "log/widgets/frmRamLog.h"
#include "platform/Failure.h"
#include "platform/FixedFileInfo.h"
#include "platform/QtPlatformChoice.h"
#include "platform/RegionalFormats.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"
#include "system/widgets/QtFileDialogs.h"
#include "system/widgets/QtMessageBoxService.h"

#include <memory>

PYRO_DEFINE_VERSION_RECORD(PYRO_VERSION_MAJOR, PYRO_VERSION_MINOR, PYRO_VERSION_PATCH,
                           PYRO_VERSION_TWEAK);

namespace {

// Builds the application object and the main window, runs the event loop and
// takes it all down in order: forms first (the main window stops its workers
// and saves its place), then the application object (it saves the settings).
int Run(TApplication& application) {
    auto appData = std::make_unique<TAppData>("Pyrolane", QString(), true, false);
    AppData = appData.get();
    AppData->SetLogWindowFactory(&TfrmRamLog::CreateAttached);
    AppData->CreateMainForm(MainForm, true, false, flPosOnly);
    const int result = application.exec();
    delete MainForm;
    MainForm = nullptr;
    AppData = nullptr;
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
