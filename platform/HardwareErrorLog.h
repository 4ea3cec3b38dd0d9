// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MachineCheck.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Where reading the kernel log begins: with the records written from now on,
// or with all it still holds.
enum class TLogStart { lsNow, lsBeginning };

// Corrected and uncorrected machine checks of one processor.
struct RMachineCheckCount {
    std::uint64_t Corrected = 0;
    std::uint64_t Uncorrected = 0;
};

// Counts the machine checks the kernel log reports, per processor and kind.
//
// The log is the kernel's record device (one record per read) or a file that
// stands in for it in tests (records one per line); both are read without
// waiting, so a poll never blocks its caller, and a poll reads a bounded
// amount so that a flood of records cannot hold it either. The counts are
// exact; the first Kept events are kept with their text, the rest counted.
//
// The log may be unreadable: an ordinary user may not read the kernel log
// while kernel.dmesg_restrict is on. That is a state with its reason
// ("hardware error log not readable: ..."), never a count of zero. Not
// thread-safe: one owner polls.
class THardwareErrorLog final {
public:
    static constexpr std::size_t DefaultKept = 64;

    explicit THardwareErrorLog(std::string Path = "/dev/kmsg", std::size_t Kept = DefaultKept);
    ~THardwareErrorLog();
    THardwareErrorLog(const THardwareErrorLog&) = delete;
    THardwareErrorLog& operator=(const THardwareErrorLog&) = delete;

    // Opens the log afresh and forgets what was counted.
    void Open(TLogStart From);
    // Reads the records that have arrived; the number of machine checks among them.
    std::size_t Poll();

    bool IsReadable() const { return FProblem.empty(); }
    // Why the log cannot be read; empty while it can.
    const std::string& Problem() const { return FProblem; }
    const std::map<int, RMachineCheckCount>& Counts() const { return FCounts; }
    const std::vector<RMachineCheck>& Events() const { return FEvents; }
    // Machine checks counted but not kept in Events.
    std::uint64_t NotKept() const { return FNotKept; }
    // Records the kernel overwrote before they could be read.
    std::uint64_t Lost() const { return FLost; }

    // The longest record taken; a longer line is skipped whole.
    static constexpr std::size_t MaxRecord = 8192;

private:
    void Close();
    void Fail(int Error);
    void TakeLines();
    void Take(std::string_view Record);

    std::string FPath;
    std::size_t FKept;
    int FFd = -1;
    std::string FProblem;
    std::string FPending;      // the start of a line not yet ended
    bool FSkipping = false;    // inside a line longer than MaxRecord
    std::vector<char> FBuffer; // one read
    std::map<int, RMachineCheckCount> FCounts;
    std::vector<RMachineCheck> FEvents;
    std::uint64_t FNotKept = 0;
    std::uint64_t FLost = 0;
};
