// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellSpinEdit.h"
#include "controls/VellSpinEditD.h"
#include "controls/VellSpinEditSplit.h"
#include "tests/controls/KeyPresses.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Drives three spin box controls through setters, steps and typed keys, and checks their values,
// colours, events, layout and accessibility texts. Typed text goes to the inner line edit that
// EditOf finds, so it takes the keyboard's path and not the setter's. The delayed control gets a
// ManualTimer instead of a real one, so its tests decide when the delay ends by calling Elapse.
// DelayedSpinTest holds that timer and two counters, one for immediate and one for delayed events.
const QColor Orange(255, 120, 0);

// The text of a spin box, where the keyboard types.
QLineEdit* EditOf(QSpinBox& Spin) {
    return Spin.findChild<QLineEdit*>();
}

// Typing leaves the limits until focus leaves the box; the colour and the
// event follow the value at once.
TEST(VellSpinEdit, OrangeOutOfRangeAndThenNoChangeEvent) {
    struct RRow {
        int Min, Max;
        QString Typed;
        bool Orange;
    };
    // With both limits 0, -5 still turns orange, although SetValue applies no limits then: colour
    // and clamping follow different rules.
    const RRow rows[] = {
        {0, 100, "150", false}, // the upper limit counts only when both limits are non-zero
        {0, 100, "-1", true},   // the lower limit always counts
        {10, 20, "25", true},   {10, 20, "15", false}, {0, 0, "-5", true},
    };
    for (const RRow& row : rows) {
        TVellSpinEdit spin;
        spin.SetMinValue(row.Min);
        spin.SetMaxValue(row.Max);
        int changes = 0;
        spin.OnChange = [&](QObject* sender) {
            EXPECT_EQ(sender, &spin);
            ++changes;
        };
        // Selecting first makes the typed text replace the old value; otherwise the digits would
        // join those already there.
        EditOf(spin)->selectAll();
        Type(EditOf(spin), row.Typed);
        EXPECT_EQ(spin.Value(), row.Typed.toInt()) << row.Typed.toStdString();
        EXPECT_EQ(spin.Color() == Orange, row.Orange) << row.Typed.toStdString();
        EXPECT_EQ(spin.OutOfRange(), row.Orange);
        // Several keys can raise several events, so the count after typing is only a baseline for
        // the single change below.
        const int lastTyped = changes;
        // Gives 1 for 0..100, 11 for 10..20 and 3 for 0..0: in range, and never the typed value,
        // so exactly one change must follow.
        spin.SetValue(row.Max == row.Min ? 3 : row.Min + 1);
        EXPECT_NE(spin.Color(), Orange) << "back in range";
        EXPECT_EQ(changes, lastTyped + 1);
    }
}

TEST(TSpinEdit, SettingAndSteppingClampUnlessTheLimitsAreEqual) {
    TVellSpinEdit spin;
    spin.SetValue(-70000);
    EXPECT_EQ(spin.Value(), -70000) << "no limits while both are 0";
    spin.SetMinValue(1);
    spin.SetMaxValue(5);
    spin.SetValue(9);
    EXPECT_EQ(spin.Value(), 5);
    spin.stepBy(1);
    EXPECT_EQ(spin.Value(), 5);
    // 5 - 10 would be -5; the step stops at the lower limit 1.
    spin.stepBy(-10);
    EXPECT_EQ(spin.Value(), 1);
    Press(EditOf(spin), Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 2) << "the keyboard steps too";
}

