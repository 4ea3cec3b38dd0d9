// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeLauncher.h"

// Passes itself to SetLauncher and holds the returned launcher until destruction.
FakeLauncher::FakeLauncher() : FPrevious(SetLauncher(this)) {}

FakeLauncher::~FakeLauncher() {
    SetLauncher(FPrevious);
}

int FakeLauncher::StartProgram(const QString& Program, const QStringList& Args,
                               const QString& WorkDir) {
    // Both methods append to this one list, so it keeps the order of starts and opens mixed
    // together.
    Calls.append({Program, Args, WorkDir, QString()});
    return Result;
}

int FakeLauncher::OpenWithDefault(const QString& Target) {
    Calls.append({QString(), {}, QString(), Target});
    return Result;
}
