// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/Shell.h"
#include "platform/linux/PosixLauncher.h"
#include "system/MessageBoxes.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Exercises starting programs, opening documents and links, the error sentences and the choice of
// task manager. Most tests go through fakes that record launches and message boxes, while the last
// two drive a real PosixLauncher against files made in a temporary directory. Launch results
// follow the ShellExecute convention, where a code above 32 means success and lower ones name an
// error. Tests that replace PATH put it back at their end, since the whole process shares it.
class ShellTest : public testing::Test {
protected:
    void SetUp() override { QCoreApplication::setApplicationName("Pyrolane"); }

    // An existing file of the same name is truncated, which lets a test rewrite a script in a
    // loop. The file is closed before the path is returned, as Linux refuses to execute a file
    // still open for writing.
    QString MakeFile(const QString& name, const QByteArray& content, bool executable) {
        const QString path = Dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir Dir;
    FakeMessageBoxes Boxes;
    FakeLauncher Launches;
};

} // namespace

TEST_F(ShellTest, ProgramsStartWithoutAShellAndTheRestOpensWithTheDefaultHandler) {
    const QString program = MakeFile("tool", "#!/bin/sh\n", true);
    const QString document = MakeFile("notes.txt", "hello", false);
    // The quotes group b c into one argument and are dropped, while $HOME;x arrives literally
    // because no shell expands or splits it.
    EXPECT_TRUE(ExecuteShell(program, R"(-a "b c" $HOME;x)", true, SW_SHOWNORMAL));
    EXPECT_TRUE(ExecuteShell(document, "", true, SW_SHOWNORMAL));
    EXPECT_TRUE(ExecuteShell("https://example.org/?q=1", "", true, SW_SHOWNORMAL));
    EXPECT_TRUE(ExecuteShell(Dir.path(), "", true, SW_SHOWNORMAL));
    ASSERT_EQ(Launches.Calls.size(), 4);
    EXPECT_EQ(Launches.Calls[0].Program, program);
    EXPECT_EQ(Launches.Calls[0].Args, (QStringList{"-a", "b c", "$HOME;x"}));
    EXPECT_EQ(Launches.Calls[1].Opened, document);
    EXPECT_EQ(Launches.Calls[2].Opened, "https://example.org/?q=1");
    EXPECT_EQ(Launches.Calls[3].Opened, Dir.path());
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(ShellTest, FailuresShowTheirSentence) {
    // Here only the file is absent and its directory exists, which gives the sentence with the
    // path appended. When the directories are absent too, the path sentence appears instead.
    const QString missing = Dir.filePath("missing");
    EXPECT_FALSE(ExecuteShell(missing, "", true, SW_SHOWNORMAL));
    EXPECT_EQ(Boxes.LastText(), "Exe file not found!" + missing);
    EXPECT_EQ(Boxes.Boxes.last().Caption, "Pyrolane - Error");
    EXPECT_FALSE(ExecuteShell(Dir.filePath("no/such/dir/tool"), "", true, SW_SHOWNORMAL));
    EXPECT_EQ(Boxes.LastText(), "Path not found!");

    Boxes.Boxes.clear();
    // With false as the third argument the failure is still returned, but no box appears.
    EXPECT_FALSE(ExecuteShell(missing, "", false, SW_SHOWNORMAL));
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
    EXPECT_TRUE(Launches.Calls.isEmpty());
}

TEST_F(ShellTest, MessageTable) {
    // Code 2 has the program name appended, and codes without a sentence of their own, such as 11
    // and 33, show their number.
    const struct {
        int Code;
        const char* Text;
    } cases[] = {
        {0, "The operating system is out of memory or resources."},
        {2, "Exe file not found!prog"},
        {5, "The operating system denied access! Do you have admin rights?"},
        {11, "ShellExecute error 11"},
        {13, "Application was designed for MS-DOS 4.0"},
        {31, "There is no application associated with the given file name extension!"},
        {32, "The specified DLL was not found!"},
        {33, "ShellExecute error 33"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellErrorMessage(c.Code, "prog"), c.Text) << c.Code;
}

TEST_F(ShellTest, OpenUrlEscapesQuotes) {
    OpenURL("https://example.org/a\"b");
    ASSERT_EQ(Launches.Calls.size(), 1);
    EXPECT_EQ(Launches.Calls[0].Opened, "https://example.org/a%22b");
}

TEST_F(ShellTest, TaskManagerIsTheFirstSystemMonitorOnThePath) {
    const QByteArray path = qgetenv("PATH");
    MakeFile("xfce4-taskmanager", "#!/bin/sh\n", true);
    MakeFile("lxtask", "#!/bin/sh\n", true);
    // PATH holds nothing but the temporary directory, so monitors installed on the machine cannot
    // change the result.
    qputenv("PATH", Dir.path().toLocal8Bit());
    EXPECT_EQ(GetTaskManagerPath(), Dir.filePath("xfce4-taskmanager"));
    EXPECT_EQ(GetTaskManagerParams(), "");
    QFile::remove(Dir.filePath("xfce4-taskmanager"));
    QFile::remove(Dir.filePath("lxtask"));
    // With no candidate found, the fallback is a bare name rather than a full path.
    EXPECT_EQ(GetTaskManagerPath(), "gnome-system-monitor");
    qputenv("PATH", path);
}

// The real launcher asks the desktop's opener and hears its answer.
TEST_F(ShellTest, RealOpenerReportsWhatCannotBeOpened) {
    const QByteArray path = qgetenv("PATH");
    // The directory is still empty here, so no xdg-open can be found. The scripts written later
    // run regardless, as they name /bin/sh absolutely and exit is built into the shell.
    qputenv("PATH", Dir.path().toLocal8Bit());
    PosixLauncher launcher;
    EXPECT_EQ(launcher.OpenWithDefault("https://example.org/"), 31) << "no opener at all";
    // Exit status 0 becomes 42, which is above 32 and so a success; 2 stays 2, and both 3 and 4
    // become 31.
    const struct {
        const char* Exit;
        int Code;
    } cases[] = {{"0", 42}, {"2", 2}, {"3", 31}, {"4", 31}};
    for (const auto& c : cases) {
        MakeFile("xdg-open", QByteArray("#!/bin/sh\nexit ") + c.Exit + "\n", true);
        EXPECT_EQ(launcher.OpenWithDefault("https://example.org/"), c.Code) << c.Exit;
    }
    qputenv("PATH", path);
}

// The real launcher, on programs of our own making: the shell codes come from
// the system's own answer.
TEST_F(ShellTest, RealLauncherDerivesCodesFromTheSystemError) {
    PosixLauncher launcher;
    EXPECT_EQ(launcher.StartProgram(Dir.filePath("missing"), {}, QString()), 2);
    // The file may be executed but has no format the system can run, hence 11; the next one lacks
    // the execute permission, hence 5.
    EXPECT_EQ(launcher.StartProgram(MakeFile("garbage", "\x01\x02\x03 not a program", true), {},
                                    QString()),
              11);
    EXPECT_EQ(launcher.StartProgram(MakeFile("locked", "#!/bin/sh\n", false), {}, QString()), 5);
    const QString marker = Dir.filePath("started");
    // The test binary starts itself: listing the tests runs none of them, so there is no
    // recursion, and the JSON output file shows that the arguments arrived.
    EXPECT_GT(launcher.StartProgram(QFileInfo("/proc/self/exe").symLinkTarget(),
                                    {"--gtest_list_tests", "--gtest_output=json:" + marker},
                                    Dir.path()),
              32);
    // The started program runs on its own, so its file is polled for at most 500 times 10 ms,
    // about 5 seconds.
    for (int i = 0; i < 500 && !QFile::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker)) << "the started program did not run";
}
