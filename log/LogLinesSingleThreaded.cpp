// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogLinesSingleThreaded.h"

// Appends a line stamped by NewLine, then returns the address of that same last line.
PLogLine TLogLinesSingleThreaded::AddNewLine(const QString& Msg, TLogVerbLvl Level, bool Bold,
                                             qint32 Color) {
    Append(NewLine(Msg, Level, Bold, Color));
    return Last();
}
