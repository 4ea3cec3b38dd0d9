// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/streams/StreamFiles.h"

#include "streams/EFCreateError.h"
#include "streams/EFOpenError.h"
#include "streams/EReadError.h"

#include <QDir>

namespace {

// The test framework builds a new fixture for each test, so each one gets a folder of its own and
// no file is carried over to the next.
class BufferedFileStream : public ::testing::Test {
protected:
    TStreamFiles Files;
};

// I * 7 alone repeats every 256 bytes; the I / 251 term shifts the sequence, so that a block put
// back at the wrong place is noticed. Byte 0 is 0, for example, but byte 256 is 1793, stored as 1.
QByteArray Sample(int Size) {
    QByteArray Data(Size, Qt::Uninitialized);
    for (int I = 0; I < Size; ++I)
        Data[I] = static_cast<char>(I * 7 + I / 251);
    return Data;
}

// Transfers of every size around a small buffer, so that each path through it is taken:
// gathered, spilled, and larger than the buffer.
TEST_F(BufferedFileStream, TransfersOfAnySizeCrossTheBufferIntact) {
    const QByteArray Data = Sample(5000);
    {
        TBufferedFileStream Out(Files.Path(), TStreamMode::smCreate, 16);
        qint64 Done = 0;
        // Chunk lengths run from 1 to 40 and start again, against a buffer of 16. The last one is
        // cut to what is left: after 4998 bytes a chunk of 13 becomes 2.
        for (int Chunk = 1; Done < Data.size(); Chunk = Chunk % 40 + 1) {
            const qint64 Length = std::min<qint64>(Chunk, Data.size() - Done);
            Out.WriteBuffer(Data.constData() + Done, Length);
            Done += Length;
            // Size and position must count bytes that are still gathered in the buffer and not yet
            // in the file.
            ASSERT_EQ(Out.Size(), Done);
            ASSERT_EQ(Out.Position(), Done);
        }
    }
    // The writer has left its block without a Flush, so its destructor must have written the rest.
    EXPECT_EQ(TStreamFiles::Contents(Files.Path()), Data);

    TBufferedFileStream In(Files.Path(), TStreamMode::smRead, 16);
    QByteArray Back(Data.size(), '\0');
    qint64 Done = 0;
    // Reading starts at 40 instead of 1, so its chunks do not line up with those written. The loop
    // stops at 4996, where a chunk of 9 would pass the end, and leaves 4 bytes for the read of
    // 100.
    for (int Chunk = 40; Done + Chunk <= Data.size(); Chunk = Chunk % 40 + 1) {
        In.ReadBuffer(Back.data() + Done, Chunk);
        Done += Chunk;
    }
    EXPECT_EQ(In.Read(Back.data() + Done, 100), Data.size() - Done)
        << "a short read raises nothing";
    EXPECT_EQ(Back, Data);
    EXPECT_EQ(In.Read(Back.data(), 1), 0);
    // Three bytes remain and four are asked for: ReadBuffer takes the three and then raises, where
    // Read would return 3.
    In.SetPosition(Data.size() - 3);
    EXPECT_THROW(In.ReadBuffer(Back.data(), 4), EReadError);
    EXPECT_EQ(In.Position(), Data.size()) << "what was read before the end stays read";
}

TEST_F(BufferedFileStream, WritingAfterASeekOverwritesInPlace) {
    {
        TBufferedFileStream Out(Files.Path(), TStreamMode::smCreate, 4);
        Out.WriteBuffer("abcdefghij", 10);
        Out.SetPosition(2);
        Out.WriteBuffer("XYZ", 3);
        // Three bytes written from offset 2 end at 5. They lie inside the existing ten, so the
        // size must not grow.
        EXPECT_EQ(Out.Position(), 5);
        EXPECT_EQ(Out.Size(), 10);
        // The stream is still open here, so only the Flush can have brought the change to the
        // file.
        Out.Flush();
        EXPECT_EQ(TStreamFiles::Contents(Files.Path()), "abXYZfghij");
    }
    TBufferedFileStream In(Files.Path(), TStreamMode::smRead, 4);
    In.SetPosition(8);
    char Tail[2];
    In.ReadBuffer(Tail, 2);
    EXPECT_EQ(QByteArray(Tail, 2), "ij");
}

TEST_F(BufferedFileStream, FilesThatCannotBeOpenedRaiseThePlatformsErrors) {
    const QString Missing = Files.Path(QStringLiteral("missing.bin"));
    EXPECT_EQ(FailureOf<EFOpenError>([&] { TBufferedFileStream(Missing, TStreamMode::smRead, 8); }),
              "Cannot open file \"" + Missing + "\": No such file or directory");

    const QString Folder = QFileInfo(Missing).absolutePath();
    EXPECT_THROW(TBufferedFileStream(Folder, TStreamMode::smRead, 8), EFOpenError);
    // Replacing reports a creation error, not an open error, although the folder exists; the next
    // check makes sure that the folder itself survived.
    EXPECT_THROW(TBufferedFileStream(Folder, TStreamMode::smReplace, 8), EFCreateError);
    EXPECT_TRUE(QFileInfo(Folder).isDir());

    // The parent of the new file is a plain file, so both modes that create files must fail with
    // the same type and text.
    const QString InAFile = Files.WriteFile("x", QStringLiteral("plain")) + "/new.bin";
    for (TStreamMode Mode : {TStreamMode::smCreate, TStreamMode::smReplace})
        EXPECT_EQ(FailureOf<EFCreateError>([&] { TBufferedFileStream(InAFile, Mode, 8); }),
                  "Cannot create file \"" + InAFile + "\": Not a directory");
}

// A replacing stream shows its file only when committed, and leaves nothing else behind.
TEST_F(BufferedFileStream, ReplacedFileChangesOnlyOnCommit) {
    const QString Target = Files.WriteFile("old");
    const QDir Folder = QFileInfo(Target).absoluteDir();
    {
        TBufferedFileStream Out(Target, TStreamMode::smReplace, 8);
        Out.WriteBuffer("new data", 8);
        // In replace mode Flush does not publish anything; the target keeps its old bytes until
        // Commit.
        Out.Flush();
        EXPECT_EQ(TStreamFiles::Contents(Target), "old");
    }
    EXPECT_EQ(TStreamFiles::Contents(Target), "old");
    // Hidden files are listed too, so that a leftover working file would be found even if its name
    // began with a dot.
    EXPECT_EQ(Folder.entryList(QDir::Files | QDir::Hidden), QStringList{"data.bin"});

    TBufferedFileStream Out(Target, TStreamMode::smReplace, 8);
    Out.WriteBuffer("new data", 8);
    Out.Commit();
    // Checked while the stream is still alive, so it is Commit and not the destructor that puts
    // the new file in place.
    EXPECT_EQ(TStreamFiles::Contents(Target), "new data");
    EXPECT_EQ(Folder.entryList(QDir::Files | QDir::Hidden), QStringList{"data.bin"});
}

} // namespace
