// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/ProgramUnderTest.h"

#include <QFile>
#include <stdexcept>

// Runs a real executable as a child process against a private X server and turns its start and its
// end into test results. The constructor writes the stub scripts and then sets the child's
// environment, so Start launches it with the stub folder ahead of the inherited path. Start hands
// back the window id that Close takes, and Close finishes in EndsCleanly, which reads the end
// state of the same Program.
ProgramUnderTest::ProgramUnderTest() {
    WriteStub("xdg-open", "#!/bin/sh\necho \"$@\" >> \"$HOME/opened.txt\"\n");
    WriteStub("gnome-system-monitor", "#!/bin/sh\ntouch \"$HOME/monitor-started\"\n");
    Program.setProcessEnvironment(X.ProgramEnvironment(Home.path(), Stubs.path()));
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
}

ProgramUnderTest::~ProgramUnderTest() {
    if (Program.state() == QProcess::NotRunning)
        return;
    // The wait happens before the members are destroyed, so the X server and the home folder
    // outlive the program.
    Program.kill();
    Program.waitForFinished(5000);
}

void ProgramUnderTest::WriteStub(const QString& Name, const QByteArray& Script) {
    QFile file(Stubs.filePath(Name));
    // A short write counts as a failure too, since a truncated script could still run.
    if (!file.open(QIODevice::WriteOnly) || file.write(Script) != Script.size())
        throw std::runtime_error("cannot write the stub " + Name.toStdString());
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
}

unsigned long ProgramUnderTest::Start(const QString& Exe, const QStringList& Args,
                                      const QString& Title) {
    Program.start(Exe, Args);
    const unsigned long window = X.WaitForWindow(Title, 30000);
    if (window == 0) {
        ADD_FAILURE() << "no window named " << Title.toStdString() << " within 30 s";
        return 0;
    }
    if (const testing::AssertionResult answers = X.Answers(window); !answers) {
        ADD_FAILURE() << answers.message();
        return 0;
    }
    return window;
}

testing::AssertionResult ProgramUnderTest::Close(unsigned long Window) {
    X.RequestClose(Window);
    if (!Program.waitForFinished(5000))
        X.RequestClose(Window);
    return EndsCleanly();
}

testing::AssertionResult ProgramUnderTest::EndsCleanly() {
    // Waiting on a program that has ended already reports a failure.
    if (Program.state() != QProcess::NotRunning && !Program.waitForFinished(60000))
        return testing::AssertionFailure() << "the program did not end";
    // The exit code means something only after a normal exit, so the crash check comes first.
    if (Program.exitStatus() != QProcess::NormalExit)
        return testing::AssertionFailure() << "the program crashed";
    if (Program.exitCode() != 0)
        return testing::AssertionFailure() << "the program ended with " << Program.exitCode();
    return testing::AssertionSuccess();
}
