// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/DesktopInput.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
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

QString CopyWholeLog(const QString& Display, unsigned long LogWindow) {
    // Right click in the grid, then "Copy all (unfiltered)", the third item
    // from the end (below it: "Save as RTF…" and "Open log file…").
    Xdotool(Display, {"mousemove", "--window", QString::number(LogWindow), "200", "100"});
    Xdotool(Display, {"click", "3"});
    QThread::msleep(300);
    Xdotool(Display, {"key", "Up", "Up", "Up", "Return"});
    QThread::msleep(300);
    return ClipboardText(Display);
}
