// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/AppData.h"

#include "frame/AppFormStoreHost.h"
#include "frame/Desktop.h"
#include "frame/FilePrompts.h"
#include "frame/HintTiming.h"
#include "frame/ProcessActions.h"
#include "frame/Registry.h"
#include "frame/SingleInstance.h"
#include "log/ILogObserver.h"
#include "log/RamLog.h"
#include "platform/Assert.h"
#include "platform/EIniFileException.h"
#include "platform/EPlatformError.h"
#include "platform/Exception.h"
#include "platform/InstanceTransfer.h"
#include "platform/KnownFolders.h"
#include "platform/VersionRecord.h"
#include "platform/WindowMessages.h"
#include "platform/XdgAutoStart.h"
#include "settings/IniFileEx.h"
#include "settings/widgets/FormPlacement.h"
#include "system/Files.h"
#include "system/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QPointer>
#include <QScopedValueRollback>
#include <QToolTip>

TAppData* AppData = nullptr;

namespace {

constexpr int HintColor = 12632208; // COLORREF 0xC0C090: red 144, green 192, blue 192
constexpr auto DefaultHomePage = "https://pyrolane.example.org/";
const QString SettingsSection = "AppData Settings";
const QString UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const QString FoldersKey = "Software\\Vellworks\\";

QColor FromColorRef(int color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool HasCharIn(const QString& text, const QString& forbidden) {
    for (const QChar c : text)
        if (c.unicode() < 32 || forbidden.contains(c))
            return true;
    return false;
}

// The characters a file name may not hold, on top of the control characters.
const QString FileNameChars = "\"*/:<>?\\|";
// The characters a path may not hold, plus the wildcards.
const QString PathChars = "\"<>|?*";

// The application name must be usable as a folder and file name.
void CheckAppNameForFiles() {
    Assert(!TAppData::AppName.isEmpty(), "AppName is empty!");
    Assert(!HasCharIn(TAppData::AppName, FileNameChars),
           "Invalid chars in AppName: " + TAppData::AppName);
}

// Major and minor version of the running program, 0 when it has no record.
quint32 FileVersionMS() {
    TFixedFileInfo info;
    return ReadFixedFileInfo(QCoreApplication::applicationFilePath(), info) ? info.dwFileVersionMS
                                                                            : 0;
}

// Stands for the log window while none is open: a warning or an error asks it to show the
// window, and it opens one. A window that fails to open cannot ask again from inside.
class TLogWindowOpener final : public ILogObserver {
public:
    explicit TLogWindowOpener(TAppData& Owner) : FOwner(Owner) {}

    void Populate() override {}
    void PopUpWindow() override {
        if (FOpening || TAppData::Initializing)
            return;
        const QScopedValueRollback Guard(FOpening, true);
        FOwner.PopUpLogWindow();
    }

private:
    TAppData& FOwner;
    bool FOpening = false;
};

} // namespace

TAppData::TAppData(const QString& aAppName, const QString& WindowClassName, bool SignalInitEnd,
                   bool MultiThreaded) {
    StoredSignalInitEnd = SignalInitEnd;
    Initializing = true;
    if (Constructed)
        throw Exception("Error! AppData aready constructed!");
    Constructed = true;
    FSingleInstClassName = WindowClassName.isEmpty() ? aAppName : WindowClassName;
    CopyDataID = RegisterWindowMessage("VellCopyDataID");
    ValidateAppName(aAppName);
    AppName = aAppName;
    QCoreApplication::setApplicationName(aAppName);
    ForceDirectories(AppDataFolder(false));
    FRunningFirstTime = !QFileInfo(IniFile()).isFile();
    CreateRamLog(MultiThreaded);
    // The stores reach the application through this host; there is one application object.
    static TAppFormStoreHost storeHost(*this);
    SetFormStoreHost(&storeHost);
    LogVerb(AppName + GetVersionInfoV() + " started.");
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, FromColorRef(HintColor));
    QToolTip::setPalette(hints);
    THintTiming::Install(FHideHint);
    if (FRunningFirstTime)
        SetFirstRunDefaults();
    else
        LoadSettings();
    CompanyName = "Keldrum";
    CompanyHome = ProductHome = ProductOrder = ProductSupport = ProductWelcome = ProductUninstal =
        DefaultHomePage;
}

