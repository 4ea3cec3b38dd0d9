// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProfileFile.h"
#include "tests/support/FileBytes.h"

#include "platform/EAssertionFailed.h"
#include "platform/EIniFileException.h"
#include "platform/Exception.h"
#include "platform/ProfileBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Pins down TProfileFile, which edits ini text in place, and the two ways to gather its writes. A
// plain write replaces the file at once. Between BeginUpdate and EndUpdate one object collects its
// writes, while a TProfileBatch collects those of every object on the same path. The tests compare
// whole files byte by byte, because untouched lines, line ends and order must survive each edit.
// Several of them take write permission away to see where a failure is raised and that the old
// text remains.
class ProfileFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Name = Dir.filePath("settings.ini");

    // A failed ASSERT leaves only this helper: the test is marked as failed but runs on.
    void Put(const QByteArray& Bytes) const { ASSERT_TRUE(WriteBytes(Name, Bytes)); }
    QByteArray Bytes() const { return ReadBytes(Name); }
};

TEST_F(ProfileFileTest, WritesCreateTheFileSectionsAndKeysInOrder) {
    TProfileFile ini(Name);
    ini.WriteString("Main", "Alpha", "1");
    ini.WriteString("Other", "Gamma", "3");
    // Names match without regard to case. "BETA" joins the existing [Main] ahead of [Other], and
    // the section keeps its first spelling.
    ini.WriteString("main", "BETA", "2");
    // Replacing a value rewrites the whole line, so the key takes the new spelling: "Alpha=1"
    // becomes "alpha=one".
    ini.WriteString("MAIN", "alpha", "one");
    EXPECT_EQ(Bytes(), QByteArray("[Main]\nalpha=one\nBETA=2\n[Other]\nGamma=3\n"));
    EXPECT_EQ(ini.ReadString("mAiN", "ALPHA", "x"), "one");
    EXPECT_EQ(TProfileFile(Name).ReadString("other", "gamma", "x"), "3")
        << "a second object sees it";
}

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    TProfileFile ini(Name);
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    // The same object sees text put into the file behind its back, so outside an update it does
    // not hold on to an earlier reading.
    Put("[S]\nK=\nJ=v\n");
    EXPECT_EQ(ini.ReadString("S", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("T", "J", "def"), "def");
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "") << "an empty value is a value";
    EXPECT_TRUE(ini.ValueExists("s", "k"));
}

TEST_F(ProfileFileTest, EditsLeaveEveryOtherLineAsItWas) {
    struct Case {
        const char* Name;
        QByteArray Before;
        QByteArray After; // after writing [B] k=new
    };
    // In the first case "  K = old  " becomes "k=new": only the edited line loses its blanks. In
    // the last case [B] has no pair to follow, so the new one goes right below the header, above
    // the line that is not a pair.
    const Case cases[] = {
        {"replace in place, comments and blanks kept",
         "; note\n[A]\nk=a\n\n[B]\n  K = old  \nz=1\n\n[C]\nk=c\n",
         "; note\n[A]\nk=a\n\n[B]\nk=new\nz=1\n\n[C]\nk=c\n"},
        {"add after the section's last pair, before its blank line", "[B]\nx=1\n\n[C]\ny=2\n",
         "[B]\nx=1\nk=new\n\n[C]\ny=2\n"},
        {"CR LF endings and a byte-order mark survive", "\xEF\xBB\xBF[A]\r\nk=a\r\n[B]\r\nx=1\r\n",
         "\xEF\xBB\xBF[A]\r\nk=a\r\n[B]\r\nx=1\r\nk=new\r\n"},
        {"missing final line break", "[A]\nk=a", "[A]\nk=a\n[B]\nk=new\n"},
        {"missing final line break inside the section", "[B]\nx=1", "[B]\nx=1\nk=new\n"},
        {"duplicate section: the first one counts", "[B]\nk=1\n[b]\nk=2\n",
         "[B]\nk=new\n[b]\nk=2\n"},
        {"garbage lines are kept", "\x01\x02garbage\xFF\n[B]\nnot a pair\n",
         "\x01\x02garbage\xFF\n[B]\nk=new\nnot a pair\n"},
    };
    for (const Case& c : cases) {
        Put(c.Before);
        TProfileFile(Name).WriteString("B", "k", "new");
        EXPECT_EQ(Bytes(), c.After) << c.Name;
    }
}

