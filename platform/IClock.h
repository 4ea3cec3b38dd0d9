// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DateTime.h"

// The clock, behind an interface so that tests can move time by hand.
class IClock {
public:
    virtual ~IClock() = default;

    // The current local date-time.
    virtual TDateTime Now() const = 0;
};
