// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Failure.h"

// An error of the platform layer itself: stream reads and writes, files that
// cannot be opened, ranges, settings-file writes, thread creation.
class EPlatformError : public Failure {
public:
    using Failure::Failure;
};
