// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The seven verbosity levels of a log line, lowest first, stored in one byte. A filter at level
// V shows every line whose level is V or higher.
enum TLogVerbLvl : quint8 {
    lvDebug,
    lvVerbose,
    lvHints,
    lvInfos,
    lvImportant,
    lvWarnings,
    lvErrors,
};

// The level's display name; any other value raises Exception "Invalid verbosity".
QString VerbosityName(TLogVerbLvl Level);

// The level's text colour as a COLORREF (red in the low byte); any other value raises
// Exception "Invalid log verbosity!".
qint32 VerbosityColor(TLogVerbLvl Level);
