// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ThreadTimes.h"

#include <filesystem>
#include <fstream>
#include <string>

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

std::vector<long> ThreadTimes::PinnedTo(int Cpu, long Pid) {
    const std::string tasks = "/proc/" + (Pid ? std::to_string(Pid) : "self") + "/task";
    std::vector<long> tids;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const long tid = std::stol(task.path().filename().string());
        if (StatusValue(tid, "Cpus_allowed_list") == std::to_string(Cpu))
            tids.push_back(tid);
    }
    return tids;
}
