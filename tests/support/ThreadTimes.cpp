// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ThreadTimes.h"

#include "tests/support/Processes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// /proc/<tid> can be opened for any thread id, although a listing of /proc shows just the
// processes.
std::string TaskFile(long tid, const char* name) {
    return "/proc/" + std::to_string(tid) + "/" + name;
}

} // namespace

ThreadTimes ThreadTimes::Read(long Tid) {
    std::ifstream schedstat(TaskFile(Tid, "schedstat"));
    unsigned long long ranNs = 0;
    unsigned long long waitedNs = 0;
    if (!(schedstat >> ranNs >> waitedNs))
        return {};
    const std::string yielded = StatusValue(Tid, "voluntary_ctxt_switches");
    return {static_cast<double>(ranNs) * 1e-9, static_cast<double>(waitedNs) * 1e-9,
            yielded.empty() ? 0 : std::stoll(yielded)};
}

// A thread that has ended adds nothing, so a later sum can be smaller than an earlier one.
ThreadTimes ThreadTimes::Read(const std::vector<long>& Tids) {
    ThreadTimes sum;
    for (const long tid : Tids) {
        const ThreadTimes one = Read(tid);
        sum.Ran += one.Ran;
        sum.Waited += one.Waited;
        sum.Yielded += one.Yielded;
    }
    return sum;
}

namespace {

void AddPinned(int Cpu, long Pid, std::vector<long>& Tids) {
    // With the error code, a process that is already gone gives an empty listing instead of an
    // exception.
    std::error_code gone;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task", gone)) {
        const long tid = std::stol(task.path().filename().string());
        // Compared as text, so a thread allowed on more processors, such as "0-3", is left out.
        if (StatusValue(tid, "Cpus_allowed_list") == std::to_string(Cpu))
            Tids.push_back(tid);
    }
}

} // namespace

std::vector<long> ThreadTimes::PinnedTo(int Cpu, long Pid) {
    const long pid = Pid ? Pid : static_cast<long>(::getpid());
    std::vector<long> tids;
    AddPinned(Cpu, pid, tids);
    // One level deep: the children of a child process are not searched.
    for (const long child : ChildProcesses(pid))
        AddPinned(Cpu, child, tids);
    return tids;
}
