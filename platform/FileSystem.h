// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Creates Folder and every missing parent, after expanding Folder to a full
// path against the current folder. Returns true when the folder exists
// afterwards; a folder that cannot be made (no permission, a file in the way,
// a name too long) gives false. A Folder that is empty, only blanks, or holds
// a NUL character is rejected with EPlatformError "The path is empty" (or
// one naming the bad character), because no folder could have that name.
bool CreateDirectoryPath(const QString& Folder);
