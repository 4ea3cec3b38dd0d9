// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ILauncher.h"

#include "platform/linux/PosixLauncher.h"

namespace {

// Holds the launcher in use; SetLauncher swaps it, returns the previous one for restoring, and
// takes null as the real one.
PosixLauncher RealLauncher;
ILauncher* Current = &RealLauncher;

} // namespace

ILauncher& Launcher() {
    return *Current;
}

ILauncher* SetLauncher(ILauncher* NewLauncher) {
    ILauncher* previous = Current;
    Current = NewLauncher ? NewLauncher : &RealLauncher;
    return previous;
}
