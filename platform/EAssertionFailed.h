// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Failure.h"

// A programming error. Assertions stay active in release builds and carry a
// fixed text that callers and tests may rely on.
class EAssertionFailed : public Failure {
public:
    using Failure::Failure;
};
