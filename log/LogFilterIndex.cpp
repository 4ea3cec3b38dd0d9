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
    for (size_t I = FFiltered; I < FLevels.size(); ++I)
        if (FLevels[I] >= Verbosity)
            FRows.push_back(static_cast<int>(I));
    FFiltered = FLevels.size();
}

int TLogFilterIndex::CountFor(TLogVerbLvl Verbosity) const {
    if (!FReread && Verbosity == FVerbosity && FFiltered == FLevels.size())
        return Count();
    return static_cast<int>(std::count_if(FLevels.begin(), FLevels.end(),
                                          [Verbosity](TLogVerbLvl L) { return L >= Verbosity; }));
}

int TLogFilterIndex::LineAt(int Row) const {
    if (Row < 0 || Row >= Count())
        return -1;
    return FRows[static_cast<size_t>(Row)];
}
