// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessorSnapshot.h"

#include <vector>

// The quick picks of the processor group: each gives the wanted state of
// every box, which the window then sets box by box as a user would.
enum class TQuickPick { qpAll, qpNone, qpOnePerCore, qpPerformance, qpEfficiency, qpInvert };

// What a pick needs to know of one box.
struct RPickBox {
    bool Usable = true; // online and allowed: a box that cannot be ticked keeps its state
    bool Ticked = false;
    int CoreKey = -1; // the same for every processor of one physical core; -1 unknown
    TCoreKind Kind = TCoreKind::ckUnknown;
};

// The wanted tick of each box, in the order given. One thread per core takes
// the first usable box of each core; the kind picks take every thread of the
// cores of that kind; invert flips every usable box.
std::vector<bool> QuickPick(TQuickPick Pick, const std::vector<RPickBox>& Boxes);

// Whether a pick can apply to these boxes (the kind picks need a core of the kind).
bool QuickPickAvailable(TQuickPick Pick, const std::vector<RPickBox>& Boxes);
