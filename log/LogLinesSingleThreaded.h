// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/AbstractLogLines.h"
#include "platform/SystemClock.h"

// The lines of a log that only one thread touches; no locking at all.
class TLogLinesSingleThreaded final : public TAbstractLogLines {
public:
    explicit TLogLinesSingleThreaded(const IClock& Clock = SystemClock::Instance())
        : TAbstractLogLines(Clock) {}

    PLogLine getItem(int Index) const override { return ItemAt(Index); }
    void Clear() override { ClearList(); }
    PLogLine AddNewLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color) override;
    int Add(RLogLine Value) override { return Append(Value); }
    int Row2FilteredRow(int Row, TLogVerbLvl Verbosity) const override {
        return FilteredRow(Row, Verbosity);
    }
    int Count() const override { return ListCount(); }
};
