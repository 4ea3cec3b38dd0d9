// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtPlatformChoice.h"

#include <QtGlobal>

// Picks Qt's xcb platform when a Wayland session also offers an X display, unless QT_QPA_PLATFORM
// or a -platform argument has already named one; an empty answer changes nothing.
// ApplyQtPlatformChoice puts the answer into the environment, which Qt reads while building the
// application object, so it must run before that.
QByteArray ChooseQtPlatform(const std::function<QByteArray(const char*)>& Environment,
                            const QStringList& Arguments) {
    if (!Environment("QT_QPA_PLATFORM").isEmpty() || Arguments.contains("-platform"))
        return {};
    const bool wayland =
        !Environment("WAYLAND_DISPLAY").isEmpty() || Environment("XDG_SESSION_TYPE") == "wayland";
    if (!wayland || Environment("DISPLAY").isEmpty())
        return {};
    return "xcb";
}

void ApplyQtPlatformChoice(int Argc, char** Argv) {
    QStringList arguments;
    for (int i = 1; i < Argc; ++i)
        arguments << QString::fromLocal8Bit(Argv[i]);
    const QByteArray platform =
        ChooseQtPlatform([](const char* Name) { return qgetenv(Name); }, arguments);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
