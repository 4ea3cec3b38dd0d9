// SPDX-License-Identifier: GPL-3.0-or-later
// The window's summary beyond the verdict's words: processors tested
// together on one line, and the time under test told honestly when other
// work took the processor.
#include "report/RunTexts.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Cpu's processor under test for WallMs running Floating point, its worker
// busy for BusyMs of it; Spin, its work not counted, without BusyMs.
RProcessorResult Processor(int Cpu, qint64 WallMs, qint64 BusyMs, int Level = 100) {
    RProcessorResult processor;
    processor.Cpu = Cpu;
    processor.Name = QStringLiteral("Core %1 (cpu%2)").arg(Cpu + 1).arg(Cpu);
    processor.Workload = BusyMs > 0 ? TWorkload::wlFloat : TWorkload::wlSpin;
    processor.Level = Level;
    processor.TestedMs = WallMs;
    if (BusyMs > 0)
        processor.Workloads = {
            {TWorkload::wlFloat, {.Results = 10, .BusyNs = BusyMs * 1'000'000}, {}}};
    return processor;
}

// The summary's lines after the first, of a ten-second run ended by its duration.
QStringList Lines(std::vector<RProcessorResult> Processors,
                  std::vector<std::vector<std::size_t>> Groups = {}) {
    RRunResult result;
    result.Started = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    result.Ended = result.Started.addSecs(10);
    result.End = TRunEnd::reDuration;
    result.Processors = std::move(Processors);
    result.Groups = std::move(Groups);
    const RTestOptions options;
    QStringList lines =
        RunSummaryText(options, result, RunVerdict(options, result)).split(QLatin1Char('\n'));
    lines.removeFirst();
    return lines;
}

TEST(RunSummary, TheShareOfAProcessorIsSaidWhenLow) {
    const struct {
        const char* Case;
        std::vector<RProcessorResult> Processors;
        std::vector<std::vector<std::size_t>> Groups;
        const char* Line;
    } cases[] = {
        {"a third of it",
         {Processor(0, 10'000, 3'100)},
         {},
         "Core 1 (cpu0): tested 0:10, 31 % of a processor: other work used it, Floating point, "
         "0 errors."},
        {"all of it",
         {Processor(0, 10'000, 9'900)},
         {},
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors."},
        {"all its level asks",
         {Processor(0, 10'000, 5'000, 50)},
         {},
         "Core 1 (cpu0): tested 0:10, Floating point, 0 errors."},
        {"below its level",
         {Processor(0, 10'000, 3'000, 50)},
         {},
         "Core 1 (cpu0): tested 0:10, 30 % of a processor: other work used it, Floating point, "
         "0 errors."},
        {"the worker's time not counted",
         {Processor(0, 10'000, 0)},
         {},
         "Core 1 (cpu0): tested 0:10, Spin, nothing checked."},
        // Tested together: the longest time, the share of both together.
        {"a group",
         {Processor(0, 10'000, 10'000), Processor(1, 10'000, 2'000)},
         {{0, 1}},
         "Core 1 (cpu0) + Core 2 (cpu1): tested 0:10, 60 % of a processor: other work used it, "
         "Floating point, 0 errors."},
        {"a group, one worker's time not counted",
         {Processor(0, 10'000, 10'000), Processor(1, 10'000, 0)},
         {{0, 1}},
         "Core 1 (cpu0) + Core 2 (cpu1): tested 0:10, Spin, Floating point, 0 errors."},
        {"a group at half load",
         {Processor(0, 10'000, 5'000, 50), Processor(1, 8'000, 4'000, 50)},
         {{0, 1}},
         "Core 1 (cpu0) + Core 2 (cpu1): tested 0:10, Floating point, 0 errors."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.Processors, c.Groups), QStringList{QString::fromUtf8(c.Line)}) << c.Case;
}

// A line per group, at its first processor, each processor of it named where
// it alone had something to say; processors in no group stand alone, and one
// that was never under test and did not fail is left out.
TEST(RunSummary, ProcessorsTestedTogetherShareALine) {
    RProcessorResult first = Processor(0, 10'000, 10'000);
    first.HottestC = 70;
    first.ClockMinMHz = 2800;
    first.ClockMaxMHz = 3600;
    RProcessorResult second = Processor(1, 8'000, 8'000);
    second.HottestC = 75.4;
    second.ClockMinMHz = 3000;
    second.ClockMaxMHz = 3900;
    second.MachineChecks = {1, 0};
    RProcessorResult hot = Processor(3, 4'000, 4'000);
    hot.StoppedAtC = 97;
    const RProcessorResult alone = Processor(2, 10'000, 10'000);
    const RProcessorResult untested = Processor(4, 0, 0);

    EXPECT_EQ(Lines({first, alone, second, hot, untested}, {{0, 2}, {3, 99}}),
              (QStringList{"Core 1 (cpu0) + Core 2 (cpu1): tested 0:10, Floating point, 1 "
                           "error, Core 2 (cpu1) 1 corrected machine check, hottest 75 \u00b0C, "
                           "clock 2.80 GHz to 3.90 GHz.",
                           "Core 3 (cpu2): tested 0:10, Floating point, 0 errors.",
                           "Core 4 (cpu3): tested 0:04, Floating point, 0 errors, stopped at the "
                           "temperature limit (97 \u00b0C)."}));
    // A group listed from its second processor reads in its own order, at its first.
    EXPECT_EQ(Lines({first, alone, second}, {{2, 0}}).first(),
              "Core 2 (cpu1) + Core 1 (cpu0): tested 0:10, Floating point, 1 error, Core 2 "
              "(cpu1) 1 corrected machine check, hottest 75 \u00b0C, clock 2.80 GHz to 3.90 GHz.");
}

} // namespace
