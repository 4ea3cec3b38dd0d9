// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Moves the file, folder or link Path into the user's freedesktop.org Trash
// (AllUsersDataFolder() + "Trash/"): the item goes to files/ under a name not
// yet used there, and info/<name>.trashinfo records where it came from and
// when, so a file manager can restore it. A link is trashed as the link.
// Throws EPlatformError with the reason when the item is missing or cannot be
// moved (for instance when it lies on another file system than the Trash).
void MoveToTrash(const QString& Path);
