// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A child process of this one, started from a program file and watched
// without blocking. It gets one descriptor of this process as its descriptor
// 3 (SharedDescriptor) and nothing else this process opened with close-on-exec;
// it starts with no signal blocked or ignored, in a process group of its own,
// so a terminal's Ctrl+C meant for this program does not reach it.
//
// Ended reaps the child once it has ended and keeps how it ended; the
// destructor kills (SIGKILL) and reaps a child still running, so no child
// outlives its object.
class TChildProcess final {
public:
    // How a child ended: by a signal, or by an exit with a code.
    struct REnd {
        int Signal = 0; // 0: it exited
        int ExitCode = 0;
        bool operator==(const REnd&) const = default;
    };

    // Throws EProcessError with the system's reason when Program cannot be started.
    TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                  int SharedDescriptor);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return FPid; }
    // Pins the child to the processor with this system id; false when refused.
    bool SetAffinity(int Cpu);
    // Gives the child the lowest normal priority: two nice steps below this
    // process, at most nice 19. False when refused.
    bool SetLowestPriority();
    // How it ended, once it has: none while it runs (or is held).
    std::optional<REnd> Ended();
    // Blocks until it ends.
    REnd Wait();
    // Blocks until it ends or Timeout has passed; true when it ended.
    bool WaitFor(std::chrono::milliseconds Timeout);
    // Ends it at once (SIGKILL); Ended or Wait then tell it.
    void Kill();
    // The processor time it has run; zero once it ended.
    std::chrono::nanoseconds ProcessorTime() const;
    // Stopped by a signal (SIGSTOP and the like): alive, but not running.
    bool Held() const;

private:
    pid_t FPid = -1;
    std::optional<REnd> FEnd;
};
