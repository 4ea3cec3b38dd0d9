// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// An existing file could not be opened for reading.
class EFOpenError final : public EPlatformError {
public:
    EFOpenError(const QString& FileName, const QString& Reason)
        : EPlatformError(QStringLiteral("Cannot open file \"%1\": %2").arg(FileName, Reason)) {}
};
