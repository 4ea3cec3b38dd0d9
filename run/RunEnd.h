// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a run ended, as the engine saw it; reRunning while it goes on.
enum class TRunEnd {
    reRunning,
    reDuration, // its duration was up
    reSignal,   // it was interrupted before its time (the runner's stop signals)
    reStopped,  // every processor's test stopped, on error or at the temperature limit
    reCleared,  // every box was cleared (the window)
};
