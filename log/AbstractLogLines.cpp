#include "log/AbstractLogLines.h"

#include "log/EListError.h"
#include "streams/VellBuffStream.h"

#include <algorithm>

namespace {

// The least a stored line takes: its fields with an empty message.
constexpr qint64 MinStoredLine = 34;

} // namespace

void TAbstractLogLines::ReadFromStream(TVellBuffStream& Stream) {
    ReadList(Stream);
}

void TAbstractLogLines::WriteToStream(TVellBuffStream& Stream) const {
    WriteList(Stream);
}

void TAbstractLogLines::ForEachLine(const std::function<void(const RLogLine&)>& Visit) const {
    VisitList(Visit);
}

PLogLine TAbstractLogLines::ItemAt(int Index) const {
    if (Index < 0 || Index >= ListCount())
        throw EListError(Index, ListCount());
    return FList[static_cast<size_t>(Index)].get();
}

std::unique_ptr<RLogLine> TAbstractLogLines::NewLine(const QString& Msg, TLogVerbLvl Level,
                                                     bool Bold, qint32 Color) const {
    auto Line = std::make_unique<RLogLine>();
    Line->Msg = Msg;
    Line->Level = Level;
    Line->Bold = Bold;
    Line->Color = Color;
    Line->Time = FClock.Now();
    return Line;
}

int TAbstractLogLines::Append(std::unique_ptr<RLogLine> Value) {
    FList.push_back(std::move(Value));
    return ListCount() - 1;
}

int TAbstractLogLines::FilteredRow(int Row, TLogVerbLvl Verbosity) const {
    int Result = -1;
    int Filtered = -1;
    for (int I = 0; I < ListCount(); ++I) {
        if (FList[static_cast<size_t>(I)]->Level >= Verbosity) {
            ++Filtered;
            Result = I;
        }
        if (Filtered == Row)
            return Result;
    }
    if (Filtered < Row)
        Result = -1;
    return Result;
}

void TAbstractLogLines::WriteList(TVellBuffStream& Stream) const {
    Stream.WriteInteger(ListCount());
    for (const auto& Line : FList) {
        Stream.WriteString(Line->Msg);
        Stream.WriteInteger(Line->Level);
        Stream.WriteInteger(Line->Indent);
        Stream.WriteBoolean(Line->Bold);
        Stream.WriteInteger(Line->Color);
        Stream.WriteDate(Line->Time);
        Stream.WriteInteger(0);
        Stream.WriteInteger(0);
        Stream.WriteBoolean(false);
    }
}

// Lines are appended as they are read, so a failure midway keeps those read before it. Room
// is reserved for no more lines than the rest of the stream could hold, whatever the count
// claims.
void TAbstractLogLines::ReadList(TVellBuffStream& Stream) {
    const qint32 Lines = Stream.ReadInteger();
    if (Lines <= 0)
        return;
    const qint64 Fit = std::max<qint64>(0, Stream.Size() - Stream.Position()) / MinStoredLine;
    FList.reserve(FList.size() + static_cast<size_t>(std::min<qint64>(Lines, Fit)));
    for (qint32 I = 0; I < Lines; ++I) {
        auto Line = std::make_unique<RLogLine>();
        Line->Msg = Stream.ReadString();
        Line->Level = static_cast<TLogVerbLvl>(Stream.ReadInteger() & 0xFF);
        Line->Indent = Stream.ReadInteger();
        Line->Bold = Stream.ReadBoolean();
        Line->Color = Stream.ReadInteger();
        Line->Time = Stream.ReadDate();
        Stream.ReadInteger();
        Stream.ReadInteger();
        Stream.ReadBoolean();
        Append(std::move(Line));
    }
}

void TAbstractLogLines::VisitList(const std::function<void(const RLogLine&)>& Visit) const {
    for (const auto& Line : FList)
        Visit(*Line);
}
