// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CoreRows.h"

#include "app/CoreRow.h"
#include "controls/VellCheckBox.h"
#include "run/ReadingTexts.h"
#include "run/RunSession.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

// The labels are made without a parent because the window places them. Until it does, they belong
// to this object, and the destructor checks for that.
TCoreRows::TCoreRows(QWidget* Parent)
    : QWidget(Parent), FLayout(new QVBoxLayout(this)), FMachineLabel(new QLabel),
      FPowerLabel(new QLabel) {
    constexpr int Margin = 3;
    FLayout->setContentsMargins(Margin, Margin, Margin, Margin);
    // This stretch must stay the last item: AddBox and Draw insert at count() - 1, just above it.
    FLayout->addStretch();
    FMachineLabel->setObjectName("lblMachineLoad");
    FPowerLabel->setObjectName("lblPackagePower");
    FPowerLabel->hide();
}

TCoreRows::~TCoreRows() {
    // The label is the window's to place; if it never was, it is ours.
    if (!FMachineLabel->parent())
        delete FMachineLabel;
    if (!FPowerLabel->parent())
        delete FPowerLabel;
}

// Box and row are appended together, so index i in FBoxes and in FBoxRows means box number i + 1.
// RowOf, SetCurrent and ShowHardware rely on this.
void TCoreRows::AddBox(TVellCheckBox* Box) {
    auto* row = new TCoreRow(Box, this);
    // Above the closing stretch, so the rows stack downwards in order.
    FLayout->insertWidget(FLayout->count() - 1, row);
    FBoxes.push_back(Box);
    FBoxRows.push_back(row);
    Box->installEventFilter(this);
    // The window's handler has told the session already.
    connect(Box, &QCheckBox::toggled, this, [this] {
        // There is no session before Draw, so a box toggled earlier has nothing to show.
        if (FSession)
            Show();
    });
}

// Only watches: the event always goes on to the base class, so the box still gets its focus.
// Losing focus keeps the selection, and coming back to the same box emits nothing.
bool TCoreRows::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::FocusIn)
        return QWidget::eventFilter(Watched, Event);
    for (std::size_t i = 0; i < FBoxes.size(); ++i)
        if (FBoxes[i] == Watched && FSelected != static_cast<int>(i) + 1) {
            // Stored before the signal, so a slot that asks SelectedCore gets the new number.
            FSelected = static_cast<int>(i) + 1;
            emit SelectionChanged(FSelected);
        }
    return QWidget::eventFilter(Watched, Event);
}

// Numbers start at 1, so box 1 is at index 0. Zero, negative and too large numbers give null,
// which the handlers in Follow test for.
TCoreRow* TCoreRows::RowOf(int CoreNo) const {
    if (CoreNo < 1 || CoreNo > static_cast<int>(FBoxRows.size()))
        return nullptr;
    return FBoxRows[static_cast<std::size_t>(CoreNo - 1)];
}

void TCoreRows::Draw(TRunSession& Session) {
    // Set first, as Follow, ShowHardware and Show all read it. Call Draw once, after the boxes are
    // added: it appends to FRowWidgets and makes the connections.
    FSession = &Session;
    // The rows in the monitor's order: the boxes keep theirs, the processors
    // without a box go between them by their system number. Moving layout
    // items leaves the keyboard order of the boxes alone.
    for (TCoreRow* row : FBoxRows)
        FLayout->removeWidget(row);
    for (const RCoreRowView& view : Session.Monitor().Rows()) {
        // Say the monitor lists box 1, a processor without a box, then box 2. FRowWidgets becomes
        // row 1, a new row, row 2, index for index with the monitor's rows, while FBoxRows still
        // holds rows 1 and 2.
        TCoreRow* row = view.CoreNo > 0 ? FBoxRows[static_cast<std::size_t>(view.CoreNo - 1)]
                                        : new TCoreRow(view.Caption, this);
        FLayout->insertWidget(FLayout->count() - 1, row);
        FRowWidgets.push_back(row);
    }
    // The signals bring later changes only, so the present state is drawn once right after.
    Follow();
    ShowHardware();
    Show();
}

