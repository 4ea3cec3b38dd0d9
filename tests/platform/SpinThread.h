// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Thread.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

// A body shaped like the stress worker: a loop on an atomic CoreID that ends
// when CoreID goes negative, counting its passes so a test can see whether it
// runs. With a pass limit the body also ends on its own.
class TSpinThread final : public TThread {
public:
    static constexpr uint64_t Unlimited = std::numeric_limits<uint64_t>::max();

    explicit TSpinThread(uint64_t passLimit = Unlimited) : FPassLimit(passLimit) {}
    ~TSpinThread() override {
        Stop();
        Free();
    }

    void Stop() { CoreID.store(-1, std::memory_order_relaxed); }

    // True as soon as the pass count moves within `limit`.
    bool Advances(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return WaitFor(limit, [this, start = Passes.load()] { return Passes.load() != start; });
    }
    // True when the pass count stays put for `span`.
    bool HoldsStill(std::chrono::milliseconds span = std::chrono::milliseconds(30)) const {
        const uint64_t start = Passes.load();
        std::this_thread::sleep_for(span);
        return Passes.load() == start;
    }
    bool Finishes(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return WaitFor(limit, [this] { return Finished.load(); });
    }

    std::atomic<int> CoreID = 0;
    std::atomic<uint64_t> Passes = 0;
    std::atomic<bool> Ran = false;      // the body started
    std::atomic<bool> Finished = false; // the body returned
    std::atomic<int> StartCpu = -1;     // the processor the body started on
    std::atomic<int> StartNice = 0;     // the body's nice value at its start

protected:
    void Execute() override {
        StartCpu = sched_getcpu();
        StartNice = getpriority(PRIO_PROCESS, 0);
        Ran = true;
        while (CoreID.load(std::memory_order_relaxed) >= 0 &&
               Passes.load(std::memory_order_relaxed) < FPassLimit)
            Passes.fetch_add(1, std::memory_order_relaxed);
        Finished = true;
    }

private:
    template <typename TCondition>
    static bool WaitFor(std::chrono::milliseconds limit, TCondition condition) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    const uint64_t FPassLimit;
};
