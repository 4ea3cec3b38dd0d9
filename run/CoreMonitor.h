// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessorMonitor.h"
#include "run/QuickPick.h"
#include "run/RunSummary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A row's readings as one line, for assistive technology: "load 37 %, 2.10
// GHz, 54 °C, running 0:12"; the state is the test time when Running.
QString ReadingsLine(const QString& Load, const QString& Clock, const QString& Temp,
                     const QString& State, bool Running);

// What one row of the processor group shows at one refresh.
struct RCoreRowView {
    int CoreNo = 0;       // the box's number (Core N); 0 for a row without a box
    int ProcessorId = -1; // cpuN, -1 when the system did not tell
    QString Caption;      // the box's caption, or "cpuN" for a row without a box
    QString Tag;          // the physical core: "3a" and "3b" for its two threads, "P3a" ...
    int CoreKey = -1;     // one number per physical core, for grouping and picks
    TCoreKind Kind = TCoreKind::ckUnknown;
    bool Usable = true;   // may be ticked: online and in this program's processors
    bool Running = false; // its test runs
    bool Held = false;    // its test's worker was stopped from outside: it does not run
    std::optional<double> Load;
    QString LoadText;
    QString ClockText;
    QString TempText;
    QString StateText; // the elapsed test time, or why the row cannot be used
    QString Hint;
    std::size_t HintKey = 0; // what the hint was last made from
    // The figures the load, clock and temperature texts were last made
    // from: a figure that stays is not formatted again.
    int LoadKey = 0;
    int ClockKey = 0;
    int TempKey = 0;
    bool FiguresMade = false;

    // The readings as one line, for assistive technology.
    QString ReadingsText() const;
};

// What the window must do after a refresh.
struct RMonitorActions {
    std::vector<int> StopCores; // boxes to clear: their processor went away
    // Boxes whose processor is back: the system dropped their worker's pin
    // when it went, so the window pins the worker again (CoreNo, cpu id).
    std::vector<std::pair<int, int>> RepinCores;
    QStringList Warnings; // for the application's log
};

// The engine behind the processor rows: which row stands for which processor,
// their readings as text and the test time of each ticked box. It reads
// through a TProcessorMonitor and knows no widget; what a test saw on its
// processor comes from the run engine (Extremes).
//
// Box N stands for the N-th processor online at Start, as the workers do; the
// mapping never changes afterwards. Processors offline at Start get rows
// without a box. A processor that goes offline, or out of this program's
// processors, while its test runs is reported once in StopCores with a warning.
class TCoreMonitor final {
public:
    explicit TCoreMonitor(std::string Root = "/");

    // Takes the first sample and lays out the rows for CoreCount boxes.
    // PinRefused names the boxes whose worker the system would not pin; each
    // gets a warning and its row says so.
    RMonitorActions Start(int CoreCount, const std::vector<int>& PinRefused, qint64 NowMs);
    // Samples again and updates every row. The loads are read at every
    // refresh; the clocks, temperatures and the processors this program may
    // use about once a second (FullSampleMs), the files of each processor
    // being most of a sample's cost.
    RMonitorActions Refresh(qint64 NowMs);
    // The rows in view, First to Last by position in Rows() (none when Last
    // is below First): a full sample reads the clocks of these and of the
    // running tests, and the other rows keep the clock last read. Until this
    // is called, every clock is read.
    void SetRowsInView(int First, int Last);
    // The same from a given snapshot (tests and benchmarks).
    RMonitorActions Apply(const RProcessorSnapshot& Snapshot, qint64 NowMs);

    void TestStarted(int CoreNo, qint64 NowMs);
    void TestStopped(int CoreNo);
    // A ticked box waiting for its turn in a cycle: no test time, and its
    // hint says it waits.
    void SetWaiting(int CoreNo, bool Waiting);
    // A ticked box whose worker was stopped from outside: "not running", and
    // its hint says why.
    void SetHeld(int CoreNo, bool Held);
    // What the box's stress worker gets done ("12.3 GFLOP/s, Floating point"),
    // and how little of its processor it got where other work took it ("31 %
    // of a processor: other work used it"), for its hint; each empty when
    // there is nothing to show.
    void SetWork(int CoreNo, const QString& Rate, const QString& LowShare);
    // The outcome of a pin asked for in RepinCores; a refusal is warned about.
    QString PinOutcome(int CoreNo, bool Pinned);

    const std::vector<RCoreRowView>& Rows() const { return FRows; }
    // The system's figures of the last refresh, for the graphs.
    const RProcessorSnapshot& Snapshot() const { return FSnapshot; }
    // The row of box CoreNo, or null.
    const RCoreRowView* RowOf(int CoreNo) const;
    // The processor of box CoreNo as the last refresh read it; null when it
    // has none or it may not be tested.
    const RProcessorInfo* ProcessorOf(int CoreNo) const;
    QString MachineText() const { return FMachineText; }
    bool HasClock() const { return FHasClock; }
    bool HasTemp() const { return FHasTemp; }
    bool Hybrid() const { return FHybrid; }
    // A full sample at most this often: every other refresh of half a
    // second, allowing for a timer that fires a little early.
    static constexpr qint64 FullSampleMs = 900;
    // What the quick picks need of the boxes, in box order.
    std::vector<RPickBox> PickBoxes() const;

    // What box CoreNo's processor read since its test began, for the hint of
    // a running test; nothing is shown without it.
    std::function<TRunSummary::RReadings(int CoreNo)> Extremes;

private:
    struct RTestState {
        bool Running = false;
        bool Waiting = false;
        bool Held = false;
        bool Gone = false; // its processor went away since the start
        bool PinRefused = false;
        qint64 StartMs = 0;
        QString Rate;
        QString LowShare;
    };

    void LayOut(const RProcessorSnapshot& Snapshot, int CoreCount);
    void Describe(RCoreRowView& Row, const RProcessorInfo* Info, const RTestState* Test,
                  qint64 NowMs) const;
    // Tells the reader which clocks the next full sample reads.
    void WatchClocks();
    static void DescribeFigures(RCoreRowView& Row, const RProcessorInfo* Info);
    QString TopologyHint(const RProcessorInfo& Info) const;

    TProcessorMonitor FMonitor;
    RProcessorSnapshot FSnapshot; // kept so that a refresh reuses its memory
    qint64 FLastFullMs = 0;
    std::optional<std::pair<int, int>> FRowsInView; // none: all
    std::vector<RCoreRowView> FRows;
    std::vector<RTestState> FTests; // by CoreNo - 1
    std::vector<int> FCoreOfId;     // box number by processor id, 0 for none
    QString FMachineText;
    bool FHasClock = false;
    bool FHasTemp = false;
    bool FHybrid = false;
};
