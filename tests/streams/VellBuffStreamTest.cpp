// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/streams/StreamFiles.h"

#include "platform/EAssertionFailed.h"
#include "platform/Exception.h"
#include "streams/ERangeError.h"
#include "streams/EReadError.h"

#include <functional>

namespace {

using Writer = std::function<void(TVellBuffStream&)>;
using Action = std::function<void(TVellBuffStream&)>;

// Written and Over reuse data.bin in this folder, so a stream over one content must be finished
// with before the next call replaces it.
class VellBuffStream : public ::testing::Test {
protected:
    TStreamFiles Files;
};

// One row of the table below: what Write puts into a new file must be exactly Expected, with
// nothing before or after it. Behaviour names the row when it fails.
struct TStoredForm {
    const char* Behaviour;
    Writer Write;
    QByteArray Expected;
};

TEST_F(VellBuffStream, EveryWriterStoresItsExactBytes) {
    // The values are chosen so that byte order and sign show: -2 as a 16-bit number is 0xFFFE and
    // is stored as FE FF, and 2.5 as a double is 0x4004 followed by zeros, so its last two stored
    // bytes are 04 40.
    const TStoredForm Rows[] = {
        {"boolean true is 1", [](auto& S) { S.WriteBoolean(true); }, Bytes({1})},
        {"boolean false is 0", [](auto& S) { S.WriteBoolean(false); }, Bytes({0})},
        {"byte", [](auto& S) { S.WriteByte(0xAB); }, Bytes({0xAB})},
        {"shortint", [](auto& S) { S.WriteShortInt(-2); }, Bytes({0xFE})},
        {"smallint little-endian", [](auto& S) { S.WriteSmallInt(-2); }, Bytes({0xFE, 0xFF})},
        {"word little-endian", [](auto& S) { S.WriteWord(0x1234); }, Bytes({0x34, 0x12})},
        {"cardinal little-endian", [](auto& S) { S.WriteCardinal(0x01020304); },
         Bytes({4, 3, 2, 1})},
        {"integer", [](auto& S) { S.WriteInteger(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"int64", [](auto& S) { S.WriteInt64(-2); },
         Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"uint64", [](auto& S) { S.WriteUInt64(0x0102030405060708); },
         Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"single", [](auto& S) { S.WriteSingle(1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
        {"double", [](auto& S) { S.WriteDouble(1.0); }, Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"date is a double of days", [](auto& S) { S.WriteDate(2.5); },
         Bytes({0, 0, 0, 0, 0, 0, 0x04, 0x40})},
        {"empty string is only the count", [](auto& S) { S.WriteString(QString()); },
         Bytes({0, 0, 0, 0})},
        {"string count is of UTF-8 bytes", [](auto& S) { S.WriteString(QStringLiteral("\u00e9")); },
         Bytes({2, 0, 0, 0, 0xC3, 0xA9})},
        {"8-bit string", [](auto& S) { S.WriteStringA("ab"); }, Bytes({2, 0, 0, 0, 'a', 'b'})},
        {"text without count", [](auto& S) { S.WriteStringNoLen(QStringLiteral("\u00e9")); },
         Bytes({0xC3, 0xA9})},
        {"empty text without count writes nothing", [](auto& S) { S.WriteChars(QString()); }, {}},
        {"8-bit string without count", [](auto& S) { S.WriteStringANoLen("ab"); },
         Bytes({'a', 'b'})},
        {"8-bit chars", [](auto& S) { S.WriteChars(QByteArray("ab")); }, Bytes({'a', 'b'})},
        {"string list ends every line with CR LF",
         [](auto& S) {
             // The last line gets its CR LF too, so the count is 6: two lines of one letter and
             // two bytes of line end.
             S.WriteStrings({QStringLiteral("a"), QStringLiteral("b")});
         },
         Bytes({6, 0, 0, 0, 'a', 0x0D, 0x0A, 'b', 0x0D, 0x0A})},
        {"enter", [](auto& S) { S.WriteEnter(); }, Bytes({0x0D, 0x0A})},
        {"byte chunk",
         [](auto& S) {
             S.WriteByteChunk(Bytes({0x0A, 0x0B, 0x0C}));
         },
         Bytes({3, 0, 0, 0, 0x0A, 0x0B, 0x0C})},
        {"empty byte chunk", [](auto& S) { S.WriteByteChunk({}); }, Bytes({0, 0, 0, 0})},
        {"pushed data has no count", [](auto& S) { S.PushData("xy"); }, Bytes({'x', 'y'})},
    };
    // The file is written anew for each row. Comparing hex text makes the differing byte visible
    // in the failure.
    for (const auto& Row : Rows)
        EXPECT_EQ(Files.Written<TVellBuffStream>(Row.Write).toHex(' '), Row.Expected.toHex(' '))
            << Row.Behaviour;
}

TEST_F(VellBuffStream, ReadersGiveBackWhatTheWritersStored) {
    // The stream holds no type marks, so the reads below must come in the same order as these
    // writes; adding a value means adding it at the same place in both.
    Files.Written<TVellBuffStream>([](TVellBuffStream& S) {
        S.WriteBoolean(true);
        S.WriteByte(200);
        S.WriteShortInt(-100);
        S.WriteSmallInt(-30000);
        S.WriteWord(60000);
        // Above the largest signed 32-bit number, so that a reader going through a signed type
        // would be noticed; the unsigned 64-bit value below does the same for its width.
        S.WriteCardinal(4000000000u);
        S.WriteInteger(-2000000000);
        S.WriteInt64(-9000000000000000000LL);
        S.WriteUInt64(18000000000000000000ULL);
        S.WriteSingle(-1.5f);
        S.WriteDouble(3.25);
        S.WriteDate(45000.75);
        // Characters of one, two and four UTF-8 bytes: the text has 8 UTF-16 units but is stored
        // as 12 bytes, so the count must be of bytes.
        S.WriteString(QStringLiteral("Gr\u00fc\u00dfe \U0001F600"));
        // The byte 0xFF cannot occur in UTF-8, so this comes back only if 8-bit strings are left
        // undecoded.
        S.WriteStringA("raw\xff");
        // The empty line in the middle must survive: the block is x, two line ends, z and a line
        // end, 8 bytes in all.
        S.WriteStrings({QStringLiteral("x"), QString(), QStringLiteral("z")});
        S.WriteEnter();
        S.WriteByteChunk(Bytes({0, 1, 2}));
    });
    auto S = TVellBuffStream::CreateRead(Files.Path());
    EXPECT_TRUE(S.ReadBoolean());
    EXPECT_EQ(S.ReadByte(), 200);
    EXPECT_EQ(S.ReadShortInt(), -100);
    EXPECT_EQ(S.ReadSmallInt(), -30000);
    EXPECT_EQ(S.ReadWord(), 60000);
    EXPECT_EQ(S.ReadCardinal(), 4000000000u);
    EXPECT_EQ(S.ReadInteger(), -2000000000);
    EXPECT_EQ(S.ReadInt64(), -9000000000000000000LL);
    EXPECT_EQ(S.ReadUInt64(), 18000000000000000000ULL);
    EXPECT_EQ(S.ReadSingle(), -1.5f);
    EXPECT_EQ(S.ReadDouble(), 3.25);
    EXPECT_EQ(S.ReadDate(), 45000.75);
    EXPECT_EQ(S.ReadString(), QStringLiteral("Gr\u00fc\u00dfe \U0001F600"));
    EXPECT_EQ(S.ReadStringA(), QByteArray("raw\xff"));
    EXPECT_EQ(S.ReadStrings(), QStringList({QStringLiteral("x"), QString(), QStringLiteral("z")}));
    EXPECT_TRUE(S.ReadEnter());
    EXPECT_EQ(S.ReadByteChunk(), Bytes({0, 1, 2}));
    // No byte may be left over, which would mean that a reader took less than its writer stored.
    EXPECT_EQ(S.Position(), S.Size());
}

// Texts are decoded straight from the read buffer where they lie in it whole; those that cross
// its end or are larger than it take the other way. Both must give the same text.
TEST_F(VellBuffStream, TextsAcrossAndBeyondTheReadBufferReadBackWhole) {
    QStringList Texts;
    // Lengths vary from 1000 to 1006 letters, so that the texts do not fall at regular distances
    // in the buffer. The accented letter at the end takes two bytes, which a buffer end may
    // separate.
    for (int I = 0; I < 1200; ++I)
        Texts.append(QString(1000 + I % 7, QChar(u'a' + I % 26)) + QStringLiteral("\u00e9"));
    // Longer than the read buffer by five, so it can never lie in it whole.
    Texts.append(QString(TVellBuffStream::ReadBufferSize + 5, u'z'));
    // A short text after the large one shows that the reader goes on at the right place.
    Texts.append(QStringLiteral("end"));
    Files.Written<TVellBuffStream>([&](TVellBuffStream& S) {
        for (const QString& Text : Texts)
            S.WriteString(Text);
    });
    auto S = TVellBuffStream::CreateRead(Files.Path());
    // Stops at the first difference, because every later text would be read from a wrong position.
    for (const QString& Text : Texts)
        ASSERT_EQ(S.ReadString(), Text);
    EXPECT_EQ(S.Position(), S.Size());
}

TEST_F(VellBuffStream, ReadsNumbersInBothByteOrders) {
    {
        auto S = Files.Over<TVellBuffStream>(Bytes({0, 0, 1, 2}));
        // Low byte first, 00 00 01 02 is 0x02010000, or 33619968; high byte first it is
        // 0x00000102, or 258. The last two bytes alone give 258 as a reversed word.
        EXPECT_EQ(S.ReadCardinal(), 33619968u);
        S.SetPosition(0);
        EXPECT_EQ(S.RevReadCardinal(), 258u);
        S.SetPosition(2);
        EXPECT_EQ(S.RevReadWord(), 258);
    }
    auto S = Files.Over<TVellBuffStream>(Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0x02}));
    EXPECT_EQ(S.RevReadInteger(), -2);
    EXPECT_TRUE(S.ReadBoolean()) << "any non-zero byte is true";
}

TEST_F(VellBuffStream, ReadEnterAlwaysConsumesTwoBytes) {
    // The first pair begins like a line end but goes on with another byte: the answer is false and
    // both bytes are gone. One byte is then left, too few for a second call.
    auto S = Files.Over<TVellBuffStream>(Bytes({0x0D, 0x41, 0x0D}));
    EXPECT_FALSE(S.ReadEnter());
    EXPECT_EQ(S.Position(), 2);
    EXPECT_EQ(FailureOf<EReadError>([&] { S.ReadEnter(); }), QStringLiteral("Stream read error"));
}

// One row of the table below. BytesThere is both the size of the file and the position expected
// afterwards, since strict and lenient readers alike consume what there is.
struct TShortRead {
    const char* Reader;
    int BytesThere;
    // Lenient rows check the returned value themselves; strict rows only need to raise.
    Action Read;
    bool Strict;
};

// Strict readers raise at the end of the data and leave the position where the partial read
// stopped; lenient ones raise nothing and give 0.
TEST_F(VellBuffStream, StrictReadersRaiseAtTheEndAndLenientOnesDoNot) {
    // Number readers get one byte less than they need. Similar names do not mean similar
    // behaviour: ReadByte raises where ReadShortInt gives 0, and ReadString(5) raises where
    // ReadStringA(5) returns the three bytes it found.
    const TShortRead Rows[] = {
        {"ReadBoolean", 0, [](auto& S) { S.ReadBoolean(); }, true},
        {"ReadByte", 0, [](auto& S) { S.ReadByte(); }, true},
        {"ReadWord", 1, [](auto& S) { S.ReadWord(); }, true},
        {"ReadCardinal", 3, [](auto& S) { S.ReadCardinal(); }, true},
        {"ReadInteger", 3, [](auto& S) { S.ReadInteger(); }, true},
        {"ReadInt64", 7, [](auto& S) { S.ReadInt64(); }, true},
        {"ReadUInt64", 7, [](auto& S) { S.ReadUInt64(); }, true},
        {"ReadDate", 7, [](auto& S) { S.ReadDate(); }, true},
        {"RevReadWord", 1, [](auto& S) { S.RevReadWord(); }, true},
        {"RevReadCardinal", 3, [](auto& S) { S.RevReadCardinal(); }, true},
        {"RevReadInteger", 3, [](auto& S) { S.RevReadInteger(); }, true},
        {"ReadString(5)", 3, [](auto& S) { S.ReadString(5); }, true},
        {"ReadCharsA(5)", 3, [](auto& S) { S.ReadCharsA(5); }, true},
        {"ReadShortInt", 0, [](auto& S) { EXPECT_EQ(S.ReadShortInt(), 0); }, false},
        {"ReadSmallInt", 1, [](auto& S) { EXPECT_EQ(S.ReadSmallInt(), 0); }, false},
        {"ReadSingle", 3, [](auto& S) { EXPECT_EQ(S.ReadSingle(), 0.0f); }, false},
        {"ReadDouble", 7, [](auto& S) { EXPECT_EQ(S.ReadDouble(), 0.0); }, false},
        {"ReadStringA(5)", 3, [](auto& S) { EXPECT_EQ(S.ReadStringA(5), "abc"); }, false},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Reader);
        // The source text has seven bytes, the most that a row asks for; a row needing more would
        // have to lengthen it.
        auto S = Files.Over<TVellBuffStream>(QByteArray("abcdefg").left(Row.BytesThere));
        if (Row.Strict)
            EXPECT_EQ(FailureOf<EReadError>([&] { Row.Read(S); }), "Stream read error");
        else
            Row.Read(S);
        EXPECT_EQ(S.Position(), Row.BytesThere);
    }
}

// One row of the table below. PositionAfter tells how the reader failed: 4 means that it refused
// the count just read, 7 that it went on and used up the three bytes behind it.
struct TBadCount {
    const char* Behaviour;
    QByteArray Data;
    Action Read;
    QString Failure; // the message expected
    qint64 PositionAfter;
};

// Counts in the data are checked against the bytes left before anything is allocated for them.
TEST_F(VellBuffStream, CountsLargerThanTheDataFailWithoutAllocating) {
    // Stores a 32-bit count low byte first, so 0x80000000 becomes 00 00 00 80.
    const auto Count = [](quint32 N) {
        return Bytes({int(N & 0xFF), int(N >> 8 & 0xFF), int(N >> 16 & 0xFF), int(N >> 24)});
    };
    // ReadString refuses counts from 2^31 on as out of range; 2^31-1 passes that check and fails
    // as a short read. ReadStringA compares its count with the bytes left, so even 4 against 3 is
    // refused before any text is read.
    const TBadCount Rows[] = {
        {"string count 2^31", Count(0x80000000u) + "abc", [](auto& S) { S.ReadString(); },
         "String length out of range: 2147483648", 4},
        {"string count 2^32-1", Count(0xFFFFFFFFu) + "abc", [](auto& S) { S.ReadString(); },
         "String length out of range: 4294967295", 4},
        {"string count 2^31-1", Count(0x7FFFFFFFu) + "abc", [](auto& S) { S.ReadString(); },
         "Stream read error", 7},
        {"byte chunk count 2^32-1", Count(0xFFFFFFFFu) + "abc", [](auto& S) { S.ReadByteChunk(); },
         "Stream read error", 7},
        {"strings count past the end", Count(4) + "abc", [](auto& S) { S.ReadStrings(); },
         "Stream read error", 7},
        {"8-bit string count past the end", Count(4) + "abc", [](auto& S) { S.ReadStringA(); },
         "TReadCachedStream: String lenght > string size!", 4},
        {"8-bit string count 2^32-1", Count(0xFFFFFFFFu), [](auto& S) { S.ReadStringA(); },
         "TReadCachedStream: String lenght > string size!", 4},
        {"chars of 2^31-1", "abc", [](auto& S) { S.ReadChars(0x7FFFFFFF); }, "Stream read error",
         3},
        {"8-bit chars of 2^31-1", "abc", [](auto& S) { S.ReadCharsA(0x7FFFFFFF); },
         "Stream read error", 3},
        {"8-bit chars of -1", "abc", [](auto& S) { S.ReadCharsA(-1); }, "Count out of range: -1",
         0},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Behaviour);
        auto S = Files.Over<TVellBuffStream>(Row.Data);
        // The rows raise different types, so the common one is caught here instead of using
        // FailureOf, which needs a single type for the whole table.
        try {
            Row.Read(S);
            // This records the failure without leaving the loop; the position is still checked and
            // the remaining rows still run.
            ADD_FAILURE() << "nothing was raised";
        } catch (const Failure& Error) {
            EXPECT_EQ(Error.Message(), Row.Failure);
        }
        EXPECT_EQ(S.Position(), Row.PositionAfter);
    }
}

TEST_F(VellBuffStream, FailureKindsStayApart) {
    // A count of 9 with a single byte behind it. The same data raises one type from ReadStringA
    // and another from ReadString, and callers can tell them apart.
    auto S = Files.Over<TVellBuffStream>(Bytes({9, 0, 0, 0, 'a'}));
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { S.ReadStringA(); }),
              "TReadCachedStream: String lenght > string size!");
    S.SetPosition(0);
    EXPECT_EQ(FailureOf<EReadError>([&] { S.ReadString(); }), "Stream read error");
    S.SetPosition(0);
    // A negative count and a count of zero are both refused by ReadCharsA, with different
    // messages. The three readers after it accept such counts and return an empty text.
    EXPECT_EQ(FailureOf<ERangeError>([&] { S.ReadCharsA(-5); }), "Count out of range: -5");
    EXPECT_EQ(FailureOf<Exception>([&] { S.ReadCharsA(0); }), "Count is zero!");
    EXPECT_EQ(S.ReadChars(0), QString());
    EXPECT_EQ(S.ReadString(-1), QString());
    EXPECT_EQ(S.ReadStringA(0), QByteArray());
    // Nothing since the last return to the start has read a byte, neither the refused counts nor
    // the empty results.
    EXPECT_EQ(S.Position(), 0);
}

