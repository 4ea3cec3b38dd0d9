// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/WaitUntil.h"

#include <thread>

// Polls Condition on the calling thread with a short sleep between looks, and turns the outcome
// into a googletest result. Seen is called once, after the last failed look.
testing::AssertionResult WaitUntil(const std::function<bool()>& Condition,
                                   std::chrono::milliseconds Bound, const std::string& What,
                                   const std::function<std::string()>& Seen) {
    constexpr std::chrono::milliseconds Nap{20};
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    for (;;) {
        // The clock is read before Condition, so a look that starts after the deadline is the last
        // one. A Bound of 0 still gives one look.
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (Condition())
            return testing::AssertionSuccess();
        if (late)
            break;
        std::this_thread::sleep_for(Nap);
    }
    testing::AssertionResult failure = testing::AssertionFailure()
                                       << "waited " << Bound.count() << " ms for " << What;
    if (Seen)
        failure << "; last seen: " << Seen();
    return failure;
}