TEST(VellSpinEditSplit, ReadsAsASentenceSizedToItsContents) {
    QWidget form;
    TVellSpinEditSplit strip(&form);
    strip.SetCaption1("Load");
    strip.SetValue(100);
    EXPECT_EQ(strip.Spin()->objectName(), "Spin");
    EXPECT_EQ(strip.Caption2(), "%");
    const auto* end = strip.findChild<QLabel*>("LabelEnd");
    // The strip ends 2 pixels after its last label. The same label is measured again below, so a
    // new caption must resize it and not replace it.
    EXPECT_EQ(strip.width(), end->x() + end->width() + 2);
    const int narrow = strip.width();
    strip.SetCaption2("% of one processor");
    EXPECT_GT(strip.width(), narrow);
    EXPECT_EQ(strip.width(), end->x() + end->width() + 2);
    EXPECT_EQ(end->width(), end->fontMetrics().horizontalAdvance(end->text()));

    form.show();
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(strip.Spin());
    ASSERT_TRUE(spin);
    // The captions on both sides become the box's accessible name and description, so the sentence
    // is also readable without seeing the labels.
    EXPECT_EQ(spin->text(QAccessible::Name), "Load");
    EXPECT_EQ(spin->text(QAccessible::Description), "% of one processor");
    ASSERT_TRUE(spin->valueInterface());
    EXPECT_EQ(spin->valueInterface()->currentValue().toInt(), 100);
}

// A timer the test fires itself.
class ManualTimer final : public IControlTimer {
public:
    void SetInterval(int Value) override { FInterval = Value; }
    int Interval() const override { return FInterval; }
    void Start() override {
        FActive = true;
        // Counts calls made while already running too, which is how a test sees a restart.
        ++Starts;
    }
    void Stop() override { FActive = false; }
    bool Active() const override { return FActive; }
    // The interval has passed: fires when running, as the real timer would.
    void Elapse() {
        // Firing leaves the timer running, so it can elapse again until Stop is called.
        if (FActive && OnTimer)
            OnTimer();
    }
    int Starts = 0;

private:
    int FInterval = 0;
    bool FActive = false;
};

class DelayedSpinTest : public ::testing::Test {
protected:
    // Spin takes ownership through the unique_ptr, and this pointer only observes. It must stay
    // declared before Spin, whose initialiser reads it.
    ManualTimer* Timer = new ManualTimer;
    TVellSpinEditD Spin{nullptr, std::unique_ptr<IControlTimer>(Timer)};
    int Changes = 0;
    int Changed = 0;
    void SetUp() override {
        Spin.OnChange = [this](QObject*) { ++Changes; };
        Spin.OnChanged = [this](QObject* sender) {
            EXPECT_EQ(sender, &Spin);
            ++Changed;
        };
    }
};

TEST_F(DelayedSpinTest, OneDelayedEventAfterTheLastOfQuickChanges) {
    EXPECT_EQ(Timer->Interval(), 1200);
    EXPECT_TRUE(Timer->Active()) << "runs from construction";
    for (int i = 0; i < 3; ++i)
        Spin.stepBy(1);
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(Changed, 0);
    // One start at construction and one for each of the three steps make 4.
    EXPECT_EQ(Timer->Starts, 4) << "each change restarts the delay";
    Timer->Elapse();
    EXPECT_EQ(Changed, 1);
    Timer->Elapse();
    EXPECT_EQ(Changed, 1) << "one event per quiet spell";
}

TEST_F(DelayedSpinTest, ValueAboveTheLimitIsSetBackAndReportedTwice) {
    Spin.SetMaxValue(50);
    Spin.SetMinValue(0);
    EditOf(Spin)->selectAll();
    Type(EditOf(Spin), "80");
    EXPECT_EQ(Spin.Value(), 80);
    // The first elapse reports the typed 80 and sets the value to 50; that change gives the second
    // elapse something to report.
    Timer->Elapse();
    EXPECT_EQ(Spin.Value(), 50);
    EXPECT_EQ(Changed, 1);
    Timer->Elapse();
    EXPECT_EQ(Changed, 2) << "setting it back was a change of its own";
}

TEST_F(DelayedSpinTest, StopTimerAndZeroDelaySuppressTheDelayedEvent) {
    Spin.SetValue(7);
    Spin.StopTimer();
    Timer->Elapse();
    EXPECT_EQ(Changed, 0);
    Spin.SetDelay(0);
    Spin.SetValue(8);
    Timer->Elapse();
    EXPECT_EQ(Changed, 0);
    // The values 7 and 8 each raised the immediate event; only the delayed one is suppressed.
    EXPECT_EQ(Changes, 2);
    EXPECT_ANY_THROW(Spin.SetDelay(-1));
}

} // namespace
