// The log window of the real program under a real X server: a user ticks Core 1, opens the
// log with the "Log" button and copies what it shows through its pop-up menu.
#include "tests/e2e/ProgramUnderTest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <climits>
#include <gtest/gtest.h>

// After the test framework: Xlib defines macros (None) that it uses as names.
#include <X11/Xlib.h>

namespace {

// Client-area points of the main window's controls as laid out.
// The Log button sits right of the processor readings, 336 pixels wide.
constexpr int LogX = 196 + 336;
constexpr int LogY = 210;

void Xdotool(const QString& Display, const QStringList& Args) {
    QProcess Tool;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("DISPLAY", Display);
    Tool.setProcessEnvironment(Env);
    Tool.start("xdotool", Args);
    Tool.waitForFinished(10000);
}

// The text another program holds on the clipboard, asked for as UTF-8 like any paste.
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

TEST(LogWindowEndToEnd, TheLogButtonShowsTheLineThatSaysTheTestStarted) {
    ProgramUnderTest App;
    XServer& X = App.X;
    const unsigned long Main = App.Start(PYRO_EXE);
    ASSERT_NE(Main, 0u) << "the main window never showed";

    X.Click(Main, Core1X, Core1Y);
    X.Click(Main, LogX, LogY);
    const unsigned long Log = X.WaitForWindow("Log", 10000);
    ASSERT_NE(Log, 0u) << "the log window never showed";
    EXPECT_EQ(X.Title(Log), "Log");

    // Right click in the grid, then the menu's last item: "Copy all (unfiltered)".
    Xdotool(X.Display(), {"mousemove", "--window", QString::number(Log), "200", "100"});
    Xdotool(X.Display(), {"click", "3"});
    QThread::msleep(300);
    Xdotool(X.Display(), {"key", "Up", "Return"});
    QThread::msleep(300);
    const QString Copied = ClipboardText(X.Display());
    EXPECT_TRUE(Copied.contains("Core 1 (processor 1): test started.")) << Copied.toStdString();

    // Closing the main window ends the program, the log window with it.
    EXPECT_TRUE(App.Close(Main));
}

} // namespace
