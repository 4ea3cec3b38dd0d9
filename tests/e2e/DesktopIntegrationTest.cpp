// SPDX-License-Identifier: GPL-3.0-or-later
// The program as installed by `cmake --install`, and the window manager hint
// of the process actions, under a real X server.
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Client-area point of the "Similar tools" link.
constexpr int LinkX = 140;
constexpr int LinkY = 14;

class DesktopIntegration : public testing::Test {
protected:
    ProgramUnderTest App;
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
    unsigned long window = App.Start(exe);
    ASSERT_NE(window, 0u);
    App.X.Click(window, LinkX, LinkY);
    // The stand-in opener writes one line: the page once it ends with a line break.
    const QString opened = App.HomeFile("opened.txt");
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(opened).endsWith('\n'); }, 30s,
                          "the opener's line in " + opened.toStdString()));
    EXPECT_EQ(ReadBytes(opened).trimmed(),
              "file://" + QFile::encodeName(prefix) + "/share/pyrolane/similar-tools.html");
    EXPECT_TRUE(App.Close(window));

    // The second start writes the log-on entry: it names the installed program.
    window = App.Start(exe);
    ASSERT_NE(window, 0u);
    const QByteArray entry = ReadBytes(App.HomeFile(".config/autostart/pyrolane.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + QFile::encodeName(exe) + "\"\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nTryExec=" + QFile::encodeName(exe) + "\n")) << entry.constData();
    EXPECT_TRUE(App.Close(window));
}

TEST_F(DesktopIntegration, HideFromTaskbarSetsTheSkipTaskbarHint) {
    const unsigned long window = App.Start(HELPER_EXE, {"hidetaskbar"}, "InstanceHelper v");
    ASSERT_NE(window, 0u);
    QProcess xprop;
    xprop.setProcessEnvironment(App.Environment());
    xprop.start("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    EXPECT_TRUE(xprop.readAllStandardOutput().contains("_NET_WM_STATE_SKIP_TASKBAR"));
}

} // namespace
