// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceTransfer.h"

#include "platform/EPlatformError.h"

#include <QtEndian>

namespace {

void AppendUInt32(QByteArray& Bytes, quint32 Value) {
    char raw[4];
    // Fixes the byte order whatever the host's: 258 becomes 02 01 00 00.
    qToLittleEndian(Value, raw);
    Bytes.append(raw, 4);
}

// Does no bounds check: the caller makes sure that four bytes exist from Offset on.
quint32 UInt32At(const QByteArray& Bytes, qsizetype Offset) {
    return qFromLittleEndian<quint32>(Bytes.constData() + Offset);
}

} // namespace

QByteArray EncodeTransfer(quint32 Tag, const QByteArray& Data) {
    // This limit also keeps the cast of the size to 32 bits below lossless.
    if (Data.size() > qsizetype{MaxTransferBytes})
        throw EPlatformError("The text is too large to hand to another instance");
    QByteArray bytes;
    bytes.reserve(TransferHeaderSize + Data.size());
    AppendUInt32(bytes, Tag);
    AppendUInt32(bytes, static_cast<quint32>(Data.size()));
    bytes.append(Data);
    return bytes;
}

QByteArray EncodeTransferReply(qint32 Result) {
    QByteArray bytes;
    // A negative result survives the unsigned trip: -1 travels as FF FF FF FF and
    // DecodeTransferReply casts it back.
    AppendUInt32(bytes, static_cast<quint32>(Result));
    return bytes;
}

std::optional<qint32> DecodeTransferReply(const QByteArray& Bytes) {
    if (Bytes.size() != TransferReplySize)
        return std::nullopt;
    return static_cast<qint32>(UInt32At(Bytes, 0));
}

std::optional<quint32> TTransferReader::ExpectedBytes() const {
    if (FBuffer.size() < TransferHeaderSize)
        return std::nullopt;
    // The count follows the four bytes of the tag. It is the sender's claim, which Feed checks
    // against the limit.
    return UInt32At(FBuffer, 4);
}

TTransferReader::TState TTransferReader::Feed(const QByteArray& Bytes) {
    if (FRefused)
        return TState::Refused;
    // Never take in more than a whole transfer could hold, so a flood is
    // refused before it is stored.
    const qsizetype room = TransferHeaderSize + qsizetype{MaxTransferBytes} - FBuffer.size();
    if (Bytes.size() > room)
        return Refuse();
    FBuffer.append(Bytes);
    const std::optional<quint32> expected = ExpectedBytes();
    // With a count of 5, 13 bytes in all still read on, and a 14th refuses the transfer. A
    // complete one stays Reading too, since only Finish tells whole from half.
    if (expected && (*expected > MaxTransferBytes ||
                     FBuffer.size() > TransferHeaderSize + qsizetype{*expected}))
        return Refuse();
    return TState::Reading;
}

TTransferReader::TState TTransferReader::Refuse() {
    FRefused = true;
    // Frees what was held; FRefused keeps Empty from taking the cleared buffer for a silent
    // connection.
    FBuffer = QByteArray();
    return TState::Refused;
}

std::optional<RCopyDataMessage> TTransferReader::Finish() const {
    const std::optional<quint32> expected = ExpectedBytes();
    // A count of 0 with just the header is whole and gives empty Data.
    if (FRefused || !expected || FBuffer.size() != TransferHeaderSize + qsizetype{*expected})
        return std::nullopt;
    RCopyDataMessage message;
    message.dwData = UInt32At(FBuffer, 0);
    message.Data = FBuffer.mid(TransferHeaderSize);
    return message;
}
