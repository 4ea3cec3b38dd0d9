// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/AppInstance.h"
#include "frame/AppLog.h"
#include "frame/AppLogWindow.h"
#include "frame/AppPaths.h"
#include "frame/AppSettings.h"
#include "frame/AppStartUp.h"
#include "frame/AppVersion.h"
#include "frame/FilePrompts.h"
#include "frame/FormFactory.h"
#include "frame/InstallRecord.h"
#include "frame/ProcessActions.h"

#include <memory>

// The application object: one per process for the process's whole life, reached through the
// global AppData. It owns a part per concern (the log, the application settings, the forms,
// the log window, the single-instance identity, the file prompts), makes them in the order start-up
// needs and saves the settings at the end. The name and folders, the version, the start-up
// state and the installation record belong to the process and have classes of their own.
//
// Almost every member below forwards to one of those: the application object keeps offering
// what the frame documents for it, and its callers need not know which part answers.
class TAppData final {
    // The parts, declared first: the fields below refer into them.
    TAppLog FLog;
    TAppSettings FSettings{FLog};
    TFormFactory FForms{FSettings, FLog};
    TAppLogWindow FLogWindow{FLog, FForms};
    TAppInstance FInstance{FLog, FForms};
    TFilePrompts FPrompts;

public:
    // Builds the one application object. A second construction in the same
    // process fails, also after the first object was destroyed.
    TAppData(const QString& aAppName, const QString& WindowClassName, bool SignalInitEnd,
             bool MultiThreaded);
    ~TAppData();
    TAppData(const TAppData&) = delete;
    TAppData& operator=(const TAppData&) = delete;

    // Form creation (frame/FormFactory.h), kept for the frame's documented interface.
    template <class T>
    void CreateMainForm(T*& Reference, bool MainFormOnTaskbar, bool Show, TFormLoading Loading) {
        FForms.CreateMainForm(Reference, MainFormOnTaskbar, Show, Loading);
    }
    template <class T>
    void CreateForm(T*& Reference, bool Show, TFormLoading Loading, QWidget* Owner, bool Parented,
                    bool CreateBeforeMainForm) {
        FForms.CreateForm(Reference, Show, Loading, Owner, Parented, CreateBeforeMainForm);
    }
    template <class T>
    void CreateFormHidden(T*& Reference, TFormLoading Loading, QWidget* ParentWnd) {
        FForms.CreateFormHidden(Reference, Loading, ParentWnd);
    }
    template <class T>
    void CreateFormModal(T*& Reference, TFormLoading Loading, QWidget* ParentWnd) {
        FForms.CreateFormModal(Reference, Loading, ParentWnd);
    }
    template <class T> void CreateFormModal(TFormLoading Loading, QWidget* ParentWnd) {
        FForms.CreateFormModal<T>(Loading, ParentWnd);
    }

    // Look and start-up state, kept for the frame's documented interface.
    const QFont& Font() const { return FForms.Font(); }
    void SetFont(const QFont& Value) { FForms.SetFont(Value); }
    int HideHint() const { return FSettings.HideHint(); }
    void SetHideHint(int Value) { FSettings.SetHideHint(Value); }
    bool ShowLogOnError() const { return FSettings.ShowOnError(); }
    void SetShowLogOnError(bool Value) { FSettings.SetShowOnError(Value); }
    bool RunningFirstTime() const { return FSettings.RunningFirstTime(); }
    const QString& SingleInstClassName() const { return FInstance.ClassName(); }
    QString LastUsedFolder() const { return FPrompts.LastUsedFolder(); }
    void SetLastUsedFolder(const QString& Value) { FPrompts.SetLastUsedFolder(Value); }
    TForm* MainForm() const { return FForms.MainForm(); }
    static void RaiseIfStillInitializing() { TAppStartUp::RaiseIfStillInitializing(); }
    void MainFormCaption(const QString& Caption) { FForms.MainFormCaption(Caption); }
    static QString GetVersionInfo(bool ShowBuildNo) {
        return TAppVersion::GetVersionInfo(ShowBuildNo);
    }
    static QString GetVersionInfoV() { return TAppVersion::GetVersionInfoV(); }

    // Folders and files (frame/AppPaths.h), kept for the frame's documented interface.
    static QString AppDataFolder(bool ForceDir) { return TAppPaths::AppDataFolder(ForceDir); }
    QString AppDataFolderAllUsers() const { return TAppPaths::AppDataFolderAllUsers(); }
    static QString IniFile() { return TAppPaths::IniFile(); }
    static QString CurFolder() { return TAppPaths::CurFolder(); }
    static QString SysDir() { return TAppPaths::SysDir(); }
    static bool CheckSysDir() { return TAppPaths::CheckSysDir(); }
    static QString AppShortName() { return TAppPaths::AppShortName(); }
    static bool RunningHome() { return TAppPaths::RunningHome(); }

