// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// A value of the per-user key store that cannot be written.
class ERegistryException final : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