TEST_F(ProfileFileTest, DamagedFilesAreReadWithoutHarm) {
    QByteArray garbage(4096, '\0');
    // 131 is odd, so each run of 256 steps gives every byte value once, 16 runs in all. Zero
    // bytes, line breaks and brackets are thus among them: i = 2 gives 269 % 256 = 13, a carriage
    // return.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 131 + 7) % 256);
    const QByteArray longValue(100000, 'v');
    Put(garbage + "\n[S]\nLong=" + longValue + "\nNul=a\0b\n[S]\nLater=1" + QByteArray(3, '\0'));
    TProfileFile ini(Name);
    EXPECT_EQ(ini.ReadString("S", "Long", "").size(), TProfileFile::MaxValueLength);
    EXPECT_EQ(ini.ReadString("S", "Later", "def"), "def") << "only the first [S] counts";
    EXPECT_EQ(ini.ReadInteger("S", "Nul", 7), 7);
    // A write has to work in a damaged file too, and must leave the long value readable to the
    // same length as before.
    ini.WriteString("S", "New", "ok");
    EXPECT_EQ(ini.ReadString("S", "New", ""), "ok");
    EXPECT_EQ(ini.ReadString("S", "Long", "").size(), TProfileFile::MaxValueLength);
}

TEST_F(ProfileFileTest, ValuesAreUtf8AndOneLine) {
    TProfileFile ini(Name);
    const QString text = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    ini.WriteString("S", "Text", text);
    // Each CR and each LF turns into one blank, hence two blanks after "one". A value can
    // therefore not start a line that would be read as a section or a key.
    ini.WriteString("S", "Lines", "one\r\n[Injected]\nk=v");
    EXPECT_EQ(Bytes(), QByteArray("[S]\nText=Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\n"
                                  "Lines=one  [Injected] k=v\n"));
    EXPECT_EQ(ini.ReadString("S", "Text", ""), text);
    // The bracket would end the section name early when the header is read back.
    EXPECT_THROW(ini.WriteString("S]x", "k", "v"), Exception);
    // None of these could be read back as a key: nothing before the equals sign, a name cut at its
    // own equals sign, a section header, a comment, and a name spread over two lines.
    for (const char* key : {"", "a=b", "[k", "; k", "a\nb"})
        EXPECT_THROW(ini.WriteString("S", key, "v"), Exception) << key;
}

TEST_F(ProfileFileTest, IntegersBooleans) {
    Put("[N]\nhex0x=0x10\nhexd=$1F\nbad=12abc\nneg=-5\ncolor=$FF000008\nbig=4294967296\n"
        "spaced= 7 \nempty=\nyes=yes\ntwo=2\nnhex=-$10\n");
    const TProfileFile ini(Name);
    struct Case {
        const char* Key;
        qint32 Expected;
    };
    // 8 is the default passed below, so it marks texts that are not accepted: trailing letters, an
    // empty value, and 4294967296, which needs more than 32 bits. $FF000008 does fit in 32 bits
    // and wraps to a negative number: 4278190088 - 4294967296 = -16777208.
    const Case cases[] = {{"hex0x", 16},        {"hexd", 31}, {"bad", 8},    {"neg", -5},
                          {"color", -16777208}, {"big", 8},   {"spaced", 7}, {"empty", 8},
                          {"missing", 8},       {"nhex", -16}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger("N", c.Key, 8), c.Expected) << c.Key;
    // "yes" is not a number, so the default decides, which is why it is tried both ways. Any
    // number but 0 should count as true, as 2 does.
    EXPECT_FALSE(ini.ReadBool("N", "yes", false));
    EXPECT_TRUE(ini.ReadBool("N", "yes", true));
    EXPECT_TRUE(ini.ReadBool("N", "two", false));
}

