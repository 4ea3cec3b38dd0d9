// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ProcStat.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace {

// The columns after "cpuN", in the kernel's order.
enum Column { User, Nice, System, Idle, IoWait, Irq, SoftIrq, Steal, ColumnCount };

} // namespace

ProcStatSample ParseProcStat(const std::string& text) {
    ProcStatSample sample;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "cpu " is the sum of all processors; only "cpuN" lines are kept.
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9')
            continue;
        // Without the "cpu" prefix the line begins with the processor's number, which is read
        // before the columns.
        std::istringstream fields(line.substr(3));
        int cpu = 0;
        std::array<uint64_t, ColumnCount> value{};
        fields >> cpu;
        for (uint64_t& v : value)
            fields >> v; // columns a kernel does not have stay 0
        const uint64_t busy =
            value[User] + value[Nice] + value[System] + value[Irq] + value[SoftIrq] + value[Steal];
        // A line "cpu1 10 0 5 80 5 0 0 0" is stored under 1 as busy 15 and total 100.
        sample.cpus[cpu] = {busy, busy + value[Idle] + value[IoWait]};
    }
    return sample;
}

// If /proc/stat cannot be opened, the text is empty, the sample holds no processor and BusyShare
// answers 0.0.
ProcStatSample ReadProcStat() {
    std::ifstream file("/proc/stat");
    std::stringstream text;
    text << file.rdbuf();
    return ParseProcStat(text.str());
}

double BusyShare(const ProcStatSample& before, const ProcStatSample& after, int cpu) {
    const auto first = before.cpus.find(cpu);
    const auto last = after.cpus.find(cpu);
    if (first == before.cpus.end() || last == after.cpus.end())
        return 0.0;
    const auto [busy0, total0] = first->second;
    const auto [busy1, total1] = last->second;
    // The counters are unsigned, so this also keeps the subtraction below from wrapping, besides a
    // division by zero.
    if (total1 <= total0)
        return 0.0;
    // From (15, 100) to (45, 200) the share is 30 / 100 = 0.3. A busy counter that went back
    // counts as no busy time.
    const double share =
        static_cast<double>(busy1 - std::min(busy0, busy1)) / static_cast<double>(total1 - total0);
    return std::clamp(share, 0.0, 1.0);
}
