// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Desktop.h"

#include <gtest/gtest.h>

// Checks, as plain arithmetic on left, top, width and height, how a form is brought back onto a
// desktop and centred in its parent.
TEST(KeepInsideBounds, BringsFormsBackOnAFullHdDesktop) {
    const struct {
        const char* Name;
        TBounds Before;
        TBounds After;
    } cases[] = {
        {"above the top", {100, -5, 284, 519}, {100, 0, 284, 519}},
        {"below the bottom", {100, 1075, 284, 519}, {100, 821, 284, 519}},
        {"just inside the bottom", {100, 1070, 284, 519}, {100, 1070, 284, 519}},
        {"right of the right edge", {1915, 100, 300, 519}, {1770, 100, 300, 519}},
        {"left of the origin", {-300, 100, 284, 519}, {0, 100, 284, 519}},
        {"taller than the desktop", {0, 0, 284, 1200}, {0, 0, 284, 1080}},
        {"wider than the desktop", {0, 0, 2000, 519}, {0, 0, 1920, 519}},
    };
    // A form starting too close to the bottom or right edge comes back with half of itself
    // showing: 1080 - 519 / 2 = 821 and 1920 - 300 / 2 = 1770.
    for (const auto& c : cases)
        EXPECT_EQ(KeepInsideBounds(c.Before, 1920, 1080), c.After) << c.Name;
}

TEST(CenterInParent, CentresAndFallsBackOnTheParentsOwnEdge) {
    const TBounds parent{20, 30, 400, 300};
    // Half the spare room, (400 - 300) / 2 = 50 and (300 - 100) / 2 = 100; the parent's own 20 and
    // 30 are not added.
    EXPECT_EQ(CenterInParent({0, 0, 300, 100}, parent, 400, 300), (TBounds{50, 100, 300, 100}));
    // Larger than the parent: the parent's own left edge minus the negative offset.
    EXPECT_EQ(CenterInParent({0, 0, 500, 100}, parent, 400, 300), (TBounds{70, 100, 500, 100}));
    EXPECT_EQ(CenterInParent({0, 0, 300, 500}, parent, 400, 300), (TBounds{50, 130, 300, 500}));
}
