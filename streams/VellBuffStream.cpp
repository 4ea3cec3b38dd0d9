// SPDX-License-Identifier: GPL-3.0-or-later
#include "streams/VellBuffStream.h"

#include "platform/Assert.h"
#include "platform/Exception.h"
#include "streams/ERangeError.h"

#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <climits>

namespace {

// Splits a text into lines at CR LF, CR or LF; a break at the very end adds no empty line.
QStringList SplitLines(const QString& Text) {
    // "a\n\nb\r\n" gives "a", an empty line and "b".
    QStringList Lines;
    qsizetype Start = 0;
    qsizetype I = 0;
    while (I < Text.size()) {
        const QChar C = Text[I];
        if (C != u'\r' && C != u'\n') {
            ++I;
            continue;
        }
        Lines.append(Text.mid(Start, I - Start));
        // Steps onto the LF of a CR LF pair so that the pair counts as one break.
        if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
            ++I;
        Start = ++I;
    }
    // What follows the last break is a line only if it holds something.
    if (Start < Text.size())
        Lines.append(Text.mid(Start));
    return Lines;
}

// Bytes that do not decode become replacement characters, so the result suits display; signatures
// are compared as bytes.
QString Ansi(const QByteArray& Text) {
    return QString::fromLocal8Bit(Text);
}

// The callers check this before they seek, so a refusal leaves the position alone.
void RequireWholeStreamSize(qint64 Size) {
    if (Size > INT_MAX)
        throw ERangeError(QStringLiteral("Stream too large to view whole: %1 bytes").arg(Size));
}

} // namespace

TVellBuffStream::TVellBuffStream(const QString& FileName, TStreamMode Mode, qint64 BufferSize)
    : TBufferedFileStream(FileName, Mode, BufferSize) {}

// The stream cannot be copied or moved, so the factories must return the new object directly, not
// through a named local.
TVellBuffStream TVellBuffStream::CreateRead(const QString& FileName) {
    return TVellBuffStream(FileName, TStreamMode::smRead, ReadBufferSize);
}

TVellBuffStream TVellBuffStream::CreateWrite(const QString& FileName) {
    return TVellBuffStream(FileName, TStreamMode::smCreate, WriteBufferSize);
}

TVellBuffStream TVellBuffStream::CreateReplace(const QString& FileName) {
    return TVellBuffStream(FileName, TStreamMode::smReplace, WriteBufferSize);
}

// Fixed-width values travel as the bytes of their little-endian unsigned form.
template <class T> void TVellBuffStream::WriteValue(T Value) {
    // The word 0x1234 is stored as 34 12 on any host.
    const T Stored = qToLittleEndian(Value);
    WriteBuffer(&Stored, sizeof Stored);
}

template <class T> T TVellBuffStream::ReadStrict() {
    T Value;
    // Raises on a shortfall, so a partly filled Value is never returned.
    ReadBuffer(&Value, sizeof Value);
    return qFromLittleEndian(Value);
}

// A partly read value is discarded: with one byte left, a 16-bit read gives 0, yet that byte is
// consumed and the position is at the end.
template <class T> T TVellBuffStream::ReadLenient() {
    T Value{};
    if (Read(&Value, sizeof Value) != sizeof Value)
        return T{};
    return qFromLittleEndian(Value);
}

void TVellBuffStream::WriteBoolean(bool Value) {
    WriteValue<quint8>(Value ? 1 : 0);
}
// Any byte other than 0 reads as true, though the writer stores only 0 and 1.
bool TVellBuffStream::ReadBoolean() {
    return ReadStrict<quint8>() != 0;
}
void TVellBuffStream::WriteByte(quint8 Value) {
    WriteValue(Value);
}
quint8 TVellBuffStream::ReadByte() {
    return ReadStrict<quint8>();
}

void TVellBuffStream::WriteShortInt(qint8 Value) {
    Write(&Value, 1);
}
qint8 TVellBuffStream::ReadShortInt() {
    return ReadLenient<qint8>();
}