void TCoreRows::Follow() {
    const TRunController& engine = FSession->Engine();
    connect(FSession, &TRunSession::Refreshed, this, [this] {
        Show();
        FindRowsInView();
    });
    connect(FSession, &TRunSession::HardwareRead, this, &TCoreRows::ShowHardware);
    // Only ticking forgets the reason. Clearing a box leaves it, so a row stopped at its limit
    // goes on saying why.
    connect(&engine, &TRunController::TickChanged, this, [this](int core, bool ticked) {
        if (TCoreRow* row = RowOf(core); row && ticked)
            row->SetStopReason({});
    });
    connect(&engine, &TRunController::LimitStopped, this, [this](int core, int milliC) {
        if (TCoreRow* row = RowOf(core))
            row->SetStopReason(QStringLiteral("stopped at ") + TemperatureText(milliC));
    });
    connect(&engine, &TRunController::ErrorsChanged, this, [this](int core, quint64 errors) {
        if (TCoreRow* row = RowOf(core))
            row->SetErrors(errors);
    });
    connect(&engine, &TRunController::Crashed, this, [this](int core, quint64 crashes, bool hung) {
        if (TCoreRow* row = RowOf(core))
            row->SetCrashes(crashes, hung);
    });
    connect(&engine, &TRunController::LevelChanged, this, [this](int core, int level) {
        if (TCoreRow* row = RowOf(core))
            row->SetLevel(level);
    });
    connect(&engine, &TRunController::StepChanged, this, &TCoreRows::SetCurrent);
    // Cleared as a user would clear it, so the window's handler stops the test.
    connect(&engine, &TRunController::ClearAsked, this, [this](int core) {
        // RowOf finds only rows made by AddBox, so there is a box to clear.
        if (TCoreRow* row = RowOf(core))
            row->Box()->setChecked(false);
    });
}

// Highlights the rows of these boxes only, the boxes a cycle tests now
// (empty: no cycle).
void TCoreRows::SetCurrent(const QList<int>& CoreNos) {
    // All box rows are told, so those of the previous step lose their highlight; a row whose state
    // stays the same returns at once.
    for (std::size_t i = 0; i < FBoxRows.size(); ++i)
        FBoxRows[i]->SetCurrent(CoreNos.contains(static_cast<int>(i) + 1));
    Show();
}

// Clocks are read for the rows in view (and those under test) only.
void TCoreRows::FindRowsInView() {
    // The region is in this widget's coordinates, and so are the rows' geometries, as the rows are
    // its children. If nothing is visible no row meets it, and the range stays 0 to -1, which is
    // empty.
    const QRect seen = visibleRegion().boundingRect();
    int first = 0;
    int last = -1;
    for (int i = 0; i < static_cast<int>(FRowWidgets.size()); ++i) {
        if (!FRowWidgets[static_cast<std::size_t>(i)]->geometry().intersects(seen))
            continue;
        // The rows run downwards, so the first hit and the last one bound the range: with rows 5
        // to 12 in view the session gets 5 and 12.
        if (last < 0)
            first = i;
        last = i;
    }
    FSession->SetRowsInView(first, last);
}

// Machine checks and throttle counts into their rows, the packages' power under the list.
void TCoreRows::ShowHardware() {
    const THardwareWatch& hardware = FSession->Hardware();
    for (std::size_t i = 0; i < FBoxRows.size(); ++i) {
        const RCoreRowView* view = FSession->Monitor().RowOf(static_cast<int>(i) + 1);
        // A box without a view has no processor id; it gets an empty text and no throttle count,
        // which also clears what the row showed before.
        const int cpu = view ? view->ProcessorId : -1;
        FBoxRows[i]->SetHardware(cpu >= 0 ? hardware.ErrorText(cpu) : QString(),
                                 cpu >= 0 ? hardware.Throttles(cpu) : std::nullopt);
    }
    QStringList power;
    for (const RPackagePower& package : hardware.PowerMonitor().Packages()) {
        // A package without a figure is left out. Package 0 at 141.6 W reads "Package 0: 142 W";
        // one with a negative number goes by its name.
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

void TCoreRows::Show() {
    const TCoreMonitor& monitor = FSession->Monitor();
    const std::vector<RCoreRowView>& views = monitor.Rows();
    // Views and widgets pair by index, and the shorter list ends the loop.
    for (std::size_t i = 0; i < views.size() && i < FRowWidgets.size(); ++i)
        FRowWidgets[i]->SetView(views[i], monitor.HasClock(), monitor.HasTemp());
    if (FMachineLabel->text() != monitor.MachineText())
        FMachineLabel->setText(monitor.MachineText());
}

// The monitor supplies what it knows of each processor; the tick and the enabled state are read
// from the boxes now, so a pick sees clicks made since the last sample. The list is fitted to the
// number of boxes, also when there is no session yet.
std::vector<RPickBox> TCoreRows::CurrentPickBoxes() const {
    std::vector<RPickBox> boxes =
        FSession ? FSession->Monitor().PickBoxes() : std::vector<RPickBox>{};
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
    // Decided for all boxes before the first one changes: each setChecked runs the toggled
    // handlers at once, and a choice made midway would see a half-applied pick.
    const std::vector<bool> wanted = QuickPick(Pick, CurrentPickBoxes());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (FBoxes[i]->isChecked() != wanted[i])
            FBoxes[i]->setChecked(wanted[i]);
}

bool TCoreRows::PickAvailable(TQuickPick Pick) const {
    return QuickPickAvailable(Pick, CurrentPickBoxes());
}

#include "moc_CoreRows.cpp"
