// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/InstallRecord.h"

#include "frame/AppPaths.h"
#include "frame/Registry.h"
#include "platform/EIniFileException.h"
#include "platform/ERegistryException.h"
#include "platform/Failure.h"
#include "platform/KeyStore.h"
#include "platform/ProfileBatch.h"
#include "platform/XdgAutoStart.h"
#include "system/Files.h"

#include <QCoreApplication>

namespace {

// Both keys end in a backslash because the application's name is appended directly: for one named
// Demo the first ends in Uninstall\Demo.
const QString UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const QString FoldersKey = "Software\\Vellworks\\";

} // namespace

void TInstallRecord::RegisterFirstRun() {
    // Every save of the key store is made safe on disk, which a busy disk
    // makes slow: the four records replace its file once.
    TProfileBatch batch(TKeyStore::DefaultFileName());
    const QString& name = TAppPaths::AppName;
    WriteRegistryText(HKEY_CURRENT_USER, UninstallKey + name, "DisplayName", name, true);
    WriteRegistryText(HKEY_CURRENT_USER, UninstallKey + name, "UninstallString",
                      TAppPaths::SysDir() + "Uninstall.exe", true);
    WriteAppDataFolder();
    WriteInstalationFolder();
    // The batch replaces the file when it ends, so a failed save surfaces here and not in the
    // writers above. It is raised again as a registry error.
    try {
        batch.End();
    } catch (const EIniFileException&) {
        throw ERegistryException("Failed to set data for 'Install path'");
    }
}

// Shares its key with WriteInstalationFolder; only the value name keeps the two folders apart.
void TInstallRecord::WriteAppDataFolder() {
    WriteRegistryText(HKEY_CURRENT_USER, FoldersKey + TAppPaths::AppName, "App data path",
                      TAppPaths::AppDataFolder(false), true);
}

void TInstallRecord::WriteInstalationFolder() {
    WriteRegistryText(HKEY_CURRENT_USER, FoldersKey + TAppPaths::AppName, "Install path",
                      TAppPaths::CurFolder(), true);
}

// Key and value name must stay the same as in WriteAppDataFolder, or the empty default comes back
// for a program that did record its folder.
QString TInstallRecord::ReadAppDataFolder(const QString& UninstalledApp) {
    return ReadRegistryText(HKEY_CURRENT_USER, FoldersKey + UninstalledApp, "App data path",
                            QString());
}

QString TInstallRecord::ReadInstalationFolder(const QString& UninstalledApp) {
    return ReadRegistryText(HKEY_CURRENT_USER, FoldersKey + UninstalledApp, "Install path",
                            QString());
}

// The bare file name identifies the entry, so /opt/a/tool and /opt/b/tool share one, and removing
// an entry needs the same file name as adding it.
bool TInstallRecord::RunFileAtWinStartUp(const QString& FilePath, bool Active) {
    try {
        TXdgAutoStart autoStart;
        const QString name = ExtractOnlyName(FilePath);
        return Active ? autoStart.Add(name, FilePath) : autoStart.Remove(name);
    } catch (const Failure&) {
        // A platform failure gives the caller the same false as an Add or Remove that reports no
        // success.
        return false;
    }
}

bool TInstallRecord::RunSelfAtWinStartUp(bool Active) {
    return RunFileAtWinStartUp(QCoreApplication::applicationFilePath(), Active);
}
