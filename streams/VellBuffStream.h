// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DateTime.h"
#include "streams/BufferedFileStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The stream magic number of the second-generation header; in a file its bytes are 61 4D 75 51.
inline constexpr quint32 StreamMagicNo = 0x51754D61;

// The 100-byte padding block of the second generation, checked on reading.
inline constexpr char PaddingPattern[] =
    "<Quillmarsh - Buffer of 100 bytes. Pattern check -> Raises exception if the pattern not "
    "found!! ###>";
inline constexpr qsizetype PaddingPatternLength = sizeof(PaddingPattern) - 1;
static_assert(PaddingPatternLength == 100);

// What every checkpoint record starts with, before the checkpoint's name.
inline constexpr char CheckpointPrefix[] = "<*>Checkpoint<*>";

// The frame's binary file stream. Values are stored in a fixed layout with no type tags, so a
// file is read back by calling the readers in the order the writers were called. Numbers are
// little-endian except for the three RevRead readers; text (QString) is stored as UTF-8 with no
// byte-order mark and no terminating zero; 8-bit strings (QByteArray) byte for byte.
//
// Strict readers raise EReadError ("Stream read error") when the data ends; lenient ones
// (ReadShortInt, ReadSmallInt, ReadSingle, ReadDouble) never raise for a shortfall and then
// return 0. Every reader that allocates room for a size read from the file checks first that
// the file still holds that many bytes, so damaged data cannot make it allocate more than the
// file could hold.
class TVellBuffStream : public TBufferedFileStream {
public:
    static constexpr qint64 ReadBufferSize = 1048576;
    static constexpr qint64 WriteBufferSize = 32768;

    // An existing file, for reading. Raises EFOpenError.
    static TVellBuffStream CreateRead(const QString& FileName);
    // The file created anew, for writing. Raises EFCreateError.
    static TVellBuffStream CreateWrite(const QString& FileName);
    // A new file that replaces FileName only on Commit (see TStreamMode::smReplace).
    static TVellBuffStream CreateReplace(const QString& FileName);

    // The magic text of the first-generation magic-number record.
    QByteArray MagicNo;

    void WriteBoolean(bool Value);
    bool ReadBoolean();
    void WriteByte(quint8 Value);
    quint8 ReadByte();
    void WriteShortInt(qint8 Value);
    qint8 ReadShortInt();
    void WriteSmallInt(qint16 Value);
    qint16 ReadSmallInt();
    void WriteWord(quint16 Value);
    quint16 ReadWord();
    void WriteCardinal(quint32 Value);
    quint32 ReadCardinal();
    void WriteInteger(qint32 Value);
    qint32 ReadInteger();
    void WriteInt64(qint64 Value);
    qint64 ReadInt64();
    void WriteUInt64(quint64 Value);
    quint64 ReadUInt64();
    void WriteSingle(float Value);
    float ReadSingle();
    void WriteDouble(double Value);
    double ReadDouble();
    void WriteDate(TDateTime Value);
    TDateTime ReadDate();

    // Big-endian readers; there are no big-endian writers.
    quint16 RevReadWord();
    quint32 RevReadCardinal();
    qint32 RevReadInteger();

    // A 32-bit count of UTF-8 bytes, then the bytes. A count above 2,147,483,647 raises
    // ERangeError; one above the bytes left raises EReadError.
    void WriteString(const QString& Text);
    QString ReadString();
    // A 32-bit count of bytes, then the bytes. The reader fails an assertion when the count
    // exceeds the bytes left.
    void WriteStringA(const QByteArray& Text);
    QByteArray ReadStringA();

    // Strings without a count; the caller knows the length.
    void WriteStringNoLen(const QString& Text);
    void WriteChars(const QString& Text);
    void WriteStringANoLen(const QByteArray& Text);
    void WriteChars(const QByteArray& Text);
    // Len UTF-8 bytes (strict); Len <= 0 gives an empty text.
    QString ReadString(int Len);
    QString ReadChars(int Count);
    // Up to Len bytes (lenient): the result is shortened to the bytes that arrived.
    QByteArray ReadStringA(int Len);
    // Len bytes, failing first when Position + Len exceeds Size.
    QByteArray ReadStringAR(int Len);
    // Count bytes (strict); Count = 0 raises "Count is zero!", a negative Count ERangeError.
    QByteArray ReadCharsA(int Count);

    // The list's text, every line followed by CR LF, as one WriteString.
    void WriteStrings(const QStringList& List);
    // One ReadString, split into lines at CR LF, CR or LF.
    void ReadStrings(QStringList& List);
    QStringList ReadStrings();

    // The bytes 0D 0A; ReadEnter always reads both and says whether they were that.
    void WriteEnter();
    bool ReadEnter();

    // A 32-bit element count, then the bytes.
    void WriteByteChunk(const QByteArray& Bytes);
    QByteArray ReadByteChunk();

    // The bytes with no count (strict).
    void PushData(const QByteArray& Data);

    // The whole file from position 0: as bytes (shortened to what arrives), as text in the
    // locale's 8-bit encoding, and as a byte array of Size bytes. Files of 2 GiB or more raise
    // ERangeError.
    QByteArray AsString();
    QString AsStringU();
    QByteArray AsBytes();

    // First-generation framing: header, magic-number record, checkpoints and zero padding.
    void WriteHeader(const QByteArray& Signature, quint16 Version);
    quint16 ReadHeader(const QByteArray& Signature);
    void ReadHeader(const QByteArray& Signature, quint16 Version);
    quint16 ReadHeaderVersion(const QByteArray& Signature);
    bool ReadHeaderTry(const QByteArray& Signature, quint16 Version);
    void WriteMagicNo(const QByteArray& Magic);
    bool ReadMagicNo(const QByteArray& Magic);
    void WriteMagicVer(quint16 Version);
    quint16 ReadMagicVer();
    void WriteCheckPoint(const QByteArray& Name);
    bool ReadCheckPoint(const QByteArray& Name);
    void ReadCheckPointE(const QByteArray& Name);
    void WritePadding(int Count);
    void ReadPadding(int Count);

protected:
    TVellBuffStream(const QString& FileName, TStreamMode Mode, qint64 BufferSize);

    // Count zero bytes (strict).
    void WriteZeros(qint64 Count);

private:
    template <class T> void WriteValue(T Value);
    template <class T> T ReadStrict();
    template <class T> T ReadLenient();
    void WriteCount(qsizetype Count);
    QByteArray ReadBytesStrict(qint64 Count);
    QByteArray ReadBytesLenient(qint64 Count);

    // Room in which WriteString encodes, reused so that short texts need no allocation.
    QByteArray FScratch;
};