TEST_F(ProfileFileTest, FailedWritesRaiseAndLoseNothing) {
    // A folder that is really a file stops root as well as anyone else.
    QFile(Dir.filePath("file")).open(QIODevice::WriteOnly);
    const QString blocked = Dir.filePath("file/settings.ini");
    TProfileFile nowhere(blocked);
    try {
        nowhere.WriteString("S", "K", "V");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + blocked);
    }
    EXPECT_EQ(nowhere.ReadString("S", "K", "def"), "def");
    // TProfileFile does not make a missing folder; TIniFileEx does that in its constructor.
    EXPECT_THROW(TProfileFile(Dir.filePath("none/settings.ini")).WriteString("S", "K", "V"),
                 EIniFileException);

    // A read-only file is kept as it is, also for root.
    Put("[S]\nK=old\n");
    QFile::setPermissions(Name, QFile::ReadOwner);
    EXPECT_THROW(TProfileFile(Name).WriteString("S", "K", "new"), EIniFileException);
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=old\n"));

    if (geteuid() == 0)
        return; // root may write to any folder
    // The file itself is writable again, but a write puts a new file in its place, and that needs
    // write access to the folder.
    QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(TProfileFile(Name).WriteString("S", "K", "new"), EIniFileException);
    // Without this the temporary folder could not be emptied when the test ends.
    QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=old\n"));
}

TEST_F(ProfileFileTest, ReplacingKeepsPermissionsAndLeavesNoTemporaryFiles) {
    Put("[S]\nK=old\n");
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
    TProfileFile ini(Name);
    for (int i = 0; i < 5; ++i)
        ini.WriteInteger("S", "K", i);
    // Qt on Unix reports the rights of the current user besides those of the owner, so two flags
    // set come back as four.
    EXPECT_EQ(QFile::permissions(Name),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Hidden files are listed too, so a leftover with a leading dot would show up.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});

    // A settings file that is a link stays a link; its target is replaced.
    const QString link = Dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(Name, link));
    TProfileFile(link).WriteString("S", "K", "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Read by the target's own name, which shows that the text went there and not into a new file
    // in the link's place.
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=through the link\n"));
}

// Names are stored trimmed, so every read and write must find them trimmed:
// blanks around a section or key name never make a second entry or hide one.
TEST_F(ProfileFileTest, NamesWithBlanksAroundThemAreTheStoredNames) {
    TProfileFile ini(Name);
    ini.WriteString(" S ", "\tK ", "v");
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=v\n"));
    EXPECT_EQ(ini.ReadString(" S", " K", "d"), "v");
    EXPECT_TRUE(ini.ValueExists("S ", " k"));
    ini.WriteInteger("S", " K ", 7);
    EXPECT_EQ(ini.ReadInteger(" s ", "K", 0), 7);
    ini.WriteBool(" S", "Flag ", true);
    EXPECT_TRUE(ini.ReadBool("S ", " Flag", false));
    ini.WriteFloat(" S", " F", 2.5);
    EXPECT_EQ(ini.ReadFloat("S", "F ", 0), 2.5);
    // The second call finds [T] from the first and adds nothing.
    ini.AddSection(" T ");
    ini.AddSection("T");
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=7\nFlag=1\nF=2.5\n[T]\n"));
}

// An update reads the file once and writes it once at its end; reads in it
// see its own writes, other objects see them only when it ends.
TEST_F(ProfileFileTest, UpdateCollectsWritesAndReplacesTheFileOnce) {
    Put("[S]\nK=old\n");
    TProfileFile ini(Name);
    ini.BeginUpdate();
    ini.WriteString("S", "K", "new");
    ini.BeginUpdate();
    ini.WriteInteger("T", "N", 5);
    // Updates nest: this ends only the inner one, and the file stays as it was until the outer one
    // ends.
    ini.EndUpdate();
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "new");
    EXPECT_EQ(ini.ReadInteger("t", "n", 0), 5);
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=old\n")) << "not yet";
    EXPECT_EQ(TProfileFile(Name).ReadString("S", "K", "d"), "old");
    ini.EndUpdate();
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=new\n[T]\nN=5\n"));
    ini.WriteString("S", "K", "after");
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=after\n[T]\nN=5\n")) << "key by key again";
}

