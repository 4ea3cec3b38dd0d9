// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary data as a RAM log file, to show that no damaged or hostile file makes the
// log crash, hang, or allocate more than the file could hold.
#include "fuzz/MemoryFile.h"
#include "log/RamLog.h"
#include "platform/Failure.h"

namespace {

class TFixedClock final : public IClock {
public:
    TDateTime Now() const override { return 45000.5; }
    std::chrono::nanoseconds Steady() const override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TMemoryFile File;
    static const TFixedClock Clock;
    TRamLog Log(false, nullptr, false, Clock);
    try {
        Log.LoadFromFile(File.Hold(Data, Size));
    } catch (const Failure&) {
        // Every kind of failure loading raises is an answer; anything else is a fault.
    }
    // Whatever arrived must be usable.
    Log.Count(true, lvWarnings);
    Log.GetAsText();
    if (Log.Count(false, lvDebug) > 0)
        Log.Lines->Row2FilteredRow(0, lvErrors);
    return 0;
}
