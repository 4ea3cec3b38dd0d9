// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstring>
#include <memory>

class TWholeFile;

// How a buffered file stream opens its file.
enum class TStreamMode {
    smRead,    // an existing file, for reading only
    smCreate,  // the file created anew (an existing one is emptied), for writing
    smReplace, // a new file that takes the named one's place on Commit (a whole-file save, see
               // TWholeFile), so a reader sees the old file or the whole new one, never a
               // half-written one. Destroyed without Commit, the new file is dropped.
};

// A file reached through one buffer, which serves reads and gathers writes so that many small
// transfers do not reach the file one by one. Plain transfers (Read, Write) report how many
// bytes they moved; at the end of the file a read moves fewer bytes, or none, without raising.
// Strict transfers (ReadBuffer, WriteBuffer) move all bytes or raise EReadError/EWriteError.
// An I/O failure of the file itself raises in either kind, so a failure is never reported as
// a short read. Used by one thread at a time.
class TBufferedFileStream {
public:
    // Opens FileName as Mode says. Raises EFOpenError when a file to read cannot be opened and
    // EFCreateError when a file to write cannot be created.
    TBufferedFileStream(const QString& FileName, TStreamMode Mode, qint64 BufferSize);

    // Writes out what is still buffered and closes the file. A failure there cannot be
    // reported from a destructor; call Flush (or Commit) first where it matters.
    virtual ~TBufferedFileStream();

    TBufferedFileStream(const TBufferedFileStream&) = delete;
    TBufferedFileStream& operator=(const TBufferedFileStream&) = delete;

    qint64 Read(void* Buffer, qint64 Count) {
        const qint64 Offset = FPosition - FBufStart;
        if (Count <= 0 || Offset < 0 || Offset + Count > FBufLen)
            return ReadSlow(Buffer, Count);
        std::memcpy(Buffer, FBuffer.get() + Offset, static_cast<size_t>(Count));
        FPosition += Count;
        return Count;
    }

    qint64 Write(const void* Buffer, qint64 Count) {
        if (Count <= 0 || !FDirty || FPosition != FBufStart + FBufLen ||
            FBufLen + Count > FCapacity)
            return WriteSlow(Buffer, Count);
        std::memcpy(FBuffer.get() + FBufLen, Buffer, static_cast<size_t>(Count));
        FBufLen += Count;
        FPosition += Count;
        return Count;
    }

    // Strict transfers: raise EReadError ("Stream read error") or EWriteError ("Stream write
    // error") when the data ends first. What was moved before stays moved.
    void ReadBuffer(void* Buffer, qint64 Count);
    void WriteBuffer(const void* Buffer, qint64 Count);

    qint64 Size() const;
    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 Value);
    const QString& FileName() const { return FFileName; }

    // Writes the buffered bytes to the file; raises EWriteError when they do not get there.
    void Flush();

    // For a stream opened with smReplace: writes out the buffer, forces it to the device and
    // gives the new file FileName's place. Raises EWriteError when the data does not get to
    // the device and EFCreateError when the file cannot be replaced; FileName is then left
    // as it was.
    void Commit();

protected:
    // Raises EReadError, leaving the position at the end of the file, unless Count bytes are
    // left. Readers call it before they allocate room for data whose size the file claims.
    void RequireBytes(qint64 Count);

    qint64 BytesLeft() const { return Size() - FPosition; }

    // Count bytes read in place: a pointer into the buffer, valid until the next transfer, or
    // nullptr (nothing moved) when they cannot lie in the buffer whole. Saves a copy for
    // values that are decoded at once.
    const char* ReadInPlace(qint64 Count);

private:
    qint64 ReadSlow(void* Buffer, qint64 Count);
    qint64 WriteSlow(const void* Buffer, qint64 Count);
    void WriteOutBuffer();
    qint64 ReadAt(qint64 Offset, char* Buffer, qint64 Count) const;
    void WriteAt(qint64 Offset, const char* Buffer, qint64 Count);
    void CloseHandle() noexcept;

    QString FFileName;
    std::unique_ptr<TWholeFile> FNewFile; // set while an smReplace stream is not committed
    int FHandle = -1;                     // FNewFile's while there is one
    qint64 FCapacity = 0;
    std::unique_ptr<char[]> FBuffer;
    qint64 FBufStart = 0; // file offset of FBuffer[0]
    qint64 FBufLen = 0;   // bytes of FBuffer that are valid
    bool FDirty = false;  // FBuffer holds bytes not yet written to the file
    qint64 FPosition = 0; // the stream position
    qint64 FFileSize = 0; // the file's size, not counting a dirty buffer
};
