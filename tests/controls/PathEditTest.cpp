// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/VellFileList.h"
#include "controls/VellPathEdit.h"
#include "tests/controls/KeyPresses.h"
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QAccessible>
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// What PathColor answers when the path exists and when it does not, for folders and files alike.
const QColor PathFound(204, 255, 204);
const QColor PathMissing(255, 208, 208);

// Gives each test a path editor in a temporary home that holds one folder, Data/. Message boxes,
// the launcher and the file dialogs are fakes, declared before Edit so that they are in place
// before it is built and outlive it; tests read from them what the user would have been shown.
class PathEditTest : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(Existing); }
    // Sends the text key by key, as a user would, while setText puts it in at once.
    void TypeText(const QString& Text) {
        Edit.Edit()->clear();
        Type(Edit.Edit(), Text);
    }

    TempHome Home;
    FakeMessageBoxes Boxes;
    FakeLauncher Launcher;
    FakeFileDialogs Dialogs;
    // Written with its closing slash, the form in which Path() returns a folder.
    QString Existing = Home.Home() + "Data/";
    TVellPathEdit Edit;
};

TEST_F(PathEditTest, FolderPathIsTrimmedWithADelimiterAndColoured) {
    // SetPath writes the closing slash into the box itself. Typed text stays as it is, and only
    // Path() returns it trimmed and closed.
    Edit.SetPath(Home.Home() + "Data");
    EXPECT_EQ(Edit.Edit()->text(), Existing);
    EXPECT_EQ(Edit.PathColor(), PathFound);
    TypeText("  " + Home.Home() + "Data  ");
    EXPECT_EQ(Edit.Edit()->text(), "  " + Home.Home() + "Data  ") << "as typed";
    EXPECT_EQ(Edit.Path(), Existing);
    EXPECT_EQ(Edit.PathColor(), PathFound) << "the colour uses the trimmed path";
    // PathIsValid goes by the text as typed, spaces included, while Path() and the colour go by
    // the trimmed path. That is why it reports a missing folder here and Apply stays off.
    EXPECT_EQ(Edit.PathIsValid(), "Folder does not exist: " + Edit.Edit()->text());
    EXPECT_FALSE(Edit.ApplyButton()->isEnabled());

    // A well-formed path to a missing folder can be created but not applied.
    TypeText(Home.Home() + "Missing");
    EXPECT_EQ(Edit.PathColor(), PathMissing);
    EXPECT_TRUE(Edit.CreateButton()->isEnabled());
    EXPECT_FALSE(Edit.ApplyButton()->isEnabled());
    EXPECT_EQ(Edit.PathIsValid(), "Folder does not exist: " + Home.Home() + "Missing");
}

TEST_F(PathEditTest, ValidationMessages) {
    struct RRow {
        TInputType Type;
        QString Text;
        QString Reason;
    };
    const QString base = Existing;
    // A slash and 246 letters make 247 characters, the longest path accepted. One more letter is
    // too long, but a closing slash is not counted: that row gets past the length check and fails
    // only because the folder is missing.
    const QString long247 = "/" + QString(246, 'a');
    // An empty Reason means that the path is valid. A folder has to exist for that, a file does
    // not, and the two types word the complaint about characters differently.
    const RRow rows[] = {
        {itFolder, "", "The path is empty!"},
        {itFolder, long247, "Folder does not exist: " + long247},
        {itFolder, long247 + "b", "Path is too long: \r\n" + long247 + "b"},
        {itFolder, long247 + "/", "Folder does not exist: " + long247 + "/"},
        // A colon is an ordinary character in Linux names.
        {itFolder, base + "a:b", "Folder does not exist: " + base + "a:b"},
        {itFile, base + "at 10:30.txt", ""},
        {itFolder, base + "a*b", "Invalid characters in path!"},
        {itFolder, base + "tab\there", "Invalid characters in path!"},
        {itFile, base + "what?.txt", "The path has invalid characters!"},
        {itFile, base + "missing.txt", ""},
        {itFolder, base, ""},
    };
    for (const RRow& row : rows) {
        // The type comes first, because the same text is judged differently as a file and as a
        // folder.
        Edit.SetInputType(row.Type);
        Edit.Edit()->setText(row.Text);
        EXPECT_EQ(Edit.PathIsValid(), row.Reason) << row.Text.toStdString();
    }
    EXPECT_EQ(Edit.PathColor(), PathFound);
    // The missing file passes PathIsValid in the table above, yet it is coloured as missing: for a
    // file only the colour tells whether it exists.
    Edit.SetInputType(itFile);
    Edit.Edit()->setText(base + "missing.txt");
    EXPECT_EQ(Edit.PathColor(), PathMissing);
}

