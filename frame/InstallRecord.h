// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the program records about its installation in the user's key store (for an
// uninstaller or a sibling program) and its start at log-on. Results of the key-store
// writes are not examined by the writers here.
class TInstallRecord final {
public:
    // On a first start: the entry in the list of installed programs, then the program's
    // data and installation folders.
    static void RegisterFirstRun();

    // The program's folders, recorded for an uninstaller or a sibling program, and read back
    // for an application of that name (empty when it recorded none).
    static void WriteAppDataFolder();
    static void WriteInstalationFolder();
    static QString ReadAppDataFolder(const QString& UninstalledApp);
    static QString ReadInstalationFolder(const QString& UninstalledApp);

    // Adds (Active) or removes the log-on start entry of the program at FilePath, named
    // after its file name without extension. False when that cannot be done.
    static bool RunFileAtWinStartUp(const QString& FilePath, bool Active);
    // The same for the running program.
    static bool RunSelfAtWinStartUp(bool Active);
};
