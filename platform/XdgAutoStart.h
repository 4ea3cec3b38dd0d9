// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IAutoStart.h"

// Log-on entries as XDG autostart desktop entries: the entry Name is the file
// <Folder>/<Name>.desktop, by default in SettingsFolder() + "autostart/".
// Its Exec line is the program's full path as one quoted argument, escaped by
// the desktop-entry rules, so no character of the path (blanks, quotes, "$",
// "`", "\", "%", line breaks) can change what is run. Its TryExec line names
// the same path, so that the entry does nothing once the program is gone.
class TXdgAutoStart final : public IAutoStart {
public:
    explicit TXdgAutoStart(const QString& Folder = DefaultFolder());

    static QString DefaultFolder();

    // The file that holds the entry Name.
    QString EntryFileName(const QString& Name) const;

    // The value of the Exec key that runs FilePath with no arguments.
    static QString ExecValue(const QString& FilePath);

    bool Add(const QString& Name, const QString& FilePath) override;
    bool Remove(const QString& Name) override;

private:
    QString FFolder;
};
