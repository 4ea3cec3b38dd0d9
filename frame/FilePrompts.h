// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The application's file prompts over the dialog service of system/Files.h, with the memory
// of the folder last chosen.
class TFilePrompts final {
public:
    // The folder last chosen in a prompt, or the documents folder before any.
    QString LastUsedFolder() const;
    void SetLastUsedFolder(const QString& Value) { FLastFolder = Value; }

    // A save or open prompt starting where FileName lies (see StartFolder).
    bool PromptToSaveFile(QString& FileName, const QString& Filter, const QString& DefaultExt,
                          const QString& Title);
    bool PromptToLoadFile(QString& FileName, const QString& Filter, const QString& Title);
    // A prompt starting in InitialDir, or in the data folder when that is empty. On a choice
    // FileName becomes the chosen path and the last used folder its folder; on cancel both stay.
    bool PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                           const QString& DefaultExt, const QString& Title,
                           const QString& InitialDir);

private:
    // Where a prompt for FileName opens: nowhere for an empty name, the folder
    // itself when it names one, else its folder part (empty when the name
    // holds characters not allowed in a path).
    static QString StartFolder(const QString& FileName);

    QString FLastFolder;
};
