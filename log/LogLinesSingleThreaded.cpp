#include "log/LogLinesSingleThreaded.h"

PLogLine TLogLinesSingleThreaded::AddNewLine(const QString& Msg, TLogVerbLvl Level, bool Bold,
                                             qint32 Color) {
    auto Line = NewLine(Msg, Level, Bold, Color);
    const PLogLine Result = Line.get();
    Append(std::move(Line));
    return Result;
}
