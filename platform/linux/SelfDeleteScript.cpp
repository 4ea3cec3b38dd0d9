// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SelfDeleteScript.h"

#include "platform/EPlatformError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the text of a shell script that deletes an executable and then itself, and writes such a
// text to a file that only its owner can read, write or run. The text goes to a temporary file
// beside the target first and is then renamed into place, so the target name never shows a
// half-written script.
[[noreturn]] void RaiseWriteError(const QString& FileName, int Error) {
    throw EPlatformError("Cannot write " + FileName + ": " +
                         QString::fromLocal8Bit(std::strerror(Error)));
}

// write may take fewer bytes than asked, so each round goes on from the offset reached.
bool WriteAll(int Fd, const QByteArray& Bytes) {
    qsizetype written = 0;
    while (written < Bytes.size()) {
        const ssize_t n =
            ::write(Fd, Bytes.constData() + written, static_cast<size_t>(Bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QByteArray ShellQuote(const QString& Path) {
    QByteArray quoted = QFile::encodeName(Path);
    // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: a'b becomes 'a'\''b'.
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

QByteArray SelfDeleteScript(const QString& Executable, const QString& Script) {
    const QByteArray exe = ShellQuote(Executable);
    // tries runs from 0 to 60, so rm is tried at most 61 times, a second apart. After that the
    // script removes itself even if the executable is still there.
    return "#!/bin/sh\n"
           "tries=0\n"
           "while :; do\n"
           "  rm -f -- " +
           exe +
           "\n"
           "  if [ ! -e " +
           exe +
           " ] || [ \"$tries\" -ge 60 ]; then break; fi\n"
           "  tries=$((tries + 1))\n"
           "  sleep 1\n"
           "done\n"
           "rm -f -- " +
           ShellQuote(Script) + "\n";
}

void WriteScriptFile(const QString& FileName, const QByteArray& Text) {
    const QByteArray target = QFile::encodeName(FileName);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        RaiseWriteError(FileName, errno);
    const bool written = WriteAll(fd, Text) && ::fchmod(fd, 0700) == 0;
    // Kept for a failed write or fchmod, since close may change errno.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
        const int reason = written && closed ? errno : error;
        ::unlink(temporary.constData());
        RaiseWriteError(FileName, reason);
    }
}
