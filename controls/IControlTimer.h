// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

// A one-shot or repeating timer as the controls use it, so that tests can
// fire it themselves instead of waiting. Interval is in milliseconds.
class IControlTimer {
public:
    virtual ~IControlTimer() = default;
    virtual void SetInterval(int Interval) = 0;
    virtual int Interval() const = 0;
    // Starts the timer, or restarts it when it runs.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;

    // Fired each time the interval has passed.
    std::function<void()> OnTimer;
};

// The real timer, on the event loop of the calling thread.
std::unique_ptr<IControlTimer> MakeQtControlTimer();
