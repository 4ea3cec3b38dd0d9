// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/AtSpi.h"

#include "tests/support/WaitUntil.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Reads other programs' windows through their accessible objects on D-Bus. AccessibilityBuses
// starts a session bus, then the launcher on it, and polls for the accessibility bus's address,
// which A11y needs to connect. ProgramRoot finds a program among the connections there, FindNamed
// searches down from its root, and ReadBeside and ExtentsOnScreen use the match and its siblings.
// Calls to accessible objects go through Ask, which blocks, and their failures come out as empty
// names, lists or rectangles. This operator unpacks the bus name and path pairs that Children
// receives.
const QDBusArgument& operator>>(const QDBusArgument& argument, RAccessible& object) {
    argument.beginStructure();
    argument >> object.Service >> object.Path;
    argument.endStructure();
    return argument;
}

QDBusMessage Ask(const QDBusConnection& bus, const RAccessible& object, const QString& interface,
                 const QString& method, const QVariantList& args = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(object.Service, object.Path.path(), interface, method);
    call.setArguments(args);
    // Waits at most 2 seconds. A timeout comes back as an error message and not as an exception,
    // so callers look at the reply's type or fall back to empty values.
    return bus.call(call, QDBus::Block, 2000);
}

QList<RAccessible> Found(const QDBusConnection& bus, const QString& program,
                         const QString& caption) {
    const std::optional<RAccessible> root = ProgramRoot(bus, program);
    return root ? FindNamed(bus, *root, caption) : QList<RAccessible>{};
}

} // namespace

AccessibilityBuses::AccessibilityBuses(const QString& home) {
    // Without forking, the daemon stays this process's child and the destructor can end it. It
    // prints its address on standard output, where the first line is read below.
    Session.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    Session.waitForReadyRead(30000);
    SessionAddress = QString::fromLatin1(Session.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", SessionAddress);
    env.insert("HOME", home);
    Launcher.setProcessEnvironment(env);
    Launcher.start("/usr/libexec/at-spi-bus-launcher", {});
    const QDBusConnection session = QDBusConnection::connectToBus(SessionAddress, "e2e-session");
    // A test that finds no address fails on it.
    WaitUntil(
        [&] {
            // The launcher may not be answering yet; an error reply leaves the address empty and
            // the poll goes on.
            const QDBusMessage reply = session.call(QDBusMessage::createMethodCall(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
            if (reply.type() == QDBusMessage::ReplyMessage)
                A11yAddress = reply.arguments().value(0).toString();
            return !A11yAddress.isEmpty();
        },
        30s, "the accessibility bus's address");
}

AccessibilityBuses::~AccessibilityBuses() {
    QDBusConnection::disconnectFromBus("e2e-session");
    QDBusConnection::disconnectFromBus("e2e-a11y");
    // The launcher goes first because it runs on the session bus. Each gets 5 seconds to end
    // before it is killed.
    for (QProcess* p : {&Launcher, &Session}) {
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
    }
}

QProcessEnvironment AccessibilityBuses::Accessible(QProcessEnvironment Environment) const {
    Environment.insert("DBUS_SESSION_BUS_ADDRESS", SessionAddress);
    Environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return Environment;
}

testing::AssertionResult ReadFirstLoad(const QDBusConnection& bus, const QString& program,
                                       const QString& caption, QString& read) {
    return WaitUntil(
        [&] {
            // Stored on every poll, so the caller and the failure text both have the last reading.
            read = ReadBeside(bus, program, caption);
            return read.startsWith("load ");
        },
        60s, "the first load beside " + caption.toStdString(),
        [&] { return '"' + read.toStdString() + '"'; });
}

QDBusConnection AccessibilityBuses::A11y() const {
    // Qt keeps connections by name, so repeated calls share one until the destructor drops it.
    return QDBusConnection::connectToBus(A11yAddress, "e2e-a11y");
}

QString Name(const QDBusConnection& bus, const RAccessible& object) {
    const QDBusMessage reply = Ask(bus, object, "org.freedesktop.DBus.Properties", "Get",
                                   {"org.a11y.atspi.Accessible", "Name"});
    // A property's value arrives wrapped in a D-Bus variant, hence the two steps of unwrapping.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

QList<RAccessible> Children(const QDBusConnection& bus, const RAccessible& object) {
    const QDBusMessage reply = Ask(bus, object, "org.a11y.atspi.Accessible", "GetChildren");
    QList<RAccessible> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
    // Must be const: reading uses the const beginArray, while the non-const overload is for
    // writing.
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        RAccessible child;
        list >> child;
        children << child;
    }
    list.endArray();
    return children;
}

std::optional<RAccessible> ProgramRoot(const QDBusConnection& bus, const QString& program) {
    const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames"));
    for (const QString& service : names.arguments().value(0).toStringList()) {
        // Names starting with a colon are unique, one per connection; well-known names would only
        // repeat them. Our own connection is skipped, as it is the one asking.
        if (!service.startsWith(':') || service == bus.baseService())
            continue;
        const RAccessible root{service, QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        if (Name(bus, root) == program)
            return root;
    }
    return std::nullopt;
}

QList<RAccessible> FindNamed(const QDBusConnection& bus, const RAccessible& object,
                             const QString& caption, int depth) {
    // Bounds the walk even if the tree loops: children are examined at depths 0 to 12, so 13
    // levels below the starting object.
    if (depth > 12)
        return {};
    const QList<RAccessible> children = Children(bus, object);
    for (qsizetype i = 0; i < children.size(); ++i) {
        // Keeps the match and what follows it: from siblings A, Load, 5% a search for Load returns
        // Load, 5%. The starting object's own name is not compared.
        if (Name(bus, children[i]) == caption)
            return children.mid(i);
        if (const QList<RAccessible> found = FindNamed(bus, children[i], caption, depth + 1);
            !found.isEmpty())
            return found;
    }
    return {};
}

QString ReadBeside(const QDBusConnection& bus, const QString& program, const QString& caption) {
    const QList<RAccessible> row = Found(bus, program, caption);
    // Element 0 is the box itself and element 1 its next sibling. A box that is last among its
    // siblings reads as empty, just like one not found.
    return row.size() > 1 ? Name(bus, row[1]) : QString();
}

QRect ExtentsOnScreen(const QDBusConnection& bus, const QString& program, const QString& caption) {
    const QList<RAccessible> row = Found(bus, program, caption);
    if (row.isEmpty())
        return {};
    // Unsigned because the type decides the D-Bus signature of the argument, and GetExtents takes
    // an unsigned coordinate type.
    constexpr uint ScreenCoordinates = 0;
    const QDBusMessage reply =
        Ask(bus, row.front(), "org.a11y.atspi.Component", "GetExtents", {ScreenCoordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument box = reply.arguments().at(0).value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    box.beginStructure();
    box >> x >> y >> w >> h;
    box.endStructure();
    return {x, y, w, h};
}
