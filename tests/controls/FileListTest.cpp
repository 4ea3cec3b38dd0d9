// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellFileList.h"
#include "platform/EAssertionFailed.h"
#include "system/MessageBoxes.h"
#include "tests/controls/KeyPresses.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A folder of three files and one that the mask leaves out.
class FileListTest : public ::testing::Test {
protected:
    // The mask and folder are set before the handlers are attached, so nothing that filling the
    // list reports lands in Events: each test starts with an empty log and three entries, a.txt,
    // B.txt and c.txt at rows 0 to 2.
    void SetUp() override {
        for (const char* name : {"a.txt", "B.txt", "c.txt", "skip.log"})
            ASSERT_TRUE(WriteBytes(Folder + name, name));
        List.SetMask("*.txt");
        List.SetDirectory(Folder);
        List.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &List);
            Events << "Change";
        };
        // Logged as the new row, then the previous one: "ChangeEx 1 0" is a move from row 0 to row
        // 1.
        List.OnChangeEx = [this](QObject*, int& current, int& previous) {
            Events << QString("ChangeEx %1 %2").arg(current).arg(previous);
        };
    }

    // Home must stay above Folder, whose initialiser calls it; members are built in the order they
    // are declared.
    TempHome Home;
    FakeMessageBoxes Boxes;
    QString Folder = Home.Home() + "files/";
    TVellFileList List;
    QStringList Events;
};

TEST_F(FileListTest, SelectByPositionAndByName) {
    EXPECT_EQ(List.count(), 3);
    // The folder part is dropped and case is ignored, so a path from elsewhere still finds B.txt.
    List.SelectItem("/elsewhere/b.TXT");
    EXPECT_EQ(List.SelectedItem(), "B.txt");
    EXPECT_EQ(List.FileName(), Folder + "B.txt");
    EXPECT_EQ(Events, QStringList{"Change"});
    List.SelectItem("B.txt");
    List.SelectItem("missing.txt");
    EXPECT_EQ(Events, QStringList{"Change"}) << "already current, or not listed";
    EXPECT_EQ(List.SelectionCount(), 1);
    // One of three entries is selected, so inverting leaves the other two.
    List.InvertSelection();
    EXPECT_EQ(List.SelectionCount(), 2);
    List.DeselectAll();
    EXPECT_EQ(List.SelectionCount(), 0);
    // Valid positions run from 0 to count() - 1, here 2; the values just outside, -1 and 3, both
    // throw.
    EXPECT_THROW(List.SelectItem(-1), EAssertionFailed);
    // Caught by hand because the message text is checked too; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        List.SelectItem(3);
        ADD_FAILURE();
    } catch (const EAssertionFailed& error) {
        EXPECT_EQ(error.Message(), "TVellFileList.SelectItem ItemPos< Count");
    }
}

TEST_F(FileListTest, MovesReportTheNewAndThePreviousItem) {
    List.SelectItem(0);
    Events.clear();
    // Row 0 has nothing above it: the move returns false and fires no event, not even Change.
    EXPECT_FALSE(List.MoveSelectionUp());
    EXPECT_TRUE(Events.isEmpty());
    EXPECT_TRUE(List.MoveSelectionDwn());
    // A move made by code fires Change first and ChangeEx second; the key press further down gives
    // them the other way round.
    EXPECT_EQ(Events, (QStringList{"Change", "ChangeEx 1 0"}));
    List.SelectItem(2);
    EXPECT_FALSE(List.MoveSelectionDwn());

    // The user's keyboard move is a click: ChangeEx against the last reported item.
    Events.clear();
    List.SelectItem(0);
    // SelectItem fires only Change, so it does not count as a report to ChangeEx. The simulated
    // click makes row 0 the last reported item, which the key press below then names as the
    // previous one.
    List.SimulateClickCurItem();
    Events.clear();
    List.setFocus();
    Press(&List, Qt::Key_Down);
    EXPECT_EQ(List.currentRow(), 1);
    EXPECT_EQ(Events, (QStringList{"ChangeEx 1 0", "Change"}));
}

TEST_F(FileListTest, RereadingKeepsTheSelectedFile) {
    List.SelectItem("c.txt");
    // The new name sorts first and pushes c.txt from row 2 to row 3. A selection kept by row
    // number would end up on B.txt, so it has to be kept by name.
    ASSERT_TRUE(WriteBytes(Folder + "0first.txt", "new"));
    Events.clear();
    List.ReadFileNames();
    EXPECT_EQ(List.count(), 4);
    EXPECT_EQ(List.SelectedItem(), "c.txt");
    EXPECT_EQ(Events, QStringList{"Change"});
    QFile::remove(Folder + "c.txt");
    List.ReadFileNames();
    EXPECT_EQ(List.SelectedItem(), QString()) << "gone, so nothing is selected";
}

