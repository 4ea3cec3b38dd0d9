// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/QuickPick.h"

#include <algorithm>
#include <set>

namespace {

// Works out, from a pick and the present state of the boxes, one wanted tick per box in the same
// order, so the two can be paired by position.
TCoreKind KindOf(TQuickPick pick) {
    return pick == TQuickPick::qpPerformance ? TCoreKind::ckPerformance : TCoreKind::ckEfficiency;
}

} // namespace

std::vector<bool> QuickPick(TQuickPick Pick, const std::vector<RPickBox>& Boxes) {
    std::vector<bool> wanted;
    wanted.reserve(Boxes.size());
    std::set<int> coresTaken;
    for (const RPickBox& box : Boxes) {
        // Left out before the core is noted, so an unusable thread does not use up its core's
        // turn.
        if (!box.Usable) {
            wanted.push_back(box.Ticked);
            continue;
        }
        switch (Pick) {
        case TQuickPick::qpAll:
            wanted.push_back(true);
            break;
        case TQuickPick::qpNone:
            wanted.push_back(false);
            break;
        case TQuickPick::qpOnePerCore:
            // The insert succeeds only for the first usable box of a core: keys 0, 0, 1 give true,
            // false, true. Boxes of unknown core are all ticked, not treated as one core.
            wanted.push_back(box.CoreKey < 0 || coresTaken.insert(box.CoreKey).second);
            break;
        case TQuickPick::qpPerformance:
        case TQuickPick::qpEfficiency:
            wanted.push_back(box.Kind == KindOf(Pick));
            break;
        case TQuickPick::qpInvert:
            wanted.push_back(!box.Ticked);
            break;
        }
    }
    return wanted;
}

bool QuickPickAvailable(TQuickPick Pick, const std::vector<RPickBox>& Boxes) {
    if (Pick != TQuickPick::qpPerformance && Pick != TQuickPick::qpEfficiency)
        return !Boxes.empty();
    return std::any_of(Boxes.begin(), Boxes.end(),
                       [&](const RPickBox& box) { return box.Kind == KindOf(Pick); });
}
