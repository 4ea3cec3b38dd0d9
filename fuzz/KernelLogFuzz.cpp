// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary data as the kernel log, to show that no record, however damaged or hostile,
// makes the machine-check reader crash, hang, keep more than its bound or take a record that
// names no real processor and bank.
#include "fuzz/MemoryFile.h"
#include "platform/HardwareErrorLog.h"

namespace {

constexpr std::size_t Kept = 8;

bool Sound(const RMachineCheck& Check) {
    if (Check.Processor < 0 || Check.Processor >= RMachineCheck::MaxProcessors || Check.Bank < 0 ||
        Check.Bank >= RMachineCheck::MaxBanks || Check.Text.size() > RMachineCheck::MaxText)
        return false;
    for (const char c : Check.Text)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TMemoryFile File;
    THardwareErrorLog Log(File.Hold(Data, Size).toStdString(), Kept);
    Log.Open(TLogStart::lsBeginning);
    std::size_t found = 0;
    while (const std::size_t more = Log.Poll())
        found += more;
    std::uint64_t counted = 0;
    for (const auto& [processor, count] : Log.Counts())
        counted += count.Corrected + count.Uncorrected;
    if (!Log.IsReadable() || Log.Events().size() > Kept || counted != found ||
        counted != Log.Events().size() + Log.NotKept())
        __builtin_trap();
    for (const RMachineCheck& check : Log.Events())
        if (!Sound(check))
            __builtin_trap();
    return 0;
}
