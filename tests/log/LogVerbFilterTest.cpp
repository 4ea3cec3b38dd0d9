// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/QtPrinters.h"

#include "log/RamLog.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogVerbFilter.h"

#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

// Checks that a verbosity slider and the log grid attached to it stay in step, whichever of the
// two is moved. Slider positions equal the level values, from 0 for Debug to 6 for Errors. A test
// attaches the grid with SetLog, moves one side and reads the other, along with the caption.
class LogVerbFilter : public ::testing::Test {
protected:
    QString Caption() const { return Filter.VerboLabel->text(); }

    FakeMessageBoxes Boxes;
    TLogVerbFilter Filter;
    TLogGrid Grid;
};

TEST_F(LogVerbFilter, StartsAtInfoBetweenVerboseAndErrors) {
    EXPECT_EQ(Caption(), "Log verbosity: Info");
    EXPECT_EQ(Filter.TrackBar()->value(), 3);
    EXPECT_EQ(Filter.TrackBar()->minimum(), 1);
    EXPECT_EQ(Filter.TrackBar()->maximum(), 6);
    EXPECT_EQ(Filter.TrackBar()->objectName(), "VerbosityTrackbar");
    EXPECT_EQ(Filter.TrackBar()->toolTip(), "Hide all messages below this level");
    EXPECT_EQ(Filter.TrackBar()->width(), 120);
    EXPECT_FALSE(Filter.ShowDebugMsg());
}

TEST_F(LogVerbFilter, MovingTheTrackBarFiltersTheGrid) {
    for (TLogVerbLvl Level : {lvDebug, lvInfos, lvWarnings, lvErrors})
        Grid.RamLog()->Lines->AddNewLine("m", Level, false, -1);
    Filter.SetLog(&Grid);
    EXPECT_EQ(Filter.Verbosity(), lvVerbose) << "takes over the grid's level";
    Filter.TrackBar()->setValue(3);
    Filter.TrackBar()->setValue(5);
    EXPECT_EQ(Grid.Verbosity(), lvWarnings);
    EXPECT_EQ(Caption(), "Log verbosity: Warnings");
    // Two of the four lines reach Warnings, and the row count is one more than the lines shown.
    EXPECT_EQ(Grid.RowCount(), 3) << "rebuilt";

    Grid.SetVerbosity(lvErrors);
    EXPECT_EQ(Filter.TrackBar()->value(), 6) << "the grid moves its filter";
    EXPECT_EQ(Caption(), "Log verbosity: Errors");
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(LogVerbFilter, DebugCanBePickedOnlyWithShowDebugMsg) {
    Filter.SetLog(&Grid);
    // Qt clamps the value to the minimum 1, so Debug is out of reach until debug messages are
    // allowed.
    Filter.TrackBar()->setValue(0);
    EXPECT_EQ(Filter.TrackBar()->value(), 1);
    Filter.SetShowDebugMsg(true);
    Filter.TrackBar()->setValue(0);
    EXPECT_EQ(Caption(), "Log verbosity: Debug");
    EXPECT_EQ(Grid.Verbosity(), lvDebug);
    // Raising the minimum from 0 back to 1 pushes the slider off Debug, and that move reaches the
    // grid.
    Filter.SetShowDebugMsg(false);
    EXPECT_EQ(Filter.TrackBar()->minimum(), 1);
    EXPECT_EQ(Grid.Verbosity(), lvVerbose) << "the track bar left Debug";
}

TEST_F(LogVerbFilter, WithoutAGridEveryMoveShowsTheErrorAndChangesNothingElse) {
    // Both values differ from the start position 3 and from each other, because a slider reports
    // no change when set to the value it holds.
    Filter.TrackBar()->setValue(5);
    Filter.TrackBar()->setValue(2);
    ASSERT_EQ(Boxes.Boxes.size(), 2);
    EXPECT_EQ(Boxes.LastText(), "No log assigned!");
    EXPECT_EQ(Caption(), "Log verbosity: Info");
    EXPECT_EQ(Grid.Verbosity(), lvVerbose);
}

} // namespace
