// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Creates Folder and every missing parent, after expanding Folder to a full
// path against the current folder. Returns true when the folder exists
// afterwards; a folder that cannot be made (no permission, a file in the way,
// a name too long) gives false. A Folder that is empty, only blanks, or holds
// a NUL character is rejected with EPlatformError "The path is empty" (or
// one naming the bad character), because no folder could have that name.
bool CreateDirectoryPath(const QString& Folder);

// Replaces the contents of FileName with Bytes in one step: the bytes go to a
// new file in the same folder, which is then renamed over FileName, so a
// reader sees the old file or the new one and a crash or a full disk leaves
// the old one intact. An existing file keeps its permissions (a link is
// followed and its target replaced); a new one gets the usual 0666 less the
// umask. False, with nothing changed, when the folder is missing or not
// writable, the existing file is not writable (or has no write permission
// for anyone, which stops root as well), or the disk is full. Temporary files
// of FileName that an earlier writer left behind (it died before renaming
// one) are removed first.
//
// The data is not forced to the device before the rename: that costs
// milliseconds per call, and file systems that delay allocation (ext4, XFS,
// btrfs) already write the new data before a rename that replaces a file.
bool ReplaceFileContents(const QString& FileName, const QByteArray& Bytes);
