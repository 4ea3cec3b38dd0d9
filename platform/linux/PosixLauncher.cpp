// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/PosixLauncher.h"

#include <QByteArray>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int Accepted = 42;
constexpr int NoAssociation = 31;
constexpr int OpenerWaitMs = 500;
constexpr int OpenerPollMs = 10;

int ShellCodeFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    case ENOMEM:
        return 8;
    case ENOEXEC:
        return 11;
    case ETXTBSY:
        return 26;
    case EAGAIN:
        return 0;
    default:
        return 1;
    }
}

// Owns the spawn attributes for one call: a fresh session, an empty signal
// mask and default dispositions, whatever this process had set up.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&Attr);
        posix_spawn_file_actions_init(&Actions);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&Attr, &none);
        posix_spawnattr_setsigdefault(&Attr, &all);
        posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t Attr{};
    posix_spawn_file_actions_t Actions{};
};

// xdg-open ends with 0 on success, 2 for a file that does not exist, 3 when
// no tool to open it is found and 4 when opening failed.
int ShellCodeFromOpenerStatus(int status) {
    if (!WIFEXITED(status))
        return 1;
    switch (WEXITSTATUS(status)) {
    case 0:
        return Accepted;
    case 2:
        return 2;
    case 3:
    case 4:
        return NoAssociation;
    default:
        return 1;
    }
}

} // namespace

int PosixLauncher::StartProgram(const QString& Program, const QStringList& Args,
                                const QString& WorkDir) {
    pid_t pid = 0;
    const int code = Spawn(Program, Args, WorkDir, pid);
    if (code == Accepted)
        Reap(pid);
    return code;
}

int PosixLauncher::OpenWithDefault(const QString& Target) {
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty())
        return NoAssociation;
    pid_t pid = 0;
    const int code = Spawn(opener, {Target}, QString(), pid);
    if (code != Accepted)
        return code;
    // The opener hands the target on and ends at once, or says at once that it
    // cannot. One still busy after a moment (some browsers keep it until they
    // close) is taken as having accepted the request.
    for (int waited = 0; waited < OpenerWaitMs; waited += OpenerPollMs) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return ShellCodeFromOpenerStatus(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(OpenerPollMs));
    }
    Reap(pid);
    return Accepted;
}

int PosixLauncher::Spawn(const QString& Program, const QStringList& Args, const QString& WorkDir,
                         pid_t& Pid) {
    std::vector<QByteArray> storage{Program.toLocal8Bit()};
    storage.reserve(static_cast<std::size_t>(Args.size()) + 1);
    for (const QString& arg : Args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    const QByteArray dir = WorkDir.toLocal8Bit();
    if (!dir.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.Actions, dir.constData());
    const int error = posix_spawn(&Pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environ);
    return error == 0 ? Accepted : ShellCodeFromErrno(error);
}

void PosixLauncher::Reap(pid_t Pid) {
    // Reap the child whenever it ends, so that it never lingers as a zombie.
    std::thread([Pid] { waitpid(Pid, nullptr, 0); }).detach();
}
