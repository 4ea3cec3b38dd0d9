// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogFilterIndex.h"

#include "log/AbstractLogLines.h"

#include <algorithm>

void TLogFilterIndex::Sync(const TAbstractLogLines& Lines) {
    const quint64 Generation = Lines.Generation();
    const auto Known = static_cast<int>(FLevels.size());
    if (!FSynced || Generation != FGeneration || Lines.Count() < Known) {
        FLevels.clear();
        FReread = true;
    }
    FSynced = true;
    FGeneration = Generation;
    Lines.AppendLevels(static_cast<int>(FLevels.size()), FLevels);
}

void TLogFilterIndex::Filter(TLogVerbLvl Verbosity) {
    FAppended = !FReread && Verbosity == FVerbosity;
    if (!FAppended) {
        FRows.clear();
        FFiltered = 0;
    }
    FReread = false;
    FVerbosity = Verbosity;
    if (Verbosity == lvDebug) { // every line passes: row r is line r, nothing to keep
        FFiltered = FLevels.size();
        return;
    }
    // Without a branch per line: every index is written, and kept when its line passes.
    size_t Kept = FRows.size();
    FRows.resize(Kept + FLevels.size() - FFiltered);
    for (size_t I = FFiltered; I < FLevels.size(); ++I) {
        FRows[Kept] = static_cast<int>(I);
        // With levels lvInfos, lvDebug, lvErrors and filter lvWarnings, slot 0 receives 0, then 1,
        // then 2; Kept becomes 1 and the final resize leaves just {2}.
        Kept += FLevels[I] >= Verbosity;
    }
    FRows.resize(Kept);
    FFiltered = FLevels.size();
}

int TLogFilterIndex::CountFor(TLogVerbLvl Verbosity) const {
    // The kept rows answer only when Filter has covered every synced level; otherwise the levels
    // are counted.
    if (!FReread && Verbosity == FVerbosity && FFiltered == FLevels.size())
        return Count();
    return static_cast<int>(std::count_if(FLevels.begin(), FLevels.end(),
                                          [Verbosity](TLogVerbLvl L) { return L >= Verbosity; }));
}

int TLogFilterIndex::Count() const {
    return static_cast<int>(FVerbosity == lvDebug ? FFiltered : FRows.size());
}

int TLogFilterIndex::LineAt(int Row) const {
    if (Row < 0 || Row >= Count())
        return -1;
    return FVerbosity == lvDebug ? Row : FRows[static_cast<size_t>(Row)];
}
