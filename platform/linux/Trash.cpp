// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Trash.h"

#include "platform/EPlatformError.h"
#include "platform/KnownFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves a file or folder into a private Trash folder below the data folder of all users.
// MoveToTrash checks that the item exists, makes the folders, has ReserveName claim a free name by
// writing the info file, and then renames the item to that name under "files". The info file comes
// first so that the name is held before the item moves, and it is deleted again if the rename
// fails. Errors that stop the move reach the caller as the EPlatformError thrown by Fail.
[[noreturn]] void Fail(const QString& Path, int Error) {
    throw EPlatformError(QString("Cannot move %1 to the Trash: %2")
                             .arg(Path, QString::fromLocal8Bit(std::strerror(Error))));
}

// Makes Folder (mode 0700, as the Trash must be private) unless it exists.
void MakePrivateFolder(const QString& Folder, const QString& Item) {
    if (::mkdir(QFile::encodeName(Folder).constData(), 0700) != 0 && errno != EEXIST)
        Fail(Item, errno);
}

QByteArray TrashInfo(const QString& Source) {
    // Percent-encoding keeps the path on one line: a line break in a name becomes %0A, while "/"
    // stays as it is.
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(Source, "/") +
           "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
}

// Reserves a name by creating its info file exclusively, so that two programs
// trashing items of the same name at once never take the same slot.
QString ReserveName(const QString& Trash, const QString& Base, const QString& Source) {
    for (int n = 1;; ++n) {
        // The names tried for "a.txt" are "a.txt", "a.txt.2", "a.txt.3" and so on.
        QString name = n == 1 ? Base : QString("%1.%2").arg(Base).arg(n);
        const QByteArray info = QFile::encodeName(Trash + "info/" + name + ".trashinfo");
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            Fail(Source, errno);
        struct stat st;
        // An item can lie in "files" without an info file, and the later rename could replace it.
        // lstat also finds a link whose target is gone.
        const bool taken =
            ::lstat(QFile::encodeName(Trash + "files/" + name).constData(), &st) == 0;
        const QByteArray text = TrashInfo(Source);
        const bool written = !taken && ::write(fd, text.constData(), text.size()) == text.size();
        // Kept now because close and unlink may change errno.
        const int error = errno;
        ::close(fd);
        if (written)
            return name;
        ::unlink(info.constData());
        // The info file is gone by now in both cases: a taken name goes on to the next number, a
        // failed write ends the search.
        if (!taken)
            Fail(Source, error);
    }
}

} // namespace

void MoveToTrash(const QString& Path) {
    const QString source = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    struct stat st;
    // lstat is not called for an empty path, so errno would mean nothing there and ENOENT stands
    // in. A link is examined itself, not its target.
    if (Path.isEmpty() || ::lstat(QFile::encodeName(source).constData(), &st) != 0)
        Fail(Path, Path.isEmpty() ? ENOENT : errno);
    const QString data = AllUsersDataFolder();
    QDir().mkpath(data);
    const QString trash = data + "Trash/";
    MakePrivateFolder(trash, Path);
    MakePrivateFolder(trash + "files", Path);
    MakePrivateFolder(trash + "info", Path);
    const QString name = ReserveName(trash, QFileInfo(source).fileName(), source);
    const QByteArray target = QFile::encodeName(trash + "files/" + name);
    // rename cannot cross file systems; it then fails and the item stays where it was.
    if (::rename(QFile::encodeName(source).constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(trash + "info/" + name + ".trashinfo").constData());
        Fail(Path, error);
    }
}
