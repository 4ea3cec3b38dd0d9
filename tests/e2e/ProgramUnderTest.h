// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/e2e/XServer.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A real program under a private X server, with a throw-away home and stubs
// first on the path for the programs it may start (the default opener records
// what it was asked to open in $HOME/opened.txt, the system monitor touches
// $HOME/monitor-started), so no test ever starts a browser or a system tool.
// A program still running at the end is killed.
class ProgramUnderTest final {
public:
    ProgramUnderTest();
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    // The environment the program starts in; change it before Start.
    QProcessEnvironment Environment() const { return Program.processEnvironment(); }
    void SetEnvironment(const QProcessEnvironment& Env) { Program.setProcessEnvironment(Env); }

    // Starts Exe and waits for its first window whose title starts with
    // Title, then until the program answers on it: its event loop runs and has
    // done the work its start posted to it (the main window builds its rows
    // there) instead of a click coming before. 0, with the failure added to
    // the test, when no window shows within 30 seconds or the program does not
    // answer.
    unsigned long Start(const QString& Exe, const QStringList& Args = {},
                        const QString& Title = "Pyrolane v");
    // Closes the window with its close button and checks for a clean end
    // (normal exit, status 0). A close request that meets a menu still going
    // away is asked again.
    testing::AssertionResult Close(unsigned long Window);
    // Waits for the program's end, however it was asked to end, and checks it
    // was a clean one. The end waits for the workers, which run at the lowest
    // priority and may get little of a busy machine: a minute, not seconds.
    testing::AssertionResult EndsCleanly();

    // A path inside the throw-away home.
    QString HomeFile(const QString& Relative) const { return Home.filePath(Relative); }
    void WriteStub(const QString& Name, const QByteArray& Script);

    QTemporaryDir Home;
    QTemporaryDir Stubs;
    XServer X;
    QProcess Program;
};
