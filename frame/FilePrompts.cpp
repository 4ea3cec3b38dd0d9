// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FilePrompts.h"

#include "system/Files.h"

QString TFilePrompts::StartFolder(const QString& FileName) {
    if (FileName.isEmpty())
        return {};
    if (DirectoryExists(FileName))
        return Trail(FileName);
    return ExtractPath(FileName, true);
}

bool TFilePrompts::Prompt(QString& FileName, bool SaveDialog, const QString& Filter,
                          const QString& DefaultExt, const QString& Title,
                          const QString& InitialDir, QString& LastFolder) {
    QString chosen = FileName;
    if (!PromptForFileName(chosen, SaveDialog, Filter, DefaultExt, Title, InitialDir))
        return false;
    FileName = chosen;
    LastFolder = ExtractPath(chosen, true);
    return true;
}
