// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"

#include "app/CoreRows.h"
#include "app/GraphsForm.h"
#include "app/Jpeg.h"
#include "app/QuickPicks.h"
#include "app/ReportViewer.h"
#include "app/RunOptionsPanel.h"
#include "app/WindowReport.h"
#include "controls/InternetLabel.h"
#include "controls/VellCheckBox.h"
#include "frame/AppData.h"
#include "frame/StyleManager.h"
#include "run/ReadingTexts.h"
#include "run/RunController.h"
#include "run/RunHistory.h"
#include "run/RunSession.h"
#include "settings/widgets/FormPlacement.h"
#include "stress/Workload.h"
#include "system/MessageBoxes.h"
#include "system/Shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

TMainForm* MainForm = nullptr;

namespace {

constexpr int ClientWidth = 284;
// The width added to the design for the readings beside the processor boxes
// and what the tests found there.
constexpr int ReadingsWidth = 336;
constexpr int ClientHeight = 519;
constexpr int LabelHeight = 22;
constexpr int LogoHeight = 83;
constexpr int Margin = 3;
// The gap between the link and the processor group. The buttons beside the
// group keep the design's distances to it, to the right edge, and between
// them; the lower two keep theirs to the group's bottom.
constexpr int Gap = 6;
constexpr int ColumnGap = 26;
constexpr int ButtonWidth = 114;
constexpr int ColumnMargins[] = {88, 28, 20}; // top, right, bottom

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setToolTip(hint);
    button->setMinimumSize(ButtonWidth, 28);
    return button;
}

// What a user wants to find in the log later.
void LogInfo(const QString& Msg) {
    if (AppData)
        AppData->LogInfo(Msg);
}

void LogWarn(const QString& Msg) {
    if (AppData)
        AppData->LogWarn(Msg);
}

QImage LoadLogo() {
    QFile file(":/logo.jpg");
    return file.open(QIODevice::ReadOnly) ? DecodeJpeg(file.readAll()) : QImage();
}

// "Core k (cpuN)" for a processor with a box, as every other text names it; the system's
// number alone for one without.
QString ProcessorName(const std::vector<int>& Cpus, int Cpu) {
    const auto at = std::find(Cpus.begin(), Cpus.end(), Cpu);
    if (at == Cpus.end())
        return QStringLiteral("cpu%1").arg(Cpu);
    return CoreName(static_cast<int>(at - Cpus.begin()) + 1, Cpu);
}

} // namespace