void TVellBuffStream::WriteSmallInt(qint16 Value) {
    const qint16 Stored = qToLittleEndian(Value);
    Write(&Stored, sizeof Stored);
}
qint16 TVellBuffStream::ReadSmallInt() {
    return ReadLenient<qint16>();
}

void TVellBuffStream::WriteWord(quint16 Value) {
    WriteValue(Value);
}
quint16 TVellBuffStream::ReadWord() {
    return ReadStrict<quint16>();
}
void TVellBuffStream::WriteCardinal(quint32 Value) {
    WriteValue(Value);
}
quint32 TVellBuffStream::ReadCardinal() {
    return ReadStrict<quint32>();
}
void TVellBuffStream::WriteInteger(qint32 Value) {
    WriteValue(Value);
}
qint32 TVellBuffStream::ReadInteger() {
    return ReadStrict<qint32>();
}
void TVellBuffStream::WriteInt64(qint64 Value) {
    WriteValue(Value);
}
qint64 TVellBuffStream::ReadInt64() {
    return ReadStrict<qint64>();
}
void TVellBuffStream::WriteUInt64(quint64 Value) {
    WriteValue(Value);
}
quint64 TVellBuffStream::ReadUInt64() {
    return ReadStrict<quint64>();
}

// The bits are swapped as an integer, because a float with reordered bytes may be a NaN that
// changes when copied. 1.0 is 0x3F800000, stored as 00 00 80 3F.
void TVellBuffStream::WriteSingle(float Value) {
    const quint32 Stored = qToLittleEndian(std::bit_cast<quint32>(Value));
    Write(&Stored, sizeof Stored);
}
float TVellBuffStream::ReadSingle() {
    return std::bit_cast<float>(ReadLenient<quint32>());
}

void TVellBuffStream::WriteDouble(double Value) {
    const quint64 Stored = qToLittleEndian(std::bit_cast<quint64>(Value));
    Write(&Stored, sizeof Stored);
}
double TVellBuffStream::ReadDouble() {
    return std::bit_cast<double>(ReadLenient<quint64>());
}

// Stored as the eight bytes of a double, the layout WriteDouble uses, but read back strictly: a
// missing date raises instead of giving 0.
void TVellBuffStream::WriteDate(TDateTime Value) {
    WriteValue(std::bit_cast<quint64>(Value));
}
TDateTime TVellBuffStream::ReadDate() {
    return std::bit_cast<double>(ReadStrict<quint64>());
}

// Reversing the bytes of the little-endian reading gives the big-endian one on any host.
quint16 TVellBuffStream::RevReadWord() {
    // The bytes 12 34 read as 0x3412 and swap to 0x1234.
    return qbswap(ReadStrict<quint16>());
}
quint32 TVellBuffStream::RevReadCardinal() {
    return qbswap(ReadStrict<quint32>());
}
// The swap is done unsigned and the sign comes from the cast: FF FF FF FE gives -2.
qint32 TVellBuffStream::RevReadInteger() {
    return static_cast<qint32>(RevReadCardinal());
}

// Checked before narrowing, as a size of 4 GiB would otherwise be stored as 0. Nothing has been
// written when this raises.
void TVellBuffStream::WriteCount(qsizetype Count) {
    if (Count > static_cast<qsizetype>(UINT32_MAX))
        throw ERangeError(QStringLiteral("Byte count out of range: %1").arg(Count));
    WriteCardinal(static_cast<quint32>(Count));
}

QByteArray TVellBuffStream::ReadBytesStrict(qint64 Count) {
    // Must come before the allocation, since Count may come from a damaged file.
    RequireBytes(Count);
    QByteArray Bytes(Count, Qt::Uninitialized);
    ReadBuffer(Bytes.data(), Count);
    return Bytes;
}

// Cuts the request to what the file still holds before allocating: 100 wanted with 30 left gives
// 30 bytes. A negative Count or a position past the end gives an empty array.
QByteArray TVellBuffStream::ReadBytesLenient(qint64 Count) {
    const qint64 Wanted = std::min(Count, BytesLeft());
    if (Wanted <= 0)
        return {};
    QByteArray Bytes(Wanted, Qt::Uninitialized);
    Bytes.truncate(Read(Bytes.data(), Wanted));
    return Bytes;
}

