#include "system/Files.h"

#include "platform/EAssertionFailed.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QByteArray ReadBytes(const QString& FileName) {
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class StringToFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
};

TEST_F(StringToFileTest, OverwriteWritesTheByteOrderMarkAsAsked) {
    const QString ascii = "plain";
    const QString accented = QString::fromUtf8("caf\xC3\xA9");
    struct Case {
        const char* Name;
        QString Text;
        int WriteBom;
        QByteArray Expected;
    };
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
        StringToFile(file, "old contents that must go", true, 0);
        StringToFile(file, c.Text, true, c.WriteBom);
        EXPECT_EQ(ReadBytes(file), c.Expected) << c.Name;
    }
}

TEST_F(StringToFileTest, AppendAddsBareUtf8AndNeverAMark) {
    const QString file = Path("log.txt");
    StringToFile(file, "one\r\n", false, 1); // created by an append: still no mark
    StringToFile(file, QString::fromUtf8("tw\xC3\xB6"), false, 2);
    EXPECT_EQ(ReadBytes(file), QByteArray("one\r\ntw\xC3\xB6"));
}

TEST_F(StringToFileTest, EmptyAppendOnlyMakesSureTheFileExists) {
    const QString file = Path("a/b/empty.txt");
    StringToFile(file, "", false, 2);
    EXPECT_EQ(ReadBytes(file), QByteArray());
    StringToFile(file, "x", true, 0);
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
        EXPECT_GT(e.Message().size(), prefix.size()) << "the reason is missing";
    }
}

TEST_F(StringToFileTest, ReadOnlyFolderRaisesTheWriteError) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only folders";
    const QString folder = Path("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(StringToFile(folder + "/file.txt", "x", true, 2), Exception);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(StringToFileTest, BareFileNameFailsTheFolderAssertion) {
    try {
        StringToFile("settings.txt", "x", true, 0);
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "ForceDirectories - Parameter is empty!");
    }
}

} // namespace
