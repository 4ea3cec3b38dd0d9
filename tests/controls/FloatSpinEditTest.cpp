// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/FloatSpinEdit.h"
#include "controls/FloatFormat.h"
#include "platform/EAssertionFailed.h"
#include "platform/EPlatformError.h"
#include "platform/RegionalFormats.h"
#include "tests/controls/KeyPresses.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(FloatFormat, AtMostTheDecimalsWithoutTrailingZeros) {
    struct RRow {
        double Value;
        int Decimals;
        const char* Text;
    };
    // Exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The sum 0.1 + 0.2 is
    // slightly above 0.3 as a double, yet even 20 decimals must not bring its stray last digits
    // into the text.
    const RRow rows[] = {
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {2.5, 2, "2.5"},
        {10, 2, "10"},
        {0, 2, "0"},
        {1.25, 3, "1.25"},
        {1.239, 2, "1.24"},
        {0.1 + 0.2, 20, "0.3"},
        {1e16, 2, "10000000000000000"},
        // A value that rounds to zero shows no sign.
        {-0.001, 2, "0"},
        {-0.4, 0, "0"},
        {-2.78e-17, 2, "0"},
        {-0.005, 3, "-0.005"},
    };
    for (const RRow& row : rows)
        EXPECT_EQ(FormatFloat(row.Value, row.Decimals, "."), row.Text) << row.Value;
    EXPECT_EQ(FormatFloat(2.5, 2, ","), "2,5");
    // Two kinds of refusal: a value that is not a number fails an assertion, while too many
    // decimals raise a platform error.
    EXPECT_THROW(FormatFloat(NAN, 2, "."), EAssertionFailed);
    EXPECT_THROW(FormatFloat(1, 256, "."), EPlatformError);
}

class FloatSpinEditTest : public ::testing::Test {
protected:
    // The C locale fixes the decimal point, so the expected texts do not depend on the machine's
    // settings. The beep is replaced by a counter, which lets a test tell a refused key from an
    // accepted one.
    void SetUp() override {
        TRegionalFormats::Set(QLocale::c());
        Spin.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &Spin);
            ++Changes;
        };
        Spin.EditBox()->Beep = [this] { ++Beeps; };
    }
    // The regional formats are static and outlast the test, so they are captured anew; otherwise
    // the German comma set below would carry over.
    void TearDown() override { TRegionalFormats::Capture(); }
    QString Text() const { return Spin.EditBox()->text(); }

    TFloatSpinEdit Spin;
    int Changes = 0;
    int Beeps = 0;
};

TEST_F(FloatSpinEditTest, KeysStepAndJumpWithinTheLimits) {
    EXPECT_EQ(Text(), "0.0") << "as constructed";
    struct RStep {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
    };
    // The rows are one sequence, each starting from the value the row before left. An arrow alone
    // steps by 0.1, with Ctrl or Shift by 1. Page Up lowers the value and Page Down raises it; End
    // goes to the minimum, -10, and Home to the maximum, 10. The last row steps up at the maximum
    // and stays there.
    const std::vector<RStep> steps{
        {Qt::Key_Up, Qt::NoModifier, "0.1"},    {Qt::Key_Down, Qt::NoModifier, "0"},
        {Qt::Key_PageUp, Qt::NoModifier, "-1"}, {Qt::Key_PageDown, Qt::NoModifier, "0"},
        {Qt::Key_Up, Qt::ControlModifier, "1"}, {Qt::Key_Down, Qt::ShiftModifier, "0"},
        {Qt::Key_End, Qt::NoModifier, "-10"},   {Qt::Key_Home, Qt::NoModifier, "10"},
        {Qt::Key_Up, Qt::NoModifier, "10"},
    };
    for (const RStep& step : steps) {
        Press(Spin.EditBox(), step.Key, step.Modifiers);
        EXPECT_EQ(Text(), step.Text) << step.Key;
    }
    Spin.SetValue(0);
    // Twelve steps of 1 from 0 would make 12; the last two have to be held at 10.
    for (int i = 0; i < 12; ++i)
        Press(Spin.EditBox(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Spin.Value(), 10) << "ten tenfold steps reach the maximum and stop";
    Spin.DownButton()->click();
    EXPECT_EQ(Text(), "9.9");
}

// Three steps of 0.1 down and three up do not come back to exactly 0.
TEST_F(FloatSpinEditTest, StepsBackToZeroShowZeroWithoutASign) {
    // In doubles the six steps end near -2.78e-17, the value that also has its own row in the
    // FloatFormat test. Rounded to the shown decimals it would read "-0" if the sign were kept.
    for (int Key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up})
        Press(Spin.EditBox(), Key);
    EXPECT_EQ(Text(), "0");
    EXPECT_EQ(Spin.ValueAsString(), "0");
}

