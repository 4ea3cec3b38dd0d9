// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HardwareErrorLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The most bytes one poll reads: many thousands of records.
constexpr std::size_t PollLimit = std::size_t{1} << 20;

std::string ProblemText(int error) {
    std::string text = "hardware error log not readable: ";
    text += std::strerror(error);
    if (error == EPERM || error == EACCES)
        text += " (kernel.dmesg_restrict keeps the kernel log from ordinary users)";
    return text;
}

} // namespace

THardwareErrorLog::THardwareErrorLog(std::string Path, std::size_t Kept)
    : FPath(std::move(Path)), FKept(Kept), FBuffer(MaxRecord) {}

THardwareErrorLog::~THardwareErrorLog() {
    Close();
}

void THardwareErrorLog::Close() {
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
}

void THardwareErrorLog::Fail(int Error) {
    Close();
    FProblem = ProblemText(Error);
}

void THardwareErrorLog::Open(TLogStart From) {
    Close();
    FProblem.clear();
    FPending.clear();
    FSkipping = false;
    FCounts.clear();
    FEvents.clear();
    FNotKept = 0;
    FLost = 0;
    FFd = open(FPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0)
        return Fail(errno);
    // The record device moves to after its last record; a file to its end.
    if (From == TLogStart::lsNow && lseek(FFd, 0, SEEK_END) < 0)
        Fail(errno);
}

std::size_t THardwareErrorLog::Poll() {
    if (FFd < 0)
        return 0;
    const std::uint64_t before = FNotKept + FEvents.size();
    for (std::size_t total = 0; total < PollLimit;) {
        const ssize_t got = read(FFd, FBuffer.data(), FBuffer.size());
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EPIPE) { // overwritten before read; reading goes on
            ++FLost;
            continue;
        }
        if (got < 0 && errno == EAGAIN)
            break;
        if (got < 0) {
            Fail(errno);
            break;
        }
        total += static_cast<std::size_t>(got);
        FPending.append(FBuffer.data(), static_cast<std::size_t>(got));
        TakeLines();
    }
    return static_cast<std::size_t>(FNotKept + FEvents.size() - before);
}

// Takes every ended line of FPending; keeps the unended rest, unless it is
// already longer than any record, which is then skipped to its line end.
void THardwareErrorLog::TakeLines() {
    std::size_t start = 0;
    for (std::size_t end = FPending.find('\n'); end != std::string::npos;
         end = FPending.find('\n', start)) {
        if (!FSkipping)
            Take(std::string_view(FPending).substr(start, end - start));
        FSkipping = false;
        start = end + 1;
    }
    FPending.erase(0, start);
    if (FPending.size() > MaxRecord) {
        FPending.clear();
        FSkipping = true;
    }
}

void THardwareErrorLog::Take(std::string_view Record) {
    // Lines that begin with a blank carry a record's key=value pairs.
    if (Record.empty() || Record.front() == ' ')
        return;
    std::optional<RMachineCheck> check = RMachineCheck::Parse(Record);
    if (!check)
        return;
    RMachineCheckCount& count = FCounts[check->Processor];
    ++(check->Kind == TMachineCheckKind::mkUncorrected ? count.Uncorrected : count.Corrected);
    if (FEvents.size() < FKept)
        FEvents.push_back(std::move(*check));
    else
        ++FNotKept;
}
