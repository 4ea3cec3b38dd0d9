// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunHistory.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using RPoint = TRunHistory::RPoint;
using RPackagePoint = TRunHistory::RPackagePoint;

// Frame i at i seconds: load i, clock 1000 + i, temperature 40 + i, i errors.
void AppendFrames(TRunHistory& History, int First, int Count) {
    for (int i = First; i < First + Count; ++i) {
        // Every value follows from i, so the result of a merge can be worked out by hand. The
        // spans hold one point each, so the history must be made for one processor and one
        // package.
        const RPoint point{static_cast<float>(i), 1000.0F + static_cast<float>(i),
                           40.0F + static_cast<float>(i), static_cast<std::uint64_t>(i)};
        const RPackagePoint package{static_cast<float>(i), static_cast<double>(i)};
        History.Append(i * 1000LL, std::span(&point, 1), std::span(&package, 1));
    }
}

TEST(RunHistoryTest, KeepsEveryFrameUntilTheFirstTierIsFull) {
    TRunHistory history(1, 1, 4, 2);
    AppendFrames(history, 0, 4);
    EXPECT_EQ(history.Times(), (std::vector<std::int64_t>{0, 1000, 2000, 3000}));
    EXPECT_EQ(history.Series(0)[2].Errors, 2U);
}

TEST(RunHistoryTest, OlderFramesAreMergedPairwiseKeepingDipsPeaksAndCounts) {
    TRunHistory history(1, 1, 4, 2);
    // The fifth frame finds the first tier's four places taken, so the two oldest are merged to
    // make room.
    AppendFrames(history, 0, 5);
    // Frames 0 and 1 went to the second tier as one.
    EXPECT_EQ(history.Times(), (std::vector<std::int64_t>{0, 2000, 3000, 4000}));
    const RPoint merged = history.Series(0).front();
    EXPECT_FLOAT_EQ(merged.Load, 0.5F);     // the mean
    EXPECT_FLOAT_EQ(merged.ClockMHz, 1000); // the lowest
    EXPECT_FLOAT_EQ(merged.TempC, 41);      // the highest
    EXPECT_EQ(merged.Errors, 1U);           // the later count
    // Watts are averaged like the load, (0 + 1) / 2, while throttles are a running count like the
    // errors, so the later value stands.
    const RPackagePoint package = history.PackageSeries(0).front();
    EXPECT_FLOAT_EQ(package.Watts, 0.5F);
    EXPECT_DOUBLE_EQ(package.Throttles, 1);
}

TEST(RunHistoryTest, StaysBoundedAndInOrderHoweverLongTheRun) {
    TRunHistory history(1, 1, 4, 3);
    AppendFrames(history, 0, 10000);
    const std::vector<std::int64_t> times = history.Times();
    // Three tiers of four frames hold at most 12, whatever the number appended.
    EXPECT_LE(times.size(), 12U);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(times.front(), 0);          // the start of the run is still covered
    EXPECT_EQ(times.back(), 9999 * 1000); // the newest at full rate
    EXPECT_EQ(history.Series(0).back().Errors, 9999U);
    // The oldest frame stands for the samples up to the next frame's first,
    // each weighing the same in its mean load.
    const double samples = static_cast<double>(times[1]) / 1000;
    // Loads equal frame numbers, so a frame standing for samples 0 to n - 1 has the mean (n - 1) /
    // 2: with n = 4, (0 + 1 + 2 + 3) / 4 = 1.5. A merge that ignored how many samples each side
    // stands for could miss this.
    EXPECT_DOUBLE_EQ(history.Series(0).front().Load, (samples - 1) / 2);
    // After 10000 frames the storage is still what the capacity calls for.
    EXPECT_EQ(history.ReservedBytes(), history.CapacityBytes());
}

TEST(RunHistoryTest, UnknownReadingsGiveWayToKnownOnes) {
    // With tiers of two, the third frame already forces the known first frame to merge with the
    // unknown second.
    TRunHistory history(1, 0, 2, 2);
    const RPoint known{0.5F, 2000, 60, 0};
    const RPoint unknown{};
    for (const RPoint& point : {known, unknown, unknown, unknown, unknown})
        history.Append(0, std::span(&point, 1), {});
    const RPoint merged = history.Series(0).front();
    // The mean is taken over known loads only; counting the unknown one as zero would give 0.25.
    EXPECT_FLOAT_EQ(merged.Load, 0.5F);
    EXPECT_FLOAT_EQ(merged.ClockMHz, 2000);
    EXPECT_FLOAT_EQ(merged.TempC, 60);
    EXPECT_TRUE(std::isnan(history.Series(0).back().TempC));
}

