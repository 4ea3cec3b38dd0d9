// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// One transfer between two instances of a program, as the receiving window
// sees it: a tag that marks it as coming from a sibling instance, the bytes
// sent (the byte count is Data's size), and the result the receiver answers.
struct RCopyDataMessage {
    quint32 dwData = 0;
    QByteArray Data;
    qint32 Result = 0;
};

// On the socket a transfer is the tag and the byte count, each a 32-bit
// little-endian number, then the bytes; the sender then closes its half of
// the connection. The receiver answers with the result, 32 bits little-endian.
inline constexpr int TransferHeaderSize = 8;
inline constexpr int TransferReplySize = 4;
// Nothing larger is accepted: a command line never comes near it, and the
// receiver holds the whole transfer in memory.
inline constexpr quint32 MaxTransferBytes = 1024 * 1024;

// The bytes a sender writes for a transfer of Data tagged Tag. Data larger
// than MaxTransferBytes raises EPlatformError.
QByteArray EncodeTransfer(quint32 Tag, const QByteArray& Data);

QByteArray EncodeTransferReply(qint32 Result);
std::optional<qint32> DecodeTransferReply(const QByteArray& Bytes);

// Reads one transfer from bytes that arrive in pieces, and refuses it as soon
// as it cannot be a whole one: a byte count above MaxTransferBytes, or more
// bytes than the count promised. It never holds more than the header plus
// MaxTransferBytes.
class TTransferReader final {
public:
    enum class TState { Reading, Refused };

    // Takes the next bytes; Refused once the transfer is known to be bad.
    TState Feed(const QByteArray& Bytes);

    // The sender closed its half: the transfer, when exactly the promised
    // bytes arrived; nothing for a half, lying or refused transfer.
    std::optional<RCopyDataMessage> Finish() const;

    // True while no byte has arrived (a connection that only looked).
    bool Empty() const { return FBuffer.isEmpty() && !FRefused; }

private:
    std::optional<quint32> ExpectedBytes() const;
    TState Refuse();

    QByteArray FBuffer;
    bool FRefused = false;
};
