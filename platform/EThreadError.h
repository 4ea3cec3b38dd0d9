// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

#include <system_error>

// A thread that cannot be created or suspended; the message names the system
// error.
class EThreadError final : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
    // "<what>: <the system's text for error>".
    EThreadError(const QString& what, int error)
        : EPlatformError(what + QStringLiteral(": ") +
                         QString::fromStdString(std::system_category().message(error))) {}
};
