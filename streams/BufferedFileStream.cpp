// SPDX-License-Identifier: GPL-3.0-or-later
#include "streams/BufferedFileStream.h"

#include "platform/Assert.h"
#include "platform/WholeFile.h"
#include "streams/EFCreateError.h"
#include "streams/EFOpenError.h"
#include "streams/ERangeError.h"
#include "streams/EReadError.h"
#include "streams/EWriteError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves bytes between callers and a file descriptor through one buffer that holds either bytes
// read or bytes waiting to be written. The inline Read and Write in the header serve transfers
// that fit the buffer; the slow paths here refill it, write it out or go past it for large blocks.
// File access is by explicit offset, so FPosition is the one stream position and moving it costs
// no system call. WriteOutBuffer must run before the buffer is given a new place in the file, or
// pending bytes would be lost.
QString LastError() {
    return qt_error_string(errno);
}

// Retries when a signal interrupts the call. O_CLOEXEC keeps the descriptor from programs this
// process starts; the mode 0666 counts only when a file is created and is narrowed by the umask.
int OpenHandle(const QString& FileName, int Flags) {
    int Handle = -1;
    do
        Handle = ::open(QFile::encodeName(FileName).constData(), Flags | O_CLOEXEC, 0666);
    while (Handle < 0 && errno == EINTR);
    return Handle;
}

} // namespace

TBufferedFileStream::TBufferedFileStream(const QString& FileName, TStreamMode Mode,
                                         qint64 BufferSize)
    : FFileName(FileName), FCapacity(BufferSize) {
    Assert(BufferSize > 0, QStringLiteral("Stream buffer size must be above 0"));
    switch (Mode) {
    case TStreamMode::smRead: {
        FHandle = OpenHandle(FileName, O_RDONLY);
        if (FHandle < 0)
            throw EFOpenError(FileName, LastError());
        struct stat Info {};
        // Opening a directory read-only succeeds, so it has to be turned down here. If fstat
        // fails, Info is still zeroed and the reason comes from errno.
        if (::fstat(FHandle, &Info) != 0 || S_ISDIR(Info.st_mode)) {
            // The reason is taken before CloseHandle, since close may change errno. The handle is
            // closed by hand because the destructor does not run when the constructor throws.
            const QString Reason = S_ISDIR(Info.st_mode) ? qt_error_string(EISDIR) : LastError();
            CloseHandle();
            throw EFOpenError(FileName, Reason);
        }
        FFileSize = Info.st_size;
        break;
    }
    case TStreamMode::smCreate:
        FHandle = OpenHandle(FileName, O_WRONLY | O_CREAT | O_TRUNC);
        if (FHandle < 0)
            throw EFCreateError(FileName, LastError());
        break;
    case TStreamMode::smReplace: {
        FNewFile = std::make_unique<TWholeFile>(FileName);
        const QString Reason = FNewFile->Open();
        if (!Reason.isEmpty())
            throw EFCreateError(FileName, Reason);
        // The descriptor is borrowed: FNewFile keeps ownership, so this class must not close it.
        FHandle = FNewFile->Handle();
        break;
    }
    }
    FBuffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(FCapacity));
}

TBufferedFileStream::~TBufferedFileStream() {
    if (FNewFile)
        return; // dropped uncommitted, with its descriptor
    if (FHandle < 0)
        return;
    // An exception leaving a destructor would end the program.
    try {
        WriteOutBuffer();
    } catch (const EWriteError&) {
        // Nothing can be reported from here; Flush and Commit exist for that.
    }
    CloseHandle();
}

void TBufferedFileStream::CloseHandle() noexcept {
    ::close(FHandle);
    FHandle = -1;
}

// Read falls short only at the end of the file, so the next pass gets 0 and raises. With 4 bytes
// left and 10 wanted, 4 are copied and the position stays at the end.
void TBufferedFileStream::ReadBuffer(void* Buffer, qint64 Count) {
    auto* Dest = static_cast<char*>(Buffer);
    while (Count > 0) {
        const qint64 Moved = Read(Dest, Count);
        if (Moved == 0)
            throw EReadError();
        Dest += Moved;
        Count -= Moved;
    }
}

void TBufferedFileStream::WriteBuffer(const void* Buffer, qint64 Count) {
    auto* Source = static_cast<const char*>(Buffer);
    while (Count > 0) {
        const qint64 Moved = Write(Source, Count);
        if (Moved == 0)
            throw EWriteError();
        Source += Moved;
        Count -= Moved;
    }
}

// A dirty buffer may reach past the file's end: with 100 bytes in the file and 30 buffered from
// offset 90, the size is 120.
qint64 TBufferedFileStream::Size() const {
    return FDirty ? std::max(FFileSize, FBufStart + FBufLen) : FFileSize;
}

// A position past the end is accepted: reads there move nothing, and a write there leaves a gap
// that reads as zeros. The buffer is kept, so moving within it loses nothing.
void TBufferedFileStream::SetPosition(qint64 Value) {
    if (Value < 0)
        throw ERangeError(QStringLiteral("Stream position out of range: %1").arg(Value));
    FPosition = Value;
}

void TBufferedFileStream::Flush() {
    WriteOutBuffer();
}

