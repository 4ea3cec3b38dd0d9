// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ThreadTimes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string TaskFile(long tid, const char* name) {
    return "/proc/" + std::to_string(tid) + "/" + name;
}

// The value of one "Name:\tvalue" line of a task's status file, or empty.
std::string StatusValue(long tid, const std::string& name) {
    std::ifstream status(TaskFile(tid, "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return {};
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

// The processes whose parent is Pid.
std::vector<long> Children(long Pid) {
    std::vector<long> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string parent = StatusValue(std::stol(name), "PPid");
        if (!parent.empty() && std::stol(parent) == Pid)
            children.push_back(std::stol(name));
    }
    return children;
}

void AddPinned(int Cpu, long Pid, std::vector<long>& Tids) {
    std::error_code gone;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task", gone)) {
        const long tid = std::stol(task.path().filename().string());
        if (StatusValue(tid, "Cpus_allowed_list") == std::to_string(Cpu))
            Tids.push_back(tid);
    }
}

} // namespace

std::vector<long> ThreadTimes::PinnedTo(int Cpu, long Pid) {
    const long pid = Pid ? Pid : static_cast<long>(::getpid());
    std::vector<long> tids;
    AddPinned(Cpu, pid, tids);
    for (const long child : Children(pid))
        AddPinned(Cpu, child, tids);
    return tids;
}
