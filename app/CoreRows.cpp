// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreRows.h"

#include "app/CoreRow.h"
#include "controls/VellCheckBox.h"
#include "frame/AppData.h"
#include "run/ReadingTexts.h"
#include "run/RunController.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr qint64 HardwareEveryMs = 1000;

// The kernel log below the root the rows read: the system's own, or a fixture's.
std::string KernelLogBelow(const std::string& Root) {
    return Root == "/" ? "/dev/kmsg" : Root + "/dev/kmsg";
}

std::chrono::nanoseconds Nanoseconds(const QElapsedTimer& Clock) {
    return std::chrono::nanoseconds(Clock.nsecsElapsed());
}

} // namespace

TCoreRows::TCoreRows(QWidget* Parent)
    : QWidget(Parent), FLayout(new QVBoxLayout(this)), FMachineLabel(new QLabel),
      FPowerLabel(new QLabel), FHardware(Root, KernelLogBelow(Root)), FMonitor(Root) {
    constexpr int Margin = 3;
    FLayout->setContentsMargins(Margin, Margin, Margin, Margin);
    FLayout->addStretch();
    FMachineLabel->setObjectName("lblMachineLoad");
    FPowerLabel->setObjectName("lblPackagePower");
    FPowerLabel->hide();
    FClock.start();
    FTimer.setInterval(RefreshMs);
    connect(&FTimer, &QTimer::timeout, this, &TCoreRows::Refresh);
}

TCoreRows::~TCoreRows() {
    // The label is the window's to place; if it never was, it is ours.
    if (!FMachineLabel->parent())
        delete FMachineLabel;
    if (!FPowerLabel->parent())
        delete FPowerLabel;
}

void TCoreRows::AddBox(TVellCheckBox* Box) {
    auto* row = new TCoreRow(Box, this);
    // Above the closing stretch, so the rows stack downwards in order.
    FLayout->insertWidget(FLayout->count() - 1, row);
    FBoxes.push_back(Box);
    FBoxRows.push_back(row);
    const int core = static_cast<int>(FBoxes.size());
    Box->installEventFilter(this);
    connect(Box, &QCheckBox::toggled, this, [this, core](bool ticked) {
        if (ticked) {
            FBoxRows[static_cast<std::size_t>(core - 1)]->SetStopReason({});
            FMonitor.TestStarted(core, FClock.elapsed());
            // The window's handler has told the tests already.
            FMonitor.SetWaiting(core, FTests && FTests->Waiting(core));
        } else
            FMonitor.TestStopped(core);
        if (FStarted)
            Show();
    });
}

bool TCoreRows::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::FocusIn)
        return QWidget::eventFilter(Watched, Event);
    for (std::size_t i = 0; i < FBoxes.size(); ++i)
        if (FBoxes[i] == Watched && FSelected != static_cast<int>(i) + 1) {
            FSelected = static_cast<int>(i) + 1;
            emit SelectionChanged(FSelected);
        }
    return QWidget::eventFilter(Watched, Event);
}

TCoreRow* TCoreRows::RowOf(int CoreNo) const {
    if (CoreNo < 1 || CoreNo > static_cast<int>(FBoxRows.size()))
        return nullptr;
    return FBoxRows[static_cast<std::size_t>(CoreNo - 1)];
}

void TCoreRows::SetCurrent(const QList<int>& CoreNos) {
    for (std::size_t i = 0; i < FBoxRows.size(); ++i) {
        const int core = static_cast<int>(i) + 1;
        FBoxRows[i]->SetCurrent(CoreNos.contains(core));
        FMonitor.SetWaiting(core, FTests && FTests->Waiting(core));
    }
    if (FStarted)
        Show();
}

void TCoreRows::Follow(TRunController& Tests) {
    FTests = &Tests;
    Tests.Reading = [this](int core) {
        const RProcessorInfo* info = FMonitor.ProcessorOf(core);
        return info ? TRunController::RReading{info->ClockKHz, info->TempMilliC}
                    : TRunController::RReading{};
    };
    FMonitor.Extremes = [&Tests](int core) { return Tests.Extremes(core); };
    Tests.MachineChecks = [this](int cpu) { return FHardware.MachineChecks(cpu); };
    Tests.MemoryErrors = [this] { return FHardware.MemoryErrors(); };
    Tests.SetTempLimit(FTempLimit);
    connect(&Tests, &TRunController::RunStarted, this, [this] {
        if (FStarted)
            FHardware.Start(Nanoseconds(FClock));
    });
    connect(&Tests, &TRunController::LimitStopped, this, [this](int core, int milliC) {
        if (TCoreRow* row = RowOf(core))
            row->SetStopReason(QStringLiteral("stopped at ") + TemperatureText(milliC));
    });
    connect(&Tests, &TRunController::ErrorsChanged, this, [this](int core, quint64 errors) {
        if (TCoreRow* row = RowOf(core))
            row->SetErrors(errors);
    });
    connect(&Tests, &TRunController::LevelChanged, this, [this](int core, int level) {
        if (TCoreRow* row = RowOf(core))
            row->SetLevel(level);
    });
    connect(&Tests, &TRunController::StepChanged, this, &TCoreRows::SetCurrent);
    // Cleared as a user would clear it, so the window's handler stops the test.
    connect(&Tests, &TRunController::ClearAsked, this, [this](int core) {
        if (TCoreRow* row = RowOf(core))
            row->Box()->setChecked(false);
    });
}

