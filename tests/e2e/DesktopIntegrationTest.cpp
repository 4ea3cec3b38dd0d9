// The program as installed by `cmake --install`, and the window manager hint
// of the process actions, under a real X server.
#include "tests/e2e/XServer.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Client-area point of the "Similar tools" link.
constexpr int LinkX = 140;
constexpr int LinkY = 14;

class DesktopIntegration : public testing::Test {
protected:
    void SetUp() override {
        QFile stub(Stubs.filePath("xdg-open"));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\necho \"$@\" >> \"$HOME/opened.txt\"\n");
        stub.close();
        stub.setPermissions(stub.permissions() | QFile::ExeOwner);
        Program.setProcessEnvironment(X.ProgramEnvironment(Home.path(), Stubs.path()));
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }

    void CloseAndWait(unsigned long Window) {
        X.RequestClose(Window);
        ASSERT_TRUE(Program.waitForFinished(15000));
        EXPECT_EQ(Program.exitCode(), 0);
    }

    XServer X;
    QTemporaryDir Home;
    QTemporaryDir Stubs;
    QProcess Program;
};

TEST_F(DesktopIntegration, InstalledProgramFindsItsPageAndStartsAtLogOnFromWhereItIs) {
    QTemporaryDir root;
    const QString prefix = root.path() + "/usr";
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start("cmake", {"--install", PYRO_BUILD_DIR, "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0);
    for (const char* file :
         {"bin/pyrolane", "share/pyrolane/similar-tools.html",
          "share/applications/org.example.Pyrolane.desktop",
          "share/metainfo/org.example.Pyrolane.metainfo.xml", "share/doc/pyrolane/copyright",
          "share/icons/hicolor/16x16/apps/org.example.Pyrolane.png",
          "share/icons/hicolor/48x48/apps/org.example.Pyrolane.png",
          "share/icons/hicolor/256x256/apps/org.example.Pyrolane.png"})
        EXPECT_TRUE(QFileInfo::exists(prefix + "/" + file)) << file;

    const QString exe = prefix + "/bin/pyrolane";
    Program.start(exe, {});
    unsigned long window = X.WaitForWindow("Pyrolane v", 30000);
    ASSERT_NE(window, 0u);
    X.Click(window, LinkX, LinkY);
    const QString opened = Home.filePath("opened.txt");
    for (int i = 0; i < 100 && !QFileInfo::exists(opened); ++i)
        QThread::msleep(50);
    EXPECT_EQ(ReadBytes(opened).trimmed(),
              "file://" + QFile::encodeName(prefix) + "/share/pyrolane/similar-tools.html");
    CloseAndWait(window);

    // The second start writes the log-on entry: it names the installed program.
    Program.start(exe, {});
    window = X.WaitForWindow("Pyrolane v", 30000);
    ASSERT_NE(window, 0u);
    const QByteArray entry = ReadBytes(Home.filePath(".config/autostart/pyrolane.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + QFile::encodeName(exe) + "\"\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nTryExec=" + QFile::encodeName(exe) + "\n")) << entry.constData();
    CloseAndWait(window);
}

TEST_F(DesktopIntegration, HideFromTaskbarSetsTheSkipTaskbarHint) {
    Program.start(HELPER_EXE, {"hidetaskbar"});
    const unsigned long window = X.WaitForWindow("InstanceHelper v", 30000);
    ASSERT_NE(window, 0u);
    QProcess xprop;
    xprop.setProcessEnvironment(Program.processEnvironment());
    xprop.start("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("_NET_WM_STATE_SKIP_TASKBAR"));
}

} // namespace
