// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/IMessageBoxService.h"

// Writes the text of every error and warning box to the application's log before the box is
// shown by Boxes, so that a user finds it later (and the log window can come up with it).
class TLoggedMessageBoxes final : public IMessageBoxService {
public:
    explicit TLoggedMessageBoxes(IMessageBoxService& Boxes) : FBoxes(Boxes) {}

    int Show(const QString& Text, const QString& Caption, int Flags) override;

private:
    IMessageBoxService& FBoxes;
};
