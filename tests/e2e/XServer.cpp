// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/XServer.h"

#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

// Runs a private Xvfb and works on its windows along two paths: short-lived xdotool processes for
// searching, moving and clicking, and direct Xlib calls for pings, client messages, properties and
// pixels. Both reach the server through FDisplay, which the constructor reads from the server's
// output before it opens FConnection. Move, Answers, WaitForWindow and StartWindowManager poll
// until their effect shows, while Click, RequestClose and Maximize send and return at once.
// Maximize has an effect only after StartWindowManager.
XServer::XServer() {
    QFile opener(FOpener.filePath("xdg-open"));
    if (!opener.open(QIODevice::WriteOnly) || opener.write("#!/bin/sh\nexit 0\n") < 0 ||
        !opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot write the stand-in xdg-open");
    // With -displayfd 1 the server picks a free display number itself and prints it on standard
    // output once it is ready. Waiting for that output therefore covers both readiness and the
    // number, and servers of parallel tests do not collide.
    FServer.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!FServer.waitForStarted(30000) || !FServer.waitForReadyRead(30000))
        throw std::runtime_error("Xvfb did not start");
    // An output of "99\n" becomes ":99".
    FDisplay = ":" + QString::fromLatin1(FServer.readAllStandardOutput()).trimmed();
    FConnection = XOpenDisplay(FDisplay.toLatin1().constData());
    if (!FConnection)
        throw std::runtime_error("cannot open the X display");
}

XServer::~XServer() {
    // Clients go before the server they are connected to. Xlib ends the whole process on a broken
    // connection, so FConnection has to be closed while the server still runs.
    if (FWindowManager.state() != QProcess::NotRunning) {
        FWindowManager.terminate();
        FWindowManager.waitForFinished(5000);
    }
    if (FConnection)
        XCloseDisplay(FConnection);
    FServer.terminate();
    FServer.waitForFinished(5000);
}

QProcessEnvironment XServer::ProgramEnvironment(const QString& Home, const QString& Stubs) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the XDG folder variables programs fall back to folders below HOME, so the HOME set
    // further down decides where settings and data go.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("DISPLAY", FDisplay);
    env.insert("HOME", Home);
    // With Stubs "/s", the opener folder "/o" and an inherited "/usr/bin" the result is
    // "/s:/o:/usr/bin": an xdg-open in Stubs wins over the one written by the constructor, and
    // that one wins over the system's.
    const QString path = FOpener.path() + ":" + env.value("PATH");
    env.insert("PATH", Stubs.isEmpty() ? path : Stubs + ":" + path);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Leaks inside the X and font libraries are not ours to judge here.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

QString XServer::Xdotool(const QStringList& Args, QString* Errors) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FDisplay);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", Args);
    // The result of the wait and the exit code are not looked at. After a timeout the caller gets
    // what was printed so far, and the QProcess destructor kills the tool.
    tool.waitForFinished(10000);
    if (Errors)
        *Errors = QString::fromUtf8(tool.readAllStandardError());
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QList<unsigned long> XServer::Windows(const QString& Prefix) {
    // A window that goes away during the search ends xdotool with an X error
    // and no output: such a search is made again.
    QString found;
    for (int attempt = 0; attempt < 5; ++attempt) {
        QString errors;
        // xdotool takes the name as a regular expression. The "^" ties it to the start of the
        // title, and characters such as "." or "(" in Prefix keep their pattern meaning.
        found = Xdotool({"search", "--onlyvisible", "--name", "^" + Prefix}, &errors);
        if (!errors.contains("X Error"))
            break;
        QThread::msleep(50);
    }
    QList<unsigned long> windows;
    // Skipping empty parts makes an empty output an empty list instead of a list holding the id 0.
    for (const QString& id : found.split('\n', Qt::SkipEmptyParts))
        windows << id.toULong();
    return windows;
}

unsigned long XServer::WaitForWindow(const QString& Prefix, int TimeoutMs) {
    unsigned long window = 0;
    // The lambda sets window anew at each poll, so after a timeout it is still 0 and the result of
    // the wait need not be passed on.
    WaitUntil(
        [&] {
            const QList<unsigned long> found = Windows(Prefix);
            window = found.isEmpty() ? 0 : found.first();
            return window != 0;
        },
        std::chrono::milliseconds(TimeoutMs), "a window named " + Prefix.toStdString());
    return window;
}

QString XServer::Title(unsigned long Window) {
    return Xdotool({"getwindowname", QString::number(Window)});
}