void TBufferedFileStream::Commit() {
    Assert(FNewFile != nullptr, QStringLiteral("Commit needs a stream opened to replace a file"));
    WriteOutBuffer();
    // The data must be on the device before the new file takes the old one's name. A failure up to
    // here leaves FNewFile set, so the destructor drops the new file.
    if (::fdatasync(FHandle) != 0)
        throw EWriteError();
    // From here the local NewFile owns the descriptor, and FHandle is cleared so that the
    // destructor does not close it again. Whether or not the replacement succeeds, the stream is
    // finished.
    const std::unique_ptr<TWholeFile> NewFile = std::move(FNewFile);
    FHandle = -1;
    const QString Reason = NewFile->Commit();
    if (!Reason.isEmpty())
        throw EFCreateError(FFileName, Reason);
}

void TBufferedFileStream::RequireBytes(qint64 Count) {
    if (Count <= BytesLeft())
        return;
    // A position already past the end is left where it is.
    FPosition = std::max(FPosition, Size());
    throw EReadError();
}

const char* TBufferedFileStream::ReadInPlace(qint64 Count) {
    qint64 Offset = FPosition - FBufStart;
    if (Offset < 0 || Offset + Count > FBufLen) {
        if (Count > FCapacity)
            return nullptr;
        WriteOutBuffer();
        // Refilling from the position gives the value the whole capacity: with 100 bytes buffered
        // from 0 and the position at 95, a 10-byte value is found after loading from 95.
        FBufStart = FPosition;
        FBufLen = ReadAt(FPosition, FBuffer.get(), FCapacity);
        Offset = 0;
        // The file ends too early. The bytes loaded stay in the buffer for a following Read, and
        // FPosition has not moved.
        if (FBufLen < Count)
            return nullptr;
    }
    FPosition += Count;
    return FBuffer.get() + Offset;
}

// Drains the buffer, then refills it until Count is met. With a capacity of 100, 10 bytes left in
// the buffer and 250 wanted, 10 are copied and 240 are read straight into the caller's memory.
qint64 TBufferedFileStream::ReadSlow(void* Buffer, qint64 Count) {
    auto* Dest = static_cast<char*>(Buffer);
    qint64 Moved = 0;
    while (Moved < Count) {
        const qint64 Offset = FPosition - FBufStart;
        if (Offset >= 0 && Offset < FBufLen) {
            const qint64 Chunk = std::min(FBufLen - Offset, Count - Moved);
            std::memcpy(Dest + Moved, FBuffer.get() + Offset, static_cast<size_t>(Chunk));
            FPosition += Chunk;
            Moved += Chunk;
            continue;
        }
        // This also empties a clean buffer, so if ReadAt raises, old bytes are not taken for those
        // at the new FBufStart.
        WriteOutBuffer();
        const qint64 Rest = Count - Moved;
        if (Rest >= FCapacity) {
            const qint64 Direct = ReadAt(FPosition, Dest + Moved, Rest);
            FPosition += Direct;
            return Moved + Direct;
        }
        FBufStart = FPosition;
        FBufLen = ReadAt(FPosition, FBuffer.get(), FCapacity);
        if (FBufLen == 0)
            break;
    }
    return Moved;
}

qint64 TBufferedFileStream::WriteSlow(const void* Buffer, qint64 Count) {
    if (Count <= 0)
        return 0;
    // Only bytes that continue a dirty buffer can join it, as the buffer describes one unbroken
    // stretch of the file.
    const bool Appends = FDirty && FPosition == FBufStart + FBufLen;
    if (!Appends || FBufLen + Count > FCapacity) {
        WriteOutBuffer();
        FBufStart = FPosition;
    }
    // A block as large as the buffer gains nothing from a copy. The buffer has been written out by
    // now, so the order of writes is kept.
    if (Count >= FCapacity) {
        WriteAt(FPosition, static_cast<const char*>(Buffer), Count);
        FPosition += Count;
        FFileSize = std::max(FFileSize, FPosition);
        return Count;
    }
    std::memcpy(FBuffer.get() + FBufLen, Buffer, static_cast<size_t>(Count));
    FBufLen += Count;
    FDirty = true;
    FPosition += Count;
    return Count;
}

// Empties the buffer, writing it to the file first when it holds written bytes.
void TBufferedFileStream::WriteOutBuffer() {
    if (FDirty) {
        // The buffer is dropped before the write so that a failure is not retried by the
        // destructor with the same bytes.
        FDirty = false;
        const qint64 Length = FBufLen;
        FBufLen = 0;
        WriteAt(FBufStart, FBuffer.get(), Length);
        FFileSize = std::max(FFileSize, FBufStart + Length);
    }
    FBufLen = 0;
}

// Repeats short reads, so a result below Count means the end of the file. FPosition is left to the
// caller.
qint64 TBufferedFileStream::ReadAt(qint64 Offset, char* Buffer, qint64 Count) const {
    qint64 Done = 0;
    while (Done < Count) {
        const ssize_t Got = ::pread(FHandle, Buffer + Done, static_cast<size_t>(Count - Done),
                                    static_cast<off_t>(Offset + Done));
        if (Got == 0)
            break;
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError();
        }
        Done += Got;
    }
    return Done;
}

void TBufferedFileStream::WriteAt(qint64 Offset, const char* Buffer, qint64 Count) {
    qint64 Done = 0;
    while (Done < Count) {
        const ssize_t Put = ::pwrite(FHandle, Buffer + Done, static_cast<size_t>(Count - Done),
                                     static_cast<off_t>(Offset + Done));
        if (Put < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as a failure, as repeating the call might never end.
        if (Put <= 0)
            throw EWriteError();
        Done += Put;
    }
}
