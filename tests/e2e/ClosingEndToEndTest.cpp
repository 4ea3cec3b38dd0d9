// SPDX-License-Identifier: GPL-3.0-or-later
// The real program ended the ways a desktop ends programs (kill, Ctrl+C, a closed terminal), and
// maximised under a real window manager: whatever the way, it closes through its normal path and
// the next start finds what it saved.
#include "settings/IniFileEx.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Counts the times one file of a folder gets new contents from now on: another file renamed
// onto its name (a whole-file save) or the file itself written and closed. A file renamed while
// still open is closed under the new name, which is the same replacement.
class FileReplacements final {
public:
    FileReplacements(const QString& Folder, const QString& Name)
        : FName(QFile::encodeName(Name)), FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (inotify_add_watch(FFd, QFile::encodeName(Folder).constData(),
                              IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~FileReplacements() {
        if (FFd >= 0)
            ::close(FFd);
    }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // The replacements seen since construction; -1 when the folder could not be watched.
    int Count() {
        if (FFd < 0)
            return -1;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t got; (got = ::read(FFd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || FName != event->name)
                    continue;
                const bool closedAfterRename = FMoved && (event->mask & IN_CLOSE_WRITE);
                FMoved = event->mask & IN_MOVED_TO;
                if (!closedAfterRename)
                    ++FCount;
            }
        return FCount;
    }

private:
    QByteArray FName;
    int FFd;
    int FCount = 0;
    bool FMoved = false;
};

class Closing : public testing::Test {
protected:
    unsigned long StartAndWait() { return App.Start(PYRO_EXE); }
    testing::AssertionResult EndsCleanly() { return App.EndsCleanly(); }

    QString IniFile() const { return App.HomeFile(".config/Pyrolane/Pyrolane.ini"); }

    qint32 Stored(const QString& Section, const QString& Key) const {
        return TIniFileEx(Section, IniFile()).Read(Key, qint32{-9999});
    }

    QRect StoredBounds() const {
        return QRect(Stored("MainForm", "Left"), Stored("MainForm", "Top"),
                     Stored("MainForm", "Width"), Stored("MainForm", "Height"));
    }

    // Waits until the window manager holds Window maximised.
    testing::AssertionResult Maximized(unsigned long Window) {
        return WaitUntil([&] { return X.IsMaximized(Window); }, 30s,
                         "the window manager to hold the window maximised");
    }

    ProgramUnderTest App;
    XServer& X = App.X;
};

} // namespace

// Each signal closes the window as its close button would: the first start killed so leaves the
// settings file and the window's place, and the next start is not a first start.
TEST_F(Closing, TermIntAndHupCloseThroughTheNormalPath) {
    const struct {
        int Signal;
        QPoint At;
    } rows[] = {{SIGTERM, {200, 150}}, {SIGINT, {260, 90}}, {SIGHUP, {120, 210}}};
    for (const auto& row : rows) {
        const unsigned long window = StartAndWait();
        ASSERT_NE(window, 0u) << "the main window never showed, signal " << row.Signal;
        // The signal comes by another way than the move: the program must
        // have taken the move in first.
        ASSERT_TRUE(X.Move(window, row.At.x(), row.At.y())) << "signal " << row.Signal;
        ::kill(static_cast<pid_t>(App.Program.processId()), row.Signal);
        ASSERT_TRUE(EndsCleanly()) << "signal " << row.Signal;
        ASSERT_TRUE(QFileInfo::exists(IniFile())) << "signal " << row.Signal;
        EXPECT_EQ(QPoint(Stored("MainForm", "Left"), Stored("MainForm", "Top")), row.At)
            << "signal " << row.Signal;
        EXPECT_NE(Stored("AppData Settings", "Opacity"), -9999) << "signal " << row.Signal;
    }
}

// The closing stores the window's place, the log window's place, the test options and the
// application's settings, each as before and in that order, in one replacement of the settings
// file: a reader never finds a part of the closing's writes without the rest.
TEST_F(Closing, SettingsFileIsReplacedOnceWhenTheProgramCloses) {
    unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(App.Close(window)) << "first start";

    window = StartAndWait();
    ASSERT_NE(window, 0u);
    X.Click(window, LogX, LogY);
    ASSERT_NE(X.WaitForWindow("Log", 30000), 0u) << "the log window never showed";
    ASSERT_TRUE(X.Move(window, 140, 70));
    FileReplacements replacements(QFileInfo(IniFile()).path(), "Pyrolane.ini");
    ASSERT_TRUE(App.Close(window));
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_EQ(QPoint(Stored("MainForm", "Left"), Stored("MainForm", "Top")), QPoint(140, 70));
    EXPECT_NE(Stored("frmRamLog", "Width"), -9999);
    EXPECT_NE(Stored("AppData Settings", "HintType"), -9999);
}

// Under a window manager: a maximised main window stays maximised (nothing moves it out of that
// state), is saved as maximised with the bounds it had before, and comes back maximised.
TEST_F(Closing, MaximisedMainWindowKeepsItsRestoredBounds) {
    ASSERT_TRUE(X.StartWindowManager()) << "openbox did not come up";
    unsigned long window = StartAndWait();
    ASSERT_NE(window, 0u);
    X.RequestClose(window);
    ASSERT_TRUE(EndsCleanly());
    const QRect normal = StoredBounds();
    ASSERT_EQ(Stored("MainForm", "WindowState"), 0);

    window = StartAndWait();
    ASSERT_NE(window, 0u);
    X.Maximize(window);
    ASSERT_TRUE(Maximized(window));
    // That nothing moves it out of that state can only be watched for a time.
    int dropped = 0;
    QElapsedTimer clock;
    for (clock.start(); clock.elapsed() < 1500; QThread::msleep(20))
        dropped += X.IsMaximized(window) ? 0 : 1;
    EXPECT_EQ(dropped, 0) << "the window left the maximised state by itself";
    X.RequestClose(window);
    ASSERT_TRUE(EndsCleanly());
    EXPECT_EQ(Stored("MainForm", "WindowState"), 2);
    // Qt's restored bounds of a window the window manager maximised may differ from the frame
    // it had by a border's pixel; the maximised bounds would differ by hundreds.
    const QRect saved = StoredBounds();
    for (const int difference : {saved.left() - normal.left(), saved.top() - normal.top(),
                                 saved.width() - normal.width(), saved.height() - normal.height()})
        EXPECT_LE(std::abs(difference), 2) << "saved " << saved.x() << "," << saved.y() << " "
                                           << saved.width() << "x" << saved.height();

    window = StartAndWait();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(Maximized(window)) << "did not come back maximised";
    X.RequestClose(window);
    ASSERT_TRUE(EndsCleanly());
}

// Closing the main window while the log window is maximised ends the program, every time.
TEST_F(Closing, MainWindowClosedBesideAMaximisedLogWindowEndsTheProgram) {
    ASSERT_TRUE(X.StartWindowManager()) << "openbox did not come up";
    for (int attempt = 0; attempt < 3; ++attempt) {
        const unsigned long window = StartAndWait();
        ASSERT_NE(window, 0u);
        X.Click(window, LogX, LogY);
        const unsigned long log = X.WaitForWindow("Log", 30000);
        ASSERT_NE(log, 0u) << "the log window never showed";
        X.Maximize(log);
        ASSERT_TRUE(Maximized(log)) << "attempt " << attempt;
        X.RequestClose(window);
        ASSERT_TRUE(EndsCleanly()) << "the program did not end, attempt " << attempt;
        EXPECT_EQ(Stored("frmRamLog", "WindowState"), 2) << "attempt " << attempt;
    }
}