TEST(RunHistoryTest, RefusesFramesOfAnotherShape) {
    TRunHistory history(2, 0);
    const RPoint point{};
    // The history is made for two processors, and a frame with one point is refused.
    EXPECT_THROW(history.Append(0, std::span(&point, 1), {}), Exception);
    // A tier size of 3 is refused, where the other tests use 2 and 4.
    EXPECT_THROW(TRunHistory(1, 0, 3, 2), Exception);
    // Asking for the series of a processor out of range gives an empty one and does not throw.
    EXPECT_TRUE(history.Series(5).empty());
}

} // namespace

// Frames read in place, across tiers, match the copied series.
TEST(RunHistoryTest, FramesReadInPlaceMatchTheSeries) {
    TRunHistory history(1, 1, 4, 3);
    // Eleven frames leave 0 to 7 merged in pairs in the second tier and 8 to 10 single in the
    // first, so the indexes below cross from one tier to the other.
    AppendFrames(history, 0, 11);
    const std::vector<std::int64_t> times = history.Times();
    const std::vector<RPoint> series = history.Series(0);
    ASSERT_EQ(history.Frames(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(history.Frame(i).Ms, times[i]) << i;
        EXPECT_EQ(history.Frame(i).Points[0].TempC, series[i].TempC) << i;
        EXPECT_EQ(history.FirstFrameFrom(times[i]), i) << i;
        // One millisecond past a frame's time the answer is the next frame; past the last frame it
        // is the number of frames, which is not a valid index for Frame.
        EXPECT_EQ(history.FirstFrameFrom(times[i] + 1), i + 1) << i;
    }
    EXPECT_EQ(history.Frame(0).Weight + history.Frame(1).Weight, 4U) << "frames 0 to 3 merged";
    EXPECT_THROW(history.Frame(times.size()), Exception);
}

TEST(RunHistoryTest, EventsTellTheFirstWrongResultEachRiseLimitsAndWorkloads) {
    TRunHistory history(2, 0);
    history.NoteErrors(1000, 1, 0); // nothing yet
    // The last argument is the total so far, not an increment: the same total again notes nothing,
    // and a rise from 1 to 4 is told as 4.
    history.NoteErrors(2000, 1, 1);
    history.NoteErrors(3000, 1, 1); // no rise
    history.NoteErrors(4000, 1, 4);
    history.NoteErrors(5000, 1, 2); // a new run
    history.NoteErrors(5000, 5, 1); // no such processor
    // The temperature comes in thousandths of a degree, so 95500 reads as 95.5.
    history.NoteLimit(6000, 0, 95500);
    history.NoteWorkload(7000, "Floating point");
    std::vector<QString> texts;
    for (const TRunHistory::REvent& event : history.Events())
        texts.push_back(QString::number(event.Ms) + " " + QString::number(event.Processor) + " " +
                        event.Text);
    // The calls with a total of 0, an unchanged total and processor 5 leave no event; the workload
    // belongs to no processor and carries -1.
    EXPECT_EQ(texts, (std::vector<QString>{"2000 1 first wrong result", "4000 1 4 wrong results",
                                           "5000 1 first wrong results (2)",
                                           "6000 0 stopped at the temperature limit, 95.5 \u00b0C",
                                           "7000 -1 Workload: Floating point"}));
}

TEST(RunHistoryTest, EventsStayBoundedKeepingTheFirstWrongResults) {
    TRunHistory history(2, 0);
    history.NoteWorkload(0, "Spin");
    history.NoteErrors(1, 0, 1);
    // With the two events above, this makes two more than MaxEvents, so two must go. The workload
    // at 0 ms and processor 1's second rise at 3 ms are the oldest that are not a first wrong
    // result, which leaves 1, 2 and 4 ms in front.
    for (std::size_t i = 0; i < TRunHistory::MaxEvents; ++i)
        history.NoteErrors(static_cast<std::int64_t>(i) + 2, 1, i + 1);
    ASSERT_EQ(history.Events().size(), TRunHistory::MaxEvents);
    EXPECT_EQ(history.Events()[0].Ms, 1) << "processor 0's first wrong result stays";
    EXPECT_EQ(history.Events()[1].Ms, 2) << "processor 1's first wrong result stays";
    EXPECT_EQ(history.Events()[2].Ms, 4) << "the oldest others went";
    // The last turn has i = MaxEvents - 1 and so the time MaxEvents + 1: the newest event is kept.
    EXPECT_EQ(history.Events().back().Ms, static_cast<std::int64_t>(TRunHistory::MaxEvents) + 1);
}
