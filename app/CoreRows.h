// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CoreMonitor.h"
#include "app/QuickPick.h"
#include "run/HardwareWatch.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;
class TCoreRow;
class TRunController;
class TVellCheckBox;

// The face of the processor monitor in the main window: the rows of the
// processor group (each box with its readings, and the processors without a
// box), the whole machine's load, and a refresh twice a second. It owns no
// worker: boxes are ticked and cleared only through the boxes themselves, so
// every worker starts and stops through the window's own click path.
class TCoreRows final : public QWidget {
    Q_OBJECT

public:
    // Where the monitor reads the system's files; tests put a fixture here.
    static inline std::string Root = "/";
    static constexpr int RefreshMs = 500;

    explicit TCoreRows(QWidget* Parent = nullptr);
    ~TCoreRows() override;

    // Puts the next processor box in a row of its own, below the others.
    void AddBox(TVellCheckBox* Box);
    // The boxes in the order they were added.
    const std::vector<TVellCheckBox*>& Boxes() const { return FBoxes; }

    // Reads the system once, adds the rows of processors without a box, warns
    // of the boxes whose worker could not be pinned and starts the refresh.
    void Start(const std::vector<int>& PinRefused);
    // One refresh now (the timer calls it).
    void Refresh();
    // Reads what the hardware reports now (the refresh does, once a second):
    // machine checks into the log and their rows, throttle counts into the
    // rows, the packages' power under the list. A run of the followed tests
    // starts the counts afresh.
    void WatchHardware();
    // The followed tests stop a box whose processor gets hotter than Celsius
    // while its test runs; its row says why. None: no limit.
    void SetTempLimit(std::optional<int> Celsius);

    // Ticks and clears boxes as the pick wants, box by box, as a user would.
    void ApplyPick(TQuickPick Pick);
    bool PickAvailable(TQuickPick Pick) const;

    // The row of box CoreNo, or null.
    TCoreRow* RowOf(int CoreNo) const;
    // Highlights the rows of these boxes only, the boxes a cycle tests now
    // (empty: no cycle); the rows of the boxes the followed tests keep
    // waiting for their turn say so.
    void SetCurrent(const QList<int>& CoreNos);
    // The rows show what the tests of Tests find (errors, levels, the core a
    // cycle tests, a stop at the temperature limit, the extremes each test
    // saw), clear the boxes it asks to clear, and give it the processors'
    // readings and what the hardware reported.
    void Follow(TRunController& Tests);
    // The box that last had the keyboard focus (0: none yet): the selected row.
    int SelectedCore() const { return FSelected; }

signals:
    void SelectionChanged(int CoreNo);
    // A refresh read the system and showed its readings.
    void Refreshed();

public:
    // The whole machine's load, for the window to place.
    QLabel* MachineLabel() const { return FMachineLabel; }
    // The packages' power ("Package 0: 142 W"), for the window to place;
    // hidden while no power is known.
    QLabel* PowerLabel() const { return FPowerLabel; }
    const THardwareWatch& Hardware() const { return FHardware; }
    const TCoreMonitor& Monitor() const { return FMonitor; }
    const std::vector<TCoreRow*>& RowWidgets() const { return FRowWidgets; }

    // Pins the worker of box CoreNo to processor Cpu again; true when the
    // system took it.
    std::function<bool(int CoreNo, int Cpu)> Repin;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Act(const RMonitorActions& Actions);
    void ShowHardware();
    void ShowRates();
    void Show();
    std::vector<RPickBox> CurrentPickBoxes() const;

    QVBoxLayout* FLayout = nullptr;
    QLabel* FMachineLabel = nullptr;
    QLabel* FPowerLabel = nullptr;
    THardwareWatch FHardware;
    qint64 FNextHardwareMs = 0;
    std::optional<int> FTempLimit;
    std::vector<TVellCheckBox*> FBoxes;
    std::vector<TCoreRow*> FBoxRows;    // by box
    std::vector<TCoreRow*> FRowWidgets; // in the monitor's row order, after Start
    TCoreMonitor FMonitor;
    QTimer FTimer;
    QElapsedTimer FClock;
    bool FStarted = false;
    TRunController* FTests = nullptr; // followed, if at all
    int FSelected = 0;
};
