// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

#include <system_error>

// A child process or the memory it shares that the system would not give.
class EProcessError final : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
    // "<what>: <the system's text for error>".
    EProcessError(const QString& what, int error)
        : EPlatformError(what + QStringLiteral(": ") +
                         QString::fromStdString(std::system_category().message(error))) {}
};
