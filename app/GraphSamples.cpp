// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GraphSamples.h"

#include <algorithm>

// Keeps a bounded queue of readings per processor box; a negative count gives no boxes, and
// samples beyond the last box are ignored.
TGraphSamples::TGraphSamples(int CoreCount, std::size_t Capacity)
    : FCores(static_cast<std::size_t>(std::max(CoreCount, 0))), FCapacity(Capacity) {}

void TGraphSamples::Add(const std::vector<RGraphSample>& Samples) {
    for (std::size_t i = 0; i < Samples.size() && i < FCores.size(); ++i) {
        std::deque<RGraphSample>& core = FCores[i];
        core.push_back(Samples[i]);
        if (core.size() > FCapacity)
            core.pop_front();
    }
}

const std::deque<RGraphSample>& TGraphSamples::Of(int CoreNo) const {
    // Boxes count from 1; at throws for 0 or past the end.
    return FCores.at(static_cast<std::size_t>(CoreNo - 1));
}
