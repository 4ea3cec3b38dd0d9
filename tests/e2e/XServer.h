// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct _XDisplay;

// Where a user clicks to tick Core 1: the box's client-area point in the main
// window as laid out.
inline constexpr int Core1X = 40;
inline constexpr int Core1Y = 69;
// The Log button's, right of the processor readings (336 pixels wide).
inline constexpr int LogX = 196 + 336;
inline constexpr int LogY = 210;

// A private X server (Xvfb) for one test, and the few things a user does to a
// window: find it, click in it, ask it to close.
class XServer final {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for the DISPLAY of the programs under test.
    const QString& Display() const { return FDisplay; }
    // The environment the real program runs in on this server: a throw-away
    // Home, no inherited settings folders or Wayland, the X platform, and
    // Stubs (when given) first on the path. Behind them an xdg-open that
    // opens nothing: the program's rare visit at closing neither starts a
    // browser nor, where none is found, leaves a box up that keeps the
    // program from its end.
    QProcessEnvironment ProgramEnvironment(const QString& Home,
                                           const QString& Stubs = QString()) const;

    // The first visible window whose title starts with Prefix, waiting up to
    // TimeoutMs for it; 0 when none shows.
    unsigned long WaitForWindow(const QString& Prefix, int TimeoutMs);
    // Every visible window whose title starts with Prefix, now.
    QList<unsigned long> Windows(const QString& Prefix);
    QString Title(unsigned long Window);
    // Where the window is on the screen.
    QPoint Position(unsigned long Window);
    // Moves the window there as a window manager would (on a server without
    // one), and waits until the server has it there and its program has taken
    // the move in (it answers a ping sent after the move).
    testing::AssertionResult Move(unsigned long Window, int X, int Y);
    // Whether the program of the window answers a ping (_NET_WM_PING) within
    // TimeoutMs. Its event loop answers only after it has handled every event
    // the server sent it before the ping (a move, a property the window manager
    // set) and the work its start posted before the window showed.
    testing::AssertionResult Answers(unsigned long Window, int TimeoutMs = 30000);
    // Left click at a point of the window's client area.
    void Click(unsigned long Window, int X, int Y);
    // What the close button of the title bar does: WM_DELETE_WINDOW.
    void RequestClose(unsigned long Window);
    // How many pixels of Area (screen coordinates) show the colour Rgb
    // (0xRRGGBB) now, as a user sees them.
    int PixelsOfColour(const QRect& Area, unsigned long Rgb);

    // A window manager (openbox) on this server, for what only one does: frames, maximising.
    // Fails when none came up.
    testing::AssertionResult StartWindowManager();
    // Asks the window manager to maximise the window, as its title-bar button does, and
    // whether the window is maximised now.
    void Maximize(unsigned long Window);
    bool IsMaximized(unsigned long Window);

private:
    QString Xdotool(const QStringList& Args, QString* Errors = nullptr);

    QTemporaryDir FOpener;
    QProcess FServer;
    QProcess FWindowManager;
    QString FDisplay;
    _XDisplay* FConnection = nullptr;
    long FPings = 0;
};
