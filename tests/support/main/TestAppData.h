// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/AppData.h"
#include "log/RamLog.h"

#include <QStringList>

// The one application object of a GUI test program, made on first use with
// the program's own name. A process can only ever make one.
inline TAppData& TestAppData() {
    static TAppData appData("Pyrolane", QString(), true, false);
    AppData = &appData;
    return appData;
}

// The application's log, one "Level: text" per line.
inline QStringList AppLogLines() {
    QStringList lines;
    AppData->RamLog->Lines->ForEachLine(
        [&](const RLogLine& line) { lines << VerbosityName(line.Level) + ": " + line.Msg; });
    return lines;
}
