// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/IControlTimer.h"

#include <QTimer>

// IControlTimer on a QTimer.
class TQtControlTimer final : public IControlTimer {
public:
    TQtControlTimer();

    void SetInterval(int Interval) override { FTimer.setInterval(Interval); }
    int Interval() const override { return FTimer.interval(); }
    void Start() override { FTimer.start(); }
    void Stop() override { FTimer.stop(); }
    bool Active() const override { return FTimer.isActive(); }

private:
    // Held by value, so destroying this object also ends the timer and its timeout connection,
    // whose lambda captures this and must not outlive it.
    QTimer FTimer;
};
