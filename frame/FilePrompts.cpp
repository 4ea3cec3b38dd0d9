// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FilePrompts.h"

#include "frame/AppPaths.h"
#include "system/Files.h"

// Wraps the free file dialog function and remembers where the user last chose a file. The save and
// load prompts derive a start folder from the current name, then both go through the member
// PromptForFileName, which stores the chosen folder.
QString TFilePrompts::LastUsedFolder() const {
    return FLastFolder.isEmpty() ? GetMyDocuments() : FLastFolder;
}

bool TFilePrompts::PromptToSaveFile(QString& FileName, const QString& Filter,
                                    const QString& DefaultExt, const QString& Title) {
    return PromptForFileName(FileName, true, Filter, DefaultExt, Title, StartFolder(FileName));
}

bool TFilePrompts::PromptToLoadFile(QString& FileName, const QString& Filter,
                                    const QString& Title) {
    return PromptForFileName(FileName, false, Filter, QString(), Title, StartFolder(FileName));
}

bool TFilePrompts::PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                                     const QString& DefaultExt, const QString& Title,
                                     const QString& InitialDir) {
    const QString start = InitialDir.isEmpty() ? TAppPaths::AppDataFolder(false) : InitialDir;
    QString chosen = FileName;
    // The leading :: selects the free function; without it the call would name this member. It
    // works on a copy, so a cancel leaves FileName untouched.
    if (!::PromptForFileName(chosen, SaveDialog, Filter, DefaultExt, Title, start))
        return false;
    FileName = chosen;
    FLastFolder = ExtractPath(chosen, true);
    return true;
}

QString TFilePrompts::StartFolder(const QString& FileName) {
    if (FileName.isEmpty())
        return {};
    // Tested before the path is split, as "/a/b" naming a folder would otherwise open its parent.
    if (DirectoryExists(FileName))
        return Trail(FileName);
    return ExtractPath(FileName, true);
}
