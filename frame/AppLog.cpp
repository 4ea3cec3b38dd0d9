// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppLog.h"

#include "frame/AppPaths.h"
#include "log/RamLog.h"
#include "platform/Assert.h"

// Forwards each logging call to one RAM log object, which does not exist until Create has made it,
// so Create must run before the other methods. The constructor and destructor are defaulted here
// because the header only forward-declares TRamLog, and the unique_ptr needs the full type to
// delete it.
TAppLog::TAppLog() = default;
TAppLog::~TAppLog() = default;

void TAppLog::Create(bool ShowOnError, bool MultiThreaded) {
    Assert(!RamLog, "Log already created!");
    RamLog = std::make_unique<TRamLog>(ShowOnError, nullptr, MultiThreaded);
    // AppDataFolder asserts that AppName is set and valid, so the name must be given before the
    // log is created.
    RamLog->SetSaveFolder(TAppPaths::AppDataFolder(false));
}

void TAppLog::SetShowOnError(bool Value) {
    RamLog->ShowOnError = Value;
}

void TAppLog::LogVerb(const QString& Msg) {
    RamLog->AddVerb(Msg);
}
void TAppLog::LogHint(const QString& Msg) {
    RamLog->AddHint(Msg);
}
void TAppLog::LogInfo(const QString& Msg) {
    RamLog->AddInfo(Msg);
}
void TAppLog::LogImpo(const QString& Msg) {
    RamLog->AddImpo(Msg);
}
void TAppLog::LogWarn(const QString& Msg) {
    RamLog->AddWarn(Msg);
}
void TAppLog::LogError(const QString& Msg) {
    RamLog->AddError(Msg);
}
void TAppLog::LogMsg(const QString& Msg) {
    RamLog->AddMsg(Msg);
}
void TAppLog::LogBold(const QString& Msg) {
    RamLog->AddBold(Msg);
}
void TAppLog::LogEmptyRow() {
    RamLog->AddEmptyRow();
}
void TAppLog::LogClear() {
    RamLog->Clear();
}