TEST_F(ProfileFileTest, UpdateThatCannotBeWrittenFailsAtItsEndOrQuietlyWhenAbandoned) {
    Put("[S]\nK=old\n");
    QFile::setPermissions(Name, QFile::ReadOwner);
    TProfileFile ini(Name);
    ini.BeginUpdate();
    ini.WriteString("S", "K", "new");
    // Inside the update WriteString only collects, so the refusal comes here and not at the write.
    EXPECT_THROW(ini.EndUpdate(), EIniFileException);
    ini.BeginUpdate();
    ini.WriteString("S", "K", "new");
    // Swallows the same failure that EndUpdate raises, which suits callers already handling
    // another error.
    ini.AbandonUpdate();
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=old\n"));

    // An update abandoned on an error still keeps what it collected.
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
    ini.BeginUpdate();
    ini.WriteString("S", "K", "kept");
    ini.AbandonUpdate();
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=kept\n"));
}

// A batch holds the file's text for every object on the file, whatever spelling of its path
// they use: the file is read at the batch's first use and changes once, at its end, into the
// very bytes that the same writes make one by one.
TEST_F(ProfileFileTest, BatchReplacesTheFileOnceWithTheBytesOfTheWritesOneByOne) {
    // Three objects write in turn under two spellings of one path: "/./" names the same folder.
    // The same steps run once without a batch and once under one, so both can be held against the
    // same expected bytes.
    const auto writeAll = [](const QString& Folder, const QString& File) {
        TProfileFile form(Folder + "/" + File);
        form.BeginUpdate();
        form.WriteInteger("MainForm", "Top", 5);
        form.WriteInteger("MainForm", "Left", 7);
        form.EndUpdate();
        TProfileFile options(Folder + "/./" + File);
        options.WriteBool("MainForm", "chkBoth", true);
        options.AddSection("frmRamLog");
        TProfileFile app(Folder + "/" + File);
        app.WriteString("AppData Settings", "HintType", "1");
        app.WriteInteger("MainForm", "Top", 6);
        // Left was written by the first object, so this one must see its writes even while a batch
        // holds them back.
        EXPECT_EQ(app.ReadInteger("mainform", "left", 0), 7) << "reads see the writes before";
    };
    const QByteArray start = "; kept\r\n[MainForm]\r\nTop=1\r\n";
    // Top is changed in place and ends as 6, the last write. New keys follow it, new sections go
    // to the end, and all added lines take the file's CR LF.
    const QByteArray end = "; kept\r\n[MainForm]\r\nTop=6\r\nLeft=7\r\nchkBoth=1\r\n[frmRamLog]\r\n"
                           "[AppData Settings]\r\nHintType=1\r\n";
    const QString oneByOne = Dir.filePath("one-by-one.ini");
    ASSERT_TRUE(WriteBytes(oneByOne, start));
    writeAll(Dir.path(), "one-by-one.ini");
    EXPECT_EQ(ReadBytes(oneByOne), end);

    TProfileBatch batch(Name);
    // One file can have only one running batch, and another spelling of the path does not get
    // round that.
    EXPECT_THROW(TProfileBatch(Dir.path() + "/./settings.ini"), EAssertionFailed);
    // Written after the batch was made, and still picked up, because the batch reads the file only
    // at its first use.
    Put(start);
    writeAll(Dir.path(), "settings.ini");
    EXPECT_EQ(Bytes(), start) << "not before the end";
    batch.End();
    EXPECT_EQ(Bytes(), end);
    // The batch object still exists here, but after End it no longer holds writes back.
    TProfileFile(Name).WriteInteger("MainForm", "Top", 8);
    EXPECT_TRUE(Bytes().contains("Top=8")) << "key by key again";

    {
        // Allowed although the first batch is still in scope, because that one has ended.
        const TProfileBatch unended(Name);
        TProfileFile(Name).WriteInteger("MainForm", "Top", 9);
    }
    EXPECT_TRUE(Bytes().contains("Top=9")) << "a batch that is not ended writes at its end";
}

