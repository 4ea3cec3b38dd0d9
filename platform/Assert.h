// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EAssertionFailed.h"

// Fails with EAssertionFailed carrying exactly `text` when `condition` is false.
// Unlike assert() this is never compiled out.
inline void Assert(bool condition, const QString& text) {
    if (!condition)
        throw EAssertionFailed(text);
}
