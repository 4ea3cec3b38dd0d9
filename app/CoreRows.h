// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/QuickPick.h"

#include <QList>
#include <QWidget>
#include <vector>

class QLabel;
class QVBoxLayout;
class TCoreRow;
class TRunSession;
class TVellCheckBox;

// The face of a run session in the main window: the rows of the processor
// group (each box with its readings, and the processors without a box), the
// whole machine's load and the packages' power. It draws what the session
// samples, watches and finds, and clears the boxes its engine asks to clear;
// it owns no monitor, timer or engine. Boxes are ticked and cleared only
// through the boxes themselves, so every worker starts and stops through the
// window's own click path.
class TCoreRows final : public QWidget {
    Q_OBJECT

public:
    explicit TCoreRows(QWidget* Parent = nullptr);
    ~TCoreRows() override;

    // Puts the next processor box in a row of its own, below the others.
    void AddBox(TVellCheckBox* Box);
    // The boxes in the order they were added.
    const std::vector<TVellCheckBox*>& Boxes() const { return FBoxes; }

    // From now on the rows draw Session, which has started: the rows of the
    // processors without a box go between the boxes by their system number.
    void Draw(TRunSession& Session);

    // Ticks and clears boxes as the pick wants, box by box, as a user would.
    void ApplyPick(TQuickPick Pick);
    bool PickAvailable(TQuickPick Pick) const;

    // The row of box CoreNo, or null.
    TCoreRow* RowOf(int CoreNo) const;
    // The box that last had the keyboard focus (0: none yet): the selected row.
    int SelectedCore() const { return FSelected; }

    // The whole machine's load, for the window to place.
    QLabel* MachineLabel() const { return FMachineLabel; }
    // The packages' power ("Package 0: 142 W"), for the window to place;
    // hidden while no power is known.
    QLabel* PowerLabel() const { return FPowerLabel; }
    const std::vector<TCoreRow*>& RowWidgets() const { return FRowWidgets; }

signals:
    void SelectionChanged(int CoreNo);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Follow();
    void SetCurrent(const QList<int>& CoreNos);
    void ShowHardware();
    void Show();
    void FindRowsInView();
    std::vector<RPickBox> CurrentPickBoxes() const;

    QVBoxLayout* FLayout = nullptr;
    QLabel* FMachineLabel = nullptr;
    QLabel* FPowerLabel = nullptr;
    std::vector<TVellCheckBox*> FBoxes;
    std::vector<TCoreRow*> FBoxRows;    // by box
    std::vector<TCoreRow*> FRowWidgets; // in the monitor's row order, once drawn
    TRunSession* FSession = nullptr;
    int FSelected = 0;
};
