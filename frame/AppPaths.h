// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The application's name and the folders and files derived from it. Every
// folder returned ends in a path delimiter.
class TAppPaths final {
public:
    // The application name; the data folder and the settings file are named after it.
    static inline QString AppName;

    // Checks Name (characters allowed in a path, then presence), makes it AppName and the
    // title message boxes and the taskbar show.
    static void SetAppName(const QString& Name);

    // The per-user data folder, made with its parents when ForceDir is true.
    static QString AppDataFolder(bool ForceDir);
    // The all-users data folder, made when it is missing.
    static QString AppDataFolderAllUsers();
    static QString IniFile();
    // The executable's folder, and the "system" folder beside it.
    static QString CurFolder();
    static QString SysDir();
    // False, after an error box that says so, when the "system" folder is missing.
    static bool CheckSysDir();
    // The executable's file name without its extension.
    static QString AppShortName();
    // A development installation: a project file lies beside the executable.
    static bool RunningHome();
    // A "betatester" marker lies in the "system" folder or beside the executable.
    static bool BetaTesterMode();
};