TEST_F(PathEditTest, EnterCreatesTheFolderThenReports) {
    QStringList events;
    Edit.OnCreateFolder = [&](QObject* sender) {
        EXPECT_EQ(sender, &Edit);
        events << "create";
    };
    Edit.OnPressEnter = [&](QObject* sender) {
        EXPECT_EQ(sender, &Edit);
        events << "enter";
    };
    Edit.show();
    // Spaces, quotes and a command in brackets must all end up literally in the name of one
    // folder. Had a shell run the command, a file named pwned would exist.
    const QString odd = Home.Home() + "new $(touch pwned) 'q' -x/";
    Edit.Edit()->setText(odd);
    Press(Edit.Edit(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(QFileInfo(odd).isDir());
    EXPECT_FALSE(QFileInfo::exists(Home.Home() + "pwned"));
    // The folder is created and reported before OnPressEnter, so a handler of Enter can already
    // use it.
    EXPECT_EQ(events, (QStringList{"create", "enter"}));
    EXPECT_EQ(Edit.PathColor(), PathFound);
    EXPECT_TRUE(Edit.ApplyButton()->isEnabled());

    Edit.SetInputType(itFile);
    Edit.Edit()->setText(odd + "empty.txt");
    Edit.CreateItem();
    EXPECT_EQ(ReadBytes(odd + "empty.txt"), QByteArray());
}

// A file name without a folder cannot be created anywhere the user chose: the editor says what
// to type instead of failing inside.
TEST_F(PathEditTest, BareFileNameAsksForTheFolder) {
    const QString reason =
        "No folder in the path! Type the full path of the file, with its folder.";
    Edit.SetInputType(itFile);
    TypeText("notes.txt");
    EXPECT_EQ(Edit.PathHasValidChars(), reason);
    EXPECT_FALSE(Edit.CreateButton()->isEnabled());
    // Called directly although the button is disabled: CreateItem checks the path itself and shows
    // the same sentence that PathHasValidChars returns.
    Edit.CreateItem();
    EXPECT_EQ(Boxes.LastText(), reason);
}

// The colour is taken again when the user clicks into the box: the file may have come or gone.
TEST_F(PathEditTest, ClickInTheBoxUpdatesTheColour) {
    Edit.SetInputType(itFile);
    Edit.show();
    TypeText(Existing + "later.txt");
    EXPECT_EQ(Edit.PathColor(), PathMissing);
    // The file appears while the text stays the same, so no edit can bring the colour up to date;
    // only the click below can.
    ASSERT_TRUE(WriteBytes(Existing + "later.txt", "now"));
    const QPoint at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, Edit.Edit()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Edit.Edit(), &press);
    EXPECT_EQ(Edit.PathColor(), PathFound);
}

TEST_F(PathEditTest, EmptyEditorExplainsItself) {
    // Nothing was ever typed. Creating and locating each have their own message, and locating
    // stops before the launcher is called.
    Edit.CreateItem();
    EXPECT_EQ(Boxes.LastText(), "The path is empty!");
    Edit.Locate();
    EXPECT_EQ(Boxes.LastText(), "No file/folder selected!");
    EXPECT_TRUE(Launcher.Calls.isEmpty());
}

// The file manager gets the path as one argument, made absolute so that a
// leading "-" cannot pass for an option.
TEST_F(PathEditTest, LocateHandsThePathOverAsAName) {
    // The name starts with a dash and holds quotes, a command in brackets and, just before the
    // slash, a line break that belongs to it.
    const QString odd = Home.Home() + "-n \"$(x)\"\n/";
    QDir().mkpath(odd);
    Edit.SetPath(odd);
    Edit.Locate();
    ASSERT_EQ(Launcher.Calls.size(), 1);
    EXPECT_EQ(Launcher.Calls[0].Opened, odd);
    // From here the bare name means the same folder. The launcher must get the identical absolute
    // path, so the line break at the end may not be trimmed away as white space.
    QDir::setCurrent(Home.Home());
    Edit.SetPath("-n \"$(x)\"\n");
    Edit.Locate();
    ASSERT_EQ(Launcher.Calls.size(), 2);
    EXPECT_EQ(Launcher.Calls[1].Opened, odd);
}

TEST_F(PathEditTest, BrowseStartsAtThePathAndTakesTheChoice) {
    Edit.SetPath(Existing);
    // Nothing here creates this folder: the choice is taken over without a check that it exists.
    Dialogs.NextAnswer = Home.Home() + "Chosen/";
    Press(Edit.Edit(), Qt::Key_F4);
    Edit.Browse();
    ASSERT_FALSE(Dialogs.FolderRequests.isEmpty());
    EXPECT_EQ(Dialogs.FolderRequests.last().Folder, Existing);
    EXPECT_EQ(Edit.Path(), Home.Home() + "Chosen/");
    // No answer stands for a cancelled dialog.
    Dialogs.NextAnswer.reset();
    Edit.Browse();
    EXPECT_EQ(Edit.Path(), Home.Home() + "Chosen/") << "cancel changes nothing";
}

TEST_F(PathEditTest, InputTypeLookCaptionAndSenders) {
    // "File" and "Folder" are the standard captions and are swapped when the type changes. Any
    // other caption, such as "Output" below, is the caller's own and is kept.
    Edit.SetCaption("File");
    Edit.SetInputType(itFolder);
    EXPECT_EQ(Edit.title(), "Folder");
    EXPECT_EQ(Edit.BrowseAction()->toolTip(), "Browse for a folder");
    EXPECT_EQ(Edit.ExploreButton()->toolTip(), "Locate this folder in the file manager");
    Edit.SetInputType(itFile);
    EXPECT_EQ(Edit.title(), "File");
    EXPECT_EQ(Edit.ExploreButton()->toolTip(), "Locate this file in the file manager");
    Edit.SetCaption("Output");
    Edit.SetInputType(itFolder);
    EXPECT_EQ(Edit.title(), "Output");

    Edit.SetShowApplyBtn(true);
    Edit.SetPath(Existing);
    // Asked relative to Edit, which has not been shown yet; isVisible() would be false whatever
    // the setting.
    EXPECT_TRUE(Edit.ApplyButton()->isVisibleTo(&Edit));
    QObject* applySender = nullptr;
    // This handler gets the button as its sender, while OnCreateFolder and OnPressEnter get the
    // editor.
    Edit.OnApplyButton = [&](QObject* sender) { applySender = sender; };
    Edit.ApplyButton()->click();
    EXPECT_EQ(applySender, Edit.ApplyButton());
    // A click switches Apply off again even though the path is still valid.
    EXPECT_FALSE(Edit.ApplyButton()->isEnabled());

    Edit.show();
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(Edit.Edit());
    EXPECT_EQ(edit->text(QAccessible::Name), "Output");
    EXPECT_EQ(edit->text(QAccessible::Value), Existing);
}

TEST_F(PathEditTest, LinkedFileListFollowsAValidFolder) {
    TVellFileList list;
    // Written before the path is set, since it is SetPath that makes the linked list read the
    // folder.
    ASSERT_TRUE(WriteBytes(Existing + "one.txt", "1"));
    Edit.SetFileListBox(&list);
    Edit.SetPath(Existing);
    EXPECT_EQ(list.Directory(), Existing);
    EXPECT_EQ(list.count(), 1);
    // A missing folder does not leave the list on the old one: it moves to Documents/ in the home
    // folder.
    Edit.SetPath(Home.Home() + "Missing");
    EXPECT_EQ(list.Directory(), Home.Home() + "Documents/");
}

} // namespace
