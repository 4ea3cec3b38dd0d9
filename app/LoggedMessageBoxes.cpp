// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LoggedMessageBoxes.h"

#include "frame/AppData.h"
#include "system/MessageBoxes.h"

// Logs an error or warning text first, then hands the box on to FBoxes and returns its answer.
int TLoggedMessageBoxes::Show(const QString& Text, const QString& Caption, int Flags) {
    // The mask keeps other bits in Flags from spoiling the comparison; without AppData the box is
    // shown unlogged.
    if (AppData && (Flags & MB_ICONMASK) == MB_ICONERROR)
        AppData->LogError(Text);
    else if (AppData && (Flags & MB_ICONMASK) == MB_ICONWARNING)
        AppData->LogWarn(Text);
    return FBoxes.Show(Text, Caption, Flags);
}