TEST_F(FileListTest, DeleteKeyTrashesTheCurrentFileAfterConfirmation) {
    QStringList deletes;
    List.OnBeforeDelete = [&](QObject*) { deletes << "before"; };
    List.OnAfterDelete = [&](QObject*) { deletes << "after"; };
    // Row 2 is c.txt, the last entry; once it is gone no row 2 is left and the selection falls
    // back to row 1.
    List.SelectItem(2);
    Boxes.NextAnswer = IDYES;
    Press(&List, Qt::Key_Delete);
    EXPECT_EQ(Boxes.Boxes.size(), 1) << "asked first";
    EXPECT_FALSE(QFileInfo::exists(Folder + "c.txt"));
    EXPECT_TRUE(QFileInfo::exists(Home.Data() + "Trash/files/c.txt"));
    EXPECT_EQ(List.count(), 2);
    EXPECT_EQ(List.SelectedItem(), "B.txt") << "the new last item";
    EXPECT_EQ(deletes, (QStringList{"before", "after"}));

    // Refused: the file stays, so does its entry, and the warning names the file.
    Boxes.NextAnswer = IDNO;
    Press(&List, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(Folder + "B.txt"));
    EXPECT_EQ(Boxes.LastText(), "File not deleted.\r\n" + Folder + "B.txt");
    EXPECT_EQ(List.count(), 2);
    EXPECT_EQ(List.SelectedItem(), "B.txt");

    List.DelDeletesFile = false;
    Press(&List, Qt::Key_Delete);
    EXPECT_EQ(List.count(), 2);
}

// With several entries selected, Delete trashes the current file only, and
// only its entry leaves the list.
TEST_F(FileListTest, DeleteKeyRemovesOnlyTheEntryOfTheTrashedFile) {
    // SelectItem makes a.txt current; setSelected then adds the other two to the selection without
    // moving the current item. Three entries are selected, but only a.txt may go.
    List.SelectItem(0);
    List.item(1)->setSelected(true);
    List.item(2)->setSelected(true);
    Boxes.NextAnswer = IDYES;
    Press(&List, Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(Folder + "a.txt"));
    EXPECT_EQ(List.count(), 2);
    EXPECT_TRUE(List.findItems("B.txt", Qt::MatchExactly).size() == 1);
    EXPECT_TRUE(List.findItems("c.txt", Qt::MatchExactly).size() == 1);
}

// Names a shell would read otherwise are just names here.
TEST_F(FileListTest, OddNamesAreDeletedAsNames) {
    // The names below do not end in .txt, so the fixture's mask would keep them out of the list.
    List.SetMask("*");
    for (const QString& name : {QString("-rf x"), QString("$(touch pwned)"),
                                QString("quote\" 'both'"), QString("line\nbreak")}) {
        ASSERT_TRUE(WriteBytes(Folder + name, "x"));
        // The file was written after the last reading, so the list has to be read again before the
        // name can be selected.
        List.ReadFileNames();
        List.SelectItem(name);
        ASSERT_EQ(List.SelectedItem(), name);
        // Without the confirmation no answer has to be prepared in Boxes for each round.
        List.DelShowConfirm = false;
        List.DeleteCurrentFile();
        EXPECT_FALSE(QFileInfo::exists(Folder + name)) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(Home.Data() + "Trash/files/" + name));
    }
    // Had a shell expanded the second name, touch would have left this file in its working
    // directory, so both the home folder and the current one are checked.
    EXPECT_FALSE(QFileInfo::exists(Home.Home() + "pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned"));
}

TEST_F(FileListTest, HintFollowsTheItemUnderThePointer) {
    EXPECT_EQ(List.toolTip(), "Press the \"Delete\" key to delete the selected file from disk.");
    List.resize(200, 200);
    // Sized and shown first, so that the rows are laid out and visualItemRect gives the place
    // where an item is drawn.
    List.show();
    const QPoint over = List.visualItemRect(List.item(1)).center();
    // visualItemRect answers in viewport coordinates, so the event goes to the viewport and not to
    // the list itself.
    QMouseEvent move(QEvent::MouseMove, over, List.viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(List.viewport(), &move);
    EXPECT_EQ(List.toolTip(), "B.txt");
    // With HintItemAuto off the hint freezes at the last name; it does not go back to the text
    // about the Delete key.
    List.HintItemAuto = false;
    const QPoint first = List.visualItemRect(List.item(0)).center();
    QMouseEvent again(QEvent::MouseMove, first, List.viewport()->mapToGlobal(first), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(List.viewport(), &again);
    EXPECT_EQ(List.toolTip(), "B.txt");
}

TEST_F(FileListTest, RemovingEntriesOnlyLeavesTheFiles) {
    List.SelectItem(1);
    // c.txt moves up into the freed row 1 and is selected there, while B.txt stays on disk.
    List.DeleteSelectedAndFocus();
    EXPECT_EQ(List.count(), 2);
    EXPECT_EQ(List.SelectedItem(), "c.txt");
    EXPECT_TRUE(QFileInfo::exists(Folder + "B.txt"));
}

} // namespace
