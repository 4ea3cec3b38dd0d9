// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// A write could not reach the file (disk full, I/O error).
class EWriteError final : public EPlatformError {
public:
    EWriteError() : EPlatformError(QStringLiteral("Stream write error")) {}
};