void TCoreRows::Start(const std::vector<int>& PinRefused) {
    const RMonitorActions actions =
        FMonitor.Start(static_cast<int>(FBoxes.size()), PinRefused, FClock.elapsed());
    // The rows in the monitor's order: the boxes keep theirs, the processors
    // without a box go between them by their system number. Moving layout
    // items leaves the keyboard order of the boxes alone.
    for (TCoreRow* row : FBoxRows)
        FLayout->removeWidget(row);
    for (const RCoreRowView& view : FMonitor.Rows()) {
        TCoreRow* row = view.CoreNo > 0 ? FBoxRows[static_cast<std::size_t>(view.CoreNo - 1)]
                                        : new TCoreRow(view.Caption, this);
        FLayout->insertWidget(FLayout->count() - 1, row);
        FRowWidgets.push_back(row);
    }
    FStarted = true;
    FHardware.Start(Nanoseconds(FClock));
    if (AppData)
        for (const QString& problem : FHardware.Problems())
            AppData->LogWarn(problem);
    Act(actions);
    Show();
    FTimer.start();
}

void TCoreRows::Refresh() {
    if (!FStarted)
        return;
    // Clocks are read for the rows in view (and those under test) only.
    const QRect seen = visibleRegion().boundingRect();
    int first = 0;
    int last = -1;
    for (int i = 0; i < static_cast<int>(FRowWidgets.size()); ++i) {
        if (!FRowWidgets[static_cast<std::size_t>(i)]->geometry().intersects(seen))
            continue;
        if (last < 0)
            first = i;
        last = i;
    }
    FMonitor.SetRowsInView(first, last);
    ShowRates();
    Act(FMonitor.Refresh(FClock.elapsed()));
    Show();
    if (FClock.elapsed() >= FNextHardwareMs)
        WatchHardware();
    emit Refreshed();
}

void TCoreRows::WatchHardware() {
    if (!FStarted)
        return;
    FNextHardwareMs = FClock.elapsed() + HardwareEveryMs;
    const QStringList lines = FHardware.Poll(Nanoseconds(FClock));
    if (AppData)
        for (const QString& line : lines)
            AppData->LogError(line);
    ShowHardware();
}

void TCoreRows::SetTempLimit(std::optional<int> Celsius) {
    FTempLimit = Celsius;
    if (FTests)
        FTests->SetTempLimit(Celsius);
}

void TCoreRows::ShowHardware() {
    for (std::size_t i = 0; i < FBoxRows.size(); ++i) {
        const RCoreRowView* view = FMonitor.RowOf(static_cast<int>(i) + 1);
        const int cpu = view ? view->ProcessorId : -1;
        FBoxRows[i]->SetHardware(cpu >= 0 ? FHardware.ErrorText(cpu) : QString(),
                                 cpu >= 0 ? FHardware.Throttles(cpu) : std::nullopt);
    }
    QStringList power;
    for (const RPackagePower& package : FHardware.PowerMonitor().Packages()) {
        if (!package.Watts)
            continue;
        const QString name = package.Package >= 0
                                 ? QStringLiteral("Package %1").arg(package.Package)
                                 : QString::fromStdString(package.Name);
        power << QStringLiteral("%1: %2 W").arg(name).arg(qRound(*package.Watts));
    }
    const QString text = power.join(QStringLiteral(", "));
    if (FPowerLabel->text() != text)
        FPowerLabel->setText(text);
    FPowerLabel->setVisible(!text.isEmpty());
}

void TCoreRows::ShowRates() {
    if (!FTests)
        return;
    for (int core = 1; core <= FTests->CoreCount(); ++core) {
        const TCoreTest* test = FTests->TestOf(core);
        const TWorkload workload = test ? test->Workload() : TWorkload::wlSpin;
        const QString rate = test ? RateText(workload, FTests->Counts(core, workload)) : QString();
        FMonitor.SetRate(core, rate.isEmpty() ? rate : rate + ", " + WorkloadCaption(workload));
    }
}

void TCoreRows::Act(const RMonitorActions& Actions) {
    for (const QString& warning : Actions.Warnings)
        if (AppData)
            AppData->LogWarn(warning);
    // Cleared as a user would clear it: the window's handler suspends the worker.
    for (const int core : Actions.StopCores)
        FBoxes[static_cast<std::size_t>(core - 1)]->setChecked(false);
    for (const auto& [core, cpu] : Actions.RepinCores) {
        const QString refusal = FMonitor.PinOutcome(core, Repin && Repin(core, cpu));
        if (!refusal.isEmpty() && AppData)
            AppData->LogWarn(refusal);
    }
}

void TCoreRows::Show() {
    const std::vector<RCoreRowView>& views = FMonitor.Rows();
    for (std::size_t i = 0; i < views.size() && i < FRowWidgets.size(); ++i)
        FRowWidgets[i]->SetView(views[i], FMonitor.HasClock(), FMonitor.HasTemp());
    if (FMachineLabel->text() != FMonitor.MachineText())
        FMachineLabel->setText(FMonitor.MachineText());
}

std::vector<RPickBox> TCoreRows::CurrentPickBoxes() const {
    std::vector<RPickBox> boxes = FMonitor.PickBoxes();
    boxes.resize(FBoxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i].Ticked = FBoxes[i]->isChecked();
        boxes[i].Usable = boxes[i].Usable && FBoxes[i]->isEnabled();
    }
    return boxes;
}

void TCoreRows::ApplyPick(TQuickPick Pick) {
    if (!PickAvailable(Pick))
        return;
    const std::vector<bool> wanted = QuickPick(Pick, CurrentPickBoxes());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (FBoxes[i]->isChecked() != wanted[i])
            FBoxes[i]->setChecked(wanted[i]);
}

bool TCoreRows::PickAvailable(TQuickPick Pick) const {
    return QuickPickAvailable(Pick, CurrentPickBoxes());
}

#include "moc_CoreRows.cpp"
