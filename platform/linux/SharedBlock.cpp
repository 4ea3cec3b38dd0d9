// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SharedBlock.h"

#include "platform/EProcessError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Makes a block of shared memory without a file name: memfd_create gives the descriptor, ftruncate
// its size and mmap a readable and writable view of it. No destructor runs for a constructor that
// throws, so the later failures close the descriptor themselves.
TSharedBlock::TSharedBlock(std::size_t Bytes) : FSize(Bytes) {
    FDescriptor = ::memfd_create("pyrolane-worker", MFD_CLOEXEC);
    if (FDescriptor < 0)
        throw EProcessError(QStringLiteral("Cannot make shared memory"), errno);
    if (::ftruncate(FDescriptor, static_cast<off_t>(Bytes)) != 0) {
        // Taken before close, which may overwrite errno.
        const int error = errno;
        ::close(FDescriptor);
        throw EProcessError(QStringLiteral("Cannot size shared memory"), error);
    }
    FData = ::mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, FDescriptor, 0);
    if (FData == MAP_FAILED) {
        const int error = errno;
        ::close(FDescriptor);
        throw EProcessError(QStringLiteral("Cannot map shared memory"), error);
    }
}

TSharedBlock::~TSharedBlock() {
    ::munmap(FData, FSize);
    ::close(FDescriptor);
}
