// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "streams/VellBuffStream.h"

// The second generation of the stream's framing, used by the frame's own files: a header that
// starts with the stream magic number, and a padding block that carries a known pattern which
// is checked on reading. A foreign or older file is reported by a false result, not an error;
// only a damaged padding block raises. Everything else is inherited unchanged.
class TVellBuffStream2 final : public TVellBuffStream {
public:
    static TVellBuffStream2 CreateRead(const QString& FileName);
    static TVellBuffStream2 CreateWrite(const QString& FileName);
    static TVellBuffStream2 CreateReplace(const QString& FileName);

    // Magic number, signature (32-bit count and bytes), version.
    void WriteHeader(const QByteArray& Signature, quint16 Version);
    // False, after the four bytes, when the magic number is wrong; false, before the version,
    // when the signature differs. Version is set only when the result is true.
    bool ReadHeaderVersion(const QByteArray& Signature, quint16& Version);
    // True only for this signature in exactly this version.
    bool ReadHeader(const QByteArray& Signature, quint16 Version);

    // The first min(Count, 100) bytes of the pattern, then zeros for the rest.
    void WritePadding(int Count);
    // Reads Count bytes (strict); when Count is at least 100, their first 100 must be the
    // pattern, else raises "Invalid checkpoint!!".
    void ReadPaddingE(int Count);
    void WritePaddingDef();
    void ReadPaddingDef();

private:
    using TVellBuffStream::TVellBuffStream;
};
