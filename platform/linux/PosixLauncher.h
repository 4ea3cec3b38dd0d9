#pragma once

#include "platform/ILauncher.h"

// The real launcher: posix_spawn in a session of its own, so the started
// program outlives us and never shares our terminal; "xdg-open" for documents
// and addresses.
class PosixLauncher final : public ILauncher {
public:
    int StartProgram(const QString& Program, const QStringList& Args,
                     const QString& WorkDir) override;
    int OpenWithDefault(const QString& Target) override;
};
