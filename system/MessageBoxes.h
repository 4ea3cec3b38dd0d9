// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class IMessageBoxService;

// Button sets, icons and results, with the values every caller already knows.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_TYPEMASK = 0xF;
constexpr int MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Installs the service that shows the boxes and returns the previous one.
// Until one is installed, boxes are written to the Qt warning channel and
// answer 0, so that nothing is lost silently in a program without a window.
IMessageBoxService* SetMessageBoxService(IMessageBoxService* Service);

// Shows Text captioned with the application title (and " - " Caption when
// Caption is not empty). A negative Flags means MB_ICONINFORMATION. The marker
// CRLF in Text becomes a line break, eating one blank on either side. An empty
// Text shows nothing and returns 0.
int MsgBoxGeneric(const QString& Text, const QString& Caption, int Flags);

// A warning box with a single OK button.
int MsgBoxWarning(const QString& Text);

// An error box with a single OK button.
int MsgBoxError(const QString& Text);
