// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/AbstractLogLines.h"
#include "log/ILogObserver.h"
#include "platform/SystemClock.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class TVellBuffStream2;

// The application's message log: every message is kept in memory as a log line, one observer
// is told when the lines change (and, for warnings and errors while ShowOnError is set, asked
// to show its window), and the log saves itself now and then into its save folder:
// "PeriodicLogSave.txt" at most once a minute while lines are added, and "LargeLogSave.txt"
// when it grows past MaxLines, after which it starts empty. Both files are in the log's binary
// format despite the extension. Saves replace their file atomically, so a reader never finds a
// half-written log.
//
// Every add runs the same steps: the message is cleaned (each LF, then each CR, becomes a
// space), the line is appended with the current time, the housekeeping saves run, and the
// observer is notified. A failing save never fails the add: the log keeps its lines, gets a
// warning "Cannot save the log: " and the reason (once for a cause that repeats; the warning
// may show the window like any other), and tries again a save interval later.
//
// With a multi-threaded container lines may be added from several threads; the housekeeping
// then runs under a lock of its own, and the observer is called on the adding thread.
class TRamLog final {
public:
    static constexpr int MaxLines = 1000000;
    static constexpr int SaveIntervalSeconds = 60;
    static constexpr char Signature[] = "TRamLog";
    static constexpr quint16 Version = 3;

    TRamLog(bool aShowOnError, ILogObserver* Observer, bool MultiThreaded,
            const IClock& Clock = SystemClock::Instance());
    TRamLog(const TRamLog&) = delete;
    TRamLog& operator=(const TRamLog&) = delete;

    // The folder the housekeeping files go to (the application's data folder). Until one is
    // set no housekeeping file is written; the log is still emptied past MaxLines.
    void SetSaveFolder(const QString& Folder);

    void RegisterLogObserver(ILogObserver* Observer) { FLogObserver = Observer; }
    void UnregisterLogObserver() { FLogObserver = nullptr; }
    ILogObserver* LogObserver() const { return FLogObserver; }
    void NotifyLogObserver();
    void PopUpWindow();
    void NotifyLogObserverAndShow();

    void AddDebug(const QString& Msg);
    void AddVerb(const QString& Msg);
    void AddHint(const QString& Msg);
    void AddInfo(const QString& Msg);
    void AddImpo(const QString& Msg);
    void AddWarn(const QString& Msg);
    void AddError(const QString& Msg);
    void AddMsg(const QString& Msg);
    void AddMsg(const QString& Msg, qint32 Color);
    void AddBold(const QString& Msg);
    // Msg followed directly by i in decimal.
    void AddMsgInt(const QString& Msg, int i);
    void AddEmptyRow();

    // Empties the log and notifies the observer.
    void Clear();
    // All lines, or with Filtered only those of level Filter or higher.
    int Count(bool Filtered, TLogVerbLvl Filter) const;
    // Every message, unfiltered, the lines joined by CR LF.
    QString GetAsText() const;
    // GetAsText into a UTF-8 file, with a byte-order mark only when the text needs one.
    void SaveAsText(const QString& FullPath) const;

    // The header ("TRamLog", version 3), the lines and the padding block.
    void SaveToStream(TVellBuffStream2& Stream) const;
    // False, reading nothing more, for another signature or version; otherwise appends the
    // stored lines to those present and checks the padding block.
    bool LoadFromStream(TVellBuffStream2& Stream);
    void SaveToFile(const QString& FullPath) const;
    // As LoadFromStream, notifying the observer when it returns true. A missing file raises
    // EFOpenError.
    bool LoadFromFile(const QString& FullPath);

    const std::unique_ptr<TAbstractLogLines> Lines;
    std::atomic<bool> ShowOnError;

private:
    // Which notification an add makes: warnings and errors may show the window.
    enum TNotification { tnPopulate, tnMayShow };
    void AddLine(const QString& Msg, TLogVerbLvl Level, bool Bold, qint32 Color,
                 TNotification Notification);
    bool Housekeeping(TDateTime Now);
    bool SaveHousekeepingFile(const char* Name, TDateTime Now, bool& Warned);

    const IClock& FClock;
    const bool FMultiThreaded;
    std::atomic<ILogObserver*> FLogObserver;
    std::mutex FHousekeeping; // taken only by a multi-threaded log
    TDateTime FLastSaveTime;
    QString FSaveFolder;
    // The last failed save, and the warning it gave, until a save succeeds.
    std::optional<TDateTime> FLastFailure;
    QString FLastWarning;
};
