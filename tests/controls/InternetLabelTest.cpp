// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/InternetLabel.h"
#include "tests/support/FakeLauncher.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The colours a new label is expected to have: Blue when not visited, Purple when visited and Red
// under the pointer.
const QColor Purple(128, 0, 128);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// Gives each test a label and a launcher that records what would be opened. Enter, Leave and Click
// send made-up events with sendEvent, which returns only after the label has handled them, so a
// test can check the outcome on the next line without running an event loop.
class InternetLabelTest : public testing::Test {
protected:
    void Enter() {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&Label, &event);
    }
    void Leave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&Label, &event);
    }
    void Click() {
        // The size makes sure that the point (5, 5) of both events lies inside the label.
        Label.resize(100, 20);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Qt's list of held buttons leaves out the one just released, hence NoButton here and
        // LeftButton in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Label, &press);
        QCoreApplication::sendEvent(&Label, &release);
    }

    // Declared before Label, so the fake is in place for the label's whole life.
    FakeLauncher Launches;
    TInternetLabel Label;
};

} // namespace

TEST_F(InternetLabelTest, StartsAsAnUnvisitedLink) {
    EXPECT_FALSE(Label.LinkHint());
    EXPECT_FALSE(Label.Visited());
    EXPECT_EQ(Label.FontColor(), Blue);
    EXPECT_EQ(Label.VisitedColor(), Purple);
    EXPECT_EQ(Label.OverColor(), Red);
    EXPECT_EQ(Label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(Label.font().underline());
    EXPECT_TRUE(Label.Link().isEmpty());
}

TEST_F(InternetLabelTest, EmptyLinkOnlyClicksButStillAsksTheHandler) {
    int clicks = 0;
    QObject::connect(&Label, &TInternetLabel::clicked, [&] { ++clicks; });
    // Starts as true, so the false checked below proves both that the handler ran and that it was
    // told the empty link cannot open.
    bool askedWith = true;
    Label.OnLinkActivating = [&](TInternetLabel*, bool& canActivate) { askedWith = canActivate; };
    Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(askedWith);
    EXPECT_TRUE(Launches.Calls.isEmpty());
}

TEST_F(InternetLabelTest, HandlerDecidesWhetherTheLinkOpens) {
    Label.SetLink("https://example.org/");
    // Set beforehand, because a veto and a failed open are told apart by this flag: the first
    // leaves it as it was, the second clears it.
    Label.SetVisited(true);
    Label.OnLinkActivating = [](TInternetLabel*, bool& canActivate) { canActivate = false; };
    Label.Visit();
    EXPECT_TRUE(Launches.Calls.isEmpty());
    EXPECT_TRUE(Label.Visited()) << "a vetoed open keeps Visited";

    // Forced through with an empty link: the shell fails and Visited drops.
    Label.SetLink("");
    // The handler is told false for an empty link and has the last word: setting true sends the
    // empty link on to be opened.
    Label.OnLinkActivating = [](TInternetLabel*, bool& canActivate) { canActivate = true; };
    Label.Visit();
    EXPECT_FALSE(Label.Visited());
}

TEST_F(InternetLabelTest, ColoursFollowThePointerAndTheVisit) {
    Label.SetLink("https://example.org/");
    Enter();
    EXPECT_EQ(Label.FontColor(), Red);
    EXPECT_TRUE(Label.font().underline());
    // Clicked while hovered: the visited colour replaces Red at once, though the pointer has not
    // left and the underline stays until it does. Red returns only with the next Enter.
    Click();
    ASSERT_EQ(Launches.Calls.size(), 1);
    EXPECT_EQ(Launches.Calls[0].Opened, "https://example.org/");
    EXPECT_TRUE(Label.Visited());
    EXPECT_EQ(Label.FontColor(), Purple) << "visited shows at once, also under the pointer";
    Leave();
    EXPECT_EQ(Label.FontColor(), Purple);
    EXPECT_FALSE(Label.font().underline());
    Enter();
    EXPECT_EQ(Label.FontColor(), Red);
}

TEST_F(InternetLabelTest, FailedOpenLeavesItUnvisited) {
    Label.SetLink("https://example.org/");
    // Visited from the start, so the final false shows that the failed open cleared it and not
    // merely that it was never set.
    Label.SetVisited(true);
    Launches.Result = 31;
    Label.Visit();
    EXPECT_FALSE(Label.Visited());
}

TEST_F(InternetLabelTest, HintFollowsTheLinkOnlyWhileLinkHintIsOn) {
    // A hint set by hand survives SetLink as long as LinkHint is off; with it on, each new link
    // overwrites the hint.
    Label.setToolTip("old");
    Label.SetLink("https://a.example/");
    EXPECT_EQ(Label.toolTip(), "old");
    Label.SetLinkHint(true);
    EXPECT_EQ(Label.toolTip(), "old") << "switching LinkHint on copies nothing";
    Label.SetLink("https://b.example/");
    EXPECT_EQ(Label.toolTip(), "https://b.example/");
}

TEST_F(InternetLabelTest, ColourSettersOnlyShowWhatApplies) {
    // The setter stores the colour without showing it; the Enter at the end brings this green up.
    Label.SetOverColor(Qt::green);
    EXPECT_EQ(Label.FontColor(), Blue) << "not hovered";
    Label.SetNotVisitedColor(Qt::darkBlue);
    EXPECT_EQ(Label.FontColor(), QColor(Qt::darkBlue));
    Label.SetVisitedColor(Qt::darkRed);
    EXPECT_EQ(Label.FontColor(), QColor(Qt::darkBlue)) << "not visited";
    Enter();
    EXPECT_EQ(Label.FontColor(), QColor(Qt::green));
}

TEST_F(InternetLabelTest, ReleaseWithoutAPressOnTheLabelIsNoClick) {
    Label.SetLink("https://example.org/");
    Label.resize(100, 20);
    // The position is inside the label, so the missing press is the only reason not to open the
    // link. This is what arrives when a button pressed elsewhere is let go here.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Label, &release);
    EXPECT_TRUE(Launches.Calls.isEmpty());
}

TEST_F(InternetLabelTest, KeyboardActivatesTheLink) {
    Label.SetLink("https://example.org/");
    // No release follows: the link opens on the key press itself.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&Label, &press);
    ASSERT_EQ(Launches.Calls.size(), 1);
}
