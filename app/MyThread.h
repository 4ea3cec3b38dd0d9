// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Thread.h"

#include <atomic>

// A stress worker: while allowed to run, it keeps its processor fully busy.
// The body is only a load, a compare and a branch on CoreID, so it can be
// stopped anywhere by Suspend without holding anything another thread needs.
class TMyThread final : public TThread {
public:
    ~TMyThread() override;

    // The processor the worker loads, numbered from 1; -1 makes the body end.
    // Read on every pass of the loop, written by the user-interface thread.
    std::atomic<int> CoreID{0};

protected:
    void Execute() override;
};
