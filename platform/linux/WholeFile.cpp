// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WholeFile.h"

#include "platform/Assert.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace {

// QSaveFile asks the system whether the file may be written, which root always may.
QString ReadOnlyForAll(const QString& Path) {
    struct stat existing {};
    // A path that cannot be examined, such as a new file, gives no reason here, nor does a folder;
    // opening the file then decides.
    if (::stat(QFile::encodeName(Path).constData(), &existing) != 0 || S_ISDIR(existing.st_mode))
        return QString();
    // 0222 holds the write bits of owner, group and others. Mode 0444 leaves none of them and is
    // refused, 0644 keeps the owner's and passes.
    return existing.st_mode & 0222 ? QString() : qt_error_string(EACCES);
}

} // namespace

TWholeFile::TWholeFile(const QString& Path) : FFile(Path) {}

// Open, Write and Commit return an empty string on success and the reason otherwise; Open must
// come first.
QString TWholeFile::Open() {
    Assert(!FFile.isOpen(), "The whole file is open already: " + FFile.fileName());
    QString reason = ReadOnlyForAll(FFile.fileName());
    if (reason.isEmpty() && !FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        reason = FFile.errorString();
    return reason;
}

QString TWholeFile::Write(const QByteArray& Bytes) {
    Assert(FFile.isOpen(), "The whole file is not open: " + FFile.fileName());
    return FFile.write(Bytes) == Bytes.size() ? QString() : FFile.errorString();
}

QString TWholeFile::Commit() {
    Assert(FFile.isOpen(), "The whole file is not open: " + FFile.fileName());
    // The old content stays in place until this succeeds.
    return FFile.commit() ? QString() : FFile.errorString();
}

QString SaveWholeFile(const QString& Path, const QByteArray& Bytes) {
    TWholeFile file(Path);
    QString reason = file.Open();
    // After a failure Commit is skipped, and the destructor of the save file drops what was
    // written.
    if (reason.isEmpty())
        reason = file.Write(Bytes);
    return reason.isEmpty() ? file.Commit() : reason;
}
