// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogVerbLvl.h"

#include "platform/Exception.h"

// Maps each level to its display name and its text colour. Neither switch has a default, so a
// compiler that warns about unhandled enumerators can point out a new level without a case, while
// a value outside the enumeration reaches the throw.
QString VerbosityName(TLogVerbLvl Level) {
    switch (Level) {
    case lvDebug:
        return QStringLiteral("Debug");
    case lvVerbose:
        return QStringLiteral("Verbose");
    case lvHints:
        return QStringLiteral("Hints");
    case lvInfos:
        return QStringLiteral("Info");
    case lvImportant:
        return QStringLiteral("Important");
    case lvWarnings:
        return QStringLiteral("Warnings");
    case lvErrors:
        return QStringLiteral("Errors");
    }
    throw Exception(QStringLiteral("Invalid verbosity"));
}

qint32 VerbosityColor(TLogVerbLvl Level) {
    switch (Level) {
    case lvDebug:
        return 0x00F3F2F2;
    case lvVerbose:
        return 0x00A0A0A0;
    case lvHints:
        return 0x00808080;
    case lvInfos:
        return 0x00000000;
    case lvImportant:
        // Read from the low byte up: red CC, green 99, blue 00.
        return 0x000099CC;
    case lvWarnings:
        return 0x000078FF;
    case lvErrors:
        return 0x000000FF;
    }
    throw Exception(QStringLiteral("Invalid log verbosity!"));
}