TEST_F(FloatSpinEditTest, TypingKeepsToTheNumberAlphabet) {
    Spin.EditBox()->clear();
    Type(Spin.EditBox(), "1x.5");
    EXPECT_EQ(Beeps, 1) << "the letter";
    EXPECT_EQ(Text(), "1.5");
    EXPECT_EQ(Spin.Value(), 1.5);

    const double before = Spin.Value();
    // An empty box or a lone minus is a number still being typed, so the last value, 1.5, stands.
    for (const char* text : {"", "-"}) {
        Spin.EditBox()->setText(text);
        EXPECT_EQ(Spin.Value(), before) << "nothing to read in '" << text << "'";
    }
    // setText goes past the key filter. Both characters are in the alphabet but make no number
    // together, so the value falls to 0 and the text is rewritten to match.
    Spin.EditBox()->setText("3-");
    EXPECT_EQ(Spin.Value(), 0) << "not a number";
    EXPECT_EQ(Text(), "0");
}

TEST_F(FloatSpinEditTest, TypedValueIsClampedWhenFocusLeaves) {
    QWidget form;
    auto* spin = new TFloatSpinEdit(&form);
    auto* other = new QLabel(&form);
    other->setFocusPolicy(Qt::StrongFocus);
    form.show();
    spin->setFocus();
    // Above the maximum of 10, yet kept while the box has the focus; the limit is applied only on
    // leaving it.
    spin->EditBox()->setText("15");
    EXPECT_EQ(spin->Value(), 15);
    int changes = 0;
    // Attached after the text was set, so the one change counted is the clamping from 15 to 10.
    spin->OnChange = [&](QObject*) { ++changes; };
    // Sent directly, so the test does not depend on the window system moving the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin->EditBox(), &out);
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_EQ(spin->EditBox()->text(), "10");
    EXPECT_EQ(changes, 1);
}

TEST_F(FloatSpinEditTest, RegionalCommaAndUnchangedValues) {
    // Spin was built before this call, so it has to look the separator up when it is used and not
    // keep the one it started with.
    TRegionalFormats::Set(QLocale(QLocale::German));
    Spin.EditBox()->clear();
    Type(Spin.EditBox(), "2,5");
    EXPECT_EQ(Beeps, 0);
    EXPECT_EQ(Spin.Value(), 2.5);
    EXPECT_EQ(Text(), "2,5");
    const int changes = Changes;
    Spin.SetValue(2.5);
    EXPECT_EQ(Changes, changes) << "the same value fires nothing";
    // With no decimals 2.5 is a tie and goes to the even 2, as in the table of FormatFloat.
    EXPECT_EQ(Spin.ValueAsString(0), "2");
}

TEST_F(FloatSpinEditTest, HintAndNameReachEveryPart) {
    QWidget form;
    auto* label = new QLabel("&Ratio", &form);
    auto* spin = new TFloatSpinEdit(&form);
    // The buddy is the whole control, but it is the inner edit box that is asked for its name
    // below; it must answer with the label's text, without the ampersand.
    label->setBuddy(spin);
    spin->SetHint("How much");
    EXPECT_EQ(spin->UpButton()->toolTip(), "How much");
    EXPECT_EQ(spin->DownButton()->toolTip(), "How much");
    EXPECT_EQ(spin->Hint(), "How much");
    form.show();
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(spin->EditBox());
    EXPECT_EQ(edit->text(QAccessible::Name), "Ratio");
    EXPECT_EQ(edit->text(QAccessible::Value), "0.0");
}

} // namespace
