// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ProcessActions.h"

#include "platform/ILauncher.h"
#include "platform/ProcessPriority.h"
#include "platform/SelfDeleteScript.h"
#include "system/Files.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Waits for the server's answer. The 0 tells the server to create an unknown name rather than
// refuse it, so XCB_ATOM_NONE here means that the request itself failed.
xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(Connection, 0, static_cast<uint16_t>(std::strlen(Name)), Name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // Replies from xcb are malloc'ed and belong to the caller; freeing a null one does nothing.
    std::free(reply);
    return atom;
}

// The tree query is used for the root it reports along with the children; XCB_WINDOW_NONE comes
// back when the query fails.
xcb_window_t RootOf(xcb_connection_t* Connection, xcb_window_t Window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(tree);
    return root;
}

// A mapped window's state belongs to the window manager and is changed by
// asking it; before mapping, the client sets the property itself (Qt keeps
// atoms it does not manage when it maps the window).
void AddNetWmState(xcb_connection_t* Connection, xcb_window_t Window, bool Mapped) {
    const xcb_atom_t state = Atom(Connection, "_NET_WM_STATE");
    const xcb_atom_t skip = Atom(Connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (!Mapped) {
        // Appending keeps the states already in the property. The 32 is the size of an item in
        // bits, the 1 the number of atoms.
        xcb_change_property(Connection, XCB_PROP_MODE_APPEND, Window, state, XCB_ATOM_ATOM, 32, 1,
                            &skip);
    } else {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = Window;
        message.type = state;
        message.data.data32[0] = 1; // add
        message.data.data32[1] = skip;
        message.data.data32[3] = 1; // from a normal application
        // The event goes to the root window with both substructure masks, which is where a window
        // manager listens for such requests.
        xcb_send_event(Connection, 0, RootOf(Connection, Window),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // Requests wait in xcb's buffer; without the flush this one could stay there until something
    // else is sent.
    xcb_flush(Connection);
}

} // namespace

void TProcessActions::Restore(QWidget* MainForm) {
    // Comes before the loop, which passes over hidden windows: a main form both hidden and
    // minimised would otherwise stay minimised.
    MainForm->show();
    // Only the minimised bit is cleared, so a window that was also maximised comes back maximised.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    MainForm->raise();
    MainForm->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void TProcessActions::Restart() {
    Launcher().StartProgram(QCoreApplication::applicationFilePath(), {}, {});
    Terminate();
}

void TProcessActions::SelfDelete() {
    // For /opt/tool the script is tool.sh in the temporary folder. It is given its own path as
    // well, since it has to remove itself too.
    const QString script =
        GetTempFolder() + ExtractOnlyName(QCoreApplication::applicationFilePath()) + ".sh";
    WriteScriptFile(script, SelfDeleteScript(QCoreApplication::applicationFilePath(), script));
    // Handing the script to /bin/sh as an argument means that the file needs no execute
    // permission.
    Launcher().StartProgram("/usr/bin/nice", {"-n", "19", "/bin/sh", script}, {});
    Terminate();
}

bool TProcessActions::HideFromTaskbar(QWidget* Window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    // winId creates the native window when there is none yet, so a widget not shown so far can be
    // given the state too.
    AddNetWmState(x11->connection(), static_cast<xcb_window_t>(Window->winId()),
                  Window->isVisible());
    return true;
}

void TProcessActions::SetMaxPriority() {
    SetHighestPriority();
}

void TProcessActions::Terminate() {
    // Queued, because a direct quit has no effect before the event loop runs; the caller also gets
    // to finish its own work first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