TEST_F(VellBuffStream, BoundedReaderChecksTheLengthBeforeReading) {
    auto S = Files.Over<TVellBuffStream>("abcdef");
    // Four of the six bytes are left from here, so 5 is the smallest length to be refused and 4
    // the largest to be read.
    S.SetPosition(2);
    EXPECT_EQ(FailureOf<Exception>([&] { S.ReadStringAR(5); }),
              "TVellBuffStream-Invalid string size: 5");
    // Unlike the readers that fail at the end of the data, this one has consumed nothing when it
    // raises.
    EXPECT_EQ(S.Position(), 2);
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { S.ReadStringAR(-1); }),
              "TVellBuffStream-String size is: -1");
    EXPECT_EQ(S.ReadStringAR(0), QByteArray());
    EXPECT_EQ(S.ReadStringAR(4), "cdef");
    EXPECT_EQ(S.Position(), S.Size());
}

TEST_F(VellBuffStream, EmptyEightBitStringsWithoutCountAreProgrammingErrors) {
    // Without a count an empty string would leave no trace in the file. These writers refuse it,
    // while WriteChars with an empty QString writes nothing and raises nothing.
    auto S = TVellBuffStream::CreateWrite(Files.Path());
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { S.WriteStringANoLen({}); }),
              "WriteStringA - The string is empty");
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { S.WriteChars(QByteArray()); }),
              "TVellBuffStream.WriteChars - The string is empty");
    EXPECT_EQ(S.Size(), 0);
}

