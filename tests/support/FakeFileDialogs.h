// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/IFileDialogs.h"

#include <QList>

// Answers the file dialogs without a window: every request is recorded, and
// the next answer is the one set beforehand (nothing means "cancelled").
// Installs itself for its lifetime and puts the previous service back after.
class FakeFileDialogs final : public IFileDialogs {
public:
    struct FolderRequest {
        QString Folder;
        QString Title;
        unsigned Options = 0;
    };

    FakeFileDialogs();
    ~FakeFileDialogs() override;
    FakeFileDialogs(const FakeFileDialogs&) = delete;
    FakeFileDialogs& operator=(const FakeFileDialogs&) = delete;

    std::optional<QString> SelectFolder(const QString& Folder, const QString& Title,
                                        unsigned Options) override;
    std::optional<QString> SelectFile(const RFileDialogRequest& Request) override;

    QList<FolderRequest> FolderRequests;
    QList<RFileDialogRequest> FileRequests;
    std::optional<QString> NextAnswer;

private:
    IFileDialogs* FPrevious = nullptr;
};
