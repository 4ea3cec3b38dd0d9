// SPDX-License-Identifier: GPL-3.0-or-later
#include "stress/MemoryWorkload.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

TMemoryWorkload::TMemoryWorkload(std::size_t Bytes) {
    const std::size_t blocks = std::max<std::size_t>(1, (Bytes / 8 + BlockWords - 1) / BlockWords);
    const std::size_t words = blocks * BlockWords;
    void* set = ::mmap(nullptr, words * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (set == MAP_FAILED)
        throw std::bad_alloc();
    FWords = {static_cast<std::uint64_t*>(set), words};
}

TMemoryWorkload::~TMemoryWorkload() {
    ::munmap(FWords.data(), FWords.size_bytes());
}

std::size_t TMemoryWorkload::DefaultBytes() {
    constexpr long low = 256L << 10;
    constexpr long high = 16L << 20;
    const long level2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    return static_cast<std::size_t>(level2 > 0 ? std::clamp(level2, low, high) : 1L << 20);
}

namespace {
constexpr std::uint64_t Stride = 0x9E3779B97F4A7C15ULL; // odd: every word of a round differs
} // namespace

// Each round starts from a mixed value of its number; along the set the words
// step by an odd constant, so a stuck, lost or swapped word shows, and the
// check needs one add per word to know what to expect.
std::uint64_t TMemoryWorkload::Pattern(std::uint64_t Round, std::uint64_t Word) {
    std::uint64_t x = Round ^ 0xD1B54A32D192ED03ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return (x ^ (x >> 31)) + Word * Stride;
}

bool TMemoryWorkload::Step(std::uint64_t Batch, std::uint64_t Flip, RMismatch& Mismatch) {
    const std::size_t blocks = Blocks();
    const std::uint64_t round = Batch / blocks / 2 + FSeed;
    const std::size_t first = (Batch % blocks) * BlockWords;
    std::uint64_t* words = FWords.data() + first;
    std::uint64_t expected = Pattern(round, first);
    if (!IsCheck(Batch, blocks)) {
        for (std::size_t i = 0; i < BlockWords; ++i, expected += Stride)
            words[i] = expected;
        return true;
    }
    // Reading through a volatile pointer keeps the compiler from reusing what
    // it knows was stored: the check must see the memory.
    const volatile std::uint64_t* seen = words;
    std::uint64_t differ = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < BlockWords; ++i, expected += Stride) {
        const std::uint64_t got = seen[i] ^ (i == 0 ? Flip : 0);
        if (got != expected && differ++ == 0)
            at = i;
    }
    if (differ == 0)
        return true;
    Mismatch = {first + at, Pattern(round, first + at), seen[at] ^ (at == 0 ? Flip : 0)};
    return false;
}
