// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The cache and memory workload: a working set sized to the processor's
// caches, written with a known pattern and read back later to check it.
//
// The set is cut into blocks of BlockWords words; each batch handles one
// block. Round r (r from 0) takes every block in turn: in even rounds the
// block is written with the pattern of round r / 2, in odd rounds it is read
// and every word compared with that pattern, computed anew from its index
// (never from what was read). So each word lives a whole round in the caches
// between its write and its check, and only the odd rounds give results.
class TMemoryWorkload final {
public:
    static constexpr std::size_t BlockWords = 8192; // 64 KiB

    // What a check found wrong: the first word that differed in a block.
    struct RMismatch {
        std::uint64_t Word = 0; // index in the working set
        std::uint64_t Expected = 0;
        std::uint64_t Got = 0;
    };

    // Bytes is rounded up to whole blocks (one at least). The set is mapped
    // from the system, zero and untouched: a worker that never runs this
    // workload neither pays for its pages nor holds them.
    explicit TMemoryWorkload(std::size_t Bytes);
    ~TMemoryWorkload();
    TMemoryWorkload(const TMemoryWorkload&) = delete;
    TMemoryWorkload& operator=(const TMemoryWorkload&) = delete;

    // The size for this processor: its second-level cache, within 256 KiB to 16 MiB
    // (1 MiB when the system does not tell).
    static std::size_t DefaultBytes();

    static bool IsCheck(std::uint64_t Batch, std::size_t Blocks) {
        return (Batch / Blocks) % 2 == 1;
    }
    std::size_t Blocks() const { return FWords.size() / BlockWords; }

    // The run's seed: round r's pattern is that of round r + Seed, so every
    // seed writes other data.
    void SetSeed(std::uint64_t Seed) { FSeed = Seed; }

    // Runs batch Batch. For a check, Flip is XORed into the first word read
    // (the fault injector); false then means a word differed and Mismatch says
    // which. Writes return true.
    bool Step(std::uint64_t Batch, std::uint64_t Flip, RMismatch& Mismatch);

    static std::uint64_t Pattern(std::uint64_t Round, std::uint64_t Word);

    // The working set itself (the fault injector and tests change it).
    std::span<std::uint64_t> Words() { return FWords; }

private:
    std::span<std::uint64_t> FWords;
    std::uint64_t FSeed = 0;
};