QPoint XServer::Position(unsigned long Window) {
    QPoint at;
    for (const QString& line :
         Xdotool({"getwindowgeometry", "--shell", QString::number(Window)}).split('\n')) {
        // A line "X=120" gives 120 once the two leading characters are cut. If no such lines come
        // back, the point stays at (0, 0).
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

testing::AssertionResult XServer::Move(unsigned long Window, int X, int Y) {
    Xdotool({"windowmove", QString::number(Window), QString::number(X), QString::number(Y)});
    QPoint at;
    // The move is only a request, so the position is polled. The last one read stays in at, from
    // which the failure text tells where the window really was.
    const testing::AssertionResult there =
        WaitUntil([&] { return (at = Position(Window)) == QPoint(X, Y); }, 30s,
                  QString("the window at %1,%2").arg(X).arg(Y).toStdString(),
                  [&] { return QString("%1,%2").arg(at.x()).arg(at.y()).toStdString(); });
    // The ping must follow the confirmed move: only then does its answer show that the program has
    // passed the move event.
    return there ? Answers(Window) : there;
}

testing::AssertionResult XServer::Answers(unsigned long Window, int TimeoutMs) {
    // The answer goes to the root window, for those who watch its structure
    // (as Qt sends it) or what happens below it (as the standard has it).
    // Watched on a connection of its own: the shared one would gather every
    // change below the root from then on.
    _XDisplay* connection = XOpenDisplay(FDisplay.toLatin1().constData());
    if (!connection)
        return testing::AssertionFailure() << "cannot open the X display";
    // The parameter Window hides the Xlib type of the same name, hence the leading "::".
    const ::Window root = DefaultRootWindow(connection);
    // The events have to be selected before the ping is sent, or a quick answer would come unseen.
    XSelectInput(connection, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(connection, "_NET_WM_PING", False);
    // The answer carries the ping's time back: ours count up, apart from the
    // window manager's own pings.
    const long stamp = ++FPings;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(Window);
    // With an empty event mask the X server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(connection, Window, False, NoEventMask, &event);
    XFlush(connection);
    const testing::AssertionResult answered = WaitUntil(
        [&] {
            XEvent reply{};
            // Takes every queued client message until one matches in all four fields. If a late
            // answer with stamp 3 arrives while this call waits for 4, it is dropped and the loop
            // goes on; an empty queue ends this poll only.
            while (XCheckTypedWindowEvent(connection, root, ClientMessage, &reply))
                if (reply.xclient.message_type == protocols &&
                    static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                    reply.xclient.data.l[1] == stamp &&
                    static_cast<unsigned long>(reply.xclient.data.l[2]) == Window)
                    return true;
            return false;
        },
        std::chrono::milliseconds(TimeoutMs),
        "the program of window " + std::to_string(Window) + " to answer a ping");
    XCloseDisplay(connection);
    return answered;
}

void XServer::Click(unsigned long Window, int X, int Y) {
    // The click names no window, so it goes to whatever lies under the pointer. The pointer must
    // be moved first, and the target must not be covered at that point.
    Xdotool(
        {"mousemove", "--window", QString::number(Window), QString::number(X), QString::number(Y)});
    Xdotool({"click", "1"});
}

void XServer::RequestClose(unsigned long Window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window;
    event.xclient.message_type = XInternAtom(FConnection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(FConnection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(FConnection, Window, False, NoEventMask, &event);
    // Nothing here waits for a reply, so without the flush the event could stay in Xlib's output
    // buffer.
    XFlush(FConnection);
}

int XServer::PixelsOfColour(const QRect& Area, unsigned long Rgb) {
    // Reading the root window gives the screen with the windows on it, so covered parts do not
    // count. Area must lie within the 1280x1024 screen, as the X server answers anything beyond
    // with an error.
    XImage* image = XGetImage(FConnection, DefaultRootWindow(FConnection), Area.x(), Area.y(),
                              static_cast<unsigned>(Area.width()),
                              static_cast<unsigned>(Area.height()), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    // The mask below drops bits above the 24 colour bits, so Rgb must have none set there to
    // match.
    int count = 0;
    // The server's screen is 24-bit true colour: a pixel is its 0xRRGGBB.
    for (int y = 0; y < Area.height(); ++y)
        for (int x = 0; x < Area.width(); ++x)
            count += (XGetPixel(image, x, y) & 0xffffff) == Rgb;
    XDestroyImage(image);
    return count;
}

testing::AssertionResult XServer::StartWindowManager() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FDisplay);
    FWindowManager.setProcessEnvironment(env);
    FWindowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FWindowManager.start("openbox", {"--sm-disable"});
    if (!FWindowManager.waitForStarted(30000))
        return testing::AssertionFailure() << "openbox did not start";
    // The manager announces itself with a check window on the root window.
    const Atom check = XInternAtom(FConnection, "_NET_SUPPORTING_WM_CHECK", False);
    // A started process is not yet a managing one, so the property is polled. While it is missing
    // the call returns zero items.
    return WaitUntil(
        [&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(FConnection, DefaultRootWindow(FConnection), check, 0, 1, False,
                               XA_WINDOW, &type, &format, &items, &after, &data);
            if (data)
                XFree(data);
            return items > 0;
        },
        30s, "the window manager's check window on the root window");
}

void XServer::Maximize(unsigned long Window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window;
    event.xclient.message_type = XInternAtom(FConnection, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] =
        static_cast<long>(XInternAtom(FConnection, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] =
        static_cast<long>(XInternAtom(FConnection, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 2; // asked for by the user
    // Unlike the close request, this goes to the root window with the substructure masks, which is
    // how a window manager receives requests about other clients' windows.
    XSendEvent(FConnection, DefaultRootWindow(FConnection), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(FConnection);
}

bool XServer::IsMaximized(unsigned long Window) {
    const Atom state = XInternAtom(FConnection, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom(FConnection, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(FConnection, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(FConnection, Window, state, 0, 64, False, XA_ATOM, &type, &format, &items,
                       &after, &data);
    bool vert = false;
    bool horz = false;
    // Xlib hands out 32-bit property items as an array of long, which is why the data can be read
    // as Atom even where that has 64 bits.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; data && i < items; ++i) {
        vert = vert || atoms[i] == vertical;
        horz = horz || atoms[i] == horizontal;
    }
    if (data)
        XFree(data);
    // A window stretched in one direction only does not count as maximized.
    return vert && horz;
}
