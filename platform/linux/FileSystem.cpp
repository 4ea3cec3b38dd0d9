// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "platform/EPlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a new file beside Target under a name nobody uses; the umask applies.
// The file stays locked while it is open, which tells a writer that finds it
// that it is still being written and not a leftover.
int CreateSibling(const QString& Target, QByteArray& Name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        Name = QFile::encodeName(Target) + '.' +
               QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Removes the temporary files that writers of Target left behind when they
// died between creating and renaming them. One that another writer still
// holds open is locked and kept.
void RemoveLeftovers(const QString& Target) {
    const QFileInfo target(Target);
    const QRegularExpression pattern('^' + QRegularExpression::escape(target.fileName()) +
                                     "\\.[0-9a-z]+\\.tmp$");
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

bool WriteAll(int Fd, const QByteArray& Bytes) {
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(Fd, Bytes.constData() + done, Bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool CreateDirectoryPath(const QString& Folder) {
    if (Folder.trimmed().isEmpty())
        throw EPlatformError("The path is empty");
    if (Folder.contains(QChar(0)))
        throw EPlatformError("The path holds characters not allowed in a path: " + Folder);
    const QString full = QFileInfo(Folder).absoluteFilePath();
    QDir().mkpath(full);
    return QFileInfo(full).isDir();
}

bool ReplaceFileContents(const QString& FileName, const QByteArray& Bytes) {
    const QFileInfo info(FileName);
    const QString resolved = info.canonicalFilePath();
    const QString target = info.isSymLink() && !resolved.isEmpty() ? resolved : FileName;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing;
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    // A file without any write permission is read-only by the user's choice,
    // which holds for root too, although the system would let root replace it.
    if (exists && (::access(targetName.constData(), W_OK) != 0 || !(existing.st_mode & 0222)))
        return false;
    RemoveLeftovers(target);
    QByteArray temporary;
    const int fd = CreateSibling(target, temporary);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, Bytes);
    if (ok && exists)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    // Renamed while still open, so that it stays locked until it has its name.
    ok = ok && ::rename(temporary.constData(), targetName.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ::close(fd) == 0 && ok;
}
