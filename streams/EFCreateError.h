// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// A file could not be created for writing.
class EFCreateError final : public EPlatformError {
public:
    EFCreateError(const QString& FileName, const QString& Reason)
        : EPlatformError(QStringLiteral("Cannot create file \"%1\": %2").arg(FileName, Reason)) {}
};
