// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/streams/StreamFiles.h"

#include "platform/EAssertionFailed.h"
#include "platform/Exception.h"
#include "streams/EReadError.h"

namespace {

// Written and Over both use data.bin in this folder by default, so each call replaces what the one
// before it left there. Tests that keep a writer open beside a reader give it another name.
class Framing : public ::testing::Test {
protected:
    TStreamFiles Files;
};

const QByteArray Pattern(PaddingPattern, PaddingPatternLength);

TEST_F(Framing, SecondGenerationHeaderOfTheRamLog) {
    // The 17 bytes are the four of the magic number, a 32-bit length of 7, the signature and a
    // 16-bit version, numbers low byte first. Both sides are compared as hex so that a failure can
    // be read.
    EXPECT_EQ(Files.Written([](TVellBuffStream2& S) { S.WriteHeader("TRamLog", 3); }).toHex(' '),
              Bytes({0x61, 0x4D, 0x75, 0x51, 0x07, 0x00, 0x00, 0x00, 0x54, 0x52, 0x61, 0x6D, 0x4C,
                     0x6F, 0x67, 0x03, 0x00})
                  .toHex(' '));
}

TEST_F(Framing, SecondGenerationHeaderReportsForeignFilesByFalse) {
    // This header takes 12 bytes: 4 of magic number, 4 of length, 2 of signature and 2 of version.
    // The positions below follow from that.
    const QByteArray Header = Files.Written([](TVellBuffStream2& S) { S.WriteHeader("AB", 3); });
    // The start value is unlike any version stored here, so an unwanted write to it shows.
    quint16 Version = 77;

    // Only the last byte of the magic number differs; the rest of the header is intact, so nothing
    // else can cause the refusal.
    auto OtherMagic = Files.Over(Bytes({0x61, 0x4D, 0x75, 0x52}) + Header.mid(4));
    EXPECT_FALSE(OtherMagic.ReadHeaderVersion("AB", Version));
    EXPECT_EQ(OtherMagic.Position(), 4) << "only the magic number is consumed";

    // The other signature has the same length as the stored one, so the text itself must be
    // compared.
    auto OtherSignature = Files.Over(Header);
    EXPECT_FALSE(OtherSignature.ReadHeaderVersion("AC", Version));
    EXPECT_EQ(OtherSignature.Position(), 10) << "the version is not read";
    EXPECT_EQ(Version, 77) << "the caller's version is kept";

    auto Same = Files.Over(Header);
    EXPECT_TRUE(Same.ReadHeaderVersion("AB", Version));
    EXPECT_EQ(Version, 3);

    // A wrong version is also reported by false, but only after the whole header has been
    // consumed.
    auto OtherVersion = Files.Over(Header);
    EXPECT_FALSE(OtherVersion.ReadHeader("AB", 2));
    EXPECT_EQ(OtherVersion.Position(), Header.size());

    auto Right = Files.Over(Header);
    EXPECT_TRUE(Right.ReadHeader("AB", 3));
    // The stream already stands at its end, yet the failures name the arguments: these are checked
    // before anything is read.
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Right.ReadHeader("", 3); }), "Signature is empty!");
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Right.ReadHeader("AB", 0); }),
              "Version must be > 0");

    // Nine bytes hold the magic number, the length 2 and just one letter. A header cut short
    // raises, unlike a foreign one, which gives false. The message is compared letter for letter,
    // spelling included.
    auto Truncated = Files.Over(Header.left(9));
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Truncated.ReadHeader("AB", 3); }),
              "TReadCachedStream: String lenght > string size!");
}

TEST_F(Framing, SecondGenerationPaddingIsThePattern) {
    const auto Padding = [&](int Count) {
        return Files.Written([&](TVellBuffStream2& S) { S.WritePadding(Count); });
    };
    // Padding shorter than the pattern is its beginning, and longer padding is the whole pattern
    // followed by zeros: 150 bytes are 100 of pattern and 50 zeros.
    EXPECT_EQ(Padding(10), Pattern.left(10));
    EXPECT_EQ(Padding(100), Pattern);
    EXPECT_EQ(Padding(150), Pattern + QByteArray(50, '\0'));
    EXPECT_EQ(Padding(0), QByteArray());
    EXPECT_EQ(Files.Written([](TVellBuffStream2& S) { S.WritePaddingDef(); }), Pattern);
    // The brackets at both ends show that the length constant covers the whole text and no more.
    EXPECT_TRUE(Pattern.startsWith('<') && Pattern.endsWith('>'));
}

