// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogLinesMultiThreaded.h"

#include <mutex>

// Each override takes FLock and then runs the base class's unlocked list operation, shared for
// reading and exclusive for changing. Code running under the lock must not call these public
// methods again, since std::shared_mutex is not recursive.
PLogLine TLogLinesMultiThreaded::getItem(int Index) const {
    const std::shared_lock Guard(FLock);
    return ItemAt(Index);
}

std::optional<RLogLine> TLogLinesMultiThreaded::ItemCopy(int Index) const {
    const std::shared_lock Guard(FLock);
    return CopyAt(Index);
}

void TLogLinesMultiThreaded::Clear() {
    const std::unique_lock Guard(FLock);
    ClearList();
}

PLogLine TLogLinesMultiThreaded::AddNewLine(const QString& Msg, TLogVerbLvl Level, bool Bold,
                                            qint32 Color) {
    // The line gets its time before the lock is held, so two threads may append in the opposite
    // order of their times.
    RLogLine Line = NewLine(Msg, Level, Bold, Color);
    const std::unique_lock Guard(FLock);
    Append(Line);
    // Read under the same exclusive lock as the append; otherwise another thread's line could by
    // then be the last.
    return Last();
}

int TLogLinesMultiThreaded::Add(RLogLine Value) {
    const std::unique_lock Guard(FLock);
    return Append(Value);
}

int TLogLinesMultiThreaded::Row2FilteredRow(int Row, TLogVerbLvl Verbosity) const {
    const std::shared_lock Guard(FLock);
    return FilteredRow(Row, Verbosity);
}

int TLogLinesMultiThreaded::Count() const {
    const std::shared_lock Guard(FLock);
    return ListCount();
}

void TLogLinesMultiThreaded::ReadFromStream(TVellBuffStream& Stream) {
    const std::unique_lock Guard(FLock);
    ReadList(Stream);
}

void TLogLinesMultiThreaded::WriteToStream(TVellBuffStream& Stream) const {
    const std::shared_lock Guard(FLock);
    WriteList(Stream);
}

// The shared lock is held across all calls of Visit, so a slow Visit keeps writers waiting.
void TLogLinesMultiThreaded::ForEachLine(const std::function<void(const RLogLine&)>& Visit) const {
    const std::shared_lock Guard(FLock);
    VisitList(Visit);
}

void TLogLinesMultiThreaded::AppendLevels(int First, std::vector<TLogVerbLvl>& Levels) const {
    const std::shared_lock Guard(FLock);
    LevelsOfList(First, Levels);
}
