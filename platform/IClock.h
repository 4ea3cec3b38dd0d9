// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DateTime.h"

#include <chrono>

// The clock, behind an interface so that tests can move time by hand: the
// date and time for what people read (log lines, reports), and a steady time
// for spans (a run's length, timers), which no change of the system's date
// moves.
class IClock {
public:
    virtual ~IClock() = default;

    // The current local date-time.
    virtual TDateTime Now() const = 0;
    // Time since an arbitrary fixed point, never going back.
    virtual std::chrono::nanoseconds Steady() const = 0;

    // Steady, in whole milliseconds.
    qint64 SteadyMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady()).count();
    }
};
