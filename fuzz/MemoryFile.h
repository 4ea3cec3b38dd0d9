// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

// A file in memory, reached by name through /proc, that holds the bytes of one fuzz input, so
// that the streams open it as they open any file and no disk is touched.
class TMemoryFile final {
public:
    TMemoryFile() : FHandle(memfd_create("fuzz-input", MFD_CLOEXEC)) {}
    ~TMemoryFile() { close(FHandle); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    // Makes the file hold exactly Data and returns its name.
    QString Hold(const uint8_t* Data, size_t Size) {
        if (ftruncate(FHandle, 0) != 0 || pwrite(FHandle, Data, Size, 0) != ssize_t(Size))
            __builtin_trap();
        return QStringLiteral("/proc/self/fd/%1").arg(FHandle);
    }

private:
    int FHandle;
};
