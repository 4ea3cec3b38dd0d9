#pragma once

#include "log/LogLine.h"
#include "platform/IClock.h"

#include <atomic>
#include <deque>
#include <functional>
#include <vector>

class TVellBuffStream;

// The ordered lines of a log. The container owns its lines; they are never changed once added
// and the only removal is clearing everything. Two kinds exist: one for a log that a single
// thread touches and one that several threads may add to and read at once.
//
// Stored form of a line list (little-endian): the number of lines as a 32-bit integer, then per
// line the message (32-bit byte count and UTF-8), the level ordinal, the indent and the colour
// as 32-bit integers with the bold flag (one byte) between indent and colour, the time as an
// 8-byte date-time, and the reserved 32-bit 0, 32-bit 0 and byte 0: 34 bytes plus the message.
class TAbstractLogLines {
public:
    virtual ~TAbstractLogLines() = default;
    TAbstractLogLines(const TAbstractLogLines&) = delete;
    TAbstractLogLines& operator=(const TAbstractLogLines&) = delete;

    // The line at Index (0-based); outside 0 ... Count - 1 raises EListError.
    virtual PLogLine getItem(int Index) const = 0;
    // Frees every line.
    virtual void Clear() = 0;
    // A new line with the current local time and Indent 0, appended.
    virtual PLogLine AddNewLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color) = 0;
    // Appends Value, moved in; returns its index.
    virtual int Add(RLogLine Value) = 0;
    // The index of the line shown at position Row when only lines of level Verbosity or
    // higher are shown, or -1 when there is none. A linear scan from the first line.
    virtual int Row2FilteredRow(int Row, TLogVerbLvl Verbosity) const = 0;
    virtual int Count() const = 0;
    // Appends the lines stored in Stream after those already held.
    virtual void ReadFromStream(TVellBuffStream& Stream);
    virtual void WriteToStream(TVellBuffStream& Stream) const;
    // Calls Visit for every line in order, as one consistent pass (under the read lock in the
    // multi-threaded container, so Visit must not add to or clear this container).
    virtual void ForEachLine(const std::function<void(const RLogLine&)>& Visit) const;
    // Appends the level of every line from index First on to Levels, as one consistent pass.
    virtual void AppendLevels(int First, std::vector<TLogVerbLvl>& Levels) const;

    // Counts the clears so far: a view that remembers lines by index knows from a changed
    // generation that the lines it remembers are gone, even when as many have been added since.
    quint64 Generation() const { return FGeneration; }

protected:
    explicit TAbstractLogLines(const IClock& Clock) : FClock(Clock) {}

    // The list operations themselves, without any locking.
    PLogLine ItemAt(int Index) const;
    RLogLine NewLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color) const;
    int Append(RLogLine Value);
    PLogLine Last() const { return &FList.back(); }
    void ClearList() {
        FList.clear();
        FLevels.clear();
        ++FGeneration;
    }
    int FilteredRow(int Row, TLogVerbLvl Verbosity) const;
    int ListCount() const { return static_cast<int>(FList.size()); }
    void ReadList(TVellBuffStream& Stream);
    void WriteList(TVellBuffStream& Stream) const;
    void VisitList(const std::function<void(const RLogLine&)>& Visit) const;
    void LevelsOfList(int First, std::vector<TLogVerbLvl>& Levels) const;

private:
    const IClock& FClock;
    // A deque keeps every line where it was made while the list grows, so a line's address
    // stays valid until Clear, and it allocates lines in blocks rather than one by one.
    std::deque<RLogLine> FList;
    // The lines' levels side by side, so that a view reads a million of them in one copy.
    std::vector<TLogVerbLvl> FLevels;
    std::atomic<quint64> FGeneration = 0;
};
