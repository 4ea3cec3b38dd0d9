// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/TestOptions.h"

#include <QWidget>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class TCoreRows;
class TFloatSpinEdit;
class TRunSession;
class TVellSpinEditSplit;

// The options of the tests under the processor group: the workload, stopping a
// core on error, the load level, the time limit, the cycle through the cores
// and the temperature at which a core's test stops. Every control is named, so the options are kept
// in the window's section of the settings file (Save, Restore). Drive hands every change to a run
// session at once, so a change applies to the tests already running.
class TRunOptionsPanel final : public QWidget {
    Q_OBJECT

public:
    explicit TRunOptionsPanel(QWidget* Parent = nullptr);

    TWorkload Workload() const;
    TCycleThreads CycleThreads() const;
    // The options as the controls stand: the window's corrected errors fail a run.
    RTestOptions Options() const;
    // The seed of every run from now on (none: a new one for each).
    void SetSeed(std::optional<std::uint64_t> Seed) { FSeed = Seed; }

    // Restores the stored options. A stored value that cannot be read is
    // logged; the options read before it keep their stored values, the rest
    // their defaults.
    void Restore();
    // Saves the options, unless the application is still starting.
    void Save();

    // From now on the session's tests follow the options; the load goes to
    // the selected row of Rows, or to every row with "all ticked cores".
    void Drive(TRunSession& Session, TCoreRows& Rows);

    // Shows the summary of a run that ended and offers to save it as text.
    static void ShowSummary(const QString& Summary);

    QComboBox* cmbWorkload = nullptr;
    QCheckBox* chkStopOnError = nullptr;
    TVellSpinEditSplit* spnLoad = nullptr;
    QCheckBox* chkLoadAll = nullptr;
    TFloatSpinEdit* spnRunFor = nullptr;
    QCheckBox* chkCycle = nullptr;
    TFloatSpinEdit* spnCycle = nullptr;
    QCheckBox* chkBothThreads = nullptr;
    QCheckBox* chkMaxTemp = nullptr;
    TVellSpinEditSplit* spnMaxTemp = nullptr;

private:
    void CreateControls();
    void LayOut();
    void ApplyOptions();
    void ApplyLoad();

    TRunSession* FSession = nullptr;
    TCoreRows* FRows = nullptr;
    std::optional<std::uint64_t> FSeed;
};
