// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Input and the clipboard of a test's X server, as a user's desktop gives them.

// Runs xdotool with Args on Display (keys, clicks, pointer moves).
void Xdotool(const QString& Display, const QStringList& Args);
// The text another program holds on the clipboard, asked for as UTF-8 like
// any paste; "<no display>", "<no answer>" or "<refused>" when there is none.
QString ClipboardText(const QString& Display);
// The pop-up windows (menus, drop-down lists, hints) shown on Display now.
int PopupsShown(const QString& Display);
// Waits until more than Before pop-ups show, at most TimeoutMs; whether they did.
bool WaitForPopup(const QString& Display, int Before, int TimeoutMs = 30000);
// Copies every line of the log window LogWindow through its pop-up menu, as a
// user would, and gives what reached the clipboard.
QString CopyWholeLog(const QString& Display, unsigned long LogWindow);
