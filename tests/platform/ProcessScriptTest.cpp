// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EPlatformError.h"
#include "platform/ProcessPriority.h"
#include "platform/SelfDeleteScript.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first tests cover the text of a script that deletes a program and then itself, and how that
// script is put on disk; the last covers raising the process priority. The script text is compared
// whole, so a change to its quoting or retry loop shows here. The priority cases change the nice
// value, resource limits and user of a process for good, so they run in child processes that
// report through their exit code.
TEST(SelfDeleteScript, EveryPathIsOneQuotedWord) {
    // Inside single quotes the shell expands nothing, so only the quote itself needs care: it
    // closes the word, adds an escaped quote and opens the word again.
    EXPECT_EQ(ShellQuote("/a b/it's $(x) `y`"), "'/a b/it'\\''s $(x) `y`'");
    EXPECT_EQ(SelfDeleteScript("/opt/my tool/run", "/tmp/it's.sh"),
              "#!/bin/sh\n"
              "tries=0\n"
              "while :; do\n"
              "  rm -f -- '/opt/my tool/run'\n"
              "  if [ ! -e '/opt/my tool/run' ] || [ \"$tries\" -ge 60 ]; then break; fi\n"
              "  tries=$((tries + 1))\n"
              "  sleep 1\n"
              "done\n"
              "rm -f -- '/tmp/it'\\''s.sh'\n");
}

TEST(SelfDeleteScript, WritingReplacesALinkInsteadOfFollowingIt) {
    TempHome home;
    const QString target = home.Home() + "precious";
    const QString script = home.Home() + "tmp/tool.sh";
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    ASSERT_TRUE(QFile::link(target, script));

    WriteScriptFile(script, "#!/bin/sh\n");
    EXPECT_FALSE(QFileInfo(script).isSymLink());
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    QFile written(script);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "#!/bin/sh\n");
    // Had the write gone through the link, this file would now hold the script.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep");
    EXPECT_THROW(WriteScriptFile(home.Home() + "missing/tool.sh", "x"), EPlatformError);
}

[[noreturn]] void RaiseAndExit(bool Root, bool Privileged, rlim_t Limit, int Expected) {
    ::setpriority(PRIO_PROCESS, 0, 5);
    // Set before setuid, since raising the hard limit needs the privilege that setuid gives up.
    const rlimit limit{Limit, Limit};
    ::setrlimit(RLIMIT_NICE, &limit);
    if (Root && !Privileged && ::setuid(65534) != 0)
        std::exit(90);
    // From nice 5, a limit of 17 allows 20 - 17 = 3, while a limit of 0 allows nothing better than
    // 5, so 5 must be returned unchanged.
    const int granted = SetHighestPriority();
    std::exit(granted == Expected && ::getpriority(PRIO_PROCESS, 0) == Expected ? 0 : 1);
}

// Whether this process may set RLIMIT_NICE to Limit (raising a hard limit
// takes a capability a container may not grant even to root).
bool CanSetNiceLimit(rlim_t Limit) {
    // Tried in a child, because a lowered hard limit could not be raised again by an unprivileged
    // test process.
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{Limit, Limit};
        ::_exit(::setrlimit(RLIMIT_NICE, &limit) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each row runs in a process of its own, started at nice 5 with the given
// RLIMIT_NICE (the lowest nice it grants is 20 minus the limit).
TEST(ProcessPriority, HighestGrantedAndNothingFaked) {
    const bool root = getuid() == 0;
    const struct {
        const char* Name;
        bool Privileged;
        rlim_t Limit;
        int Expected;
    } cases[] = {
        {"privileged: the top", true, 0, -20},
        {"limit grants nice 3", false, 17, 3},
        {"limit grants nothing higher", false, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if ((!root && c.Privileged) || !CanSetNiceLimit(c.Limit))
            continue; // not a grant this machine can make
        EXPECT_EXIT(RaiseAndExit(root, c.Privileged, c.Limit, c.Expected),
                    testing::ExitedWithCode(0), "");
    }
}

} // namespace