TAppData::~TAppData() {
    // Nothing opens a log window from here on: the main form is gone.
    FLogWindowFactory = nullptr;
    delete FLogWindow;
    RamLog->UnregisterLogObserver();
    // A settings file that cannot be written must not end the program
    // abnormally on its way out: it is logged like every other save.
    try {
        SaveSettings();
    } catch (const EIniFileException&) {
        LogWarn("Cannot save INI file: " + IniFile());
    }
    SetFormStoreHost(nullptr);
    RamLog.reset();
}

void TAppData::ValidateAppName(const QString& Name) {
    Assert(!HasCharIn(Name, PathChars), "Invalid characters in AppName" + Name);
    Assert(!Name.isEmpty(), "AppName is empty!");
}

void TAppData::CreateRamLog(bool MultiThreaded) {
    Assert(!RamLog, "Log already created!");
    RamLog = std::make_unique<TRamLog>(FShowOnError, nullptr, MultiThreaded);
    RamLog->SetSaveFolder(AppDataFolder(false));
}

void TAppData::SetFirstRunDefaults() {
    AutoStartUp = true;
    StartMinim = false;
    Minimize2Tray = true;
    HintType = htTooltips;
    SetHideHint(4000);
    Opacity = 250;
    UserPath = AppDataFolder(false);
}

void TAppData::CheckMainFormGuards() const {
    Assert(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs), "Assertion failure");
    Assert(!FMainForm, "MainForm already exists!");
    Assert(!FFontSet, "AppData.Font already assigned!");
}

void TAppData::CheckSecondaryFormGuards(bool CreateBeforeMainForm) const {
    if (!CreateBeforeMainForm && !FMainForm)
        throw Exception("Probably you forgot to create the main form with AppData.CreateMainForm!");
}

void TAppData::SetUpMainForm(TForm* Form, bool MainFormOnTaskbar, bool Show, TFormLoading Loading) {
    // Every window of ours is a top-level window with its own taskbar entry, so
    // MainFormOnTaskbar holds by construction.
    Q_UNUSED(MainFormOnTaskbar);
    FMainForm = Form;
    MainFormCaption("Initializing...");
    ApplyFormLook(Form);
    LoadStoredState(Form, Loading);
    // The application font is the main form's own: the user's stored font once
    // it is loaded, so that every form made later takes that one.
    FFont = Form->font();
    if (FRunningFirstTime)
        RegisterFirstRun();
    KeepOnDesktop(Form);
    if (StartMinim)
        Form->showMinimized();
    else if (Show)
        Form->show();
    QCoreApplication::postEvent(Form, new QEvent(static_cast<QEvent::Type>(TForm::MSG_LateInit)));
    if (StoredSignalInitEnd)
        Initializing = false;
    MainFormCaption(QString());
}

void TAppData::SetUpForm(TForm* Form, bool Show, TFormLoading Loading, QWidget* Owner,
                         bool Parented) {
    if (Owner && Parented)
        CenterInParent(Form, Owner);
    else if (Owner)
        Form->setWindowFlag(Qt::Window);
    ApplyFormLook(Form);
    LoadStoredState(Form, Loading);
    if (Show)
        Form->show();
    QCoreApplication::postEvent(Form, new QEvent(static_cast<QEvent::Type>(TForm::MSG_LateInit)));
}

// A stored value the store rejects (a hot key or a colour edited by hand out
// of range) stops its load, but not the form: it opens with the state loaded
// so far, and the warning says why.
void TAppData::LoadStoredState(TForm* Form, TFormLoading Loading) {
    try {
        LoadFormState(Form, Loading);
    } catch (const EPlatformError& Error) {
        LogWarn("Cannot load the state of " + Form->objectName() + ": " + Error.Message());
    }
}

