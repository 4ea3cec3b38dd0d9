// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IClock.h"

#include <atomic>
#include <cmath>
#include <cstdint>

// A clock the test moves by hand; with a step, every reading of the date also
// moves it on, from any thread. The steady time moves with Advance only.
class TManualClock final : public IClock {
public:
    static constexpr double SecondsPerDay = 86400.0;

    explicit TManualClock(TDateTime Start = 45000.5, double StepSeconds = 0)
        : FNow(Start), FStep(StepSeconds / SecondsPerDay) {}

    TDateTime Now() const override { return FNow.fetch_add(FStep); }
    std::chrono::nanoseconds Steady() const override {
        return std::chrono::nanoseconds(FSteadyNs.load());
    }

    void Advance(double Seconds) {
        FNow.fetch_add(Seconds / SecondsPerDay);
        FSteadyNs.fetch_add(std::llround(Seconds * 1e9));
    }
    void AdvanceMs(qint64 Ms) { Advance(static_cast<double>(Ms) / 1000.0); }

private:
    mutable std::atomic<double> FNow;
    const double FStep;
    std::atomic<std::int64_t> FSteadyNs{0};
};
