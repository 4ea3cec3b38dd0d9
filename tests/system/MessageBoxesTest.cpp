// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/MessageBoxes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/FakeMessageBoxes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Checks the captions, flags, line breaks and return values of the message box functions against
// boxes that a fake records. The fixture sets the application name before each test because the
// expected captions begin with it. A test then calls a function and reads what was recorded from
// the fake.
class MessageBoxesTest : public testing::Test {
protected:
    void SetUp() override { QCoreApplication::setApplicationName("Pyrolane"); }
    FakeMessageBoxes Boxes;
};

} // namespace

TEST_F(MessageBoxesTest, CaptionsAndFlags) {
    const struct {
        const char* Name;
        std::function<int()> Show;
        const char* Caption;
        int Flags;
    } cases[] = {
        {"error", [] { return MsgBoxError("x"); }, "Pyrolane - Error", MB_ICONERROR},
        {"warning", [] { return MsgBoxWarning("x"); }, "Pyrolane - Warning", MB_ICONWARNING},
        {"generic, no caption", [] { return MsgBoxGeneric("x", "", MB_OK); }, "Pyrolane", MB_OK},
        {"generic, negative flags", [] { return MsgBoxGeneric("x", "Note", -1); },
         "Pyrolane - Note", MB_ICONINFORMATION},
        {"generic, buttons kept",
         [] { return MsgBoxGeneric("x", "Q", MB_YESNO | MB_ICONQUESTION); }, "Pyrolane - Q",
         MB_YESNO | MB_ICONQUESTION},
    };
    for (const auto& c : cases) {
        Boxes.Boxes.clear();
        // IDYES is queued even for boxes with only an OK button, so a match proves that the
        // recorded answer is passed back unchanged.
        Boxes.NextAnswer = IDYES;
        EXPECT_EQ(c.Show(), IDYES) << c.Name;
        ASSERT_EQ(Boxes.Boxes.size(), 1) << c.Name;
        EXPECT_EQ(Boxes.Boxes[0].Caption, c.Caption) << c.Name;
        EXPECT_EQ(Boxes.Boxes[0].Flags, c.Flags) << c.Name;
    }
}

TEST_F(MessageBoxesTest, EmptyTextShowsNothing) {
    EXPECT_EQ(MsgBoxError(""), 0);
    EXPECT_EQ(MsgBoxGeneric("", "x", -1), 0);
    EXPECT_TRUE(Boxes.Boxes.isEmpty());
}

TEST_F(MessageBoxesTest, LineBreakMarkers) {
    // One space on either side goes with the marker: two spaces before and after CRLF leave one
    // each. Lower-case crlf stays plain text.
    const struct {
        const char* Text;
        const char* Shown;
    } cases[] = {
        {"first CRLF second", "first\r\nsecond"},
        {"firstCRLFsecond", "first\r\nsecond"},
        {"first crlf second", "first crlf second"},
        {"a  CRLF  b", "a \r\n b"},
        {"CRLF CRLF", "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        MsgBoxWarning(c.Text);
        EXPECT_EQ(Boxes.LastText(), c.Shown) << c.Text;
    }
}
