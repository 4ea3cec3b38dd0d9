// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file saves: the exact bytes after a good save, the old file as it was after a failed or
// unfinished one, and nothing else left in the folder either way.
#include "platform/WholeFile.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saves files in a fresh temporary folder per test, through SaveWholeFile in one call or through
// TWholeFile with Open, positioned writes and Commit. After each kind of save the tests read the
// bytes back from disk and list the folder, hidden entries included, so a leftover temporary file
// fails them. The folder must therefore hold nothing but what a test put there itself.
class WholeFile : public testing::Test {
protected:
    QTemporaryDir Dir;

    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    QStringList Entries() const {
        return QDir(Dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static mode_t Mode(const QString& File) {
        struct stat info {};
        return ::stat(QFile::encodeName(File).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

// The umask can only be read by setting it, so the second call puts the old one back. It belongs
// to the whole process: a file created by another thread between the two calls would be made
// without a mask.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST_F(WholeFile, SavedFileHoldsExactlyTheBytesWithTheRightPermissions) {
    const QString file = Path("data.bin");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    const QByteArray bytes("\0\x01\xFF\r\nend", 8);
    EXPECT_EQ(SaveWholeFile(file, bytes), "");
    EXPECT_EQ(ReadBytes(file), bytes);
    // With a umask of 022 this is 0644.
    EXPECT_EQ(Mode(file), 0666 & ~CurrentUmask()) << "a new file";

    // Under a umask of 022 a new file would get 0644, so 0640 afterwards shows that the mode was
    // carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    EXPECT_EQ(SaveWholeFile(file, "shorter"), "");
    EXPECT_EQ(ReadBytes(file), "shorter");
    EXPECT_EQ(Mode(file), 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(SaveWholeFile(file, ""), "");
    EXPECT_EQ(ReadBytes(file), "");

    const QString link = Path("link.bin");
    ASSERT_TRUE(QFile::link(file, link));
    // The link must stay a link and its target get the bytes; a save that replaced the path itself
    // would turn the link into a plain file.
    EXPECT_EQ(SaveWholeFile(link, "through the link"), "");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(file), "through the link");
    EXPECT_EQ(Entries(), QStringList({"data.bin", "link.bin"})) << "nothing else left";
}

TEST_F(WholeFile, FailedSaveLeavesTheOldFileAsItWas) {
    ASSERT_TRUE(WriteBytes(Path("plain"), "plain file"));
    ASSERT_TRUE(WriteBytes(Path("folder/inside"), "in the folder"));
    ASSERT_TRUE(WriteBytes(Path("readonly"), "read-only"));
    ASSERT_TRUE(WriteBytes(Path("locked/kept"), "in a read-only folder"));
    QFile::setPermissions(Path("readonly"), QFile::ReadOwner | QFile::ReadGroup);
    // Without write permission on the folder no entry can be added or replaced in it, while the
    // execute bit still lets the test read the file inside.
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* Name;
        QString File;
        QString Reason; // empty: any reason will do
        QString Kept;   // the file whose bytes must not change
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"a file where the folder should be", Path("plain/new"), "Not a directory", Path("plain"),
         "plain file"},
        {"a missing folder", Path("none/new"), "No such file or directory", Path("plain"),
         "plain file"},
        {"a folder in the file's place", Path("folder"), "", Path("folder/inside"),
         "in the folder"},
        // Read-only by the user's choice, which holds for root as well.
        {"a file without write permission", Path("readonly"), "", Path("readonly"), "read-only"},
    };
    for (const Case& c : cases) {
        const QString reason = SaveWholeFile(c.File, "new bytes");
        EXPECT_FALSE(reason.isEmpty()) << c.Name;
        // An empty Reason still demands a failure with some message; only the wording is left
        // open.
        if (!c.Reason.isEmpty()) {
            EXPECT_EQ(reason, c.Reason) << c.Name;
        }
        EXPECT_EQ(ReadBytes(c.Kept), c.Bytes) << c.Name;
    }
    if (!root) { // root may write in any folder
        EXPECT_EQ(SaveWholeFile(Path("locked/kept"), "new bytes"), "Permission denied");
        EXPECT_EQ(ReadBytes(Path("locked/kept")), "in a read-only folder");
    }
    // Write permission comes back so that the temporary folder can be removed with its contents.
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Entries(), QStringList({"folder", "locked", "plain", "readonly"}));
    EXPECT_EQ(QDir(Path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"kept"});
}

// A writer that places its bytes itself: nothing shows before Commit, a save never committed is
// dropped, and positioned writes land where they were put.
TEST_F(WholeFile, UncommittedSaveIsDroppedAndPositionedWritesLandInPlace) {
    const QString file = Path("data.bin");
    ASSERT_TRUE(WriteBytes(file, "old"));
    {
        // The inner scope destroys the writer without a Commit, which has to discard its bytes.
        TWholeFile save(file);
        ASSERT_EQ(save.Open(), "");
        ASSERT_EQ(::pwrite(save.Handle(), "dropped", 7, 0), 7);
    }
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Entries(), QStringList{"data.bin"});

    TWholeFile save(file);
    ASSERT_EQ(save.Open(), "");
    // The tail goes first, at offset 6, and the six bytes of the head after it at 0. Writes that
    // ignored their offsets would give the two parts in the wrong order.
    ASSERT_EQ(::pwrite(save.Handle(), "world", 5, 6), 5);
    ASSERT_EQ(::pwrite(save.Handle(), "hello ", 6, 0), 6);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(save.Commit(), "");
    EXPECT_EQ(ReadBytes(file), "hello world");
    EXPECT_EQ(Entries(), QStringList{"data.bin"});
}

} // namespace