// The count precedes the text and is in bytes, so the text must be encoded before anything is
// written. "né" is stored with count 3.
void TVellBuffStream::WriteString(const QString& Text) {
    constexpr qsizetype MaxScratch = 65536;
    QStringEncoder Encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype Room = Encoder.requiredSpace(Text.size());
    // Room is an upper bound, not the encoded length. Longer texts get a temporary array, so
    // FScratch never grows beyond 65536 bytes.
    if (Room > MaxScratch) {
        const QByteArray Utf8 = Text.toUtf8();
        WriteCount(Utf8.size());
        PushData(Utf8);
        return;
    }
    if (FScratch.size() < Room)
        FScratch.resize(Room);
    // appendToBuffer returns the end of what it wrote, so the difference is the true byte length.
    const qint64 Length = Encoder.appendToBuffer(FScratch.data(), Text) - FScratch.constData();
    WriteCount(Length);
    WriteBuffer(FScratch.constData(), Length);
}

QString TVellBuffStream::ReadString() {
    const quint32 Count = ReadCardinal();
    // Without this check a larger count would turn negative in the cast, and the text would come
    // back empty with its bytes left unread.
    if (Count > INT_MAX)
        throw ERangeError(QStringLiteral("String length out of range: %1").arg(Count));
    return ReadString(static_cast<int>(Count));
}

void TVellBuffStream::WriteStringA(const QByteArray& Text) {
    WriteCount(Text.size());
    PushData(Text);
}

QByteArray TVellBuffStream::ReadStringA() {
    const quint32 Count = ReadCardinal();
    Assert(Count <= BytesLeft(), QStringLiteral("TReadCachedStream: String lenght > string size!"));
    return ReadBytesLenient(Count);
}

// The reader needs the length in UTF-8 bytes, not in characters. An empty text writes nothing
// here, while the QByteArray forms assert that there is something to write.
void TVellBuffStream::WriteStringNoLen(const QString& Text) {
    PushData(Text.toUtf8());
}
void TVellBuffStream::WriteChars(const QString& Text) {
    WriteStringNoLen(Text);
}

void TVellBuffStream::WriteStringANoLen(const QByteArray& Text) {
    Assert(!Text.isEmpty(), QStringLiteral("WriteStringA - The string is empty"));
    PushData(Text);
}

void TVellBuffStream::WriteChars(const QByteArray& Text) {
    Assert(!Text.isEmpty(), QStringLiteral("TVellBuffStream.WriteChars - The string is empty"));
    PushData(Text);
}

QString TVellBuffStream::ReadString(int Len) {
    if (Len <= 0)
        return {};
    // Comes first so that a false length raises before any allocation.
    RequireBytes(Len);
    // Decodes straight from the buffer. A null result has moved nothing, so the fallback starts at
    // the same place; it serves texts longer than the buffer.
    if (const char* InPlace = ReadInPlace(Len))
        return QString::fromUtf8(InPlace, Len);
    return QString::fromUtf8(ReadBytesStrict(Len));
}

QString TVellBuffStream::ReadChars(int Count) {
    return ReadString(Count);
}

QByteArray TVellBuffStream::ReadStringA(int Len) {
    return ReadBytesLenient(Len);
}

QByteArray TVellBuffStream::ReadStringAR(int Len) {
    Assert(Len >= 0, QStringLiteral("TVellBuffStream-String size is: %1").arg(Len));
    // The sum is 64-bit, so a large Len cannot overflow it. Unlike RequireBytes, this failure
    // leaves the position unchanged.
    if (Position() + Len > Size())
        throw Exception(QStringLiteral("TVellBuffStream-Invalid string size: %1").arg(Len));
    return ReadBytesLenient(Len);
}

