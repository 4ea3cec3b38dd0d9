// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/widgets/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" as Qt name filters.
QStringList NameFilters(const QString& Filter) {
    // Matches a parenthesised group at the end of a description, so "Text files (*.txt)" becomes
    // "Text files" and the patterns added back below are not shown twice.
    static const QRegularExpression trailingPatterns("\\s*\\([^()]*\\)\\s*$");
    const QStringList parts = Filter.split('|');
    QStringList filters;
    // Takes the parts two by two. A last description without patterns is dropped, and an empty
    // filter, which splits into one empty part, gives no name filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        filters << QString("%1 (%2)").arg(description, patterns.join(' '));
    }
    return filters;
}

// Shared by both dialogs. An accepted dialog without a selected file counts as cancelled, so that
// taking the first file below is valid.
std::optional<QString> Run(QFileDialog& Dialog) {
    Dialog.setWindowModality(Qt::ApplicationModal);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Dialog.selectedFiles().first();
}

} // namespace

std::optional<QString> QtFileDialogs::SelectFolder(const QString& Folder, const QString& Title,
                                                   unsigned Options) {
    QFileDialog dialog(QApplication::activeWindow(), Title, Folder);
    if (Options & fdoPickFolders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    return Run(dialog);
}

std::optional<QString> QtFileDialogs::SelectFile(const RFileDialogRequest& Request) {
    QFileDialog dialog(QApplication::activeWindow(), Request.Title, Request.InitialDir);
    dialog.setAcceptMode(Request.SaveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A name that does not exist yet can only be accepted with AnyFile, which a save needs.
    dialog.setFileMode(Request.Options & ofFileMustExist ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the option is the reverse of the request's
    // flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Request.Options & ofOverwritePrompt));
    // Hidden is added to the entries the dialog already lists; setting it alone would drop the
    // other kinds.
    if (Request.Options & ofForceShowHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setNameFilters(NameFilters(Request.Filter));
    dialog.setDefaultSuffix(Request.DefaultExt);
    // Given a full path, the dialog would move to that path's folder and
    // override the start folder: only the name is offered.
    const QFileInfo name(Request.FileName);
    // A name that is an existing folder is not offered as a file name.
    if (!Request.FileName.isEmpty() && !name.isDir())
        dialog.selectFile(name.fileName());
    return Run(dialog);
}
