// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/SysFiles.h"

#include <cstdint>
#include <optional>
#include <string>

// An event counter the kernel keeps in a file, kept open, read as the change
// since the first reading (the first Read). A counter that goes back (a driver reloaded, its
// counts reset) counts on from zero, so that no event is taken away.
class TCounterFile final {
public:
    explicit TCounterFile(std::string Path);

    bool IsOpen() const { return FFile.IsOpen(); }
    // Reads the counter again.
    void Read();
    // The change since the first reading; none before a first good reading.
    std::optional<std::uint64_t> Change() const;

private:
    SysFiles::TOpenFile FFile;
    std::optional<std::uint64_t> FLast;
    std::uint64_t FChange = 0;
};
