// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// A count or size read or given is outside what the operation can hold.
class ERangeError final : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
