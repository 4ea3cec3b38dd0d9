// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/Files.h"

#include "platform/EAssertionFailed.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "system/IFileDialogs.h"
#include "system/MessageBoxes.h"
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one, which reads as no
// bytes.
QByteArray ReadBytes(const QString& FileName) {
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each test gets a fixture object of its own and with it a fresh folder, which is removed when the
// fixture goes, so tests may reuse file names.
class StringToFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
};

// The last argument chooses the mark: 0 writes none, 1 writes it even for plain ASCII, and 2
// writes it just when the text holds a character above 127.
TEST_F(StringToFileTest, OverwriteWritesTheByteOrderMarkAsAsked) {
    const QString ascii = "plain";
    const QString accented = QString::fromUtf8("caf\xC3\xA9");
    struct Case {
        const char* Name;
        QString Text;
        int WriteBom;
        QByteArray Expected;
    };
    // The mark and "caf" are separate literals because c, a and f are hex digits and would be read
    // as part of the escape \xBF.
    const Case cases[] = {
        {"never", accented, 0, "caf\xC3\xA9"},
        {"always", ascii, 1, "\xEF\xBB\xBFplain"},
        {"when needed, ascii text", ascii, 2, "plain"},
        {"when needed, text above 127", accented, 2,
         "\xEF\xBB\xBF"
         "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const QString file = Path("out.txt");
        // The old contents are longer than each expected result, so an overwrite that did not cut
        // the file would leave a tail and fail the comparison.
        StringToFile(file, "old contents that must go", true, 0);
        StringToFile(file, c.Text, true, c.WriteBom);
        EXPECT_EQ(ReadBytes(file), c.Expected) << c.Name;
    }
}

TEST_F(StringToFileTest, AppendAddsBareUtf8AndNeverAMark) {
    const QString file = Path("log.txt");
    StringToFile(file, "one\r\n", false, 1); // created by an append: still no mark
    // With these arguments an overwrite would add the mark, since the text goes above 127; an
    // append leaves it out, or the mark would land in the middle of the file.
    StringToFile(file, QString::fromUtf8("tw\xC3\xB6"), false, 2);
    EXPECT_EQ(ReadBytes(file), QByteArray("one\r\ntw\xC3\xB6"));
}

TEST_F(StringToFileTest, EmptyAppendOnlyMakesSureTheFileExists) {
    const QString file = Path("a/b/empty.txt");
    // Nothing is written, yet the missing folders a and b and the file itself must come into
    // being.
    StringToFile(file, "", false, 2);
    EXPECT_EQ(ReadBytes(file), QByteArray());
    StringToFile(file, "x", true, 0);
    // On a file that has contents, the empty append must not cut it: "x" is still there
    // afterwards.
    StringToFile(file, "", false, 2);
    EXPECT_EQ(ReadBytes(file), QByteArray("x"));
}

TEST_F(StringToFileTest, MissingFoldersAreCreated) {
    const QString file = Path("deep/er/file.txt");
    StringToFile(file, "x", true, 2);
    EXPECT_EQ(ReadBytes(file), QByteArray("x"));
}

TEST_F(StringToFileTest, UnwritablePlaceRaisesTheWriteErrorWithTheSystemReason) {
    // A folder that is really a file stops root as well as anyone else.
    StringToFile(Path("blocker"), "x", true, 0);
    const QString file = Path("blocker/file.txt");
    try {
        StringToFile(file, "x", true, 2);
        FAIL() << "no error";
    } catch (const Exception& e) {
        const QString prefix = "Error writing to file " + file + ": ";
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.what();
        // The system's wording may differ between machines, so the test just asks for some text
        // after the prefix.
        EXPECT_GT(e.Message().size(), prefix.size()) << "the reason is missing";
    }
}

TEST_F(StringToFileTest, ReadOnlyFolderRaisesTheWriteError) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only folders";
    const QString folder = Path("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder can still be entered and listed; without the write permission, creating a file in
    // it is what fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(StringToFile(folder + "/file.txt", "x", true, 2), Exception);
    // Gives the owner the write permission back before the fixture removes the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A bare file name is written to the current folder; characters that Windows keeps out of paths
// are plain on Linux, also in the folders made on the way.
TEST_F(StringToFileTest, BareNamesAndWindowsOnlyCharactersAreWritten) {
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked. EXPECT_NO_THROW does not leave the test on failure, so the second setCurrent is
    // reached either way.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Dir.path());
    EXPECT_NO_THROW(StringToFile("settings.txt", "x", true, 0));
    QDir::setCurrent(previous);
    EXPECT_EQ(ReadBytes(Path("settings.txt")), "x");

    // The odd characters stand in the folder's name as well as in the file's, so creating the
    // folder is tested with them too.
    const QString odd = Path("why? <not>/a|b?.txt");
    EXPECT_NO_THROW(StringToFile(odd, "y", true, 0));
    EXPECT_EQ(ReadBytes(odd), "y");
}

// The folder part keeps its closing slash, and the name loses just its last extension:
// "my.tool.exe" gives "my.tool". In ".profile" the only dot starts the extension, so no name is
// left. A '|' in the folder makes the folder part empty when the second argument is true, while
// the name is still found.
TEST(PathTexts, FolderPartAndNameWithoutExtension) {
    struct Case {
        QString Path, Folder, OnlyName;
    };
    const Case cases[] = {
        {"/a/b.txt", "/a/", "b"},
        {"/a/b/", "/a/b/", ""},
        {"/file", "/", "file"},
        {"rel/my.tool.exe", "rel/", "my.tool"},
        {"settings.ini", "", "settings"},
        {"/a|b/c.txt", "", "c"},
        {"/x/.profile", "/x/", ""},
        {"/x/noext", "/x/", "noext"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractPath(c.Path, true), c.Folder) << c.Path.toStdString();
        EXPECT_EQ(ExtractOnlyName(c.Path), c.OnlyName) << c.Path.toStdString();
    }
    // With false as the second argument, the same invalid path raises an error that names it
    // instead of giving an empty text.
    try {
        ExtractPath("/a|b/c.txt", false);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The path is invalid!\r\n/a|b/c.txt");
    }
}

TEST(PathTexts, TrailAndValidCharacters) {
    EXPECT_EQ(Trail(""), "");
    EXPECT_EQ(Trail("/dir"), "/dir/");
    EXPECT_EQ(Trail("/dir/"), "/dir/");
    // Spaces, colons, backslashes and control characters pass this check; an empty path does not.
    EXPECT_TRUE(HasValidPathChars("/a b/c:d\\e\x01"));
    EXPECT_FALSE(HasValidPathChars(""));
    for (const char* bad : {"a\"b", "a*b", "a<b", "a>b", "a?b", "a|b"})
        EXPECT_FALSE(HasValidPathChars(bad)) << bad;
}

TEST(PathTexts, WindowsPathRulesOnText) {
    // Positions count from 1. The prefix with UNC is 8 characters long, so the rest starts at 9;
    // the short prefix has 4 and gives 5; without a prefix the answer is 1. Lower-case "unc" is
    // taken as the short prefix.
    EXPECT_EQ(PosAfterLongPathPrefix("\\\\?\\UNC\\server\\share"), 9);
    EXPECT_EQ(PosAfterLongPathPrefix("\\\\?\\C:\\"), 5);
    EXPECT_EQ(PosAfterLongPathPrefix("\\\\?\\unc\\server"), 5); // case sensitive
    EXPECT_EQ(PosAfterLongPathPrefix("C:\\"), 1);
    // A colon is accepted right after the drive letter, also behind the long path prefix, and a
    // text without a colon passes as well. A second colon, or one further along, is refused.
    EXPECT_TRUE(PathHasValidColon("C:\\dir"));
    EXPECT_TRUE(PathHasValidColon("\\\\?\\C:\\dir"));
    EXPECT_TRUE(PathHasValidColon("   "));
    EXPECT_TRUE(PathHasValidColon("/home/x"));
    EXPECT_FALSE(PathHasValidColon("C:\\dir:x"));
    EXPECT_FALSE(PathHasValidColon("/home/a:b"));
    // Letters count from 1 in either case, so A is 1 and Z is 26. '@', the character just before
    // 'A', gives 0 and raises nothing.
    EXPECT_EQ(DriveLetterToNumber('a'), 1);
    EXPECT_EQ(DriveLetterToNumber('Z'), 26);
    EXPECT_EQ(DriveLetterToNumber('@'), 0);
    // Only A ... Z name drives: anything else is refused with the character named, also the
    // letters whose upper case would fall in the range.
    for (const QChar Letter : {QChar('?'), QChar('['), QChar('{'), QChar(0xE9), QChar(0x141)}) {
        try {
            DriveLetterToNumber(Letter);
            // ADD_FAILURE records the failure and goes on, so the remaining characters are still
            // tried; FAIL would leave the test here.
            ADD_FAILURE() << "no error for " << QString(Letter).toStdString();
        } catch (const EPlatformError& Error) {
            EXPECT_EQ(Error.Message(), "Not a drive letter: " + QString(Letter));
        }
    }
    // A rooted path passes, whereas a Windows drive and an empty text do not.
    EXPECT_TRUE(ValidDrive("/home"));
    EXPECT_FALSE(ValidDrive("C:\\"));
    EXPECT_FALSE(ValidDrive(""));
    // Drive number 0 is accepted; 3, the number that C would have, is not.
    EXPECT_TRUE(DiskInDrive(0));
    EXPECT_FALSE(DiskInDrive(3));
}

TEST(PathTexts, SmallTextHelpers) {
    EXPECT_EQ(LastChar(""), "");
    EXPECT_EQ(LastChar("abc"), "c");
    // Positions count from 1 and 0 means not found: the dots of "a.b.c" stand at 2 and 4, and the
    // last one counts.
    EXPECT_EQ(LastPos('.', "a.b.c"), 4);
    EXPECT_EQ(LastPos('x', "abc"), 0);
    // Both ends are included and count from 1, so 2 to 4 of "abcdef" is "bcd". An end past the
    // text stops at its last character.
    EXPECT_EQ(CopyTo("abcdef", 2, 4), "bcd");
    EXPECT_EQ(CopyTo("abcdef", 3, 3), "c");
    EXPECT_EQ(CopyTo("abcdef", 3, 2), "") << "ToPos - FromPos + 1 = 0 characters";
    EXPECT_EQ(CopyTo("abcdef", 3, 1), "") << "no characters, not the rest of the text";
    EXPECT_EQ(CopyTo("abcdef", 5, 99), "ef");
    // Each line-end character is replaced by itself, so "\r\n" turns into two bars and a lone "\n"
    // or "\r" into one.
    EXPECT_EQ(ReplaceEnters("a\r\nb\nc\rd", "|"), "a||b|c|d");
    struct Case {
        QString In, Out;
    };
    // Up to two line-end characters go from the end: "CD\r\n" loses both of its own, and of three
    // line feeds one is left.
    const Case enters[] = {{"CD\r\n", "CD"}, {"CD\n", "CD"},     {"CD\r", "CD"},
                           {"CD", "CD"},     {"C\n\n\n", "C\n"}, {"", ""}};
    for (const Case& c : enters)
        EXPECT_EQ(RemoveLastEnter(c.In), c.Out);
    // The text holds a letter at 0xE9, which stays, then the euro sign and an emoji. The emoji
    // takes two UTF-16 units in a QString but becomes a single '?'.
    const QString mixed = QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(ReplaceUnicodeChars(mixed, '?'), QString::fromUtf8("a\xC3\xA9??z"));
}

// Boxes records the message boxes the functions under test ask for, so a test can read their texts
// and flags back, or see that none came up.
class FolderTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    FakeMessageBoxes Boxes;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
};

TEST_F(FolderTest, DirectoryExistsRulesAndLinks) {
    EXPECT_TRUE(DirectoryExists(Dir.path()));
    // The trailing space is part of the name and is not trimmed, so this is a different folder,
    // which does not exist.
    EXPECT_FALSE(DirectoryExists(Dir.path() + " "));
    EXPECT_FALSE(DirectoryExists(""));
    ASSERT_TRUE(QFile::link(Dir.path(), Path("link")));
    // The second argument decides whether a link to a folder counts as a folder.
    EXPECT_TRUE(DirectoryExists(Path("link"), true));
    EXPECT_FALSE(DirectoryExists(Path("link"), false));
}

TEST_F(FolderTest, ForceDirectoriesResults) {
    const QString deep = Path("one/two");
    // The result is 1 when folders were made, 0 when the folder was there already and -1 when it
    // cannot be made, as below a plain file. Blanks give -1, but an empty text raises an assertion
    // error.
    EXPECT_EQ(ForceDirectories(deep), 1);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_EQ(ForceDirectories(deep), 0);
    StringToFile(Path("file"), "x", true, 0);
    EXPECT_EQ(ForceDirectories(Path("file/sub")), -1);
    EXPECT_EQ(ForceDirectories("   "), -1);
    EXPECT_THROW(ForceDirectories(""), EAssertionFailed);
}

TEST_F(FolderTest, CheckingFunctionsTellTheUser) {
    EXPECT_TRUE(DirectoryExistMsg(Dir.path()));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    struct Case {
        QString Folder, Text;
    };
    // "C:\missing" is reported as missing, not as relative, so a drive letter counts as a full
    // path here; "data" has neither a root nor a drive and gets the other text.
    const Case cases[] = {
        {"", "DirectoryExistMsg: No folder specified!"},
        {"/missing/folder", "Folder does not exist:\r\n/missing/folder"},
        {"C:\\missing", "Folder does not exist:\r\nC:\\missing"},
        {"data", "A relative path was provided instead of a full path!\r\ndata"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DirectoryExistMsg(c.Folder));
        // Each refusal adds a box of its own, so the last one belongs to the call just made.
        EXPECT_EQ(Boxes.LastText(), c.Text);
        EXPECT_EQ(Boxes.Boxes.last().Flags, MB_ICONERROR);
    }
    StringToFile(Path("file"), "x", true, 0);
    EXPECT_TRUE(FileExistsMsg(Path("file")));
    EXPECT_FALSE(FileExistsMsg(""));
    EXPECT_EQ(Boxes.LastText(), "No file specified!");
    EXPECT_FALSE(FileExistsMsg(Path("none")));
    EXPECT_EQ(Boxes.LastText(), "File does not exist!\r\n" + Path("none"));
    EXPECT_TRUE(ForceDirectoriesMsg(Path("made")));
    EXPECT_FALSE(ForceDirectoriesMsg(Path("file/sub")));
    EXPECT_EQ(Boxes.LastText(),
              "Cannot create folder: " + Path("file/sub") +
                  "\r\nProbably you are trying to write to a folder to which you don't have "
                  "write permissions, or, the folder you want to create is invalid.");
}

TEST_F(FolderTest, StringFromFileHonoursByteOrderMarks) {
    // The accented letter exposes a wrong decoding: it is two bytes in UTF-8 but one in Latin-1.
    const QString text = QString::fromUtf8("h\xC3\xA9llo");
    struct Case {
        const char* Name;
        QByteArray Bytes;
        std::optional<QStringConverter::Encoding> Encoding;
    };
    // The UTF-16 texts contain zero bytes, at which a plain literal would end, so their length is
    // given: 2 bytes of mark and 5 characters of 2 bytes make 12. Where no encoding is passed, the
    // mark decides, and without a mark the system encoding does.
    const Case cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBF" + text.toUtf8(), std::nullopt},
        {"no mark, system encoding", text.toLocal8Bit(), std::nullopt},
        {"utf-16 le mark", QByteArray("\xFF\xFEh\0\xE9\0l\0l\0o\0", 12), std::nullopt},
        {"utf-16 be mark", QByteArray("\xFE\xFF\0h\0\xE9\0l\0l\0o", 12), std::nullopt},
        {"utf-8 given, mark skipped", "\xEF\xBB\xBF" + text.toUtf8(), QStringConverter::Utf8},
        {"latin-1 given", QByteArray("h\xE9llo"), QStringConverter::Latin1},
    };
    for (const Case& c : cases) {
        QFile file(Path("in.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        // Closing writes out the buffered bytes; StringFromFile opens the file by name and would
        // otherwise miss them.
        file.close();
        EXPECT_EQ(StringFromFile(Path("in.txt"), c.Encoding), text) << c.Name;
    }
    EXPECT_THROW(StringFromFile(Path("missing.txt")), EPlatformError);
}

// Home makes the default folder predictable, and Dialogs gives the prepared answer and records
// each request.
class DialogTest : public ::testing::Test {
protected:
    TempHome Home;
    FakeFileDialogs Dialogs;
};

TEST_F(DialogTest, SelectAFolderTrailsTheChoiceAndKeepsTheFolderOnCancel) {
    QString folder = "/start";
    Dialogs.NextAnswer = "/chosen/folder";
    EXPECT_TRUE(SelectAFolder(folder, "Pick", fdoPickFolders | fdoPathMustExist));
    // The dialog's answer has no closing slash; SelectAFolder adds it.
    EXPECT_EQ(folder, "/chosen/folder/");
    ASSERT_EQ(Dialogs.FolderRequests.size(), 1);
    EXPECT_EQ(Dialogs.FolderRequests[0].Folder, "/start");
    EXPECT_EQ(Dialogs.FolderRequests[0].Title, "Pick");
    EXPECT_EQ(Dialogs.FolderRequests[0].Options, unsigned(fdoPickFolders | fdoPathMustExist));
    // An empty NextAnswer plays the user's cancel: the call returns false and the variable keeps
    // its earlier value.
    Dialogs.NextAnswer.reset();
    EXPECT_FALSE(SelectAFolder(folder, "", 0));
    EXPECT_EQ(folder, "/chosen/folder/");
}

TEST_F(DialogTest, FileDialogsGetTheDefaultsAndOptions) {
    QString name = "old.txt";
    Dialogs.NextAnswer = "/docs/new.txt";
    // The empty filter and folder make the function fill in its defaults: all files, and Documents
    // below the home folder.
    EXPECT_TRUE(PromptForFileName(name, true, "", "txt", "Save as", ""));
    EXPECT_EQ(name, "/docs/new.txt");
    const RFileDialogRequest save = Dialogs.FileRequests.last();
    EXPECT_TRUE(save.SaveDialog);
    EXPECT_EQ(save.Filter, "All files (*.*)|*.*");
    EXPECT_EQ(save.InitialDir, Home.Home() + "Documents/");
    EXPECT_EQ(save.FileName, "old.txt");
    EXPECT_EQ(save.DefaultExt, "txt");
    EXPECT_EQ(save.Title, "Save as");
    // Saving asks before overwriting; the loading dialog further down has ofFileMustExist in place
    // of that option.
    EXPECT_EQ(save.Options,
              unsigned(ofHideReadOnly | ofEnableSizing | ofForceShowHidden | ofOverwritePrompt));

    Dialogs.NextAnswer.reset();
    // No folder is passed to PromptToLoadFile, so the dialog starts in the folder of the current
    // name.
    name = "/some/where/file.txt";
    EXPECT_FALSE(PromptToLoadFile(name, "Text (*.txt)|*.txt", "Open"));
    EXPECT_EQ(name, "/some/where/file.txt");
    const RFileDialogRequest open = Dialogs.FileRequests.last();
    EXPECT_FALSE(open.SaveDialog);
    EXPECT_EQ(open.InitialDir, "/some/where/");
    EXPECT_EQ(open.Filter, "Text (*.txt)|*.txt");
    EXPECT_EQ(open.Options,
              unsigned(ofHideReadOnly | ofEnableSizing | ofForceShowHidden | ofFileMustExist));

    // A name that is just a folder, with its closing slash, makes the dialog start in that folder.
    name = Home.Home();
    PromptToLoadFile(name, "", "");
    EXPECT_EQ(Dialogs.FileRequests.last().InitialDir, Home.Home());
}

class RecycleTest : public ::testing::Test {
protected:
    TempHome Home;
    FakeMessageBoxes Boxes;
    // Creates the file again on each call, so a test can recycle the same name twice. StringToFile
    // makes the work folder on the way.
    QString Item(const QString& Name) {
        const QString path = Home.Home() + "work/" + Name;
        StringToFile(path, "content", true, 0);
        return path;
    }
};

TEST_F(RecycleTest, ToTheTrashWithARestorableRecord) {
    const QString first = Item("my file%.txt");
    // The flags after the path are, in order: use the Trash, ask first, and stay silent.
    EXPECT_TRUE(RecycleItem(first, true, false, false));
    EXPECT_FALSE(QFileInfo::exists(first));
    const QString trash = Home.Data() + "Trash/";
    EXPECT_EQ(ReadBytes(trash + "files/my file%.txt"), QByteArray("content"));
    const QByteArray info = ReadBytes(trash + "info/my file%.txt.trashinfo");
    // The record stores the original path percent-encoded, with a space as %20 and '%' as %25,
    // while the file under files/ keeps its plain name. The date changes from run to run, so the
    // comparison stops before it.
    EXPECT_TRUE(
        info.startsWith("[Trash Info]\nPath=" + QFile::encodeName(Home.Home()).replace(" ", "%20") +
                        "work/my%20file%25.txt\nDeletionDate="))
        << info.constData();
    EXPECT_TRUE(Boxes.Boxes.isEmpty());

    // A second item of the same name gets its own slot.
    const QString second = Item("my file%.txt");
    // The number goes after the whole name, extension included, and the file and its record must
    // share it to stay a pair.
    EXPECT_TRUE(RecycleItem(second, true, false, false));
    EXPECT_TRUE(QFileInfo::exists(trash + "files/my file%.txt.2"));
    EXPECT_TRUE(QFileInfo::exists(trash + "info/my file%.txt.2.trashinfo"));
}

TEST_F(RecycleTest, ConfirmationDecidesAndSilenceShowsNothing) {
    const QString item = Item("keep.txt");
    // Answering no makes the call return false and leaves the file alone; with yes, the same call
    // deletes it.
    Boxes.NextAnswer = IDNO;
    EXPECT_FALSE(RecycleItem(item, false, true, false));
    EXPECT_TRUE(QFileInfo::exists(item));
    EXPECT_EQ(Boxes.Boxes.last().Flags, MB_YESNO | MB_ICONQUESTION);
    Boxes.NextAnswer = IDYES;
    EXPECT_TRUE(RecycleItem(item, false, true, false));
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_FALSE(QFileInfo::exists(Home.Data() + "Trash/files/keep.txt")) << "deleted for good";

    const int shown = Boxes.Boxes.size();
    // Silence outranks the question: asking is switched on here too, yet no box may appear,
    // neither for the question nor for the failure.
    EXPECT_FALSE(RecycleItem(Home.Home() + "missing", true, true, true));
    EXPECT_EQ(Boxes.Boxes.size(), shown) << "total silence";
    EXPECT_FALSE(RecycleItem(Home.Home() + "missing", true, false, false));
    EXPECT_TRUE(Boxes.LastText().startsWith("Cannot delete " + Home.Home() + "missing"));
}

TEST_F(RecycleTest, DeletingALinkForGoodLeavesItsTarget) {
    const QString target = Item("inside/kept.txt");
    const QString link = Home.Home() + "link";
    // The link points to the folder that holds the target, so a delete that followed it would take
    // kept.txt away.
    ASSERT_TRUE(QFile::link(ExtractPath(target, true), link));
    EXPECT_TRUE(RecycleItem(link, false, false, true));
    // isSymLink looks at the link itself; exists would follow it and answer for the folder behind
    // it.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    const QString folder = ExtractPath(target, true);
    // The same call on the real folder does remove it together with its contents.
    EXPECT_TRUE(RecycleItem(folder, false, false, true));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(KnownFolders, FollowTheEnvironment) {
    TempHome home;
    EXPECT_EQ(GetTempFolder(), home.Home() + "tmp/");
    EXPECT_EQ(GetMyDocuments(), home.Home() + "Documents/");
    // A relative TMPDIR is passed over in favour of /tmp/. The change needs no clean-up here, as
    // the destructor of home restores TMPDIR.
    qputenv("TMPDIR", "relative/tmp");
    EXPECT_EQ(GetTempFolder(), "/tmp/");
}

} // namespace
