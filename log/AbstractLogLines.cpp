#include "log/AbstractLogLines.h"

#include "log/EListError.h"
#include "streams/VellBuffStream.h"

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

PLogLine TAbstractLogLines::ItemAt(int Index) const {
    if (Index < 0 || Index >= ListCount())
        throw EListError(Index, ListCount());
    return &FList[static_cast<size_t>(Index)];
}

RLogLine TAbstractLogLines::NewLine(const QString& Msg, TLogVerbLvl Level, bool Bold,
                                    qint32 Color) const {
    return RLogLine{Msg, Level, 0, Bold, Color, FClock.Now()};
}

int TAbstractLogLines::Append(RLogLine Value) {
    FList.push_back(std::move(Value));
    try {
        FLevels.push_back(FList.back().Level);
    } catch (...) {
        FList.pop_back(); // the two lists stay in step
        throw;
    }
    return ListCount() - 1;
}

int TAbstractLogLines::FilteredRow(int Row, TLogVerbLvl Verbosity) const {
    int Result = -1;
    int Filtered = -1;
    for (int I = 0; I < ListCount(); ++I) {
        if (FList[static_cast<size_t>(I)].Level >= Verbosity) {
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
    for (const RLogLine& Line : FList) {
        Stream.WriteString(Line.Msg);
        Stream.WriteInteger(Line.Level);
        Stream.WriteInteger(Line.Indent);
        Stream.WriteBoolean(Line.Bold);
        Stream.WriteInteger(Line.Color);
        Stream.WriteDate(Line.Time);
        Stream.WriteInteger(0);
        Stream.WriteInteger(0);
        Stream.WriteBoolean(false);
    }
}

// Lines are appended as they are read, so a failure midway keeps those read before it. Nothing
// is reserved from the stored count: a damaged count runs into the end of the data instead.
void TAbstractLogLines::ReadList(TVellBuffStream& Stream) {
    const qint32 Lines = Stream.ReadInteger();
    for (qint32 I = 0; I < Lines; ++I) {
        RLogLine Line;
        Line.Msg = Stream.ReadString();
        Line.Level = static_cast<TLogVerbLvl>(Stream.ReadInteger() & 0xFF);
        Line.Indent = Stream.ReadInteger();
        Line.Bold = Stream.ReadBoolean();
        Line.Color = Stream.ReadInteger();
        Line.Time = Stream.ReadDate();
        Stream.ReadInteger();
        Stream.ReadInteger();
        Stream.ReadBoolean();
        Append(std::move(Line));
    }
}

void TAbstractLogLines::VisitList(const std::function<void(const RLogLine&)>& Visit) const {
    for (const RLogLine& Line : FList)
        Visit(Line);
}

void TAbstractLogLines::LevelsOfList(int First, std::vector<TLogVerbLvl>& Levels) const {
    if (First < 0 || First >= ListCount())
        return;
    Levels.insert(Levels.end(), FLevels.begin() + First, FLevels.end());
}
