// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/Form.h"
#include "settings/FormLoading.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class ILogObserver;
class TRamLog;
struct RCopyDataMessage;
struct TFixedFileInfo;

// How hints are shown; stored and persisted only.
enum THintType : unsigned char { htOff, htTooltips, htStatBar };

// The application object: one per process for the process's whole life. It
// owns the application's name and the folders and settings file derived from
// it, the RAM log, and the look every form gets; all forms are created through
// it. Reached through the global AppData.
class TAppData final {
public:
    // Builds the one application object. A second construction in the same
    // process fails, also after the first object was destroyed.
    TAppData(const QString& aAppName, const QString& WindowClassName, bool SignalInitEnd,
             bool MultiThreaded);
    ~TAppData();
    TAppData(const TAppData&) = delete;
    TAppData& operator=(const TAppData&) = delete;

    // Creates the main form hidden, gives it the application's look and stored
    // placement, and posts it the late-initialization event.
    template <class T>
    void CreateMainForm(T*& Reference, bool MainFormOnTaskbar, bool Show, TFormLoading Loading) {
        CheckMainFormGuards();
        Reference = new T();
        SetUpMainForm(Reference, MainFormOnTaskbar, Show, Loading);
    }

    // Creates a secondary form (or, with CreateBeforeMainForm, any form that
    // must exist before the main one).
    template <class T>
    void CreateForm(T*& Reference, bool Show, TFormLoading Loading, QWidget* Owner, bool Parented,
                    bool CreateBeforeMainForm) {
        CheckSecondaryFormGuards(CreateBeforeMainForm);
        Reference = new T(Owner);
        SetUpForm(Reference, Show, Loading, Owner, Parented);
    }

    template <class T>
    void CreateFormHidden(T*& Reference, TFormLoading Loading, QWidget* ParentWnd) {
        CreateForm(Reference, false, Loading, ParentWnd, false, false);
    }

    // Shows the new form modally and waits until it closes; the form is not freed here.
    template <class T>
    void CreateFormModal(T*& Reference, TFormLoading Loading, QWidget* ParentWnd) {
        CreateForm(Reference, false, Loading, ParentWnd, false, false);
        ShowModal(Reference);
    }
    template <class T> void CreateFormModal(TFormLoading Loading, QWidget* ParentWnd) {
        T* form = nullptr;
        CreateFormModal(form, Loading, ParentWnd);
    }

