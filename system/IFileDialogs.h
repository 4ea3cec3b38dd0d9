// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// Options of the folder dialog, combined as bits.
enum TFolderDialogOption : unsigned {
    fdoPickFolders = 0x1,       // choose a folder, not a file
    fdoForceFileSystem = 0x2,   // only items of the file system
    fdoPathMustExist = 0x4,     // the chosen folder must exist
    fdoDefaultNoMiniMode = 0x8, // open in the full-size form
};

// Options of the open and save dialogs, combined as bits.
enum TFileDialogOption : unsigned {
    ofHideReadOnly = 0x1,    // no read-only check box
    ofEnableSizing = 0x2,    // the dialog can be resized
    ofForceShowHidden = 0x4, // hidden files are listed
    ofOverwritePrompt = 0x8, // a save asks before replacing a file
    ofFileMustExist = 0x10,  // an open accepts existing files only
};

// What an open or save dialog is asked to show. Filter is a list of
// description|patterns pairs separated by "|", such as
// "Text files (*.txt)|*.txt|All files (*.*)|*.*".
struct RFileDialogRequest {
    bool SaveDialog = false;
    unsigned Options = 0;
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString InitialDir;
    QString FileName;
};

// The modal file and folder dialogs. The real ones live in system/widgets;
// tests put a fake in their place that answers without a window.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;

    // Lets the user pick a folder, starting at Folder; Title empty means the
    // dialog's own. The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> SelectFolder(const QString& Folder, const QString& Title,
                                                unsigned Options) = 0;

    // Lets the user pick a file to open or to save. The chosen file's full
    // path, or nothing when the user cancelled.
    virtual std::optional<QString> SelectFile(const RFileDialogRequest& Request) = 0;
};
