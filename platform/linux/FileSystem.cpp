// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "platform/EPlatformError.h"

#include <QDir>
#include <QFileInfo>

// Makes a folder with its missing parents and returns whether it is there afterwards, so an
// existing folder is a success; a blank path or one with a null character throws first.
bool CreateDirectoryPath(const QString& Folder) {
    if (Folder.trimmed().isEmpty())
        throw EPlatformError("The path is empty");
    if (Folder.contains(QChar(0)))
        throw EPlatformError("The path holds characters not allowed in a path: " + Folder);
    const QString full = QFileInfo(Folder).absoluteFilePath();
    QDir().mkpath(full);
    return QFileInfo(full).isDir();
}
