// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreMonitor.h"
#include "run/HardwareWatch.h"
#include "run/RunController.h"
#include "run/RunEnvironment.h"
#include "run/RunHistory.h"
#include "stress/FaultInjection.h"
#include "stress/MemoryWorkload.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRamLog;

// Writes one text of a run to Log at its level.
void WriteRunLog(TRamLog& Log, TLogVerbLvl Level, const QString& Text);

// One session of tests, as the window and the headless runner both have it:
// the engine (TRunController) in the world it runs in. It numbers the boxes
// against the processors, samples the processors (TCoreMonitor), watches what
// the hardware reports (THardwareWatch), keeps the history of the readings
// (TRunHistory), binds the engine's texts to a log, and polls all of them at
// their own pace. The window's rows only draw it; the runner only turns its
// options into calls on it and prints what it says. No widget here.
//
// Pace: Poll polls the engine each time; it refreshes the readings (and adds
// a frame to the history) every RefreshMs and reads the hardware every
// HardwareEveryMs. A timer of its own calls Poll every PollMs, or (without an
// event loop, as in the runner) the caller calls it.
//
// The history has a line per box and one per package with a power reading or
// a throttle count, stamped in milliseconds since Start; events mark each
// processor's wrong results, stops at the temperature limit and workloads.
class TRunSession final : public QObject, private IRunEnvironment {
    Q_OBJECT

public:
    static constexpr int PollMs = 250;
    static constexpr int RefreshMs = 500;
    static constexpr int HardwareEveryMs = 1000;

    // Who calls Poll: the session's own timer, or the caller (without an event loop).
    enum class TPolling { poTimer, poCaller };

    // Makes the stress worker of a box (see IRunEnvironment::MakeTest).
    using TTestMaker = std::function<std::unique_ptr<TCoreTest>(
        int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError)>;

    struct RSetup {
        std::string Root = "/";       // the system's files are read below it; a fixture in tests
        std::vector<int> Cpus;        // box k loads processor Cpus[k - 1] (see BoxCpus)
        TRamLog* Log = nullptr;       // where the run's texts go; nowhere when null
        TSpinWorkers* Spin = nullptr; // the window's spin workers, one per box
        std::vector<int> PinRefused;  // boxes whose spin worker the system would not pin
        RFaultInjection Inject;       // for the stress workers it makes
        // The stress workers' maker: a worker process, pinned and at the
        // lowest priority (TProcessCoreTest), when null.
        TTestMaker MakeTest;
        // The worker program; beside the running program when empty.
        std::string WorkerProgram;
        const IClock* Clock = nullptr; // the system's when null
        TPolling Polling = TPolling::poTimer;
    };

    explicit TRunSession(RSetup Setup);
    ~TRunSession() override;

    // The processor of each box: box k loads the k-th processor online, for
    // Boxes boxes (-1 where there are fewer; every one online when Boxes is
    // negative), then those of Chosen that are not among them, each in a box
    // of its own.
    static std::vector<int> BoxCpus(int Boxes, const std::vector<int>& Chosen = {});

    // Takes the first sample (laying out the rows), starts the hardware watch
    // and the timer, if it polls on one.
    void Start();
    // Does what is due now (see Pace).
    void Poll();
    // One refresh of the readings now: the rows' figures, a frame of the history.
    void Refresh();
    // Reads what the hardware reports now: machine checks into the log.
    void WatchHardware();

    // Box CoreNo was ticked or cleared.
    void Tick(int CoreNo, bool Ticked);
    // The options of the tests from now on (see TRunController::SetOptions).
    void SetOptions(const RTestOptions& Options);
    // Writes a text of the session to its log, as the engine's are.
    void Write(TLogVerbLvl Level, const QString& Text) { Log(Level, Text); }
    // The rows in view, for the monitor (TCoreMonitor::SetRowsInView).
    void SetRowsInView(int First, int Last) { FMonitor.SetRowsInView(First, Last); }

    TRunController& Engine() { return *FEngine; }
    const TRunController& Engine() const { return *FEngine; }
    const TCoreMonitor& Monitor() const { return FMonitor; }
    const THardwareWatch& Hardware() const { return FHardware; }
    const std::shared_ptr<TRunHistory>& History() const { return FHistory; }
    const std::vector<int>& Cpus() const { return FCpus; }
    const IClock& Clock() const override { return FClock; }
    // The time on the history's clock: milliseconds since Start.
    qint64 HistoryMs() const;
    // The stretch of the history of the last run (or of the run going on),
    // a line per box of Boxes and every package, timed from the run's start.
    std::unique_ptr<TRunHistory> RunHistory(const std::vector<int>& Boxes) const;

signals:
    // A refresh read the processors: the rows draw the monitor's rows.
    void Refreshed();
    // The hardware was read: machine checks, throttles and power are new.
    void HardwareRead();
    // A text went to the log, at its level.
    void Logged(TLogVerbLvl Level, const QString& Text);

private:
    void Log(TLogVerbLvl Level, const QString& Text) override;
    RReading Reading(int CoreNo) const override;
    RProcessorSnapshot Topology() const override;
    RMachineCheckCount MachineChecks(int Cpu) const override;
    RMachineCheckCount MemoryErrors() const override;
    std::unique_ptr<TCoreTest> MakeTest(int Cpu, TWorkload Workload, int Level,
                                        TStopOnError StopOnError) override;
    TSpinWorkers* SpinWorkers() override { return FSpin; }

    void Follow();
    void Act(const RMonitorActions& Actions);
    void ShowWork();
    void ShowWaiting();
    void AddFrame();
    bool Due(qint64 NextMs) const;

    const std::string FRoot;
    const std::vector<int> FCpus;
    TRamLog* const FLog;
    TSpinWorkers* const FSpin;
    const std::vector<int> FPinRefused;
    const RFaultInjection FInject;
    const TTestMaker FMakeTest;
    const std::string FWorkerProgram;
    const std::size_t FMemoryBytes = TMemoryWorkload::DefaultBytes();
    const TPolling FPolling;
    const IClock& FClock;
    TCoreMonitor FMonitor;
    THardwareWatch FHardware;
    std::unique_ptr<TRunController> FEngine;
    std::shared_ptr<TRunHistory> FHistory;
    std::vector<int> FPackages; // the history's packages, by number
    QTimer FTimer;
    bool FStarted = false;
    qint64 FStartMs = 0;    // on the steady clock
    qint64 FRunStartMs = 0; // on the history's clock
    qint64 FNextRefreshMs = 0;
    qint64 FNextHardwareMs = 0;
};
