// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class TRamLog;

// The application's RAM log and the logging facade over it: each call adds one line at its
// level (see TRamLog); a warning or an error may pop the log window up.
class TAppLog final {
public:
    TAppLog();
    ~TAppLog();
    TAppLog(const TAppLog&) = delete;
    TAppLog& operator=(const TAppLog&) = delete;

    // Creates the RAM log, which saves into the data folder. It is made once.
    void Create(bool ShowOnError, bool MultiThreaded);
    // Whether a warning or an error asks the log's observer to show its window.
    void SetShowOnError(bool Value);

    void LogVerb(const QString& Msg);
    void LogHint(const QString& Msg);
    void LogInfo(const QString& Msg);
    void LogImpo(const QString& Msg);
    void LogWarn(const QString& Msg);
    void LogError(const QString& Msg);
    void LogMsg(const QString& Msg);
    void LogBold(const QString& Msg);
    void LogEmptyRow();
    void LogClear();

    std::unique_ptr<TRamLog> RamLog;
};
