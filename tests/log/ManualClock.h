// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IClock.h"

#include <atomic>

// A clock the test moves by hand; with a step, every reading also moves it on, from any thread.
class TManualClock final : public IClock {
public:
    static constexpr double SecondsPerDay = 86400.0;

    explicit TManualClock(TDateTime Start = 45000.5, double StepSeconds = 0)
        : FNow(Start), FStep(StepSeconds / SecondsPerDay) {}

    TDateTime Now() const override { return FNow.fetch_add(FStep); }

    void Advance(double Seconds) { FNow.fetch_add(Seconds / SecondsPerDay); }

private:
    mutable std::atomic<double> FNow;
    const double FStep;
};
