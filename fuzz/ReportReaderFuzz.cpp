// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a runner's report, which may come from any machine, to show that no
// report, however damaged or hostile, makes the reader crash, hang or allocate beyond its bound,
// and that what it accepts can be judged and summed up as the window does.
#include "platform/Exception.h"
#include "report/ReportReader.h"
#include "report/RunTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    try {
        const RLoadedReport loaded = ParseRunReport(bytes);
        const RVerdict verdict = RunVerdict(loaded.Options, loaded.Result);
        if (verdict != loaded.Verdict ||
            verdict.Processors.size() != loaded.Result.Processors.size())
            __builtin_trap();
        if (loaded.History && loaded.History->Processors() != loaded.Result.Processors.size())
            __builtin_trap();
        (void)RunSummaryText(loaded.Options, loaded.Result, verdict);
    } catch (const Exception&) {
        // Refused with a message naming the value: what a bad report must get.
    }
    return 0;
}
