// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellCheckBox.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

// Checks when the check box fits its width to its caption, the expected width being the text's
// advance in the current font plus 25 pixels.
TEST(VellCheckBox, FirstCaptionKeepsTheWidthLaterChangesSizeToTheCaption) {
    TVellCheckBox box;
    box.resize(200, 20);
    EXPECT_FALSE(box.AutoSize());
    box.SetCaption("Core 1");
    EXPECT_EQ(box.width(), 200) << "the first caption only switches auto-sizing on";
    EXPECT_TRUE(box.AutoSize());

    QFont larger = box.font();
    larger.setPointSize(larger.pointSize() + 6);
    box.setFont(larger);
    EXPECT_EQ(box.width(), QFontMetrics(larger).horizontalAdvance("Core 1") + 25);

    box.SetCaption("Core 12");
    EXPECT_EQ(box.width(), QFontMetrics(larger).horizontalAdvance("Core 12") + 25);
}

TEST(VellCheckBox, SwitchingAutoSizeOnSizesAtOnce) {
    TVellCheckBox box;
    // Setting the text directly, not through SetCaption, leaves auto-sizing off, so the switch
    // below is a real change.
    box.setText("Core 3");
    box.resize(300, 20);
    box.SetAutoSize(true);
    EXPECT_EQ(box.width(), QFontMetrics(box.font()).horizontalAdvance("Core 3") + 25);
    box.resize(300, 20);
    box.SetAutoSize(true); // unchanged value: nothing happens
    EXPECT_EQ(box.width(), 300);
}