QByteArray TVellBuffStream::ReadCharsA(int Count) {
    if (Count == 0)
        throw Exception(QStringLiteral("Count is zero!"));
    if (Count < 0)
        throw ERangeError(QStringLiteral("Count out of range: %1").arg(Count));
    return ReadBytesStrict(Count);
}

// The lines "a" and "b" are stored as the 6 bytes of "a\r\nb\r\n". An empty list is a zero count
// and differs from a list of one empty line, but a line that contains a break comes back as
// several.
void TVellBuffStream::WriteStrings(const QStringList& List) {
    QString Text;
    for (const QString& Line : List)
        Text += Line + QStringLiteral("\r\n");
    WriteString(Text);
}

void TVellBuffStream::ReadStrings(QStringList& List) {
    // List is assigned only after the read succeeds, so it keeps its old content when ReadString
    // raises.
    List = SplitLines(ReadString());
}

QStringList TVellBuffStream::ReadStrings() {
    return SplitLines(ReadString());
}

void TVellBuffStream::WriteEnter() {
    WriteByte(0x0D);
    WriteByte(0x0A);
}

bool TVellBuffStream::ReadEnter() {
    // Both bytes are read before the test; with the calls inside the && a wrong first byte would
    // leave the second unread.
    const quint8 First = ReadByte();
    const quint8 Second = ReadByte();
    return First == 0x0D && Second == 0x0A;
}

void TVellBuffStream::WriteByteChunk(const QByteArray& Bytes) {
    WriteCount(Bytes.size());
    PushData(Bytes);
}

QByteArray TVellBuffStream::ReadByteChunk() {
    // The 32-bit count widens to 64 bits and so is never negative; one beyond the data left raises
    // before memory is taken.
    return ReadBytesStrict(ReadCardinal());
}

void TVellBuffStream::PushData(const QByteArray& Data) {
    WriteBuffer(Data.constData(), Data.size());
}

QByteArray TVellBuffStream::AsString() {
    RequireWholeStreamSize(Size());
    // The earlier position is not restored; the stream is left where the read stopped.
    SetPosition(0);
    return ReadBytesLenient(Size());
}

QString TVellBuffStream::AsStringU() {
    return Ansi(AsString());
}

QByteArray TVellBuffStream::AsBytes() {
    RequireWholeStreamSize(Size());
    SetPosition(0);
    // Zero-filled first, so if fewer bytes arrive the array keeps its full size with zeros at the
    // end.
    QByteArray Bytes(Size(), '\0');
    Read(Bytes.data(), Bytes.size());
    return Bytes;
}

// Signature "ABC" with version 2 takes 9 bytes: 03 00 00 00, 41 42 43, 02 00.
void TVellBuffStream::WriteHeader(const QByteArray& Signature, quint16 Version) {
    Assert(!Signature.isEmpty(), QStringLiteral("Signature is empty!"));
    Assert(Version > 0, QStringLiteral("Version must be higher than 0!"));
    WriteStringA(Signature);
    WriteWord(Version);
}

quint16 TVellBuffStream::ReadHeader(const QByteArray& Signature) {
    Assert(!Signature.isEmpty(), QStringLiteral("Signature is empty!"));
    // 0 can stand for a mismatch because WriteHeader requires a version above 0. The version is
    // then left unread, with the position just after the string found.
    if (ReadStringA() != Signature)
        return 0;
    return ReadWord();
}

// The checking form: a wrong signature or version raises with both the expected and the found
// value, so returning means that both matched.
void TVellBuffStream::ReadHeader(const QByteArray& Signature, quint16 Version) {
    Assert(Size() > 0, QStringLiteral("File is empty!"));
    Assert(!Signature.isEmpty(), QStringLiteral("Signature is empty!"));
    const QByteArray Found = ReadStringA();
    if (Found != Signature)
        throw Exception(QStringLiteral("Invalid file signature in %1\r\n%2 expected. %3 found.")
                            .arg(FileName(), Ansi(Signature), Ansi(Found)));
    const quint16 FoundVersion = ReadWord();
    if (FoundVersion != Version)
        throw Exception(
            QStringLiteral("Invalid file version in %1\r\n%2 expected. %3 found.")
                .arg(FileName(), QString::number(Version), QString::number(FoundVersion)));
}

