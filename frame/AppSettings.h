// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class TAppLog;

// How hints are shown; stored and persisted only.
enum THintType : unsigned char { htOff, htTooltips, htStatBar };

// The application object's own settings, the section "AppData Settings" of the settings
// file. They are read once at start-up, or take the first-start values when there is no
// settings file yet, and are written once at the end.
class TAppSettings final {
public:
    // ShowOnError is mirrored into Log's RAM log, which must exist before it is set.
    explicit TAppSettings(TAppLog& Log) : FLog(Log) {}

    // Notes whether IniFile exists: without one this is the program's first start.
    void FindFile(const QString& IniFile);
    bool RunningFirstTime() const { return FRunningFirstTime; }

    // The first-start values, which differ from the defaults of missing keys; UserPath
    // becomes DataFolder.
    void SetFirstRunDefaults(const QString& DataFolder);
    // Reads the section's keys in their order, a missing one taking its default, then adds
    // or removes the log-on start entry as AutoStartUp says.
    void Load(const QString& IniFile);
    // Writes the section's keys in their order. A file that cannot be written raises
    // EIniFileException.
    void Save(const QString& IniFile) const;

    // How long a hint stays up, in milliseconds; a new value applies at once.
    int HideHint() const { return FHideHint; }
    void SetHideHint(int Value);
    // Whether warnings and errors pop the log window up.
    bool ShowOnError() const { return FShowOnError; }
    void SetShowOnError(bool Value);

    bool AutoStartUp = false;
    bool StartMinim = false;
    // Stored and persisted only.
    bool Minimize2Tray = false;
    THintType HintType = htOff;
    // The alpha value every form gets, kept as read (the forms bring it into range).
    int Opacity = 250;
    // A folder for the user's files, set only on a first start.
    QString UserPath;

private:
    TAppLog& FLog;
    bool FRunningFirstTime = false;
    int FHideHint = 2500;
    bool FShowOnError = false;
};
