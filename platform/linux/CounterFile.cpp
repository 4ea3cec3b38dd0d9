// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/CounterFile.h"

#include <utility>

// Adds up how far a kernel counter moves: the first good reading sets the base, later ones add
// their step, and a failed or negative reading changes nothing.
TCounterFile::TCounterFile(std::string Path) : FFile(std::move(Path)) {}

void TCounterFile::Read() {
    const std::optional<long long> value = FFile.ReadInteger();
    if (!value || *value < 0)
        return;
    const auto now = static_cast<std::uint64_t>(*value);
    // From 100 to 130 adds 30; from 130 back to 5 adds 5.
    if (FLast)
        FChange += now >= *FLast ? now - *FLast : now;
    FLast = now;
}

std::optional<std::uint64_t> TCounterFile::Change() const {
    return FLast ? std::optional<std::uint64_t>(FChange) : std::nullopt;
}
