// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceTransfer.h"
#include "platform/EPlatformError.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// These tests pin the byte layout of a transfer and of its reply, and what a reader accepts when
// the bytes arrive in pieces. A transfer is two 32-bit words, tag then payload length, each with
// its lowest byte first, followed by the payload. Header builds those eight bytes by shifting,
// apart from EncodeTransfer, so the reader tests can also promise lengths that don't match the
// payload or exceed MaxTransferBytes.
QByteArray Header(quint32 Tag, quint32 Count) {
    QByteArray bytes;
    for (const quint32 v : {Tag, Count})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(InstanceTransfer, BytesOnTheWire) {
    // The tag 0xC0DE goes out as DE C0 00 00 and the length 4 as 04 00 00 00. Both arrays state
    // their size because the payload holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(EncodeTransfer(0xC0DE, QByteArray("a\0b\0", 4)),
              QByteArray("\xDE\xC0\x00\x00\x04\x00\x00\x00"
                         "a\0b\0",
                         12));
    EXPECT_EQ(EncodeTransferReply(2006), QByteArray("\xD6\x07\x00\x00", 4));
    EXPECT_EQ(DecodeTransferReply(QByteArray("\xD6\x07\x00\x00", 4)), 2006);
    // Two bytes are short of the four a reply takes, so there is no value, not a guess from half a
    // number.
    EXPECT_EQ(DecodeTransferReply("\xD6\x07"), std::nullopt);
    EXPECT_THROW(EncodeTransfer(1, QByteArray(MaxTransferBytes + 1, 'x')), EPlatformError);
}

// Each case arrives in the pieces given, then the sender closes.
TEST(InstanceTransfer, ReaderTakesOnlyWholeHonestTransfers) {
    const struct {
        const char* Name;
        QList<QByteArray> Pieces;
        std::optional<QByteArray> Data; // nothing: refused
    } cases[] = {
        {"whole, one piece", {Header(7, 4) + "abcd"}, QByteArray("abcd")},
        {"whole, byte by byte",
         {Header(7, 2).left(3), Header(7, 2).mid(3), "a", "b"},
         QByteArray("ab")},
        {"empty text", {Header(7, 0)}, QByteArray()},
        {"exactly the limit",
         {Header(7, MaxTransferBytes) + QByteArray(MaxTransferBytes, 'z')},
         QByteArray(MaxTransferBytes, 'z')},
        {"nothing at all", {}, std::nullopt},
        {"half a header", {"\x07\x00\x00"}, std::nullopt},
        {"fewer bytes than promised", {Header(7, 10) + "abc"}, std::nullopt},
        {"more bytes than promised", {Header(7, 2) + "abc"}, std::nullopt},
        {"more bytes in a later piece", {Header(7, 2) + "ab", "c"}, std::nullopt},
        {"promise over the limit", {Header(7, MaxTransferBytes + 1)}, std::nullopt},
        {"a flood in one piece", {QByteArray(8 + MaxTransferBytes + 1, '\0')}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTransferReader reader;
        for (const QByteArray& piece : c.Pieces)
            reader.Feed(piece);
        const std::optional<RCopyDataMessage> message = reader.Finish();
        // Must stop the test on a mismatch: the dereference of c.Data below relies on both being
        // present together.
        ASSERT_EQ(message.has_value(), c.Data.has_value());
        if (message) {
            EXPECT_EQ(message->dwData, 7u);
            EXPECT_EQ(message->Data, *c.Data);
        }
    }
}

TEST(InstanceTransfer, RefusalIsFinal) {
    TTransferReader reader;
    EXPECT_EQ(reader.Feed(Header(7, MaxTransferBytes + 1)), TTransferReader::TState::Refused);
    // This header alone would be a valid empty transfer, so a reader that started afresh after
    // refusing would accept it.
    EXPECT_EQ(reader.Feed(Header(7, 0)), TTransferReader::TState::Refused);
    EXPECT_EQ(reader.Finish(), std::nullopt);
}

} // namespace
