// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EPlatformError.h"

// An index outside a list's items.
class EListError final : public EPlatformError {
public:
    EListError(qsizetype Index, qsizetype Count)
        : EPlatformError(
              QStringLiteral("List index %1 out of range 0 to %2").arg(Index).arg(Count - 1)) {}
};
