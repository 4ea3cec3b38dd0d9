// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ILauncher.h"

#include <sys/types.h>

// The real launcher: posix_spawn in a session of its own, so the started
// program outlives us and never shares our terminal; "xdg-open" for documents
// and addresses, whose answer is awaited for a moment so that a target
// nothing can open is reported.
class PosixLauncher final : public ILauncher {
public:
    int StartProgram(const QString& Program, const QStringList& Args,
                     const QString& WorkDir) override;
    int OpenWithDefault(const QString& Target) override;

private:
    static int Spawn(const QString& Program, const QStringList& Args, const QString& WorkDir,
                     pid_t& Pid);
    static void Reap(pid_t Pid);
};
