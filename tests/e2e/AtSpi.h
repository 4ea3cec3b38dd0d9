// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>
#include <optional>

// Reading a real program's window as assistive technology does: over AT-SPI,
// on a private session bus with its own accessibility bus.

// An accessible object: the bus name of its program and its path.
struct RAccessible {
    QString Service;
    QDBusObjectPath Path;
};

// A session bus and the accessibility bus that its launcher starts, both
// private to the test.
class AccessibilityBuses {
public:
    explicit AccessibilityBuses(const QString& home);
    ~AccessibilityBuses();
    AccessibilityBuses(const AccessibilityBuses&) = delete;
    AccessibilityBuses& operator=(const AccessibilityBuses&) = delete;

    QDBusConnection A11y() const;
    // Environment, for a program that shows its window to assistive
    // technology on these buses.
    QProcessEnvironment Accessible(QProcessEnvironment Environment) const;

    QProcess Session;
    QProcess Launcher;
    QString SessionAddress;
    QString A11yAddress;
};

QString Name(const QDBusConnection& bus, const RAccessible& object);
QList<RAccessible> Children(const QDBusConnection& bus, const RAccessible& object);
// The root of the program whose accessible name is Program, if it is on the bus.
std::optional<RAccessible> ProgramRoot(const QDBusConnection& bus, const QString& program);
// The first object named Caption, searched depth first from Object, and the
// objects that follow it among its siblings.
QList<RAccessible> FindNamed(const QDBusConnection& bus, const RAccessible& object,
                             const QString& caption, int depth = 0);
// What assistive technology reads beside the box Caption of the program
// named Program (the next sibling's name), or nothing.
QString ReadBeside(const QDBusConnection& bus, const QString& program, const QString& caption);
// Waits until what is read beside the box Caption shows the rows' first load
// ("load …"), and gives it in Read; the failure tells the last reading.
testing::AssertionResult ReadFirstLoad(const QDBusConnection& bus, const QString& program,
                                       const QString& caption, QString& read);
// Where the object Caption lies on the screen; empty when not found.
QRect ExtentsOnScreen(const QDBusConnection& bus, const QString& program, const QString& caption);
