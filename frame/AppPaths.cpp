// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppPaths.h"

#include "platform/Assert.h"
#include "platform/KnownFolders.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Derives the program's folders and files from two sources: AppName, appended to the settings and
// all-users folders, and the executable's path, from which the program folder and its markers are
// found. Names are joined by plain concatenation, which relies on every folder ending in a
// delimiter. SetAppName must run before the data folders or the settings file are asked for, since
// those paths check the name on each call.
bool HasCharIn(const QString& text, const QString& forbidden) {
    // Characters below 32 count as forbidden whatever list is passed. An empty text gives false,
    // so callers test for emptiness themselves.
    for (const QChar c : text)
        if (c.unicode() < 32 || forbidden.contains(c))
            return true;
    return false;
}

// The characters a file name may not hold, on top of the control characters.
const QString FileNameChars = "\"*/:<>?\\|";
// The characters a path may not hold, plus the wildcards.
const QString PathChars = "\"<>|?*";

// The application name must be usable as a folder and file name.
void CheckAppNameForFiles() {
    Assert(!TAppPaths::AppName.isEmpty(), "AppName is empty!");
    Assert(!HasCharIn(TAppPaths::AppName, FileNameChars),
           "Invalid chars in AppName: " + TAppPaths::AppName);
}

} // namespace

void TAppPaths::SetAppName(const QString& Name) {
    // This list is looser than the one for file names: "a/b" passes here but fails the assertion
    // in CheckAppNameForFiles.
    Assert(!HasCharIn(Name, PathChars), "Invalid characters in AppName" + Name);
    Assert(!Name.isEmpty(), "AppName is empty!");
    AppName = Name;
    QCoreApplication::setApplicationName(Name);
}

QString TAppPaths::AppDataFolder(bool ForceDir) {
    CheckAppNameForFiles();
    QString folder = Trail(Trail(SettingsFolder()) + AppName);
    if (ForceDir)
        ForceDirectories(folder);
    return folder;
}

QString TAppPaths::AppDataFolderAllUsers() {
    CheckAppNameForFiles();
    QString folder = Trail(Trail(AllUsersDataFolder()) + AppName);
    ForceDirectories(folder);
    return folder;
}

QString TAppPaths::IniFile() {
    // For the name "Demo" this is "Demo.ini" inside the "Demo" data folder, which is not created
    // here.
    return AppDataFolder(false) + AppName + ".ini";
}

QString TAppPaths::CurFolder() {
    return ExtractPath(QCoreApplication::applicationFilePath(), true);
}

QString TAppPaths::SysDir() {
    return CurFolder() + "system/";
}

bool TAppPaths::CheckSysDir() {
    if (DirectoryExists(SysDir()))
        return true;
    MsgBoxError("The program was not properly installed! The \"System\" folder is missing.");
    return false;
}

QString TAppPaths::AppShortName() {
    return ExtractOnlyName(QCoreApplication::applicationFilePath());
}

bool TAppPaths::RunningHome() {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // completeBaseName drops only the last suffix, so "tool.v2.exe" looks for "tool.v2.dpr".
    return QFileInfo(exe.path() + "/" + exe.completeBaseName() + ".dpr").isFile();
}

bool TAppPaths::BetaTesterMode() {
    return QFileInfo::exists(SysDir() + "betatester") ||
           QFileInfo::exists(CurFolder() + "betatester");
}