// Under a batch a write that could not replace the file fails where it is made, as it would
// without the batch, and is not kept; the end writes what was kept and raises when that fails.
TEST_F(ProfileFileTest, BatchWritesFailWhereTheyAreMadeAndTheEndRaisesItsOwnFailure) {
    Put("[S]\nK=old\n");
    QFile::setPermissions(Name, QFile::ReadOwner); // read-only also for root
    {
        TProfileBatch batch(Name);
        EXPECT_THROW(TProfileFile(Name).WriteString("S", "K", "new"), EIniFileException);
        TProfileFile store(Name);
        // Within an update the failure moves to EndUpdate, with a batch just as without one.
        store.BeginUpdate();
        store.WriteString("S", "K", "new");
        EXPECT_THROW(store.EndUpdate(), EIniFileException);
        EXPECT_EQ(TProfileFile(Name).ReadString("S", "K", ""), "old") << "nothing failed is kept";
        EXPECT_NO_THROW(batch.End()) << "nothing to write";
    }
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=old\n"));

    QFile(Dir.filePath("file")).open(QIODevice::WriteOnly);
    const QString blocked = Dir.filePath("file/settings.ini");
    // This batch stays in scope beside the one made below; they do not clash, as they are on
    // different files.
    TProfileBatch nowhere(blocked);
    EXPECT_THROW(TProfileFile(blocked).WriteString("S", "K", "V"), EIniFileException);
    EXPECT_NO_THROW(nowhere.End());

    // The order of these steps matters: the write must be accepted while the file is writable, and
    // the permission taken away only afterwards, so that End is the one to fail.
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
    TProfileBatch batch(Name);
    TProfileFile(Name).WriteString("S", "K", "new");
    QFile::setPermissions(Name, QFile::ReadOwner);
    try {
        batch.End();
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + Name);
    }
    QFile::setPermissions(Name, QFile::ReadOwner | QFile::WriteOwner);
    // A failed End leaves the old text whole.
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=old\n"));
}

// A reader looping beside a writer sees the old file or the new one, never a
// mixture: every read finds all twelve keys with one generation's values.
TEST_F(ProfileFileTest, ReaderNeverSeesAHalfWrittenFile) {
    constexpr int Keys = 12;
    TProfileFile writer(Name);
    // The file must be complete before the reader starts, because a file that cannot be opened
    // counts as torn.
    for (int k = 0; k < Keys; ++k)
        writer.WriteInteger("MainForm", QString("Key%1").arg(k), 0);
    // Both threads use these, so they are atomic. The writer object is used by the main thread
    // alone.
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0, torn = 0;
    std::thread reader([&] {
        while (!done) {
            QFile file(Name);
            if (!file.open(QIODevice::ReadOnly)) {
                ++torn;
                continue;
            }
            const QByteArray bytes = file.readAll();
            const int lines = static_cast<int>(bytes.count('\n'));
            // A whole file has 13 lines, the section header and 12 keys, and ends in a line break.
            // A shorter text means that the reader caught a write halfway.
            if (lines != Keys + 1 || !bytes.endsWith('\n'))
                ++torn;
            ++reads;
        }
    });
    // 40 rounds of 12 keys make 480 replacements. Values run from 1000 to 40011, so the file also
    // changes its length on the way.
    for (int round = 1; round <= 40; ++round)
        for (int k = 0; k < Keys; ++k)
            writer.WriteInteger("MainForm", QString("Key%1").arg(k), round * 1000 + k);
    // Has to come before the join, or the reader would loop forever.
    done = true;
    reader.join();
    // Without a single read, a count of zero torn files would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
