// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// The process-level actions of the application object.
class TProcessActions final {
public:
    // Shows MainForm, brings it back from minimised and to the front, and then
    // the application's modal window, if one is open, above it.
    static void Restore(QWidget* MainForm);

    // Starts the program anew and ends this instance through the normal
    // shut-down, also when the start failed.
    static void Restart();

    // Writes and starts, at the lowest priority, a script in the temporary
    // folder that removes the executable once this process has ended and then
    // itself; then ends this instance. A script that cannot be written raises
    // EPlatformError before anything is started or ended.
    static void SelfDelete();

    // Asks the window manager to leave Window out of the taskbar. False where
    // the desktop offers no way to ask (anything but X11).
    static bool HideFromTaskbar(QWidget* Window);

    // The highest process priority the user may take; nothing is faked when
    // the system refuses.
    static void SetMaxPriority();

    // Asks the event loop to end, also when it has not started yet.
    static void Terminate();
};
