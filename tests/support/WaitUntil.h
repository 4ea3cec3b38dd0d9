// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// Waits for what a test can observe instead of sleeping a fixed time and hoping: checks
// Condition, then again after each short nap, until it holds or Bound has passed. Bound only
// guards against a hang, so it is generous enough for a machine busy with other work; the
// condition is looked at once more when it has run out, so a wait neither passes without having
// seen its condition nor fails without a last look. A failure says What was awaited and, when
// Seen is given, what Seen makes of the last look.
testing::AssertionResult WaitUntil(const std::function<bool()>& Condition,
                                   std::chrono::milliseconds Bound, const std::string& What,
                                   const std::function<std::string()>& Seen = {});
