// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/AbstractLogLines.h"

#include "log/EListError.h"
#include "streams/VellBuffStream.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

// Stores log lines compactly and rebuilds full ones on demand. Append packs the text into shared
// text blocks through Store, puts a fixed-size record into the line blocks and repeats the level
// in FLevels, so that filtering need not touch the records. Reading goes the other way, through
// LineAt and LineOf, and yields lines with their own copy of the text; ItemAt alone keeps what it
// built. ClearList frees the blocks and the kept lines together. WriteList and ReadList must agree
// field by field.
void TAbstractLogLines::ReadFromStream(TVellBuffStream& Stream) {
    ReadList(Stream);
}

void TAbstractLogLines::WriteToStream(TVellBuffStream& Stream) const {
    WriteList(Stream);
}

void TAbstractLogLines::ForEachLine(const std::function<void(const RLogLine&)>& Visit) const {
    VisitList(Visit);
}

void TAbstractLogLines::AppendLevels(int First, std::vector<TLogVerbLvl>& Levels) const {
    LevelsOfList(First, Levels);
}

std::optional<RLogLine> TAbstractLogLines::ItemCopy(int Index) const {
    return CopyAt(Index);
}

// An index out of range gives nothing here, whereas ItemAt throws. The copy outlives ClearList.
std::optional<RLogLine> TAbstractLogLines::CopyAt(int Index) const {
    if (Index < 0 || Index >= ListCount())
        return std::nullopt;
    return LineOf(LineAt(static_cast<size_t>(Index)));
}

// The line is built at the first request and owned by FItems, so asking again gives the same
// pointer. It is valid until ClearList.
PLogLine TAbstractLogLines::ItemAt(int Index) const {
    if (Index < 0 || Index >= ListCount())
        throw EListError(Index, ListCount());
    // Even a lookup can add an entry, so two readers at once would otherwise change FItems
    // together.
    const std::lock_guard Guard(FItemsLock);
    std::unique_ptr<const RLogLine>& Item = FItems[Index];
    if (!Item)
        Item = std::make_unique<const RLogLine>(LineOf(LineAt(static_cast<size_t>(Index))));
    return Item.get();
}

// Only makes the line, with the current time and no indent; Append stores it.
RLogLine TAbstractLogLines::NewLine(const QString& Msg, TLogVerbLvl Level, bool Bold,
                                    qint32 Color) const {
    return RLogLine{Msg, Level, 0, Bold, Color, FClock.Now()};
}

// Returns the index of the new line. Whatever can fail comes before FCount rises, so after an
// exception the list still has its old lines and the next call uses the same slot.
int TAbstractLogLines::Append(const RLogLine& Value) {
    if (FCount == LineRoom())
        FLineBlocks.push_back(NewBlock(FLineBlocks.empty() ? FirstBlockSize : BlockSize));
    if (FLevels.size() == FLevels.capacity()) // nothing may fail once the line is stored
        FLevels.reserve(std::max<size_t>(1024, FLevels.capacity() * 2));
    LineAt(FCount) = Store(Value);
    FLevels.push_back(Value.Level);
    return static_cast<int>(FCount++);
}

void TAbstractLogLines::ClearList() {
    FLineBlocks.clear();
    FCount = 0;
    FLevels.clear();
    FTextBlocks.clear();
    // The free space lay in a block just released. Without this reset the next text would be
    // written into freed memory.
    FTextFree = nullptr;
    FTextLeft = 0;
    FNextTextBlock = FirstBlockSize;
    {
        const std::lock_guard Guard(FItemsLock);
        FItems.clear();
    }
    // Changes with every clear, when earlier indexes and ItemAt pointers become stale.
    ++FGeneration;
}

TAbstractLogLines::TStoredLine TAbstractLogLines::Store(const RLogLine& Line) {
    const qsizetype Length = Line.Msg.size();
    // Or-ing all units shows whether any of them reaches a limit, as both limits are powers of
    // two. "a" and U+00E9 give 0x61 | 0xE9 = 0xE9, which is Latin-1; a single U+20AC makes the
    // whole text UTF-16.
    char16_t Any = 0;
    for (const QChar C : Line.Msg)
        Any |= C.unicode();
    const TTextKind Kind = Any < 0x80    ? TTextKind::Ascii
                           : Any < 0x100 ? TTextKind::Latin1
                                         : TTextKind::Utf16;
    const size_t Bytes = static_cast<size_t>(Length) * (Kind == TTextKind::Utf16 ? 2 : 1);
    char* Text = TextRoom(Bytes);
    if (Kind == TTextKind::Utf16) {
        std::memcpy(Text, Line.Msg.utf16(), Bytes);
    } else {
        const QChar* From = Line.Msg.constData();
        // The cast loses nothing, because every unit is below 0x100 here.
        for (qsizetype I = 0; I < Length; ++I)
            Text[I] = static_cast<char>(From[I].unicode());
    }
    return TStoredLine{Text,        Line.Time,  static_cast<qint32>(Length),
                       Line.Indent, Line.Color, Line.Level,
                       Line.Bold,   Kind};
}

// Memory from posix_memalign must be released with free, not delete.
void TAbstractLogLines::TFreeBlock::operator()(char* Block) const {
    std::free(Block);
}

// A block of exactly BlockSize is aligned to its own size so that a huge page can back it; other
// sizes get ordinary alignment. The memory is not initialised.
TAbstractLogLines::TBlock TAbstractLogLines::NewBlock(size_t Bytes) {
    const bool HugePages = Bytes == BlockSize;
    void* Block = nullptr;
    if (posix_memalign(&Block, HugePages ? BlockSize : alignof(std::max_align_t), Bytes) != 0)
        throw std::bad_alloc();
    if (HugePages)
        madvise(Block, Bytes, MADV_HUGEPAGE); // only a hint: without it, small pages serve
    return TBlock(static_cast<char*>(Block));
}

