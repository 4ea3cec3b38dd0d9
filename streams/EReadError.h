// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// A strict read met the end of the data, or the file could not be read.
class EReadError final : public EPlatformError {
public:
    EReadError() : EPlatformError(QStringLiteral("Stream read error")) {}
};
