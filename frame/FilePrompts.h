// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The file prompts of the application object over the dialog service of
// system/Files.h, with the memory of the folder last chosen.
class TFilePrompts final {
public:
    // Where a prompt for FileName opens: nowhere for an empty name, the folder
    // itself when it names one, else its folder part (empty when the name
    // holds characters not allowed in a path).
    static QString StartFolder(const QString& FileName);

    // An open or save prompt starting in InitialDir. On a choice FileName
    // becomes the chosen path and LastFolder its folder; on cancel both stay.
    static bool Prompt(QString& FileName, bool SaveDialog, const QString& Filter,
                       const QString& DefaultExt, const QString& Title, const QString& InitialDir,
                       QString& LastFolder);
};
