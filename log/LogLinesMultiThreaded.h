// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/AbstractLogLines.h"
#include "platform/SystemClock.h"

#include <shared_mutex>

// The lines of a log that several threads add to and read at once, behind one lock that many
// readers or one writer hold. Readers (getItem, Count, Row2FilteredRow, WriteToStream,
// ForEachLine, AppendLevels) share it; Add, Clear and ReadFromStream hold it alone; AddNewLine
// builds its line before taking it. getItem returns with the lock released: the caller reads a line
// that never changes, but must not use it after a Clear that another thread may have run.
class TLogLinesMultiThreaded final : public TAbstractLogLines {
public:
    explicit TLogLinesMultiThreaded(const IClock& Clock = SystemClock::Instance())
        : TAbstractLogLines(Clock) {}

    PLogLine getItem(int Index) const override;
    std::optional<RLogLine> ItemCopy(int Index) const override;
    void Clear() override;
    PLogLine AddNewLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color) override;
    int Add(RLogLine Value) override;
    int Row2FilteredRow(int Row, TLogVerbLvl Verbosity) const override;
    int Count() const override;
    void ReadFromStream(TVellBuffStream& Stream) override;
    void WriteToStream(TVellBuffStream& Stream) const override;
    void ForEachLine(const std::function<void(const RLogLine&)>& Visit) const override;
    void AppendLevels(int First, std::vector<TLogVerbLvl>& Levels) const override;

private:
    mutable std::shared_mutex FLock;
};
