// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Starts programs and opens documents for the shell commands. Results follow
// the shell's convention: a value above 32 means the request was accepted;
// 32 or less is the shell's failure code, derived from the real system error
// (2 file not found, 3 path not found, 5 access denied, 8 out of memory,
// 11 bad executable format, 26 sharing violation, 31 no application associated).
class ILauncher {
public:
    virtual ~ILauncher() = default;

    // Starts Program (a full path) as a detached process without a shell,
    // with Args as separate arguments, in WorkDir (the current folder when empty).
    virtual int StartProgram(const QString& Program, const QStringList& Args,
                             const QString& WorkDir) = 0;

    // Opens a document, folder or web address with the desktop's default handler.
    virtual int OpenWithDefault(const QString& Target) = 0;
};

// The launcher in use: the real one unless a test installed another.
ILauncher& Launcher();

// Installs a launcher (nullptr puts the real one back) and returns the previous.
ILauncher* SetLauncher(ILauncher* NewLauncher);
