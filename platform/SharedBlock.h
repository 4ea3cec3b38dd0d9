// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Memory this process shares with a child: anonymous, of a fixed size, zeroed,
// mapped here and reachable through a file descriptor that a child is given
// and maps itself (see TChildProcess). The memory goes when the last mapping
// and descriptor do, so a child that outlives this object keeps its own.
class TSharedBlock final {
public:
    // Throws EProcessError with the system's reason when the memory cannot be had.
    explicit TSharedBlock(std::size_t Bytes);
    ~TSharedBlock();
    TSharedBlock(const TSharedBlock&) = delete;
    TSharedBlock& operator=(const TSharedBlock&) = delete;

    void* Data() const { return FData; }
    std::size_t Size() const { return FSize; }
    // Closed on exec: a child gets it only as its spawn hands it over.
    int Descriptor() const { return FDescriptor; }

private:
    std::size_t FSize = 0;
    int FDescriptor = -1;
    void* FData = nullptr;
};
