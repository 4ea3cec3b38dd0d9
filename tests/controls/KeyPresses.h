// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Presses and releases one key on Target as the keyboard would deliver it.
inline void Press(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
                  const QString& Text = QString()) {
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(Target, &release);
}

// Types Text into Target one character at a time.
inline void Type(QWidget* Target, const QString& Text) {
    for (const QChar ch : Text)
        Press(Target, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
}
