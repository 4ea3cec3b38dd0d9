// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogLine.h"
#include "platform/IClock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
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
    // A copy of the line at Index, or none outside 0 ... Count - 1. Unlike getItem it keeps
    // nothing, so a view that reads every line of a big log now and then costs no memory.
    virtual std::optional<RLogLine> ItemCopy(int Index) const;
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
    // multi-threaded container, so Visit must not add to or clear this container). The line
    // Visit gets is made for the call: keep a copy of it, not its address.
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
    std::optional<RLogLine> CopyAt(int Index) const;
    RLogLine NewLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color) const;
    int Append(const RLogLine& Value);
    PLogLine Last() const { return ItemAt(ListCount() - 1); }
    void ClearList();
    int FilteredRow(int Row, TLogVerbLvl Verbosity) const;
    int ListCount() const { return static_cast<int>(FCount); }
    void ReadList(TVellBuffStream& Stream);
    void WriteList(TVellBuffStream& Stream) const;
    void VisitList(const std::function<void(const RLogLine&)>& Visit) const;
    void LevelsOfList(int First, std::vector<TLogVerbLvl>& Levels) const;

private:
    // How a line's text is kept: one byte per character when every character fits in one
    // (ASCII, which is also its own UTF-8, or Latin-1), else its UTF-16 code units.
    enum class TTextKind : quint8 { Ascii, Latin1, Utf16 };
    // A line as it is kept: 32 bytes, its text in the text blocks.
    struct TStoredLine {
        const char* Text;
        TDateTime Time;
        qint32 Length; // in characters
        qint32 Indent;
        qint32 Color;
        TLogVerbLvl Level;
        bool Bold;
        TTextKind Kind;
    };
    // Lines and texts live in blocks. Past the first, small ones, the blocks are 2 MiB and the
    // system may back them with huge pages, so that a million lines cost a few dozen page
    // faults rather than tens of thousands; a short log stays small.
    static constexpr size_t BlockSize = size_t{2} << 20;
    static constexpr size_t FirstBlockSize = size_t{64} << 10;
    static constexpr size_t LinesInFirstBlock = FirstBlockSize / 32;
    static constexpr size_t LinesPerBlock = BlockSize / 32;
    struct TFreeBlock {
        void operator()(char* Block) const;
    };
    using TBlock = std::unique_ptr<char[], TFreeBlock>;
    static TBlock NewBlock(size_t Bytes);

    TStoredLine& LineAt(size_t Index) const {
        if (Index < LinesInFirstBlock)
            return reinterpret_cast<TStoredLine*>(FLineBlocks[0].get())[Index];
        Index -= LinesInFirstBlock;
        return reinterpret_cast<TStoredLine*>(
            FLineBlocks[1 + Index / LinesPerBlock].get())[Index % LinesPerBlock];
    }
    size_t LineRoom() const {
        return FLineBlocks.empty() ? 0
                                   : LinesInFirstBlock + (FLineBlocks.size() - 1) * LinesPerBlock;
    }
    TStoredLine Store(const RLogLine& Line);
    char* TextRoom(size_t Bytes);
    QString TextOf(const TStoredLine& Line) const;
    RLogLine LineOf(const TStoredLine& Line) const;

    const IClock& FClock;
    // Lines are kept compact, their texts packed into large blocks, so that a million lines
    // cost no allocation each and half the memory of one string per line. A block never moves
    // what it holds while the list grows.
    std::vector<TBlock> FLineBlocks;
    size_t FCount = 0;
    std::vector<TBlock> FTextBlocks;
    char* FTextFree = nullptr;
    size_t FTextLeft = 0;
    size_t FNextTextBlock = FirstBlockSize;
    // The lines' levels side by side, so that a view reads a million of them in one copy.
    std::vector<TLogVerbLvl> FLevels;
    // The lines handed out by address (getItem, AddNewLine), made on first request and kept
    // until Clear, so that an address stays valid as before.
    mutable std::mutex FItemsLock;
    mutable std::unordered_map<int, std::unique_ptr<const RLogLine>> FItems;
    std::atomic<quint64> FGeneration = 0;
};
