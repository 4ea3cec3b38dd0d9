// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppSettings.h"

#include "frame/AppLog.h"
#include "frame/HintTiming.h"
#include "frame/InstallRecord.h"
#include "settings/IniFileEx.h"

#include <QFileInfo>

namespace {

// Moves the settings between memory and one section of the settings file. FindFile only records
// whether the file exists, so the caller can choose between SetFirstRunDefaults and Load. The hint
// time and the show-on-error flag also act on other objects, so they are changed through setters
// that pass the value on.
const QString SettingsSection = "AppData Settings";

} // namespace

void TAppSettings::FindFile(const QString& IniFile) {
    FRunningFirstTime = !QFileInfo(IniFile).isFile();
}

void TAppSettings::SetFirstRunDefaults(const QString& DataFolder) {
    AutoStartUp = true;
    StartMinim = false;
    Minimize2Tray = true;
    HintType = htTooltips;
    SetHideHint(4000);
    Opacity = 250;
    UserPath = DataFolder;
}

void TAppSettings::Load(const QString& IniFile) {
    {
        const TIniFileEx ini(SettingsSection, IniFile);
        AutoStartUp = ini.Read("AutoStartUp", false);
        StartMinim = ini.Read("StartMinim", false);
        Minimize2Tray = ini.Read("Minimize2Tray", false);
        SetHideHint(ini.Read("HideHint", qint32{2500}));
        Opacity = ini.Read("Opacity", qint32{250});
        SetShowOnError(ini.Read("ShowOnError", true));
        // The mask keeps the low byte, the width of THintType: a stored 258 becomes 2, htStatBar.
        // A byte above 2 is kept although no enumerator has it.
        HintType = static_cast<THintType>(ini.Read("HintType", qint32{0}) & 0xFF);
    }
    // The settings object is confined to the block above, so it is already destroyed when the
    // start entry is changed.
    TInstallRecord::RunSelfAtWinStartUp(AutoStartUp);
}

void TAppSettings::Save(const QString& IniFile) const {
    TIniFileEx ini(SettingsSection, IniFile);
    ini.Write("AutoStartUp", AutoStartUp);
    ini.Write("StartMinim", StartMinim);
    ini.Write("Minimize2Tray", Minimize2Tray);
    ini.Write("HideHint", qint32{FHideHint});
    ini.Write("Opacity", qint32{Opacity});
    ini.Write("ShowOnError", FShowOnError);
    ini.Write("HintType", static_cast<qint32>(HintType));
}

void TAppSettings::SetHideHint(int Value) {
    FHideHint = Value;
    THintTiming::Install(Value);
}

void TAppSettings::SetShowOnError(bool Value) {
    FShowOnError = Value;
    FLog.SetShowOnError(Value);
}
