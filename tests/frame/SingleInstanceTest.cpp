// SPDX-License-Identifier: GPL-3.0-or-later
// Single instance and the process actions with real processes: the helper
// program of tests/frame/InstanceHelper.cpp as the running instance, and as
// the later instance that finds it.
#include "platform/InstanceChannel.h"
#include "platform/WindowMessages.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts the helper and reads its lines.
class Helper final {
public:
    // The environment must be set before the start, because the child takes it over then. The
    // offscreen platform needs no display, the error channel is passed on so that only report
    // lines reach the reader, and the leak check is off so that leaks cannot change the exit code
    // that Finish tests.
    explicit Helper(const QStringList& Args, const QString& Program = HELPER_EXE) {
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        FProcess.setProcessEnvironment(env);
        FProcess.start(Program, Args);
    }
    // Ends a helper left running by a failed check, so that it cannot linger into the next test.
    ~Helper() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    QString NextLine(int TimeoutMs = 20000) {
        // Output can arrive in pieces, so waiting goes on until a whole line is there; the time
        // limit counts for each wait, not for the sum.
        while (!FProcess.canReadLine())
            if (!FProcess.waitForReadyRead(TimeoutMs))
                return "(no line)";
        return QString::fromUtf8(FProcess.readLine()).chopped(1);
    }

    // Ends a listener as its user would, through the normal shut-down.
    bool Quit() {
        // The helper reads the closed channel as end of input and quits its event loop.
        FProcess.closeWriteChannel();
        return Finish();
    }
    bool Finish() {
        // The exit code means nothing after a crash, so the kind of exit is checked as well.
        return FProcess.waitForFinished(20000) && FProcess.exitStatus() == QProcess::NormalExit &&
               FProcess.exitCode() == 0;
    }

private:
    QProcess FProcess;
};

class SingleInstance : public testing::Test {
protected:
    TempHome Home;
};

TEST_F(SingleInstance, LaterInstanceHandsItsTextToTheRunningOne) {
    Helper running({"listen", "Pyro.Test"});
    // Before this line the listener may not be reachable yet, and a later instance would find
    // nothing.
    ASSERT_EQ(running.NextLine(), "ready");

    const struct {
        const char* Name;
        QString Text;
        QString Extracted;
    } cases[] = {
        {"a command line", "/open x.txt",
         "extract 1 result 2006 bytes 22 minimized 0 [/open x.txt]"},
        {"an empty text restores all the same", "", "extract 0 result 0 bytes 0 minimized 0 []"},
        {"text beyond ASCII", "Grüße 😀", "extract 1 result 2006 bytes 16 minimized 0 [Grüße 😀]"},
    };
    // Text travels as UTF-16 without a terminator, two bytes a unit: /open x.txt has 11 characters
    // and 22 bytes, and the emoji counts as two units, so 5 + 1 + 2 = 8 give 16. The helper
    // minimises itself after each text, so minimized 0 shows that this transfer restored it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Helper later({"send", "Pyro.Test", c.Text});
        EXPECT_EQ(later.NextLine(), "running 1");
        // The sender waits until the receiver has handled the text.
        EXPECT_EQ(running.NextLine(), c.Extracted);
        EXPECT_EQ(later.NextLine(), "sent");
        EXPECT_TRUE(later.Finish());
    }
    const QString socket = InstanceSocketPath("Pyro.Test");
    EXPECT_TRUE(QFileInfo::exists(socket));
    EXPECT_TRUE(running.Quit());
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the socket goes with its instance";
}

