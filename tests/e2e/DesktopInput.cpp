// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/DesktopInput.h"

#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <climits>

#include <X11/Xlib.h>

void Xdotool(const QString& Display, const QStringList& Args) {
    QProcess Tool;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("DISPLAY", Display);
    Tool.setProcessEnvironment(Env);
    Tool.start("xdotool", Args);
    Tool.waitForFinished(10000);
}

QString ClipboardText(const QString& Display) {
    _XDisplay* Connection = XOpenDisplay(Display.toLocal8Bit().constData());
    if (!Connection)
        return "<no display>";
    const Window Asker =
        XCreateSimpleWindow(Connection, DefaultRootWindow(Connection), 0, 0, 1, 1, 0, 0, 0);
    const Atom Property = XInternAtom(Connection, "PYRO_PASTE", False);
    XConvertSelection(Connection, XInternAtom(Connection, "CLIPBOARD", False),
                      XInternAtom(Connection, "UTF8_STRING", False), Property, Asker, CurrentTime);
    XFlush(Connection);
    QString Text = "<no answer>";
    XEvent Event{};
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < 5000) {
        if (!XCheckTypedWindowEvent(Connection, Asker, SelectionNotify, &Event)) {
            QThread::msleep(20);
            continue;
        }
        Text = "<refused>";
        if (Event.xselection.property == None)
            break;
        Atom Type = None;
        int Format = 0;
        unsigned long Items = 0;
        unsigned long After = 0;
        unsigned char* Data = nullptr;
        XGetWindowProperty(Connection, Asker, Property, 0, LONG_MAX / 4, True, AnyPropertyType,
                           &Type, &Format, &Items, &After, &Data);
        if (Data) {
            Text = QString::fromUtf8(reinterpret_cast<const char*>(Data),
                                     static_cast<qsizetype>(Items));
            XFree(Data);
        }
        break;
    }
    XDestroyWindow(Connection, Asker);
    XCloseDisplay(Connection);
    return Text;
}

namespace {

// A window may go away between listing and reading it: its X error is no fault.
int IgnoreError(_XDisplay*, XErrorEvent*) {
    return 0;
}

bool Unanswered(const QString& Text) {
    return Text == "<no display>" || Text == "<no answer>" || Text == "<refused>";
}

} // namespace

int PopupsShown(const QString& Display) {
    _XDisplay* Connection = XOpenDisplay(Display.toLocal8Bit().constData());
    if (!Connection)
        return 0;
    const auto Previous = XSetErrorHandler(IgnoreError);
    Window Root = 0;
    Window Parent = 0;
    Window* Children = nullptr;
    unsigned int Count = 0;
    int Popups = 0;
    if (XQueryTree(Connection, DefaultRootWindow(Connection), &Root, &Parent, &Children, &Count)) {
        for (unsigned int I = 0; I < Count; ++I) {
            XWindowAttributes Attributes{};
            if (XGetWindowAttributes(Connection, Children[I], &Attributes) &&
                Attributes.override_redirect && Attributes.map_state == IsViewable)
                ++Popups;
        }
        XFree(Children);
    }
    XSync(Connection, False);
    XSetErrorHandler(Previous);
    XCloseDisplay(Connection);
    return Popups;
}

bool WaitForPopup(const QString& Display, int Before, int TimeoutMs) {
    return WaitUntil([&] { return PopupsShown(Display) > Before; },
                     std::chrono::milliseconds(TimeoutMs), "a pop-up");
}

QString CopyWholeLog(const QString& Display, unsigned long LogWindow) {
    // Right click in the grid, then "Copy all (unfiltered)", the third item
    // from the end (below it: "Save as RTF…" and "Open log file…"), once the
    // menu shows.
    const int Before = PopupsShown(Display);
    Xdotool(Display, {"mousemove", "--window", QString::number(LogWindow), "200", "100"});
    Xdotool(Display, {"click", "3"});
    if (!WaitForPopup(Display, Before))
        return "<no menu>";
    Xdotool(Display, {"key", "Up", "Up", "Up", "Return"});
    // The copy is done when the clipboard holds it; each test has its own
    // server, so nothing held it before. What a caller finds in the text tells
    // it when that never came.
    QString Text;
    WaitUntil(
        [&] {
            Text = ClipboardText(Display);
            return !Unanswered(Text);
        },
        std::chrono::seconds(30), "the copied log on the clipboard");
    return Text;
}