TEST_F(Framing, PaddingCheckComparesOnlyTheFirstHundredBytes) {
    auto Short = Files.Over(QByteArray(10, 'x'));
    Short.ReadPaddingE(10);
    EXPECT_EQ(Short.Position(), 10) << "blocks shorter than the pattern pass unchecked";

    // The writer would have put zeros after the pattern; other bytes there must pass as well.
    auto Long = Files.Over(Pattern + QByteArray(50, 'y'));
    Long.ReadPaddingE(150);
    EXPECT_EQ(Long.Position(), 150);

    QByteArray Damaged = Pattern;
    // One changed byte inside the pattern is enough. The test needs the pattern to hold something
    // other than "?" at this place.
    Damaged[56] = '?';
    auto Bad = Files.Over(Damaged);
    EXPECT_EQ(FailureOf<Exception>([&] { Bad.ReadPaddingDef(); }), "Invalid checkpoint!!");
    // The block is read whole before it is compared, so the position is past it even after the
    // failure.
    EXPECT_EQ(Bad.Position(), 100);

    // With one byte missing the read itself fails, so the error is that of a short read and not of
    // a damaged pattern.
    auto Cut = Files.Over(Pattern.left(99));
    EXPECT_EQ(FailureOf<EReadError>([&] { Cut.ReadPaddingDef(); }), "Stream read error");
    EXPECT_EQ(Cut.Position(), 99);
}

TEST_F(Framing, CheckpointRecord) {
    const QByteArray Record = Files.Written([](TVellBuffStream2& S) { S.WriteCheckPoint("A"); });
    // The count 0x11 is 17: 16 characters of fixed text and the one-letter name. With the four
    // bytes of the count the record takes 21.
    EXPECT_EQ(Record, Bytes({0x11, 0, 0, 0}) + "<*>Checkpoint<*>A");

    // A wrong name gives false after the whole record is consumed; the strict reader raises
    // instead and names the checkpoint it wanted.
    auto Other = Files.Over(Record);
    EXPECT_FALSE(Other.ReadCheckPoint("B"));
    EXPECT_EQ(Other.Position(), 21);

    auto Strict = Files.Over(Record);
    EXPECT_EQ(FailureOf<Exception>([&] { Strict.ReadCheckPointE("B"); }),
              "Checkpoint failure! \r\nB");

    auto Same = Files.Over(Record);
    Same.ReadCheckPointE("A");
    EXPECT_EQ(Same.Position(), 21);
}

TEST_F(Framing, FirstGenerationHeader) {
    // This header has no magic number: length, signature and version make 8 bytes.
    const QByteArray Header =
        Files.Written<TVellBuffStream>([](TVellBuffStream& S) { S.WriteHeader("AB", 2); });
    EXPECT_EQ(Header, Bytes({2, 0, 0, 0, 'A', 'B', 2, 0}));

    auto Writer = TVellBuffStream::CreateWrite(Files.Path(QStringLiteral("other.bin")));
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Writer.WriteHeader("", 1); }),
              "Signature is empty!");
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Writer.WriteHeader("AB", 0); }),
              "Version must be higher than 0!");
    // Both refusals came before any byte was written, so no half header is left.
    EXPECT_EQ(Writer.Size(), 0);

    auto Loose = Files.Over<TVellBuffStream>(Header);
    // This overload returns the version found, or 0 for another signature. The two cannot be
    // confused, since WriteHeader refuses version 0.
    EXPECT_EQ(Loose.ReadHeader(QByteArray("AB")), 2);
    Loose.SetPosition(0);
    EXPECT_EQ(Loose.ReadHeader(QByteArray("XY")), 0);
    EXPECT_EQ(Loose.Position(), 6) << "no version is read after another signature";

    auto Try = Files.Over<TVellBuffStream>(Header);
    // The Try form turns a wrong signature or version into false, but a version of 0 asked for by
    // the caller still raises.
    EXPECT_TRUE(Try.ReadHeaderTry("AB", 2));
    Try.SetPosition(0);
    EXPECT_FALSE(Try.ReadHeaderTry("AB", 1));
    Try.SetPosition(0);
    EXPECT_FALSE(Try.ReadHeaderTry("XY", 2));
    EXPECT_EQ(Try.Position(), 6);
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Try.ReadHeaderTry("AB", 0); }),
              "Version must be > 0");

    auto Checked = Files.Over<TVellBuffStream>(Header);
    EXPECT_EQ(Checked.ReadHeaderVersion("AB"), 2);
    Checked.SetPosition(0);
    // The message gives the signature found first and the one asked for second.
    EXPECT_EQ(FailureOf<Exception>([&] { Checked.ReadHeaderVersion("XY"); }),
              "The file signature does not match!\r\nAB/XY");
}

