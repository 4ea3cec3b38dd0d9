// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/IMessageBoxService.h"

// Shows the boxes with QMessageBox, modal to the whole application and owned
// by the active window, mapping the MB_ flags to buttons and icons.
class QtMessageBoxService final : public IMessageBoxService {
public:
    int Show(const QString& Text, const QString& Caption, int Flags) override;
};
