// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Show-window values the callers pass on; the window system decides here,
// so they are accepted and not acted upon.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Opens FileName: starts it when it is an executable program (Params split
// into arguments, no shell involved), otherwise opens it with the desktop's
// default handler (documents, folders, web addresses). Returns a value above
// 32 on success, else the shell failure code.
int ShellOpen(const QString& FileName, const QString& Params, const QString& WorkDir);

// The sentence for a shell failure code; FileName completes "Exe file not found!".
QString ShellErrorMessage(int Code, const QString& FileName);

// ShellOpen in the folder of FileName. On failure, shows the reason in an
// error box when ShowError is true. True when the request was accepted.
bool ExecuteShell(const QString& FileName, const QString& Params, bool ShowError, int ShowCmd);

// Opens a web address in the default browser; failures show an error box.
void OpenURL(const QString& Address);

// Opens Folder in the file manager after checking, with a message, that it exists.
void ExploreFolder(const QString& Folder);

// Shows the folder that holds Path in the file manager. False when Path does
// not exist or the file manager could not be asked.
bool SelectInExplorer(const QString& Path);

// The folder of the system's programs, with a trailing delimiter.
QString GetSystemDir();

// Full path of the system monitor: the first one found on the PATH, else a
// terminal emulator (to run GetTaskManagerParams), else the name of the
// preferred monitor alone, so that starting it reports what is missing.
QString GetTaskManagerPath();

// Parameters for GetTaskManagerPath: empty for a system monitor, the command
// that runs a text-mode monitor when the path is a terminal emulator.
QString GetTaskManagerParams();
