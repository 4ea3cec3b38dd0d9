// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file given new contents as a whole: the one way this program saves a file. The new
// contents go to a new file in the same folder that gets the file's name only on Commit, in
// one step, so a reader sees the old file or the whole new one and never a part, and a save
// that fails (or is never committed) leaves the old file as it was. Commit forces the data to
// the device before the name moves.
//
// A link is followed and its target replaced. An existing file keeps its permissions; a new one
// gets 0666 less the umask. A save is refused, with nothing changed, when the folder is missing
// or not writable, the name is a folder, or the existing file is not writable, or has no write
// permission for anyone: the user made it read-only, which holds for root as well, although the
// system would let root replace it.
//
// Every failure comes back as the reason (the system's own text where there is one), for the
// caller to report in its own way; an empty text is success.
class TWholeFile final {
public:
    explicit TWholeFile(const QString& Path);
    // Without Commit, the new contents are dropped.
    ~TWholeFile() = default;
    TWholeFile(const TWholeFile&) = delete;
    TWholeFile& operator=(const TWholeFile&) = delete;

    // Opens the new file for writing.
    QString Open();

    // The new file's descriptor for writers that place their bytes themselves (pwrite); -1
    // unless open.
    int Handle() const { return FFile.handle(); }

    // Appends Bytes to the new file.
    QString Write(const QByteArray& Bytes);

    // Gives the new file the file's name. The file is closed afterwards, also on failure.
    QString Commit();

private:
    QSaveFile FFile;
};

// Saves Bytes as the whole contents of Path (see TWholeFile): empty on success, else why not.
QString SaveWholeFile(const QString& Path, const QByteArray& Bytes);