TMainForm::TMainForm(QWidget* Parent) : TForm(Parent) {
    setObjectName("MainForm");
    setWindowTitle("Pyrolane");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont("Segoe UI", 9));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    ScreenSnap = true;
    SetAlphaBlend(true, 245);
    move(835, 204);
    CreateControls();
    LayOut();
    // The options below take what they need; the rest keeps the design's size.
    resize(ClientWidth + ReadingsWidth, ClientHeight + pnlRunOptions->sizeHint().height());
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::CreateControls() {
    lblHomePage = new TInternetLabel(this);
    lblHomePage->setText("Similar tools");
    lblHomePage->setAlignment(Qt::AlignCenter);
    QFont linkFont("MS Sans Serif", 8);
    linkFont.setUnderline(true);
    lblHomePage->setFont(linkFont);
    lblHomePage->SetLinkHint(true);

    grpCores = new QGroupBox("Stress core:", this);
    grpCores->setToolTip(
        "Check a box to test its coresponding core. Uncheck to stop the test for that core.");
    FScroller = new QScrollArea(grpCores);
    FScroller->setFrameShape(QFrame::NoFrame);
    FScroller->setFocusPolicy(Qt::NoFocus);
    FScroller->setWidgetResizable(true);
    FScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FRows = new TCoreRows(FScroller);
    FScroller->setWidget(FRows);
    // The rows scroll only up and down: the list is never narrower than a row.
    FRows->installEventFilter(this);
    auto* groupLayout = new QVBoxLayout(grpCores);
    groupLayout->addWidget(FScroller);
    groupLayout->addWidget(FRows->MachineLabel());
    groupLayout->addWidget(FRows->PowerLabel());
    FPicks = new TQuickPicks(grpCores, FRows);

    btnStartAll = MakeButton(this, "Test all", QString());
    btnStopAll = MakeButton(this, "Stop all tests", QString());
    btnNew = MakeButton(this, "New instance", "Start an instance of itself");
    btnTaskMgr = MakeButton(this, "Task Manager", "Run Task Manager");
    btnLog = MakeButton(this, "Log", "Show the log");
    btnGraphs = MakeButton(this, "Graphs", "Show the readings over time");
    btnSaveReport = MakeButton(this, "Save report\u2026",
                               "Save the last run's report as one web page to mail or print");
    btnSaveReport->setAccessibleName("Save report");
    btnSaveReport->setEnabled(false);
    btnOpenReport = MakeButton(this, "Open report\u2026",
                               "Show the summary, log and graphs of a report of pyrolane-run");
    btnOpenReport->setAccessibleName("Open report");
    chkStartAtLogOn = new QCheckBox("Start at log-on", this);
    chkStartAtLogOn->setToolTip("Start this program when you log on to the desktop");
    connect(btnStartAll, &QPushButton::clicked, this, &TMainForm::btnStartAllClick);
    connect(btnStopAll, &QPushButton::clicked, this, &TMainForm::btnStopAllClick);
    connect(btnNew, &QPushButton::clicked, this, &TMainForm::btnNewClick);
    connect(btnTaskMgr, &QPushButton::clicked, this, &TMainForm::btnTaskMgrClick);
    connect(btnLog, &QPushButton::clicked, this, &TMainForm::btnLogClick);
    connect(btnGraphs, &QPushButton::clicked, this, &TMainForm::btnGraphsClick);
    connect(btnSaveReport, &QPushButton::clicked, this, &TMainForm::btnSaveReportClick);
    connect(btnOpenReport, &QPushButton::clicked, this, &TMainForm::btnOpenReportClick);

    edtMask = new QLineEdit("1", this);
    lblMask = new QLabel("Core(s) to test", this);
    lblMask->setBuddy(edtMask);
    edtMask->setVisible(false);
    lblMask->setVisible(false);

    Logo = new QLabel(this);
    Logo->setPixmap(QPixmap::fromImage(LoadLogo()));
    Logo->setScaledContents(true);
    Logo->setAlignment(Qt::AlignCenter);
    // Built against one Qt, the program runs with that one or any later Qt 6.
    Logo->setToolTip(
        QString("OS supported: Linux, with Qt %1 or a later Qt 6").arg(QT_VERSION_STR));

    pnlRunOptions = new TRunOptionsPanel(this);
}

