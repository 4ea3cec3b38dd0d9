// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/RamLog.h"

#include "log/LogLinesMultiThreaded.h"
#include "log/LogLinesSingleThreaded.h"
#include "platform/EPlatformError.h"
#include "streams/VellBuffStream2.h"
#include "system/Files.h"

#include <algorithm>
#include <cmath>

namespace {

std::unique_ptr<TAbstractLogLines> MakeLines(bool MultiThreaded, const IClock& Clock) {
    if (MultiThreaded)
        return std::make_unique<TLogLinesMultiThreaded>(Clock);
    return std::make_unique<TLogLinesSingleThreaded>(Clock);
}

// A logged line never holds a line break: each LF, then each CR, becomes one space.
QString CleanMessage(const QString& Msg) {
    const auto IsBreak = [](QChar C) { return C == u'\n' || C == u'\r'; };
    if (std::none_of(Msg.begin(), Msg.end(), IsBreak))
        return Msg;
    QString Clean = Msg;
    std::replace_if(Clean.begin(), Clean.end(), IsBreak, QChar(u' '));
    return Clean;
}

// Whole seconds between two date-times. The difference is taken to the millisecond first, so
// that 60 s between two stored date-times is not cut to 59 by the rounding of the doubles.
qint64 WholeSecondsBetween(TDateTime A, TDateTime B) {
    return std::llround(std::abs(A - B) * 86400000.0) / 1000;
}

} // namespace

TRamLog::TRamLog(bool aShowOnError, ILogObserver* Observer, bool MultiThreaded, const IClock& Clock)
    : Lines(MakeLines(MultiThreaded, Clock)), ShowOnError(aShowOnError), FClock(Clock),
      FMultiThreaded(MultiThreaded), FLogObserver(Observer), FLastSaveTime(Clock.Now()) {}

void TRamLog::SetSaveFolder(const QString& Folder) {
    const std::lock_guard Guard(FHousekeeping);
    FSaveFolder = Trail(Folder);
}

void TRamLog::NotifyLogObserver() {
    if (ILogObserver* Observer = FLogObserver)
        Observer->Populate();
}

void TRamLog::PopUpWindow() {
    if (ILogObserver* Observer = FLogObserver)
        Observer->PopUpWindow();
}

void TRamLog::NotifyLogObserverAndShow() {
    NotifyLogObserver();
    if (ShowOnError)
        PopUpWindow();
}

void TRamLog::AddDebug(const QString& Msg) {
    AddLine(Msg, lvDebug, false, -1, tnPopulate);
}

void TRamLog::AddVerb(const QString& Msg) {
    AddLine(Msg, lvVerbose, false, -1, tnPopulate);
}

void TRamLog::AddHint(const QString& Msg) {
    AddLine(Msg, lvHints, false, -1, tnPopulate);
}

void TRamLog::AddInfo(const QString& Msg) {
    AddLine(Msg, lvInfos, false, -1, tnPopulate);
}

void TRamLog::AddImpo(const QString& Msg) {
    AddLine(Msg, lvImportant, false, -1, tnPopulate);
}

void TRamLog::AddWarn(const QString& Msg) {
    AddLine(Msg, lvWarnings, false, -1, tnMayShow);
}

void TRamLog::AddError(const QString& Msg) {
    AddLine(Msg, lvErrors, false, -1, tnMayShow);
}

void TRamLog::AddMsg(const QString& Msg) {
    AddMsg(Msg, -1);
}

void TRamLog::AddMsg(const QString& Msg, qint32 Color) {
    AddLine(Msg, lvInfos, false, Color, tnPopulate);
}

void TRamLog::AddBold(const QString& Msg) {
    AddLine(Msg, lvInfos, true, -1, tnPopulate);
}

void TRamLog::AddMsgInt(const QString& Msg, int i) {
    AddMsg(CleanMessage(Msg) + QString::number(i));
}

void TRamLog::AddEmptyRow() {
    AddMsg(QString());
}