void TAppData::ShowModal(TForm* Form) {
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    // A form may free itself on closing: watch it through a guarded pointer.
    const QPointer<TForm> form(Form);
    while (form && form->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TAppData::ApplyFormLook(TForm* Form) {
    if (Form == FMainForm)
        SetFont(Form->font());
    else if (FFontSet)
        Form->setFont(FFont);
    // Every desktop this runs on is a modern one: the short snap distance.
    Form->SnapBuffer = 4;
    // A stored opacity outside the byte range is brought back into it.
    const int opacity = std::clamp(Opacity, 0, 255);
    Form->SetAlphaBlend(opacity < 255, opacity);
}

void TAppData::SetFont(const QFont& Value) {
    const bool wasSet = FFontSet;
    FFont = Value;
    FFontSet = true;
    if (!wasSet)
        return;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* form = qobject_cast<TForm*>(widget))
            form->setFont(Value);
}

void TAppData::SetHideHint(int Value) {
    FHideHint = Value;
    THintTiming::Install(Value);
}

void TAppData::SetShowLogOnError(bool Value) {
    FShowOnError = Value;
    RamLog->ShowOnError = Value;
}

QString TAppData::LastUsedFolder() const {
    return FLastFolder.isEmpty() ? GetMyDocuments() : FLastFolder;
}

void TAppData::RaiseIfStillInitializing() {
    if (Initializing)
        throw Exception(
            "Application not properly initialized.\r\n\r\nPLEASE REPORT the steps necessary to "
            "reproduce this bug and restart the application.");
}

void TAppData::MainFormCaption(const QString& Caption) {
    QString text = AppName + GetVersionInfoV();
    if (!Caption.isEmpty())
        text += " - " + Caption;
    FMainForm->setWindowTitle(text);
}

QString TAppData::GetVersionInfo(bool ShowBuildNo) {
    TFixedFileInfo info;
    if (!ReadFixedFileInfo(QCoreApplication::applicationFilePath(), info))
        return "0";
    QString text = QString("%1.%2.%3")
                       .arg(info.dwFileVersionMS >> 16)
                       .arg(info.dwFileVersionMS & 0xFFFF)
                       .arg(info.dwFileVersionLS >> 16);
    if (ShowBuildNo)
        text += "." + QString::number(info.dwFileVersionLS & 0xFFFF);
    return text;
}

quint16 TAppData::GetVersionInfoMajor() {
    return static_cast<quint16>(FileVersionMS() >> 16);
}

quint16 TAppData::GetVersionInfoMinor() {
    return static_cast<quint16>(FileVersionMS() & 0xFFFF);
}

QString TAppData::GetVersionInfoV() {
    return " v" + GetVersionInfo(false);
}

QString TAppData::AppDataFolder(bool ForceDir) {
    CheckAppNameForFiles();
    QString folder = Trail(Trail(SettingsFolder()) + AppName);
    if (ForceDir)
        ForceDirectories(folder);
    return folder;
}

QString TAppData::AppDataFolderAllUsers() const {
    CheckAppNameForFiles();
    QString folder = Trail(Trail(AllUsersDataFolder()) + AppName);
    ForceDirectories(folder);
    return folder;
}

QString TAppData::IniFile() {
    return AppDataFolder(false) + AppName + ".ini";
}

QString TAppData::CurFolder() {
    return ExtractPath(QCoreApplication::applicationFilePath(), true);
}

QString TAppData::SysDir() {
    return CurFolder() + "system/";
}

bool TAppData::CheckSysDir() {
    if (DirectoryExists(SysDir()))
        return true;
    MsgBoxError("The program was not properly installed! The \"System\" folder is missing.");
    return false;
}

QString TAppData::AppShortName() {
    return ExtractOnlyName(QCoreApplication::applicationFilePath());
}

bool TAppData::RunningHome() {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return QFileInfo(exe.path() + "/" + exe.completeBaseName() + ".dpr").isFile();
}

void TAppData::LogVerb(const QString& Msg) {
    RamLog->AddVerb(Msg);
}
void TAppData::LogHint(const QString& Msg) {
    RamLog->AddHint(Msg);
}
void TAppData::LogInfo(const QString& Msg) {
    RamLog->AddInfo(Msg);
}
void TAppData::LogImpo(const QString& Msg) {
    RamLog->AddImpo(Msg);
}
void TAppData::LogWarn(const QString& Msg) {
    RamLog->AddWarn(Msg);
}
void TAppData::LogError(const QString& Msg) {
    RamLog->AddError(Msg);
}
void TAppData::LogMsg(const QString& Msg) {
    RamLog->AddMsg(Msg);
}
void TAppData::LogBold(const QString& Msg) {
    RamLog->AddBold(Msg);
}
void TAppData::LogEmptyRow() {
    RamLog->AddEmptyRow();
}
void TAppData::LogClear() {
    RamLog->Clear();
}
void TAppData::PopUpLogWindow() {
    if (!FLogWindow && FLogWindowFactory)
        OpenLogWindow();
    RamLog->PopUpWindow();
}

void TAppData::SetLogWindowFactory(TLogWindowFactory Factory) {
    FLogWindowFactory = std::move(Factory);
    if (!FLogWindowOpener)
        FLogWindowOpener = std::make_unique<TLogWindowOpener>(*this);
    if (!FLogWindowFactory && RamLog->LogObserver() == FLogWindowOpener.get())
        RamLog->UnregisterLogObserver();
    else if (FLogWindowFactory && !FLogWindow)
        WatchForErrors();
}

// The window attaches itself to the log; once it is gone the opener stands in again.
void TAppData::OpenLogWindow() {
    TForm* Window = FLogWindowFactory(FMainForm, *RamLog);
    FLogWindow = Window;
    QObject::connect(Window, &QObject::destroyed, [this] { WatchForErrors(); });
    SetUpForm(Window, false, flPosOnly, FMainForm, false);
}

void TAppData::WatchForErrors() {
    if (FLogWindowFactory && !RamLog->LogObserver())
        RamLog->RegisterLogObserver(FLogWindowOpener.get());
}

void TAppData::LoadSettings() {
    {
        const TIniFileEx ini(SettingsSection, IniFile());
        AutoStartUp = ini.Read("AutoStartUp", false);
        StartMinim = ini.Read("StartMinim", false);
        Minimize2Tray = ini.Read("Minimize2Tray", false);
        SetHideHint(ini.Read("HideHint", qint32{2500}));
        Opacity = ini.Read("Opacity", qint32{250});
        SetShowLogOnError(ini.Read("ShowOnError", true));
        HintType = static_cast<THintType>(ini.Read("HintType", qint32{0}) & 0xFF);
    }
    RunSelfAtWinStartUp(AutoStartUp);
}

void TAppData::SaveSettings() {
    TIniFileEx ini(SettingsSection, IniFile());
    ini.Write("AutoStartUp", AutoStartUp);
    ini.Write("StartMinim", StartMinim);
    ini.Write("Minimize2Tray", Minimize2Tray);
    ini.Write("HideHint", qint32{FHideHint});
    ini.Write("Opacity", qint32{Opacity});
    ini.Write("ShowOnError", FShowOnError);
    ini.Write("HintType", static_cast<qint32>(HintType));
}

void TAppData::RegisterFirstRun() {
    WriteRegistryText(HKEY_CURRENT_USER, UninstallKey + AppName, "DisplayName", AppName, true);
    WriteRegistryText(HKEY_CURRENT_USER, UninstallKey + AppName, "UninstallString",
                      SysDir() + "Uninstall.exe", true);
    AppData->WriteAppDataFolder();
    AppData->WriteInstalationFolder();
}

void TAppData::WriteAppDataFolder() {
    WriteRegistryText(HKEY_CURRENT_USER, FoldersKey + AppName, "App data path",
                      AppDataFolder(false), true);
}

void TAppData::WriteInstalationFolder() {
    WriteRegistryText(HKEY_CURRENT_USER, FoldersKey + AppName, "Install path", CurFolder(), true);
}

QString TAppData::ReadAppDataFolder(const QString& UninstalledApp) {
    return ReadRegistryText(HKEY_CURRENT_USER, FoldersKey + UninstalledApp, "App data path",
                            QString());
}

QString TAppData::ReadInstalationFolder(const QString& UninstalledApp) {
    return ReadRegistryText(HKEY_CURRENT_USER, FoldersKey + UninstalledApp, "Install path",
                            QString());
}

bool TAppData::RunFileAtWinStartUp(const QString& FilePath, bool Active) {
    try {
        TXdgAutoStart autoStart;
        const QString name = ExtractOnlyName(FilePath);
        return Active ? autoStart.Add(name, FilePath) : autoStart.Remove(name);
    } catch (const Failure&) {
        return false;
    }
}

bool TAppData::RunSelfAtWinStartUp(bool Active) {
    return RunFileAtWinStartUp(QCoreApplication::applicationFilePath(), Active);
}

void TAppData::SetSingleInstanceName(QWidget& Window) {
    // A name another live instance holds stays with it: this window is then
    // simply not findable, as the second of two windows of one class would be.
    try {
        TSingleInstance::Listen(Window, FSingleInstClassName);
    } catch (const EPlatformError& e) {
        LogWarn(e.Message());
    }
}

bool TAppData::InstanceRunning() const {
    return TSingleInstance::Running(FSingleInstClassName);
}

void TAppData::ResurectInstance(const QString& CommandLine) const {
    TSingleInstance::Send(FSingleInstClassName, CopyDataID, CommandLine);
}

bool TAppData::ExtractData(RCopyDataMessage& Msg, QString& s) {
    s.clear();
    if (Msg.dwData != CopyDataID)
        return false;
    const bool result = TSingleInstance::Extract(Msg, CopyDataID, s);
    Restore();
    return result;
}

void TAppData::Restore() {
    TProcessActions::Restore(FMainForm);
}

void TAppData::Restart() {
    TProcessActions::Restart();
}

void TAppData::SelfDelete() {
    TProcessActions::SelfDelete();
}

void TAppData::HideFromTaskbar() {
    if (!TProcessActions::HideFromTaskbar(FMainForm))
        LogVerb("This desktop offers no way to leave a window out of the taskbar.");
}

void TAppData::SetMaxPriority() {
    TProcessActions::SetMaxPriority();
}

bool TAppData::PromptToSaveFile(QString& FileName, const QString& Filter, const QString& DefaultExt,
                                const QString& Title) {
    return PromptForFileName(FileName, true, Filter, DefaultExt, Title,
                             TFilePrompts::StartFolder(FileName));
}

bool TAppData::PromptToLoadFile(QString& FileName, const QString& Filter, const QString& Title) {
    return PromptForFileName(FileName, false, Filter, QString(), Title,
                             TFilePrompts::StartFolder(FileName));
}

bool TAppData::PromptForFileName(QString& FileName, bool SaveDialog, const QString& Filter,
                                 const QString& DefaultExt, const QString& Title,
                                 const QString& InitialDir) {
    const QString start = InitialDir.isEmpty() ? AppDataFolder(false) : InitialDir;
    return TFilePrompts::Prompt(FileName, SaveDialog, Filter, DefaultExt, Title, start,
                                FLastFolder);
}

bool TAppData::BetaTesterMode() {
    return QFileInfo::exists(SysDir() + "betatester") ||
           QFileInfo::exists(CurFolder() + "betatester");
}
