// The real program's processor rows read as assistive technology reads them:
// over AT-SPI, on a private session bus with its own accessibility bus, while
// a user ticks Core 1 under a real X server.
#include "tests/e2e/XServer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// An accessible object: the bus name of its program and its path.
struct RAccessible {
    QString Service;
    QDBusObjectPath Path;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, RAccessible& object) {
    argument.beginStructure();
    argument >> object.Service >> object.Path;
    argument.endStructure();
    return argument;
}

// A session bus and the accessibility bus that its launcher starts, both
// private to the test.
class AccessibilityBuses {
public:
    explicit AccessibilityBuses(const QString& home) {
        Session.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        Session.waitForReadyRead(10000);
        SessionAddress = QString::fromLatin1(Session.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", SessionAddress);
        env.insert("HOME", home);
        Launcher.setProcessEnvironment(env);
        Launcher.start("/usr/libexec/at-spi-bus-launcher", {});
        const QDBusConnection session =
            QDBusConnection::connectToBus(SessionAddress, "e2e-session");
        for (int i = 0; i < 100 && A11yAddress.isEmpty(); ++i, QThread::msleep(50)) {
            const QDBusMessage reply = session.call(QDBusMessage::createMethodCall(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
            if (reply.type() == QDBusMessage::ReplyMessage)
                A11yAddress = reply.arguments().value(0).toString();
        }
    }
    ~AccessibilityBuses() {
        QDBusConnection::disconnectFromBus("e2e-session");
        QDBusConnection::disconnectFromBus("e2e-a11y");
        for (QProcess* p : {&Launcher, &Session}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }

    QDBusConnection A11y() const { return QDBusConnection::connectToBus(A11yAddress, "e2e-a11y"); }

    QProcess Session;
    QProcess Launcher;
    QString SessionAddress;
    QString A11yAddress;
};

QDBusMessage Ask(const QDBusConnection& bus, const RAccessible& object, const QString& interface,
                 const QString& method, const QVariantList& args = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(object.Service, object.Path.path(), interface, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, 2000);
}

QString Name(const QDBusConnection& bus, const RAccessible& object) {
    const QDBusMessage reply = Ask(bus, object, "org.freedesktop.DBus.Properties", "Get",
                                   {"org.a11y.atspi.Accessible", "Name"});
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

QList<RAccessible> Children(const QDBusConnection& bus, const RAccessible& object) {
    const QDBusMessage reply = Ask(bus, object, "org.a11y.atspi.Accessible", "GetChildren");
    QList<RAccessible> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return children;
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

// The name of the object that follows the one named Caption among its
// siblings, searched depth first from Object.
QString NextToNamed(const QDBusConnection& bus, const RAccessible& object, const QString& caption,
                    int depth = 0) {
    if (depth > 12)
        return {};
    const QList<RAccessible> children = Children(bus, object);
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (Name(bus, children[i]) == caption)
            return i + 1 < children.size() ? Name(bus, children[i + 1]) : QString();
        if (const QString found = NextToNamed(bus, children[i], caption, depth + 1);
            !found.isEmpty())
            return found;
    }
    return {};
}

// What assistive technology reads beside the box Caption of the program
// named Program, or nothing.
QString ReadBeside(const QDBusConnection& bus, const QString& program, const QString& caption) {
    const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames"));
    for (const QString& service : names.arguments().value(0).toStringList()) {
        if (!service.startsWith(':') || service == bus.baseService())
            continue;
        const RAccessible root{service, QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        if (Name(bus, root) == program)
            return NextToNamed(bus, root, caption);
    }
    return {};
}

TEST(MonitorEndToEnd, AssistiveTechnologyReadsCoreOnesLiveLoadWhileItIsTicked) {
    QTemporaryDir home;
    XServer x;
    AccessibilityBuses buses(home.path());
    ASSERT_FALSE(buses.A11yAddress.isEmpty()) << "no accessibility bus";

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        env.remove(name);
    env.insert("DISPLAY", x.Display());
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DBUS_SESSION_BUS_ADDRESS", buses.SessionAddress);
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(PYRO_EXE, {});
    const unsigned long window = x.WaitForWindow("Pyrolane v", 30000);
    ASSERT_NE(window, 0u) << "the main window never showed";

    const QDBusConnection bus = buses.A11y();
    QString before;
    for (int i = 0; i < 100 && !before.startsWith("load "); ++i, QThread::msleep(100))
        before = ReadBeside(bus, "Pyrolane", "Core 1");
    EXPECT_TRUE(before.startsWith("load ")) << before.toStdString();
    EXPECT_FALSE(before.contains("running")) << before.toStdString();

    x.Click(window, Core1X, Core1Y);
    // Two refreshes, so the figure covers a whole half second of the test.
    QThread::msleep(1200);
    const QString ticked = ReadBeside(bus, "Pyrolane", "Core 1");
    const QRegularExpressionMatch load =
        QRegularExpression("^load (\\d+) %.*, running 0:0\\d$").match(ticked);
    ASSERT_TRUE(load.hasMatch()) << ticked.toStdString();
    EXPECT_GE(load.captured(1).toInt(), 99) << ticked.toStdString();

    x.RequestClose(window);
    EXPECT_TRUE(program.waitForFinished(15000));
    if (program.state() != QProcess::NotRunning)
        program.kill();
}

} // namespace
