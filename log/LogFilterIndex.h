// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogVerbLvl.h"

#include <QtGlobal>
#include <vector>

class TAbstractLogLines;

// Which lines of a log pass a verbosity filter, remembered between calls so that a view of a
// million lines does not scan them for every cell it draws. Row r of the filtered view is the
// line LineAt(r), the same line Row2FilteredRow (r, Verbosity) finds by scanning.
//
// Sync brings the copy of the levels up to date: lines added since the last call cost one step
// each; a cleared log (a new generation of its container) is read again from the start. Filter
// then rebuilds the filtered rows only when the level or the lines changed.
class TLogFilterIndex final {
public:
    void Sync(const TAbstractLogLines& Lines);
    // The rows passing Verbosity, over the lines as last synced.
    void Filter(TLogVerbLvl Verbosity);

    // The number of lines of level Verbosity or higher, as last synced.
    int CountFor(TLogVerbLvl Verbosity) const;
    // The rows passing the last filter.
    int Count() const;
    // The line index shown at Row, or -1 outside 0 ... Count - 1.
    int LineAt(int Row) const;
    // Whether the rows of the last Filter still begin with the rows before it (only lines were
    // added): a view can then append rows instead of starting again.
    bool Appended() const { return FAppended; }

private:
    std::vector<TLogVerbLvl> FLevels;
    std::vector<int> FRows;
    quint64 FGeneration = 0;
    bool FSynced = false;
    bool FReread = false;
    TLogVerbLvl FVerbosity = lvDebug;
    size_t FFiltered = 0; // levels already looked at by Filter
    bool FAppended = true;
};
