// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogVerbLvl.h"
#include "platform/DateTime.h"

#include <QString>

// One log line. A line never changes once it is in a container, which is what lets readers of
// a multi-threaded container use it without holding the lock.
struct RLogLine {
    QString Msg; // one line of text
    TLogVerbLvl Level = lvInfos;
    qint32 Indent = 0; // stored and loaded, used nowhere else
    bool Bold = false;
    qint32 Color = -1; // a COLORREF, or -1 for the level's colour
    TDateTime Time = 0;
};

// Lines are reached through pointers owned by their container.
using PLogLine = const RLogLine*;
