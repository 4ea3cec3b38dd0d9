// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>

// On a Wayland desktop a program cannot place its own windows, so the window
// would not come back where the user left it. The program then runs on the
// desktop's X server (XWayland), where it can: the X11 platform is chosen
// when the session is Wayland (WAYLAND_DISPLAY, or XDG_SESSION_TYPE
// "wayland"), an X display is there (DISPLAY), and the user has chosen no
// platform (neither QT_QPA_PLATFORM nor a -platform argument). The result is
// the platform to set in QT_QPA_PLATFORM, or empty to leave the choice to Qt.
QByteArray ChooseQtPlatform(const std::function<QByteArray(const char*)>& Environment,
                            const QStringList& Arguments);

// The same for this process: sets QT_QPA_PLATFORM when a choice is made.
// Call before the application object is made.
void ApplyQtPlatformChoice(int Argc, char** Argv);