// Raises on a wrong signature but leaves judging the version to the caller.
quint16 TVellBuffStream::ReadHeaderVersion(const QByteArray& Signature) {
    Assert(!Signature.isEmpty(), QStringLiteral("Signature is empty!"));
    const QByteArray Found = ReadStringA();
    if (Found != Signature)
        throw Exception(QStringLiteral("The file signature does not match!\r\n%1/%2")
                            .arg(Ansi(Found), Ansi(Signature)));
    return ReadWord();
}

// Only a mismatch gives false; data that ends inside the count or the version still raises
// EReadError.
bool TVellBuffStream::ReadHeaderTry(const QByteArray& Signature, quint16 Version) {
    Assert(!Signature.isEmpty(), QStringLiteral("Signature is empty!"));
    Assert(Version > 0, QStringLiteral("Version must be > 0"));
    if (ReadStringA() != Signature)
        return false;
    return ReadWord() == Version;
}

void TVellBuffStream::WriteMagicNo(const QByteArray& Magic) {
    Assert(!Magic.isEmpty(), QStringLiteral("Magic number is empty!"));
    Write(Magic.constData(), Magic.size());
}

// No count is stored, so the length comes from Magic. A file that is too short gives fewer bytes
// and thus false, without raising.
bool TVellBuffStream::ReadMagicNo(const QByteArray& Magic) {
    return ReadStringA(static_cast<int>(Magic.size())) == Magic;
}

// MagicNo must be set beforehand, to the same bytes for writing and reading, as its size tells the
// reader how much to take. "AB" with version 1 is stored as 41 42 01 00.
void TVellBuffStream::WriteMagicVer(quint16 Version) {
    Assert(!MagicNo.isEmpty(), QStringLiteral("Magic number is empty!"));
    if (Version == 0)
        throw Exception(QStringLiteral("MagicVersion must be higher than 0!"));
    PushData(MagicNo);
    WriteWord(Version);
}

quint16 TVellBuffStream::ReadMagicVer() {
    Assert(!MagicNo.isEmpty(), QStringLiteral("MagicNo is empty!"));
    // The magic is read leniently, so a short file gives 0, which no written version uses; the
    // version itself is read strictly.
    if (ReadStringA(static_cast<int>(MagicNo.size())) != MagicNo)
        return 0;
    return ReadWord();
}

// The name "End" is stored as one counted string of 16 + 3 = 19 bytes.
void TVellBuffStream::WriteCheckPoint(const QByteArray& Name) {
    WriteStringA(CheckpointPrefix + Name);
}

// The record is consumed whether or not it matches, so a second call tests the next one.
bool TVellBuffStream::ReadCheckPoint(const QByteArray& Name) {
    return ReadStringA() == CheckpointPrefix + Name;
}

void TVellBuffStream::ReadCheckPointE(const QByteArray& Name) {
    if (!ReadCheckPoint(Name))
        throw Exception(QStringLiteral("Checkpoint failure! \r\n") + Ansi(Name));
}

void TVellBuffStream::WritePadding(int Count) {
    if (Count > 0)
        WriteZeros(Count);
}

// Skips the bytes without looking at them. The length check is needed because SetPosition accepts
// positions past the end.
void TVellBuffStream::ReadPadding(int Count) {
    if (Count <= 0)
        return;
    RequireBytes(Count);
    SetPosition(Position() + Count);
}

// Written in blocks of at most 256 bytes: 600 goes out as 256, 256 and 88. A Count of 0 or less
// writes nothing.
void TVellBuffStream::WriteZeros(qint64 Count) {
    static constexpr char Zeros[256] = {};
    while (Count > 0) {
        const qint64 Chunk = std::min<qint64>(Count, sizeof Zeros);
        WriteBuffer(Zeros, Chunk);
        Count -= Chunk;
    }
}