    // Look and start-up state.
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value);
    int HideHint() const { return FHideHint; }
    void SetHideHint(int Value);
    bool ShowLogOnError() const { return FShowOnError; }
    void SetShowLogOnError(bool Value);
    bool RunningFirstTime() const { return FRunningFirstTime; }
    const QString& SingleInstClassName() const { return FSingleInstClassName; }
    QString LastUsedFolder() const;
    void SetLastUsedFolder(const QString& Value) { FLastFolder = Value; }
    TForm* MainForm() const { return FMainForm; }
    static void RaiseIfStillInitializing();
    void MainFormCaption(const QString& Caption);
    static QString GetVersionInfo(bool ShowBuildNo);
    static QString GetVersionInfoV();

    // Folders and files; every folder ends in a path delimiter.
    static QString AppDataFolder(bool ForceDir);
    QString AppDataFolderAllUsers() const;
    static QString IniFile();
    static QString CurFolder();
    static QString SysDir();
    static bool CheckSysDir();
    static QString AppShortName();
    static bool RunningHome();

    // The program's folders, recorded in the key store for an uninstaller or
    // a sibling program, and read back for an application of that name.
    void WriteAppDataFolder();
    void WriteInstalationFolder();
    static QString ReadAppDataFolder(const QString& UninstalledApp);
    static QString ReadInstalationFolder(const QString& UninstalledApp);

    // Adds (Active) or removes the log-on start entry of the program at
    // FilePath, named after its file name without extension. False when that
    // cannot be done.
    static bool RunFileAtWinStartUp(const QString& FilePath, bool Active);

    // Single instance: SetSingleInstanceName makes Window (the main form, while
    // it is being made) findable under SingleInstClassName; a later instance
    // asks InstanceRunning and hands its command line over with
    // ResurectInstance; the window passes each TCopyDataEvent's message to
    // ExtractData. See frame/SingleInstance.h.
    void SetSingleInstanceName(QWidget& Window);
    bool InstanceRunning() const;
    void ResurectInstance(const QString& CommandLine) const;
    bool ExtractData(RCopyDataMessage& Msg, QString& s);

    // Process actions; see frame/ProcessActions.h.
    void Restore();
    void Restart();
    void SelfDelete();
    void HideFromTaskbar();
    void SetMaxPriority();

    // Version numbers, file prompts and the beta-tester marker.
    static quint16 GetVersionInfoMajor();
    static quint16 GetVersionInfoMinor();
    bool PromptToSaveFile(QString& FileName, const QString& Filter, const QString& DefaultExt,
                          const QString& Title);
    bool PromptToLoadFile(QString& FileName, const QString& Filter, const QString& Title);
    bool PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                           const QString& DefaultExt, const QString& Title,
                           const QString& InitialDir);
    static bool BetaTesterMode();

    // Logging facade over the RAM log.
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
    // Shows the log window attached to the RAM log, opening one first when none is open.
    void PopUpLogWindow();

    // The log window lives above the frame, so the program says how to make one: a form owned
    // by Owner that shows Log and detaches from it when it is destroyed. Once one is given, a
    // warning or an error opens the window while "show log on error" is on.
    using TLogWindowFactory = std::function<TForm*(QWidget* Owner, TRamLog& Log)>;
    void SetLogWindowFactory(TLogWindowFactory Factory);
    TForm* LogWindow() const { return FLogWindow; }

    // The application name; folders and the settings file derive from it.
    static inline QString AppName;
    // True from the start of construction until CreateMainForm ends.
    static inline bool Initializing = false;

    std::unique_ptr<TRamLog> RamLog;
    unsigned CopyDataID = 0;
    QString CompanyName;
    QString CompanyHome, ProductHome, ProductOrder, ProductSupport, ProductWelcome, ProductUninstal;
    QString UserPath;
    bool AutoStartUp = false;
    bool StartMinim = false;
    bool Minimize2Tray = false;
    THintType HintType = htOff;
    int Opacity = 250;

private:
    void CheckMainFormGuards() const;
    void CheckSecondaryFormGuards(bool CreateBeforeMainForm) const;
    void SetUpMainForm(TForm* Form, bool MainFormOnTaskbar, bool Show, TFormLoading Loading);
    void SetUpForm(TForm* Form, bool Show, TFormLoading Loading, QWidget* Owner, bool Parented);
    void ApplyFormLook(TForm* Form);
    void LoadStoredState(TForm* Form, TFormLoading Loading);
    void ShowModal(TForm* Form);
    static void ValidateAppName(const QString& Name);
    void CreateRamLog(bool MultiThreaded);
    void SetFirstRunDefaults();
    void LoadSettings();
    void SaveSettings();
    void RegisterFirstRun();
    static bool RunSelfAtWinStartUp(bool Active);
    void OpenLogWindow();
    void WatchForErrors();

    static inline bool Constructed = false;
    static inline bool StoredSignalInitEnd = false;

    bool FShowOnError = false;
    QFont FFont;
    bool FFontSet = false;
    QString FLastFolder;
    QString FSingleInstClassName;
    bool FRunningFirstTime = false;
    int FHideHint = 2500;
    TForm* FMainForm = nullptr;
    TLogWindowFactory FLogWindowFactory;
    QPointer<TForm> FLogWindow;
    // Stands for the log window while none is open.
    std::unique_ptr<ILogObserver> FLogWindowOpener;
};

// The one application object, set by the program's entry right after construction.
extern TAppData* AppData;
