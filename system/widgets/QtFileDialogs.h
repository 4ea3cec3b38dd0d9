// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/IFileDialogs.h"

// The file and folder dialogs as QFileDialog, modal to the application and
// owned by the active window. Filters come as description|patterns pairs and
// are shown as Qt name filters; the pattern "*.*" means every file, as it
// does for the user, also for names without a dot.
class QtFileDialogs final : public IFileDialogs {
public:
    std::optional<QString> SelectFolder(const QString& Folder, const QString& Title,
                                        unsigned Options) override;
    std::optional<QString> SelectFile(const RFileDialogRequest& Request) override;
};
