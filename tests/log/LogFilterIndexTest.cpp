// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/log/ManualClock.h"

#include "log/LogFilterIndex.h"
#include "log/LogLinesMultiThreaded.h"
#include "log/LogLinesSingleThreaded.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The index must find, for every row and level, the very line the scan finds.
void ExpectSameAsScan(const TAbstractLogLines& Lines, const TLogFilterIndex& Index,
                      TLogVerbLvl Verbosity) {
    // Finds the number of filtered rows by asking for row 0, 1, 2 and so on until the scan answers
    // with a negative line. For the levels Info, Verbose, Warnings, Info at lvInfos the answers
    // are 0, 2, 3, -1, so Expected becomes 3.
    int Expected = 0;
    while (Lines.Row2FilteredRow(Expected, Verbosity) >= 0)
        ++Expected;
    ASSERT_EQ(Index.Count(), Expected) << "level " << int(Verbosity);
    EXPECT_EQ(Index.CountFor(Verbosity), Expected);
    // Goes one row past the end on purpose: there the index has to answer -1 just as the scan
    // does.
    for (int Row = 0; Row <= Expected; ++Row)
        ASSERT_EQ(Index.LineAt(Row), Lines.Row2FilteredRow(Row, Verbosity)) << "row " << Row;
    EXPECT_EQ(Index.LineAt(-1), -1) << "no line above the first row";
}

// The parameter picks the container, true for the multi-threaded one, so each test runs on both.
class LogFilterIndex : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<TAbstractLogLines> Make() const {
        if (GetParam())
            return std::make_unique<TLogLinesMultiThreaded>(Clock);
        return std::make_unique<TLogLinesSingleThreaded>(Clock);
    }
    void Add(TAbstractLogLines& Lines, TLogVerbLvl Level) const {
        Lines.AddNewLine(QStringLiteral("m"), Level, false, -1);
    }

    TManualClock Clock;
};

// Adds, clears and level changes in a random order, each followed by a sync, a filter and the
// comparison with the scan.
TEST_P(LogFilterIndex, AgreesWithTheScanThroughAddsClearsAndLevelChanges) {
    auto Lines = Make();
    TLogFilterIndex Index;
    // A fixed seed gives the same sequence on every run, so a failing step can be repeated by its
    // number.
    std::mt19937 Random(7);
    TLogVerbLvl Verbosity = lvInfos;
    for (int Step = 0; Step < 300; ++Step) {
        // Of 20 values one clears, one changes the level and 18 add zero to four lines. The log
        // therefore mostly grows, and some steps sync with nothing new.
        const unsigned Action = Random() % 20;
        if (Action == 0)
            Lines->Clear();
        else if (Action == 1)
            Verbosity = static_cast<TLogVerbLvl>(Random() % 7);
        else
            for (unsigned I = Random() % 5; I > 0; --I)
                Add(*Lines, static_cast<TLogVerbLvl>(Random() % 7));
        // Sync() takes in the changed lines and Filter() then picks the rows, so the order
        // matters.
        Index.Sync(*Lines);
        Index.Filter(Verbosity);
        SCOPED_TRACE(Step);
        ExpectSameAsScan(*Lines, Index, Verbosity);
    }
}

TEST_P(LogFilterIndex, OnlyAddedLinesKeepTheRowsAndAnythingElseStartsAgain) {
    auto Lines = Make();
    for (TLogVerbLvl Level : {lvInfos, lvVerbose, lvWarnings, lvInfos})
        Add(*Lines, Level);
    TLogFilterIndex Index;
    Index.Sync(*Lines);
    Index.Filter(lvInfos);
    EXPECT_EQ(Index.CountFor(lvWarnings), 1);

    Add(*Lines, lvErrors);
    Index.Sync(*Lines);
    Index.Filter(lvInfos);
    EXPECT_TRUE(Index.Appended());
    EXPECT_EQ(Index.LineAt(3), 4);

    Index.Filter(lvWarnings);
    EXPECT_FALSE(Index.Appended()) << "another level";
    ExpectSameAsScan(*Lines, Index, lvWarnings);

    // Cleared and refilled past the old count between two syncs: the old levels are stale.
    Lines->Clear();
    for (int I = 0; I < 7; ++I)
        Add(*Lines, I % 2 ? lvErrors : lvDebug);
    Index.Sync(*Lines);
    Index.Filter(lvWarnings);
    EXPECT_FALSE(Index.Appended()) << "a new generation of lines";
    ExpectSameAsScan(*Lines, Index, lvWarnings);
}

INSTANTIATE_TEST_SUITE_P(Containers, LogFilterIndex, ::testing::Values(false, true),
                         [](const auto& Info) {
                             return Info.param ? "MultiThreaded" : "SingleThreaded";
                         });

} // namespace
