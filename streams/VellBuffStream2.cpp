// SPDX-License-Identifier: GPL-3.0-or-later
#include "streams/VellBuffStream2.h"

#include "platform/Assert.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

// Opens a file for reading, creating or replacing, and frames its contents with a header and
// checkpoint padding. Each writing method has a reading twin that takes the same fields in the
// same order, so a change to one side needs the same change to the other.
TVellBuffStream2 TVellBuffStream2::CreateRead(const QString& FileName) {
    return TVellBuffStream2(FileName, TStreamMode::smRead, ReadBufferSize);
}

TVellBuffStream2 TVellBuffStream2::CreateWrite(const QString& FileName) {
    return TVellBuffStream2(FileName, TStreamMode::smCreate, WriteBufferSize);
}

TVellBuffStream2 TVellBuffStream2::CreateReplace(const QString& FileName) {
    return TVellBuffStream2(FileName, TStreamMode::smReplace, WriteBufferSize);
}

void TVellBuffStream2::WriteHeader(const QByteArray& Signature, quint16 Version) {
    WriteCardinal(StreamMagicNo);
    WriteStringA(Signature);
    WriteWord(Version);
}

bool TVellBuffStream2::ReadHeaderVersion(const QByteArray& Signature, quint16& Version) {
    if (ReadCardinal() != StreamMagicNo)
        return false;
    if (ReadStringA() != Signature)
        return false;
    Version = ReadWord();
    return true;
}

bool TVellBuffStream2::ReadHeader(const QByteArray& Signature, quint16 Version) {
    Assert(!Signature.isEmpty(), QStringLiteral("Signature is empty!"));
    Assert(Version > 0, QStringLiteral("Version must be > 0"));
    quint16 Found = 0;
    // Found is compared only once magic number and signature have matched. A wrong version also
    // gives false, but by then the whole header has been consumed.
    return ReadHeaderVersion(Signature, Found) && Found == Version;
}

void TVellBuffStream2::WritePadding(int Count) {
    if (Count <= 0)
        return;
    // Count 250 writes 100 bytes of pattern and 150 zeros; Count 40 writes 40 bytes of pattern and
    // no zeros.
    const qint64 Head = std::min<qint64>(Count, PaddingPatternLength);
    WriteBuffer(PaddingPattern, Head);
    WriteZeros(Count - Head);
}

void TVellBuffStream2::ReadPaddingE(int Count) {
    if (Count <= 0)
        return;
    RequireBytes(Count);
    // A block shorter than the pattern is read but not compared.
    if (Count < PaddingPatternLength) {
        ReadPadding(Count);
        return;
    }
    char Head[PaddingPatternLength];
    ReadBuffer(Head, PaddingPatternLength);
    // The rest is read before the comparison, so the stream is past the whole block even when the
    // exception is thrown.
    ReadPadding(static_cast<int>(Count - PaddingPatternLength));
    if (std::memcmp(Head, PaddingPattern, PaddingPatternLength) != 0)
        throw Exception(QStringLiteral("Invalid checkpoint!!"));
}

void TVellBuffStream2::WritePaddingDef() {
    WritePadding(PaddingPatternLength);
}

void TVellBuffStream2::ReadPaddingDef() {
    ReadPaddingE(PaddingPatternLength);
}
