// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <deque>
#include <vector>

// One refresh's readings of one processor; NaN where the system gave nothing.
struct RGraphSample {
    qint64 Ms = 0;
    double Load = 0; // percent
    double ClockMHz = 0;
    double TempC = 0;
};

// The window's recent readings per processor box, the newest last, at most
// Capacity per processor: the oldest go first.
class TGraphSamples final {
public:
    explicit TGraphSamples(int CoreCount, std::size_t Capacity = 7200);

    // Adds one refresh: Samples[i] is box i+1's reading.
    void Add(const std::vector<RGraphSample>& Samples);
    int CoreCount() const { return static_cast<int>(FCores.size()); }
    // Box CoreNo's readings, oldest first.
    const std::deque<RGraphSample>& Of(int CoreNo) const;

private:
    std::vector<std::deque<RGraphSample>> FCores;
    std::size_t FCapacity;
};
