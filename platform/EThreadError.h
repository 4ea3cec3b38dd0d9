#pragma once

#include "platform/EPlatformError.h"

// A thread that cannot be created or suspended; the message names the system
// error.
class EThreadError final : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};