TEST_F(SingleInstance, TransferWithAnotherTagIsNotOurs) {
    Helper running({"listen", "Pyro.Test"});
    ASSERT_EQ(running.NextLine(), "ready");
    const unsigned tag = RegisterWindowMessage("VellCopyDataID");
    // One above the registered tag is a foreign tag: the answer is 0 and the window stays
    // minimised.
    EXPECT_EQ(SendToInstance("Pyro.Test", tag + 1, QByteArray("a\0", 2)), 0);
    EXPECT_EQ(running.NextLine(), "extract 0 result 0 bytes 2 minimized 1 []");
    // Garbage, a half transfer and a connection that says nothing leave it
    // answering, and reach nothing in it.
    const QString socket = InstanceSocketPath("Pyro.Test");
    EXPECT_EQ(SendRaw(socket, "\xFF\xFF\xFF"), QByteArray());
    EXPECT_EQ(SendRaw(socket, EncodeTransfer(tag, "abcdef").left(11)), QByteArray());
    EXPECT_EQ(SendRaw(socket, {}, false), QByteArray());
    // The line read next must be the one for b, which shows that the three broken transfers
    // printed nothing.
    EXPECT_EQ(SendToInstance("Pyro.Test", tag, QByteArray("b\0", 2)), 2006);
    EXPECT_EQ(running.NextLine(), "extract 1 result 2006 bytes 2 minimized 0 [b]");
    EXPECT_TRUE(running.Quit());
}

TEST_F(SingleInstance, NoInstanceUnderAnotherClassName) {
    Helper running({"listen", "Pyro.Test"});
    ASSERT_EQ(running.NextLine(), "ready");
    Helper later({"send", "Other.Class", "x"});
    EXPECT_EQ(later.NextLine(), "running 0");
    // Handing over a text with no receiver is not an error: the sender still prints its line and
    // ends with 0.
    EXPECT_EQ(later.NextLine(), "sent");
    EXPECT_TRUE(later.Finish());
    EXPECT_TRUE(running.Quit());
}

// A path that would do something if any shell word in the script were not quoted.
const QString HostilePart = "dir with 'quote\" $(touch pwned) `touch pwned2`";

TEST_F(SingleInstance, SelfDeleteRemovesTheProgramAndTheScriptAfterTheEnd) {
    const QString folder = Home.Home() + HostilePart + "/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + "my.tool";
    // A copy, since the program deletes itself and other tests still need the original.
    ASSERT_TRUE(QFile::copy(HELPER_EXE, copy));
    QDir().mkpath(Home.Home() + "tmp/" + HostilePart);
    // Set before the helper is made, as its constructor copies the environment; the script is
    // named after the program, my.tool giving my.sh.
    qputenv("TMPDIR", (Home.Home() + "tmp/" + HostilePart).toUtf8());
    const QString script = Home.Home() + "tmp/" + HostilePart + "/my.sh";

    // The script runs where the program ran: a word that escaped its quotes
    // would leave its mark here.
    QDir::setCurrent(Home.Home());
    Helper program({"selfdelete"}, copy);
    EXPECT_TRUE(program.Finish());
    QElapsedTimer timer;
    timer.start();
    // The script works on after the program has ended, so both files are polled for up to ten
    // seconds.
    while ((QFileInfo::exists(copy) || QFileInfo::exists(script)) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(script));
    EXPECT_TRUE(QFileInfo::exists(folder)) << "only the program goes";
    QDir home(Home.Home());
    for (const char* name : {"pwned", "pwned2"}) {
        EXPECT_TRUE(QDir(folder).entryList({QString(name)}).isEmpty());
        EXPECT_TRUE(home.entryList({QString(name)}).isEmpty());
    }
}

TEST_F(SingleInstance, RestartStartsANewInstanceAndEndsThisOneNormally) {
    Helper program({"restart"});
    EXPECT_TRUE(program.Finish());
    EXPECT_TRUE(QFileInfo::exists(Home.Config() + "InstanceHelper/InstanceHelper.ini"))
        << "settings are saved by the normal shut-down";
    QElapsedTimer timer;
    timer.start();
    // The new process is not one this test can wait for, so its marker file is polled instead.
    // Started without arguments, the helper only touches that file.
    while (!QFileInfo::exists(Home.Home() + "restarted") && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(Home.Home() + "restarted"));
}

} // namespace