void TMainForm::SetTabOrder() {
    std::vector<QWidget*> order;
    for (TVellCheckBox* box : CoreBoxes())
        order.push_back(box);
    order.insert(order.end(),
                 {btnStartAll, btnStopAll, btnLog, btnGraphs, btnSaveReport, btnOpenReport,
                  chkStartAtLogOn, btnNew, edtMask, btnTaskMgr, lblHomePage});
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// The link on top; the processor group, which takes every added pixel, with
// the buttons beside it; the test options and the logo below.
void TMainForm::LayOut() {
    lblHomePage->setMinimumHeight(LabelHeight);
    Logo->setFixedHeight(LogoHeight);
    chkStartAtLogOn->setMinimumHeight(22);
    btnNew->setMinimumHeight(31);
    btnTaskMgr->setMinimumHeight(31);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->setContentsMargins(0, ColumnMargins[0], ColumnMargins[1], ColumnMargins[2]);
    column->addWidget(lblMask);
    column->addWidget(edtMask);
    column->addWidget(btnStartAll);
    column->addWidget(btnStopAll);
    column->addSpacing(15);
    column->addWidget(btnLog);
    column->addWidget(btnGraphs);
    column->addWidget(btnSaveReport);
    column->addWidget(btnOpenReport);
    column->addWidget(chkStartAtLogOn);
    column->addStretch(1);
    column->addWidget(btnNew);
    column->addWidget(btnTaskMgr);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(ColumnGap);
    middle->addWidget(grpCores, 1);
    middle->addLayout(column);

    auto* top = new QVBoxLayout;
    top->setContentsMargins(Margin, Margin, Margin, 0);
    top->setSpacing(Gap);
    top->addWidget(lblHomePage);
    top->addLayout(middle, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(top, 1);
    root->addSpacing(Margin);
    root->addWidget(pnlRunOptions);
    root->addWidget(Logo);
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FRows && Event->type() == QEvent::LayoutRequest)
        FitRows();
    return TForm::eventFilter(Watched, Event);
}

void TMainForm::FitRows() {
    const int width =
        FRows->minimumSizeHint().width() + FScroller->verticalScrollBar()->sizeHint().width();
    if (FScroller->minimumWidth() != width)
        FScroller->setMinimumWidth(width);
}

void TMainForm::LateInit() {
    TStyleManager::TrySetStyle("Amakrits");
    try {
        FCoreCount = CoreCountSource();
    } catch (const std::exception&) {
        MsgBoxWarning("Cannot get CPU count info!");
        FCoreCount = 0;
    }
    LogInfo(TAppData::AppName + TAppData::GetVersionInfoV() + ": " + QString::number(FCoreCount) +
            " logical processors.");
    CreateCoreBoxes();
    SetTabOrder();
    FWorkers.Create(FCoreCount);
    CreateSession();
    show();
    lblHomePage->SetLink(HomePage());
    // Shown as loaded: the application object has already written or removed
    // the entry for this start, so only a change by the user acts.
    chkStartAtLogOn->setChecked(AppData && AppData->AutoStartUp);
    connect(chkStartAtLogOn, &QCheckBox::toggled, this, &TMainForm::chkStartAtLogOnClick);
}

// The session of the whole window: its history covers the readings between
// runs too, in memory bounded however long the window stays open.
void TMainForm::CreateSession() {
    TRunSession::RSetup setup;
    setup.Root = SystemRoot;
    setup.Cpus = FCoreCount > 0 ? TRunSession::BoxCpus(FCoreCount) : std::vector<int>{};
    setup.Log = AppData ? AppData->RamLog.get() : nullptr;
    setup.Spin = &FWorkers;
    setup.PinRefused = FWorkers.PinRefused();
    setup.Clock = SessionClock;
    setup.WorkerProgram = WorkerProgram;
    const std::optional<RFaultInjection> inject = FaultInjectionFromEnvironment();
    if (!inject)
        LogWarn("PYROLANE_INJECT_FAULT is not processor:every; no fault is injected.");
    else if (inject->Every > 0)
        LogInfo(QString("Testing the checks: one result in %1 on %2 is made wrong.")
                    .arg(inject->Every)
                    .arg(ProcessorName(setup.Cpus, inject->Cpu)));
    setup.Inject = inject.value_or(RFaultInjection{});
    FSession = std::make_unique<TRunSession>(setup);
    FSession->Start();
    FRows->Draw(*FSession);
    connect(FSession.get(), &TRunSession::Refreshed, this, [this] {
        if (FGraphs && FGraphs->isVisible())
            FGraphs->Update();
    });
    pnlRunOptions->Restore();
    pnlRunOptions->SetSeed(Seed);
    pnlRunOptions->Drive(*FSession, *FRows);
    FReport = new TWindowReport(*FSession, this);
    connect(FReport, &TWindowReport::Noted, this, [this](const QString& Summary) {
        btnSaveReport->setEnabled(true);
        // A run the user ended by clearing its boxes is summed up in the log
        // only; the summary box of the others waits for the engine's poll to end.
        if (FReport->Report().Result().End != TRunEnd::reCleared)
            QTimer::singleShot(0, this, [Summary] { TRunOptionsPanel::ShowSummary(Summary); });
    });
}

TRunController* TMainForm::Tests() const {
    return FSession ? &FSession->Engine() : nullptr;
}

const TRunHistory& TMainForm::History() const {
    return *FSession->History();
}

void TMainForm::CreateCoreBoxes() {
    for (int i = 1; i <= FCoreCount; ++i) {
        auto* box = new TVellCheckBox(FRows);
        box->SetCaption("Core " + QString::number(i));
        box->Tag = i;
        connect(box, &QCheckBox::toggled, this, [this, box] { ActivateCore(box); });
        FRows->AddBox(box);
    }
}

std::vector<TVellCheckBox*> TMainForm::CoreBoxes() const {
    return FRows->Boxes();
}

void TMainForm::ActivateCore(QObject* Sender) {
    auto* box = qobject_cast<TVellCheckBox*>(Sender);
    if (!box)
        return;
    edtMask->setText(BuildMask());
    RunThread(static_cast<quint16>(box->Tag), box->isChecked());
}

QString TMainForm::BuildMask() const {
    QString mask;
    for (const TVellCheckBox* box : CoreBoxes())
        mask.prepend(box->isChecked() ? '1' : '0');
    return mask;
}

void TMainForm::RunThread(quint16 CoreID, bool Run) {
    if (CoreID == 0 || CoreID > FCoreCount) {
        MsgBoxError("Wrong CPU core!");
        return;
    }
    FSession->Tick(CoreID, Run);
}

void TMainForm::btnStartAllClick() {
    LogInfo("Test all.");
    try {
        // A greyed box stands for a processor this program may not use.
        for (TVellCheckBox* box : CoreBoxes())
            if (box->isEnabled() && box->Tag <= (CoreCountSource()))
                box->setChecked(true);
    } catch (const std::exception&) {
        // No error may leave a slot; the same warning as at start-up.
        MsgBoxWarning("Cannot get CPU count info!");
    }
}

void TMainForm::btnStopAllClick() {
    LogInfo("Stop all tests.");
    for (TVellCheckBox* box : CoreBoxes())
        box->setChecked(false);
}

void TMainForm::btnNewClick() {
    ExecuteShell(QCoreApplication::applicationFilePath(), QString(), true, SW_SHOWNORMAL);
}

void TMainForm::btnLogClick() {
    AppData->PopUpLogWindow();
}

// Opens with the ticked boxes' lines; the list picks others.
void TMainForm::btnGraphsClick() {
    if (!FGraphs) {
        QStringList names;
        std::vector<int> cores;
        const RProcessorSnapshot& snapshot = FSession->Monitor().Snapshot();
        for (int core = 1; core <= FCoreCount; ++core) {
            names << "Core " + QString::number(core);
            const RProcessorInfo* info = snapshot.Find(FSession->Engine().CpuOf(core));
            cores.push_back(info ? info->FirstThread() : -1);
        }
        FGraphs = new TGraphsForm(FSession->History(), names, cores, this);
    }
    std::vector<int> ticked;
    for (const TVellCheckBox* box : CoreBoxes())
        if (box->isChecked())
            ticked.push_back(box->Tag);
    FGraphs->ShowCores(ticked);
    FGraphs->show();
    FGraphs->raise();
}

void TMainForm::btnSaveReportClick() {
    FReport->Save();
}

void TMainForm::btnOpenReportClick() {
    TReportViewer::Open(this);
}

// The setting is saved with the others at closing; the entry changes at once.
void TMainForm::chkStartAtLogOnClick() {
    if (!AppData)
        return;
    const bool on = chkStartAtLogOn->isChecked();
    AppData->AutoStartUp = on;
    if (!TAppData::RunFileAtWinStartUp(QCoreApplication::applicationFilePath(), on))
        MsgBoxWarning(on ? "Cannot add the entry that starts this program at log-on."
                         : "Cannot remove the entry that starts this program at log-on.");
}

void TMainForm::btnTaskMgrClick() {
    ExecuteShell(GetTaskManagerPath(), GetTaskManagerParams(), true, SW_SHOWNORMAL);
}

void TMainForm::CloseUnattended() {
    FUnattended = true;
    close();
}

bool TMainForm::FormCloseQuery() {
    setWindowTitle("Stopping tests...");
    // The log window goes with the main window, so nothing keeps the
    // message loop from ending.
    if (AppData && AppData->LogWindow())
        AppData->LogWindow()->close();
    return true;
}

void TMainForm::FormDestroy() {
    if (FSession)
        FSession->Engine().Shutdown();
    FWorkers.Shutdown();
    LogInfo("Closing: every test stopped.");
    SaveFormState(this, flPosOnly);
    pnlRunOptions->Save();
    if (!FUnattended && RandomDraw() == 1)
        OpenURL(HomePage());
}

#include "moc_MainForm.cpp"
