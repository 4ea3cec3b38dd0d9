// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSummary.h"
#include "run/ReadingTexts.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(RunSummary, DurationsReadAsMinutesOrHours) {
    const struct {
        qint64 Ms;
        const char* Text;
    } cases[] = {{-5, "0:00"},         {999, "0:00"},          {61'000, "1:01"},
                 {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {90'061'000, "25:01:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.Ms), c.Text) << c.Ms;
}

// What is known is said; what was never read is left out; the boxes of a
// group were tested together, so their time is not added up.
TEST(RunSummary, GroupsMergeTheirReadingsAndUntestedBoxesAreLeftOut) {
    TRunSummary summary;
    summary.AddTested(1, 30'000);
    summary.AddTested(1, 30'000);
    summary.NoteWorkload(1, TWorkload::wlFloat);
    summary.NoteWorkload(1, TWorkload::wlInteger);
    summary.NoteReadings(1, {3'000'000, 3'200'000, 60'000});
    summary.NoteReadings(1, {900'000, std::nullopt, 58'000});
    summary.AddTested(2, 45'000);
    summary.AddErrors(2, 1);
    summary.NoteWorkload(2, TWorkload::wlInteger);
    summary.NoteReadings(2, {std::nullopt, 4'100'000, 75'500});
    summary.AddTested(3, 20'000);
    summary.AddErrors(3, 2);
    summary.NoteWorkload(3, TWorkload::wlMemory);

    EXPECT_EQ(summary.Errors(3), 2u);
    EXPECT_EQ(summary.TestedMs(1), 60'000);
    EXPECT_EQ(summary.Text({{1}, {2}, {3}, {4}}, 125'000),
              "Test run of 2:05.\n"
              "Core 1: tested 1:00, Integer, Floating point, 0 errors, hottest 60 \u00b0C, clock "
              "900 MHz to 3.20 GHz.\n"
              "Core 2: tested 0:45, Integer, 1 error, hottest 76 \u00b0C.\n"
              "Core 3: tested 0:20, Cache and memory, 2 errors.");
    EXPECT_EQ(summary.Text({{2, 3}}, 45'000),
              "Test run of 0:45.\n"
              "Core 2 + Core 3: tested 0:45, Integer, Cache and memory, 3 errors, hottest 76 "
              "\u00b0C.");
    // What the hardware said stands beside the errors, per box in a group; the
    // machine checks that fail a box count among its errors.
    summary.NoteHardware(2, "2 corrected machine checks");
    summary.AddHardwareErrors(2, 2);
    summary.NoteStoppedAt(3, 95600);
    EXPECT_EQ(summary.Failures(2), 3u);
    EXPECT_EQ(summary.Errors(2), 1u);
    EXPECT_EQ(summary.Text({{2}}, 45'000),
              "Test run of 0:45.\n"
              "Core 2: tested 0:45, Integer, 3 errors, 2 corrected machine checks, hottest 76 "
              "\u00b0C.");
    EXPECT_EQ(summary.Text({{2, 3}}, 45'000),
              "Test run of 0:45.\n"
              "Core 2 + Core 3: tested 0:45, Integer, Cache and memory, 5 errors, Core 2 2 "
              "corrected machine checks, Core 3 stopped at 96 \u00b0C, hottest 76 \u00b0C.");
    // A box that only ran Spin but failed by the hardware is not "nothing
    // checked"; one nothing was tested on is listed when it failed.
    summary.NoteWorkload(5, TWorkload::wlSpin);
    summary.AddTested(5, 10'000);
    summary.AddHardwareErrors(5, 1);
    summary.AddHardwareErrors(6, 1);
    EXPECT_EQ(summary.Text({{5}, {6}}, 10'000),
              "Test run of 0:10.\nCore 5: tested 0:10, Spin, 1 error.\n"
              "Core 6: tested 0:00, 1 error.");
    // Memory errors close the summary, on no box.
    summary.SetMemoryErrors({1, 0});
    EXPECT_TRUE(
        summary.Text({{1}}, 0).endsWith("\nMemory: 1 corrected error, not tied to any processor."));
    summary.Clear();
    EXPECT_EQ(summary.Text({{1}}, 0), "Test run of 0:00.");
}