TEST_F(Framing, FirstGenerationStrictHeaderCheck) {
    const QByteArray Header =
        Files.Written<TVellBuffStream>([](TVellBuffStream& S) { S.WriteHeader("AB", 1); });

    auto Signature = Files.Over<TVellBuffStream>(Header);
    // With a version to compare, the reader raises for either mismatch and names the file. Here
    // the expected value comes first, the reverse of ReadHeaderVersion above.
    EXPECT_EQ(FailureOf<Exception>([&] { Signature.ReadHeader(QByteArray("XY"), 1); }),
              "Invalid file signature in " + Signature.FileName() + "\r\nXY expected. AB found.");
    EXPECT_EQ(Signature.Position(), 6);

    auto Version = Files.Over<TVellBuffStream>(Header);
    EXPECT_EQ(FailureOf<Exception>([&] { Version.ReadHeader(QByteArray("AB"), 2); }),
              "Invalid file version in " + Version.FileName() + "\r\n2 expected. 1 found.");

    // Markers in a file name are text, not places for the numbers.
    auto Marked = TVellBuffStream::CreateRead(Files.WriteFile(Header, "v%1 %2.bin"));
    EXPECT_EQ(FailureOf<Exception>([&] { Marked.ReadHeader(QByteArray("AB"), 2); }),
              "Invalid file version in " + Marked.FileName() + "\r\n2 expected. 1 found.");

    // An empty file gets a message of its own instead of a read error, and the position stays at
    // 0.
    auto Empty = Files.Over<TVellBuffStream>({});
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Empty.ReadHeader(QByteArray("AB"), 1); }),
              "File is empty!");
    EXPECT_EQ(Empty.Position(), 0);
}

TEST_F(Framing, FirstGenerationMagicNumberRecords) {
    // WriteMagicVer takes its text from the MagicNo field, WriteMagicNo from its argument. Neither
    // stores a length, so a reader has to know the text beforehand.
    const QByteArray Record = Files.Written<TVellBuffStream>([](TVellBuffStream& S) {
        S.MagicNo = "MG";
        S.WriteMagicVer(2);
        S.WriteMagicNo("ZZ");
    });
    EXPECT_EQ(Record, Bytes({'M', 'G', 2, 0, 'Z', 'Z'}));

    auto S = Files.Over<TVellBuffStream>(Record);
    // MagicNo is not stored as a setting in the file; each new stream starts without one and must
    // be given it before ReadMagicVer.
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { S.ReadMagicVer(); }), "MagicNo is empty!");
    S.MagicNo = "MG";
    EXPECT_EQ(S.ReadMagicVer(), 2);
    EXPECT_TRUE(S.ReadMagicNo("ZZ"));
    // The record is used up at this point, so nothing is left to compare.
    EXPECT_FALSE(S.ReadMagicNo("ZZ")) << "a short read fails the comparison, raising nothing";
    S.SetPosition(0);
    S.MagicNo = "MX";
    EXPECT_EQ(S.ReadMagicVer(), 0);
    EXPECT_EQ(S.Position(), 2) << "no version is read after another magic text";

    auto Writer = TVellBuffStream::CreateWrite(Files.Path(QStringLiteral("other.bin")));
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Writer.WriteMagicVer(1); }),
              "Magic number is empty!");
    EXPECT_EQ(FailureOf<EAssertionFailed>([&] { Writer.WriteMagicNo({}); }),
              "Magic number is empty!");
    Writer.MagicNo = "MG";
    EXPECT_EQ(FailureOf<Exception>([&] { Writer.WriteMagicVer(0); }),
              "MagicVersion must be higher than 0!");
    // All three refusals must leave the file empty.
    EXPECT_EQ(Writer.Size(), 0);
}

TEST_F(Framing, FirstGenerationPaddingIsZerosReadUnchecked) {
    EXPECT_EQ(Files.Written<TVellBuffStream>([](TVellBuffStream& S) {
        S.WritePadding(3);
        // A negative count writes nothing and raises nothing, so only the three zeros of the first
        // call are in the file.
        S.WritePadding(-1);
    }),
              QByteArray(3, '\0'));
    // Letters instead of zeros show that the content is not looked at.
    auto S = Files.Over<TVellBuffStream>("xyz");
    S.ReadPadding(0);
    S.ReadPadding(2);
    EXPECT_EQ(S.Position(), 2);
    // Two bytes are asked for and one is left: it is consumed before the error is raised, which
    // moves the position to 3.
    EXPECT_EQ(FailureOf<EReadError>([&] { S.ReadPadding(2); }), "Stream read error");
    EXPECT_EQ(S.Position(), 3);
}

} // namespace