TEST_F(VellBuffStream, StringListsSplitAtEveryKindOfLineBreak) {
    // Ten bytes with CR LF, a lone CR and a lone LF between the lines. The final line end adds no
    // empty line, so four lines are expected.
    const QByteArray Text = "a\r\nb\rc\nd\r\n";
    // The size is put into the first byte of the count alone, so the text must stay below 256
    // bytes. The zero count behind it is a second, empty list.
    auto S = Files.Over<TVellBuffStream>(Bytes({int(Text.size()), 0, 0, 0}) + Text +
                                         Bytes({0, 0, 0, 0}));
    // The old entry must disappear: ReadStrings replaces the list and does not append to it, and
    // an empty block clears it.
    QStringList List{QStringLiteral("old")};
    S.ReadStrings(List);
    EXPECT_EQ(List, QStringList({"a", "b", "c", "d"}));
    S.ReadStrings(List);
    EXPECT_TRUE(List.isEmpty());
}

TEST_F(VellBuffStream, WholeStreamViewsStartFromTheBeginning) {
    // The last byte is no valid UTF-8 by itself, so the 8-bit views must return it unchanged.
    auto S = Files.Over<TVellBuffStream>("caf\xe9");
    // Starting near the end shows that each view goes back to the beginning by itself; the
    // position is left at the end afterwards.
    S.SetPosition(3);
    EXPECT_EQ(S.AsString(), QByteArray("caf\xe9"));
    EXPECT_EQ(S.AsBytes(), QByteArray("caf\xe9"));
    // The expected text goes through the same local conversion, so the check does not depend on
    // the encoding of the machine.
    EXPECT_EQ(S.AsStringU(), QString::fromLocal8Bit("caf\xe9"));
    EXPECT_EQ(S.Position(), 4);

    auto Empty = Files.Over<TVellBuffStream>({});
    EXPECT_TRUE(Empty.AsString().isEmpty());
    EXPECT_TRUE(Empty.AsBytes().isEmpty());
}

} // namespace
