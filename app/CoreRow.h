// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreMonitor.h"

#include <QWidget>
#include <cstdint>
#include <optional>

class QLabel;
class TCoreReadings;
class TVellCheckBox;

// One row of the processor group: a processor's box (or, for a processor
// without one, its name) and its readings beside it. A row that cannot be
// used is greyed and its box cannot be ticked; the hint says why.
class TCoreRow final : public QWidget {
    Q_OBJECT

public:
    // A row around Box, which it takes as its child.
    TCoreRow(TVellCheckBox* Box, QWidget* Parent);
    // A row without a box.
    TCoreRow(const QString& Caption, QWidget* Parent);

    void SetView(const RCoreRowView& View, bool ShowClock, bool ShowTemp);
    // What the tests found and how they run: a row with errors turns red and
    // shows their count; a level below 100 % is shown; the processor a cycle
    // tests now is highlighted.
    void SetErrors(quint64 Errors);
    // Its worker crashed or (Hung, the last time) hung, Crashes times this run:
    // the row turns red and says so.
    void SetCrashes(quint64 Crashes, bool Hung);
    void SetLevel(int Level);
    void SetCurrent(bool Current);
    // What the hardware reported for this processor in the run: its machine
    // checks ("2 corrected machine checks"; a row with any turns red, as with
    // a wrong result) and how often its core was throttled for heat.
    void SetHardware(const QString& Errors, std::optional<std::uint64_t> Throttles);
    // Why the test of this row was stopped for it ("stopped at 96 °C"); empty
    // once it is ticked again.
    void SetStopReason(const QString& Reason);
    quint64 Errors() const { return FErrors; }
    bool Current() const { return FCurrent; }
    // The machine checks and why the test was stopped, or empty.
    QString HardwareText() const;
    // "50 %, 3 errors, crashed, 2 corrected machine checks, throttled 4 times", or empty.
    QString StatusText() const;

    TVellCheckBox* Box() const { return FBox; }
    TCoreReadings* Readings() const { return FReadings; }

private:
    void Build(QWidget* Lead);
    void ShowStatus();
    // The box's description repeats its readings and status, for screen
    // readers that read a focused box only.
    void Describe();

    TVellCheckBox* FBox = nullptr;
    QLabel* FCaption = nullptr;
    TCoreReadings* FReadings = nullptr;
    QString FHint;
    quint64 FErrors = 0;
    quint64 FCrashes = 0;
    bool FHung = false;
    int FLevel = 100;
    bool FCurrent = false;
    QString FHardwareErrors;
    QString FStopReason;
    std::optional<std::uint64_t> FThrottles;
};
