// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChildProcess.h"

#include "platform/EProcessError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Starts a worker program as a child process and keeps track of it until it has been reaped. The
// constructor spawns it with one shared descriptor and a signal state of its own. Ended, Wait and
// WaitFor then collect its exit through waitpid and store it in FEnd. Once FEnd is set the system
// may give the process id to another process, so Kill, SetAffinity, ProcessorTime and Held look at
// FEnd before they use FPid. The destructor kills and reaps a child whose end has not been
// collected.
extern char** environ;

namespace {

// The descriptor the child finds its shared memory at.
constexpr int ChildDescriptor = 3;

// At most one of the two values is non-zero: a child killed by SIGKILL gives {9, 0}, one that
// exits with code 3 gives {0, 3}.
TChildProcess::REnd EndOf(int Status) {
    if (WIFSIGNALED(Status))
        return {WTERMSIG(Status), 0};
    return {0, WIFEXITED(Status) ? WEXITSTATUS(Status) : 0};
}

// Frees the spawn's attributes and file actions on every path.
struct RSpawnSetup {
    posix_spawnattr_t Attributes{};
    posix_spawn_file_actions_t Actions{};
    RSpawnSetup() {
        posix_spawnattr_init(&Attributes);
        posix_spawn_file_actions_init(&Actions);
    }
    ~RSpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
};

} // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                             int SharedDescriptor) {
    // dup2 onto itself would keep close-on-exec: the descriptor moves out of the way first.
    int shared = SharedDescriptor;
    if (shared == ChildDescriptor) {
        // The lowest free number from 4 up is taken, so the copy cannot land on 3 and the dup2
        // below really makes a new descriptor, one that stays open across exec.
        shared = ::fcntl(SharedDescriptor, F_DUPFD_CLOEXEC, ChildDescriptor + 1);
        if (shared < 0)
            throw EProcessError(QStringLiteral("Cannot start the worker program"), errno);
    }
    RSpawnSetup setup;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // Blocked and ignored signals pass through exec, so without these two settings the child would
    // inherit those of the calling thread and process.
    posix_spawnattr_setsigmask(&setup.Attributes, &none);
    posix_spawnattr_setsigdefault(&setup.Attributes, &all);
    // Group 0 makes the child the leader of its own process group, so a Ctrl+C in the terminal
    // does not reach it along with this program.
    posix_spawnattr_setpgroup(&setup.Attributes, 0);
    posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETPGROUP);
    posix_spawn_file_actions_adddup2(&setup.Actions, shared, ChildDescriptor);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& arg : Args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The error number is the return value, not errno, so the close that follows cannot spoil it.
    const int error = ::posix_spawn(&FPid, Program.c_str(), &setup.Actions, &setup.Attributes,
                                    argv.data(), environ);
    // Only the copy made above is closed; the caller's own descriptor stays open.
    if (shared != SharedDescriptor)
        ::close(shared);
    if (error != 0)
        throw EProcessError(QStringLiteral("Cannot start the worker program %1")
                                .arg(QString::fromStdString(Program)),
                            error);
}

TChildProcess::~TChildProcess() {
    if (FEnd)
        return;
    Kill();
    // Without the wait the killed child would stay behind as a zombie.
    Wait();
}

bool TChildProcess::SetAffinity(int Cpu) {
    if (Cpu < 0 || FEnd)
        return false;
    // The set is sized by the id, because a plain cpu_set_t ends at 1024 processors.
    cpu_set_t* set = CPU_ALLOC(Cpu + 1);
    if (!set)
        return false;
    const std::size_t size = CPU_ALLOC_SIZE(Cpu + 1);
    CPU_ZERO_S(size, set);
    CPU_SET_S(Cpu, size, set);
    const bool pinned = ::sched_setaffinity(FPid, size, set) == 0;
    CPU_FREE(set);
    return pinned;
}

bool TChildProcess::SetLowestPriority() {
    // -1 is also a valid nice value, so only errno, cleared first, tells it from a failure.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0)
        return false;
    // Counted from this process's own nice value: 0 gives the child 2, and 18 gives 19.
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(FPid), std::min(current + 2, 19)) == 0;
}

std::optional<TChildProcess::REnd> TChildProcess::Ended() {
    if (FEnd)
        return FEnd;
    int status = 0;
    // WNOHANG returns 0 while the child runs. A successful call reaps the child and can't be
    // repeated, hence the stored result.
    if (::waitpid(FPid, &status, WNOHANG) == FPid)
        FEnd = EndOf(status);
    return FEnd;
}

TChildProcess::REnd TChildProcess::Wait() {
    while (!FEnd) {
        int status = 0;
        const pid_t reaped = ::waitpid(FPid, &status, 0);
        if (reaped == FPid)
            FEnd = EndOf(status);
        else if (reaped < 0 && errno != EINTR)
            FEnd = REnd{SIGKILL, 0}; // reaped elsewhere: it is gone all the same
    }
    return *FEnd;
}

bool TChildProcess::WaitFor(std::chrono::milliseconds Timeout) {
    if (Ended())
        return true;
    // A descriptor that becomes readable when the child ends: no polling loop.
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, FPid, 0));
    if (watch >= 0) {
        pollfd ready{watch, POLLIN, 0};
        while (::poll(&ready, 1, static_cast<int>(Timeout.count())) < 0 && errno == EINTR) {
        }
        ::close(watch);
        // Ended decides between an end and a timeout, and reaps the child in the same step.
        return Ended().has_value();
    }
    // Without a process descriptor, for instance on a kernel that lacks the call, the child is
    // asked about once a millisecond.
    const auto until = std::chrono::steady_clock::now() + Timeout;
    while (!Ended() && std::chrono::steady_clock::now() < until)
        ::usleep(1000);
    return Ended().has_value();
}

void TChildProcess::Kill() {
    // A dead child keeps its process id until it is reaped, so while FEnd is empty the signal
    // cannot hit another process.
    if (!FEnd)
        ::kill(FPid, SIGKILL);
}

std::chrono::nanoseconds TChildProcess::ProcessorTime() const {
    clockid_t clock{};
    timespec now{};
    if (FEnd || ::clock_getcpuclockid(FPid, &clock) != 0 || ::clock_gettime(clock, &now) != 0)
        return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// True while the child is stopped by a signal (T) or by a tracer (t). The last parenthesis is
// searched for because the program's name may hold some itself.
bool TChildProcess::Held() const {
    if (FEnd)
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(FPid));
    FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // "pid (name) S ...": the state follows the last parenthesis.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    return close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}