// The line is built here, not by AddNewLine, so that one reading of the clock serves both the
// line and the housekeeping. A failed save has added a warning, which may show the window.
void TRamLog::AddLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color,
                      TNotification Notification) {
    const TDateTime Now = FClock.Now();
    Lines->Add(RLogLine{CleanMessage(Msg), Level, 0, Bold, Color, Now});
    if (Housekeeping(Now) || Notification == tnMayShow)
        NotifyLogObserverAndShow();
    else
        NotifyLogObserver();
}

// The overflow save empties the log only once it succeeded. A failed save, of either file, is
// tried again a save interval later: trying on every add would write the whole log each time.
// True when a failure was logged.
bool TRamLog::Housekeeping(TDateTime Now) {
    std::unique_lock Guard(FHousekeeping, std::defer_lock);
    if (FMultiThreaded)
        Guard.lock();
    bool Warned = false;
    const bool MayRetry =
        !FLastFailure || WholeSecondsBetween(Now, *FLastFailure) >= SaveIntervalSeconds;
    if (Lines->Count() > MaxLines && MayRetry) {
        if (SaveHousekeepingFile("LargeLogSave.txt", Now, Warned))
            Lines->Clear();
    }
    if (WholeSecondsBetween(Now, FLastSaveTime) >= SaveIntervalSeconds) {
        SaveHousekeepingFile("PeriodicLogSave.txt", Now, Warned);
        FLastSaveTime = FClock.Now();
    }
    return Warned;
}

// A save that fails must not fail the add (nor whatever the adding code was doing, such as
// closing the program): it becomes a warning in the log itself, once for each cause in a row.
bool TRamLog::SaveHousekeepingFile(const char* Name, TDateTime Now, bool& Warned) {
    if (FSaveFolder.isEmpty())
        return true;
    try {
        SaveToFile(FSaveFolder + QLatin1String(Name));
    } catch (const EPlatformError& Error) {
        FLastFailure = Now;
        const QString Warning = "Cannot save the log: " + Error.Message();
        if (Warning != FLastWarning) {
            FLastWarning = Warning;
            Lines->Add(RLogLine{CleanMessage(Warning), lvWarnings, 0, false, -1, Now});
            Warned = true;
        }
        return false;
    }
    FLastFailure.reset();
    FLastWarning.clear();
    return true;
}

void TRamLog::Clear() {
    Lines->Clear();
    NotifyLogObserver();
}

int TRamLog::Count(bool Filtered, TLogVerbLvl Filter) const {
    if (!Filtered)
        return Lines->Count();
    // The levels alone: a pass over the lines would make each line's text.
    std::vector<TLogVerbLvl> Levels;
    Lines->AppendLevels(0, Levels);
    return static_cast<int>(std::count_if(Levels.begin(), Levels.end(),
                                          [Filter](TLogVerbLvl L) { return L >= Filter; }));
}

QString TRamLog::GetAsText() const {
    QString Text;
    Lines->ForEachLine([&](const RLogLine& Line) {
        Text += Line.Msg;
        Text += QStringLiteral("\r\n");
    });
    Text.chop(2);
    return Text;
}

void TRamLog::SaveAsText(const QString& FullPath) const {
    constexpr int BomWhenAboveAscii = 2;
    StringToFile(FullPath, GetAsText(), true, BomWhenAboveAscii);
}

void TRamLog::SaveToStream(TVellBuffStream2& Stream) const {
    Stream.WriteHeader(Signature, Version);
    Lines->WriteToStream(Stream);
    Stream.WritePaddingDef();
}

bool TRamLog::LoadFromStream(TVellBuffStream2& Stream) {
    if (!Stream.ReadHeader(Signature, Version))
        return false;
    Lines->ReadFromStream(Stream);
    Stream.ReadPaddingDef();
    return true;
}

void TRamLog::SaveToFile(const QString& FullPath) const {
    auto Stream = TVellBuffStream2::CreateReplace(FullPath);
    SaveToStream(Stream);
    Stream.Commit();
}

bool TRamLog::LoadFromFile(const QString& FullPath) {
    bool Loaded = false;
    {
        auto Stream = TVellBuffStream2::CreateRead(FullPath);
        Loaded = LoadFromStream(Stream);
    }
    if (Loaded)
        NotifyLogObserver();
    return Loaded;
}
