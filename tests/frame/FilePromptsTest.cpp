// SPDX-License-Identifier: GPL-3.0-or-later
// Version numbers, the file prompts of the application object answered by
// the fake dialogs, the folder they remember and the beta-tester marker.
#include "frame/AppData.h"
#include "settings/widgets/FormPlacement.h"
#include "system/IFileDialogs.h"
#include "tests/support/FakeFileDialogs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/main/TestAppData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Drives the save and load prompts of the application object against fake dialogs, which record
// each request and hand back a prepared answer. A test makes a prompt, then compares the recorded
// request, the name variable and the remembered folder with what it expects. Other tests read the
// version numbers, look for the marker file and save the main form's state, which carries the
// remembered folder into the INI file. The tests share one application object, so the fixture
// clears its remembered folder before each of them.
class MainForm final : public TForm {
public:
    explicit MainForm(QWidget* Parent = nullptr) : TForm(Parent) { setObjectName("MainForm"); }
};

class FilePrompts : public testing::Test {
protected:
    void SetUp() override {
        TestAppData();
        // Clearing the folder brings the documents folder back as the answer, whatever an earlier
        // test chose.
        AppData->SetLastUsedFolder(QString());
    }
    FakeFileDialogs Dialogs;
};

TEST_F(FilePrompts, VersionNumbersComeFromTheProgramsRecord) {
    // This test program carries version 2.5.7.1234.
    EXPECT_EQ(TAppData::GetVersionInfoMajor(), 2);
    EXPECT_EQ(TAppData::GetVersionInfoMinor(), 5);
}

TEST_F(FilePrompts, SaveStartsBesideTheFileAndRemembersTheChosenFolder) {
    const QString documents = qEnvironmentVariable("HOME") + "/Documents/";
    EXPECT_EQ(AppData->LastUsedFolder(), documents) << "before any prompt";

    QString name = "/data/report.txt";
    // The prepared answer stands for the user's choice; without one the prompt counts as
    // cancelled, which the open test below relies on.
    Dialogs.NextAnswer = "/other/new.txt";
    EXPECT_TRUE(AppData->PromptToSaveFile(name, "", "txt", "Save as"));
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    const RFileDialogRequest& request = Dialogs.FileRequests[0];
    EXPECT_TRUE(request.SaveDialog);
    EXPECT_EQ(request.InitialDir, "/data/");
    EXPECT_EQ(request.FileName, "/data/report.txt");
    // The empty filter argument was replaced by this one; a filter that is given passes unchanged.
    EXPECT_EQ(request.Filter, "All files (*.*)|*.*");
    EXPECT_EQ(request.DefaultExt, "txt");
    EXPECT_EQ(request.Title, "Save as");
    // Save asks before overwriting, while open demands an existing file; the other three options
    // are common to both.
    EXPECT_EQ(request.Options,
              unsigned{ofHideReadOnly | ofEnableSizing | ofForceShowHidden | ofOverwritePrompt});
    EXPECT_EQ(name, "/other/new.txt");
    EXPECT_EQ(AppData->LastUsedFolder(), "/other/");
}

TEST_F(FilePrompts, CancelledOpenChangesNothing) {
    // A value unlike the fallback, so that a cancelled prompt that cleared it would show.
    AppData->SetLastUsedFolder("/kept/");
    QString name;
    EXPECT_FALSE(AppData->PromptToLoadFile(name, "Text (*.txt)|*.txt", "Open"));
    ASSERT_EQ(Dialogs.FileRequests.size(), 1);
    const RFileDialogRequest& request = Dialogs.FileRequests[0];
    EXPECT_FALSE(request.SaveDialog);
    EXPECT_EQ(request.Options,
              unsigned{ofHideReadOnly | ofEnableSizing | ofForceShowHidden | ofFileMustExist});
    EXPECT_EQ(request.Filter, "Text (*.txt)|*.txt");
    EXPECT_EQ(request.DefaultExt, "");
    EXPECT_EQ(name, "");
    EXPECT_EQ(AppData->LastUsedFolder(), "/kept/");
}

TEST_F(FilePrompts, StartFolderRule) {
    const QString existing = QDir::tempPath();
    const struct {
        const char* Name;
        QString FileName;
        QString Start;
    } cases[] = {
        {"no name: the data folder", "", TAppData::AppDataFolder(false)},
        {"a file: its folder", "/data/report.txt", "/data/"},
        {"an existing folder: that folder", existing, existing + "/"},
        {"characters not allowed in a path: the data folder", "/data/a|b.txt",
         TAppData::AppDataFolder(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Save and load must follow the same rule, so each case runs through both.
        for (const bool save : {true, false}) {
            QString name = c.FileName;
            // The count below is of this prompt alone, so requests of earlier rounds must go.
            Dialogs.FileRequests.clear();
            if (save)
                AppData->PromptToSaveFile(name, "", "", "");
            else
                AppData->PromptToLoadFile(name, "", "");
            ASSERT_EQ(Dialogs.FileRequests.size(), 1);
            EXPECT_EQ(Dialogs.FileRequests[0].InitialDir, c.Start);
        }
    }
}

// The form store keeps the documents folder until a prompt names another.
TEST_F(FilePrompts, LastUsedFolderIsSavedWithTheDocumentsFallback) {
    if (!AppData->MainForm()) {
        MainForm* form = nullptr;
        AppData->CreateMainForm(form, true, false, flPosOnly);
    }
    // The remembered folder has been empty since SetUp, so the save has to write the fallback.
    SaveFormState(AppData->MainForm(), flPosOnly);
    const QString saved = QString::fromUtf8(ReadBytes(TAppData::IniFile()));
    EXPECT_TRUE(saved.contains("LastUsedFolder=" + qEnvironmentVariable("HOME") + "/Documents/\n"))
        << qPrintable(saved);
}

TEST_F(FilePrompts, BetaTesterMarkerInTheSystemFolderOrBesideTheProgram) {
    const QString program = TAppData::CurFolder();
    const QString system = TAppData::SysDir();
    // Noted before the loop creates it, so that a system folder that was already there is left in
    // place.
    const bool systemExisted = QDir(system).exists();
    EXPECT_FALSE(TAppData::BetaTesterMode());
    for (const QString& folder : {program, system}) {
        QDir().mkpath(folder);
        QFile marker(folder + "betatester");
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        EXPECT_TRUE(TAppData::BetaTesterMode()) << qPrintable(folder);
        // Gone before the next folder is tried, so that each marker is proved to work alone.
        marker.remove();
    }
    if (!systemExisted)
        QDir().rmdir(system);
    EXPECT_FALSE(TAppData::BetaTesterMode());
}

} // namespace
