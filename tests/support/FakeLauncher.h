// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ILauncher.h"

#include <QList>

// Records what would have been started or opened and answers with Result.
// Installs itself for its lifetime and puts the previous launcher back after.
class FakeLauncher final : public ILauncher {
public:
    struct Call {
        QString Program; // empty for OpenWithDefault
        QStringList Args;
        QString WorkDir;
        QString Opened; // the target of OpenWithDefault
    };

    FakeLauncher();
    ~FakeLauncher() override;
    FakeLauncher(const FakeLauncher&) = delete;
    FakeLauncher& operator=(const FakeLauncher&) = delete;

    int StartProgram(const QString& Program, const QStringList& Args,
                     const QString& WorkDir) override;
    int OpenWithDefault(const QString& Target) override;

    QList<Call> Calls;
    int Result = 42;

private:
    ILauncher* FPrevious = nullptr;
};
