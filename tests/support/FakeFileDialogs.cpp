// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeFileDialogs.h"

#include "system/Files.h"

// Keeps the service that SetFileDialogs returns for the destructor to reinstall, so nested fakes
// must end in reverse order of construction.
FakeFileDialogs::FakeFileDialogs() : FPrevious(SetFileDialogs(this)) {}

FakeFileDialogs::~FakeFileDialogs() {
    SetFileDialogs(FPrevious);
}

std::optional<QString> FakeFileDialogs::SelectFolder(const QString& Folder, const QString& Title,
                                                     unsigned Options) {
    FolderRequests.append({Folder, Title, Options});
    // Not used up: the same answer serves later folder and file requests until it is changed.
    return NextAnswer;
}

std::optional<QString> FakeFileDialogs::SelectFile(const RFileDialogRequest& Request) {
    FileRequests.append(Request);
    return NextAnswer;
}