// Texts are packed into blocks that double in size up to 2 MiB; a longer text gets a block of
// its own. Every text starts at an even address, so that UTF-16 units are aligned.
char* TAbstractLogLines::TextRoom(size_t Bytes) {
    // Rounds up to an even number: 5 becomes 6, 6 stays 6.
    const size_t Room = (Bytes + 1) & ~size_t{1};
    if (Room > FTextLeft) {
        // The block in use keeps its free space, so later short texts go on filling it. The last
        // entry of FTextBlocks is therefore not always the block that FTextFree points into.
        if (Room > FNextTextBlock) {
            FTextBlocks.push_back(NewBlock(Room));
            return FTextBlocks.back().get();
        }
        // Whatever was left of the previous block stays unused.
        const size_t Size = FNextTextBlock;
        FNextTextBlock = std::min(Size * 2, BlockSize);
        FTextBlocks.push_back(NewBlock(Size));
        FTextFree = FTextBlocks.back().get();
        FTextLeft = Size;
    }
    // An empty text takes no room and may get a null pointer, if no shared block exists yet.
    char* Text = FTextFree;
    FTextFree += Room;
    FTextLeft -= Room;
    return Text;
}

QString TAbstractLogLines::TextOf(const TStoredLine& Line) const {
    if (Line.Kind == TTextKind::Utf16)
        return QString(reinterpret_cast<const QChar*>(Line.Text), Line.Length);
    // Serves ASCII as well, which is a subset of Latin-1.
    return QString::fromLatin1(Line.Text, Line.Length);
}

RLogLine TAbstractLogLines::LineOf(const TStoredLine& Line) const {
    return RLogLine{TextOf(Line), Line.Level, Line.Indent, Line.Bold, Line.Color, Line.Time};
}

// Turns a row of the filtered view into an index of the full list by counting the lines at or
// above Verbosity. With levels 1, 3, 2, 3 and Verbosity 3, row 1 is index 3 and row 2 gives -1.
int TAbstractLogLines::FilteredRow(int Row, TLogVerbLvl Verbosity) const {
    int Result = -1;
    int Filtered = -1;
    for (int I = 0; I < ListCount(); ++I) {
        if (FLevels[static_cast<size_t>(I)] >= Verbosity) {
            ++Filtered;
            Result = I;
        }
        if (Filtered == Row)
            return Result;
    }
    // The list ended before the row was reached, and Result still holds the last match.
    if (Filtered < Row)
        Result = -1;
    return Result;
}

void TAbstractLogLines::WriteList(TVellBuffStream& Stream) const {
    Stream.WriteInteger(ListCount());
    for (size_t I = 0; I < FCount; ++I) {
        const TStoredLine& Line = LineAt(I);
        // ASCII is its own UTF-8: the count and the bytes, as WriteString writes them.
        if (Line.Kind == TTextKind::Ascii) {
            // Saves building a QString. Latin-1 text cannot go this way, as its UTF-8 form is
            // longer than Length.
            Stream.WriteCardinal(static_cast<quint32>(Line.Length));
            if (Line.Length > 0)
                Stream.WriteBuffer(Line.Text, Line.Length);
        } else {
            Stream.WriteString(TextOf(Line));
        }
        Stream.WriteInteger(Line.Level);
        Stream.WriteInteger(Line.Indent);
        Stream.WriteBoolean(Line.Bold);
        Stream.WriteInteger(Line.Color);
        Stream.WriteDate(Line.Time);
        // ReadList reads these three fields and drops them; leaving them out would shift every
        // line after the first.
        Stream.WriteInteger(0);
        Stream.WriteInteger(0);
        Stream.WriteBoolean(false);
    }
}

// Lines are appended as they are read, so a failure midway keeps those read before it. Nothing
// is reserved from the stored count: a damaged count runs into the end of the data instead.
void TAbstractLogLines::ReadList(TVellBuffStream& Stream) {
    // Adds to the lines already present; a count of zero or less adds none.
    const qint32 Lines = Stream.ReadInteger();
    for (qint32 I = 0; I < Lines; ++I) {
        RLogLine Line;
        Line.Msg = Stream.ReadString();
        // Keeps the low byte only: 0x102 becomes 2.
        Line.Level = static_cast<TLogVerbLvl>(Stream.ReadInteger() & 0xFF);
        Line.Indent = Stream.ReadInteger();
        Line.Bold = Stream.ReadBoolean();
        Line.Color = Stream.ReadInteger();
        Line.Time = Stream.ReadDate();
        Stream.ReadInteger();
        Stream.ReadInteger();
        Stream.ReadBoolean();
        Append(Line);
    }
}

// Visit gets a temporary line and must copy what it wants to keep.
void TAbstractLogLines::VisitList(const std::function<void(const RLogLine&)>& Visit) const {
    for (size_t I = 0; I < FCount; ++I)
        Visit(LineOf(LineAt(I)));
}

// Lets a caller that holds the first levels fetch just the rest: with 120 lines, First 100 adds
// 20. First equal to the count adds nothing.
void TAbstractLogLines::LevelsOfList(int First, std::vector<TLogVerbLvl>& Levels) const {
    if (First < 0 || First >= ListCount())
        return;
    Levels.insert(Levels.end(), FLevels.begin() + First, FLevels.end());
}