    // The install record (frame/InstallRecord.h), kept for the frame's documented interface.
    void WriteAppDataFolder() { TInstallRecord::WriteAppDataFolder(); }
    void WriteInstalationFolder() { TInstallRecord::WriteInstalationFolder(); }
    static QString ReadAppDataFolder(const QString& UninstalledApp) {
        return TInstallRecord::ReadAppDataFolder(UninstalledApp);
    }
    static QString ReadInstalationFolder(const QString& UninstalledApp) {
        return TInstallRecord::ReadInstalationFolder(UninstalledApp);
    }
    static bool RunFileAtWinStartUp(const QString& FilePath, bool Active) {
        return TInstallRecord::RunFileAtWinStartUp(FilePath, Active);
    }

    // Single instance (frame/AppInstance.h), kept for the frame's documented interface.
    void SetSingleInstanceName(QWidget& Window) { FInstance.SetSingleInstanceName(Window); }
    bool InstanceRunning() const { return FInstance.InstanceRunning(); }
    void ResurectInstance(const QString& CommandLine) const {
        FInstance.ResurectInstance(CommandLine);
    }
    bool ExtractData(RCopyDataMessage& Msg, QString& s) { return FInstance.ExtractData(Msg, s); }

    // Process actions (frame/ProcessActions.h), kept for the frame's documented interface.
    void Restore() { TProcessActions::Restore(FForms.MainForm()); }
    void Restart() { TProcessActions::Restart(); }
    void SelfDelete() { TProcessActions::SelfDelete(); }
    // Says in the log when the desktop offers no way to do it.
    void HideFromTaskbar();
    void SetMaxPriority() { TProcessActions::SetMaxPriority(); }

    // Versions, file prompts, beta-tester marker: kept for the frame's documented interface.
    static quint16 GetVersionInfoMajor() { return TAppVersion::GetVersionInfoMajor(); }
    static quint16 GetVersionInfoMinor() { return TAppVersion::GetVersionInfoMinor(); }
    bool PromptToSaveFile(QString& FileName, const QString& Filter, const QString& DefaultExt,
                          const QString& Title) {
        return FPrompts.PromptToSaveFile(FileName, Filter, DefaultExt, Title);
    }
    bool PromptToLoadFile(QString& FileName, const QString& Filter, const QString& Title) {
        return FPrompts.PromptToLoadFile(FileName, Filter, Title);
    }
    bool PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                           const QString& DefaultExt, const QString& Title,
                           const QString& InitialDir) {
        return FPrompts.PromptForFileName(FileName, SaveDialog, Filter, DefaultExt, Title,
                                          InitialDir);
    }
    static bool BetaTesterMode() { return TAppPaths::BetaTesterMode(); }

    // The logging facade (frame/AppLog.h), kept for the frame's documented interface.
    void LogVerb(const QString& Msg) { FLog.LogVerb(Msg); }
    void LogHint(const QString& Msg) { FLog.LogHint(Msg); }
    void LogInfo(const QString& Msg) { FLog.LogInfo(Msg); }
    void LogImpo(const QString& Msg) { FLog.LogImpo(Msg); }
    void LogWarn(const QString& Msg) { FLog.LogWarn(Msg); }
    void LogError(const QString& Msg) { FLog.LogError(Msg); }
    void LogMsg(const QString& Msg) { FLog.LogMsg(Msg); }
    void LogBold(const QString& Msg) { FLog.LogBold(Msg); }
    void LogEmptyRow() { FLog.LogEmptyRow(); }
    void LogClear() { FLog.LogClear(); }
    void PopUpLogWindow() { FLogWindow.PopUp(); }

    // The log window (frame/AppLogWindow.h): how the program makes one, and the one open.
    using TLogWindowFactory = TAppLogWindow::TFactory;
    void SetLogWindowFactory(TLogWindowFactory Factory) {
        FLogWindow.SetFactory(std::move(Factory));
    }
    TForm* LogWindow() const { return FLogWindow.Window(); }

    // The name and the start-up flag, kept for the frame's documented interface.
    static inline QString& AppName = TAppPaths::AppName;
    static inline bool& Initializing = TAppStartUp::Initializing;

    // The fields, as references into the parts, kept for the frame's documented interface.
    const std::unique_ptr<TRamLog>& RamLog = FLog.RamLog;
    unsigned& CopyDataID = FInstance.CopyDataID;
    QString& UserPath = FSettings.UserPath;
    bool& AutoStartUp = FSettings.AutoStartUp;
    bool& StartMinim = FSettings.StartMinim;
    bool& Minimize2Tray = FSettings.Minimize2Tray;
    THintType& HintType = FSettings.HintType;
    int& Opacity = FSettings.Opacity;

    // The maker and the addresses of its pages.
    QString CompanyName;
    QString CompanyHome, ProductHome, ProductOrder, ProductSupport, ProductWelcome, ProductUninstal;
};

// The one application object, set by the program's entry right after construction.
extern TAppData* AppData;
