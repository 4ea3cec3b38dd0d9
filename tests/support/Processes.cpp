// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/Processes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/uio.h>

// Finds other processes through the text files of /proc and reads or changes their memory with the
// process_vm calls. WorkerPinnedTo narrows ChildProcesses down by the values StatusValue returns,
// and the pid it gives can be handed to WorkingSetWord, whose address in turn suits WriteWord.
// Nothing is locked or cached between these steps, so a process may end at any point, and a
// vanished one mostly shows as an empty or zero result.
std::string StatusValue(long Tid, const std::string& Name) {
    std::ifstream status("/proc/" + std::to_string(Tid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(Name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", Name.size() + 1));
    return {};
}

std::vector<long> ChildProcesses(long Pid) {
    std::vector<long> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Processes are the entries of /proc whose names are digits throughout; this also keeps
        // std::stol from throwing on the others.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process can end between the listing and this read; its empty value must be skipped
        // before the conversion.
        const std::string parent = StatusValue(std::stol(name), "PPid");
        if (!parent.empty() && std::stol(parent) == Pid)
            children.push_back(std::stol(name));
    }
    return children;
}

// The affinity is compared as text: for Cpu 3 the list "3" matches, while "0-3" and "3,5" do not.
long WorkerPinnedTo(int Cpu, long Parent) {
    for (const long child : ChildProcesses(Parent))
        // A worker that died and is not reaped yet is no worker any more.
        if (StatusValue(child, "Cpus_allowed_list") == std::to_string(Cpu) &&
            StatusValue(child, "State").rfind('Z', 0) != 0)
            return child;
    return 0;
}

namespace {

// A mapping of anonymous memory that a heap could have made, of at most MaxBytes.
struct RMapping {
    std::uintptr_t Start = 0;
    std::size_t Bytes = 0;
};

std::vector<RMapping> AnonymousMappings(long Pid) {
    constexpr std::size_t MaxBytes = std::size_t{64} << 20;
    std::vector<RMapping> mappings;
    std::ifstream maps("/proc/" + std::to_string(Pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char perms[5] = {};
        unsigned long long inode = 0;
        int named = 0;
        // %n adds nothing to sscanf's count, so 4 stands for start, end, perms and inode. It
        // records where the name begins, after the padding.
        if (std::sscanf(line.c_str(), "%llx-%llx %4s %*s %*s %llu %n", &start, &end, perms, &inode,
                        &named) < 4)
            continue;
        const std::string name = named > 0 ? line.substr(static_cast<std::size_t>(named)) : "";
        if (std::string(perms) != "rw-p" || inode != 0 || !(name.empty() || name == "[heap]") ||
            end - start > MaxBytes)
            continue;
        mappings.push_back(
            {static_cast<std::uintptr_t>(start), static_cast<std::size_t>(end - start)});
    }
    return mappings;
}

std::vector<std::uint64_t> ReadWords(long Pid, const RMapping& Mapping) {
    std::vector<std::uint64_t> words(Mapping.Bytes / sizeof(std::uint64_t));
    iovec local{words.data(), words.size() * sizeof(std::uint64_t)};
    iovec remote{reinterpret_cast<void*>(Mapping.Start), local.iov_len};
    const ssize_t read = ::process_vm_readv(static_cast<pid_t>(Pid), &local, 1, &remote, 1, 0);
    // A refused read gives no words, and a partial one keeps just the whole words that arrived.
    words.resize(read > 0 ? static_cast<std::size_t>(read) / sizeof(std::uint64_t) : 0);
    return words;
}

} // namespace

std::uintptr_t WorkingSetWord(long Pid, std::uint64_t Stride) {
    // Far more than chance makes: only the workload's own pattern steps like this.
    constexpr std::size_t Run = 16;
    for (const RMapping& mapping : AnonymousMappings(Pid)) {
        const std::vector<std::uint64_t> words = ReadWords(Pid, mapping);
        std::size_t stepped = 0;
        for (std::size_t i = 1; i < words.size(); ++i) {
            // The subtraction is unsigned, so a sequence that wraps past the largest value still
            // counts as stepping. One wrong step starts the count again.
            stepped = words[i] - words[i - 1] == Stride ? stepped + 1 : 0;
            // Sixteen steps span 17 words, and the middle one is returned: a run found at i = 20
            // began at word 4 and gives word 12, with pattern on both sides.
            if (stepped == Run)
                return mapping.Start + (i - Run / 2) * sizeof(std::uint64_t);
        }
    }
    return 0;
}

bool WriteWord(long Pid, std::uintptr_t Address, std::uint64_t Value) {
    iovec local{&Value, sizeof Value};
    iovec remote{reinterpret_cast<void*>(Address), sizeof Value};
    return ::process_vm_writev(static_cast<pid_t>(Pid), &local, 1, &remote, 1, 0) ==
           static_cast<ssize_t>(sizeof Value);
}
