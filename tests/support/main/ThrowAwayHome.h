// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>

// Points every folder a test program would write to into Home, and the
// program at the offscreen platform; call before the application object.
inline void UseThrowAwayHome(const QTemporaryDir& Home) {
    qputenv("HOME", Home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (Home.path() + "/.local/share").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}
