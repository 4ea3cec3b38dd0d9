// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppData.h"

#include "frame/AppFormStoreHost.h"
#include "frame/HintTiming.h"
#include "platform/EIniFileException.h"
#include "platform/ProfileBatch.h"
#include "settings/widgets/IFormStoreHost.h"
#include "system/Files.h"

#include <QPalette>
#include <QToolTip>

TAppData* AppData = nullptr;

namespace {

constexpr int HintColor = 12632208; // COLORREF 0xC0C090: red 144, green 192, blue 192
constexpr auto DefaultHomePage = "https://pyrolane.example.org/";

QColor FromColorRef(int color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

} // namespace

TAppData::TAppData(const QString& aAppName, const QString& WindowClassName, bool SignalInitEnd,
                   bool MultiThreaded) {
    TAppStartUp::Begin(SignalInitEnd);
    FInstance.Identify(WindowClassName.isEmpty() ? aAppName : WindowClassName);
    TAppPaths::SetAppName(aAppName);
    ForceDirectories(AppDataFolder(false));
    FSettings.FindFile(IniFile());
    FLog.Create(FSettings.ShowOnError(), MultiThreaded);
    // The stores reach the application through this host; there is one application object.
    static TAppFormStoreHost storeHost(FForms, FPrompts, FLog);
    SetFormStoreHost(&storeHost);
    LogVerb(AppName + GetVersionInfoV() + " started.");
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, FromColorRef(HintColor));
    QToolTip::setPalette(hints);
    THintTiming::Install(FSettings.HideHint());
    if (FSettings.RunningFirstTime())
        FSettings.SetFirstRunDefaults(AppDataFolder(false));
    else
        FSettings.Load(IniFile());
    CompanyName = "Keldrum";
    CompanyHome = ProductHome = ProductOrder = ProductSupport = ProductWelcome = ProductUninstal =
        DefaultHomePage;
}

// The parts go after this, in the reverse of their order: the RAM log last, unsaved.
TAppData::~TAppData() {
    // Nothing opens a log window from here on: the main form is gone.
    FLogWindow.Close();
    // A settings file that cannot be written must not end the program
    // abnormally on its way out: it is logged like every other save.
    try {
        FSettings.Save(IniFile());
        // The program's closing may hold the file's writes in a batch: it is
        // written now, while the log can still tell a failure.
        TProfileBatch::EndOpen(IniFile());
    } catch (const EIniFileException&) {
        LogWarn("Cannot save INI file: " + IniFile());
    }
    SetFormStoreHost(nullptr);
}

void TAppData::HideFromTaskbar() {
    if (!TProcessActions::HideFromTaskbar(FForms.MainForm()))
        LogVerb("This desktop offers no way to leave a window out of the taskbar.");
}
