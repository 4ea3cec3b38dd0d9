// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IClock.h"

// The real clock: local time now.
class SystemClock final : public IClock {
public:
    TDateTime Now() const override;
    std::chrono::nanoseconds Steady() const override;

    // One shared instance for code that is not given a clock.
    static const IClock& Instance();
};
