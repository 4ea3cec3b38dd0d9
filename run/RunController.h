// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogVerbLvl.h"
#include "run/CoreCycle.h"
#include "run/CoreTest.h"
#include "run/ErrorTally.h"
#include "run/RunEnd.h"
#include "run/RunEnvironment.h"
#include "run/RunSummary.h"
#include "run/TestOptions.h"
#include "stress/FaultInjection.h"

#include <QList>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

// The engine of a test run, behind the main window and the headless runner
// alike: the run's lifecycle and its stop policies. The caller says which
// boxes are chosen (Tick) and with what options; this decides which worker
// loads each one, and writes every text of the run to its environment's log.
// The cycle through the physical cores (TCoreCycle) and the count of wrong
// results (TErrorTally) are its parts.
//
// Boxes: box k (from 1) is "Core k (cpuN)", N being the system's number of
// the processor it loads.
//
// Workers: a box runs the environment's spin worker (counted suspension) when
// the workload is Spin at 100 % and there are spin workers, so that case
// behaves exactly as the plain loop always did; any other case runs a stress
// worker of its own (a TCoreTest the environment makes) on the box's
// processor. Changing the workload or level moves a box between the two, or
// tells its stress worker, which switches at its next batch.
//
// A run begins when a box is ticked while none is and ends when the last is
// cleared, the duration is up, every test stopped (on errors or at the
// temperature limit) or the caller interrupts it; the errors of a run and its
// tally start afresh. Poll (the session calls it a few times a second) reads
// the workers' new errors, logs them, stops processors on error, reads the
// processors under test (each box keeps its extremes since its test began),
// stops those past the temperature limit, counts the machine checks the
// hardware reported, moves the cycle on and watches the duration.
//
// Hardware: a machine check that counts (uncorrected, or corrected unless
// those are ignored) is a failure of its processor, beside its wrong results;
// memory errors fail the run but belong to no processor.
//
// Nothing here touches a widget: the window follows the signals.
class TRunController final : public QObject {
    Q_OBJECT

public:
    static constexpr int DetailedErrors = TErrorTally::DetailedErrors;

    // Box k loads processor Cpus[k - 1] (a system id; -1 when the system named none).
    TRunController(IRunEnvironment& Environment, std::vector<int> Cpus);
    ~TRunController() override;

    int CoreCount() const { return static_cast<int>(FCores.size()); }
    int CpuOf(int CoreNo) const;
    // "Core k (cpuN)".
    QString CoreName(int CoreNo) const { return FSummary.Name(CoreNo); }
    // The box CoreNo was ticked (Ticked) or cleared.
    void Tick(int CoreNo, bool Ticked);
    // Clears box CoreNo as a user would: asks for its box to be cleared
    // (ClearAsked) and stops its test.
    void Clear(int CoreNo);
    // The options apply to the tests already running too; a duration set
    // during a run counts from the run's start.
    void SetOptions(const RTestOptions& Options);
    const RTestOptions& Options() const { return FOptions; }
    // The load level of these boxes, 10 to 100 in steps of 10 (rounded and
    // clamped into that), kept while a box is cleared and ticked again.
    void SetLevel(const std::vector<int>& CoreNos, int Level);
    int Level(int CoreNo) const;

    void Poll();
    // Ends the run before its time: every test stops and the run is summed up.
    void Interrupt();
    // Stops every stress worker at once (the program's end); nothing starts afterwards.
    void Shutdown();

    bool Running() const { return FRunning; }
    // How the last run ended; reRunning while it runs.
    TRunEnd LastEnd() const { return FEnd; }
    qint64 RunMs() const;
    // The seed of the run (or the last one): the options', or one drawn when
    // it began.
    std::uint64_t RunSeed() const { return FRunSeed; }
    // The wall time box CoreNo was tested this run, its running test included.
    qint64 TestedMs(int CoreNo) const;
    // Exact counts of box CoreNo this run.
    std::uint64_t Errors(int CoreNo) const { return FSummary.Errors(CoreNo); }
    RWorkCounts Counts(int CoreNo, TWorkload Workload) const;
    // Box CoreNo was stopped on a wrong result this run.
    bool StoppedOnError(int CoreNo) const { return Valid(CoreNo) && Core(CoreNo).StoppedOnError; }
    // What box CoreNo's processor read since its test began (its box was
    // ticked): the clock range and the hottest temperature. A box waiting for
    // its turn in a cycle is not read, as its processor does not run its test.
    TRunSummary::RReadings Extremes(int CoreNo) const {
        return Valid(CoreNo) ? Core(CoreNo).Extremes : TRunSummary::RReadings{};
    }
    // The temperature box CoreNo was stopped at this run, if it was.
    std::optional<int> StoppedAtMilliC(int CoreNo) const {
        return Valid(CoreNo) ? Core(CoreNo).StoppedAtMilliC : std::nullopt;
    }
    // The times box CoreNo's worker crashed or hung this run, and the first
    // DetailedErrors of them in full.
    std::uint64_t Crashes(int CoreNo) const { return Valid(CoreNo) ? Core(CoreNo).Crashes : 0; }
    const std::vector<RWorkerCrash>& CrashDetails(int CoreNo) const;
    // Wrong results and machine checks that count, of box CoreNo this run.
    std::uint64_t Failures(int CoreNo) const { return FSummary.Failures(CoreNo); }
    // The wrong results of box CoreNo and Workload logged in full this run.
    const std::vector<RStressError>& Details(int CoreNo, TWorkload Workload) const;
    // The boxes tested now by the cycle; empty when not cycling.
    const std::vector<int>& CurrentStep() const { return FCycle.Current(); }
    // Box CoreNo is ticked and waits for its turn in the cycle.
    bool Waiting(int CoreNo) const;
    // Box CoreNo's worker was stopped from outside the program (a stop signal,
    // a debugger): it does not run, and it is not blamed for it.
    bool Held(int CoreNo) const;
    // The boxes ticked at some time in this run (or the last), in order.
    std::vector<int> Chosen() const;
    // The boxes tested together this run, every box once (a cycle step of
    // both threads of a core is one group).
    std::vector<std::vector<int>> Groups() const { return FCycle.Groups(); }
    const TRunSummary& Summary() const { return FSummary; }
    // The stress worker of box CoreNo, or null (it runs the spin worker or nothing).
    const TCoreTest* TestOf(int CoreNo) const;

signals:
    // Box CoreNo's test began (Ticked) or ended: its box was ticked or cleared.
    void TickChanged(int CoreNo, bool Ticked);
    // The errors of box CoreNo this run.
    void ErrorsChanged(int CoreNo, quint64 Errors);
    void LevelChanged(int CoreNo, int Level);
    // The cycle moved on to these boxes (empty: the cycle ended).
    void StepChanged(const QList<int>& CoreNos);
    // A run began: the hardware's counts start afresh.
    void RunStarted();
    // The box must be cleared, as a user would clear it: its processor stopped
    // on an error or at the temperature limit, or the time is up.
    void ClearAsked(int CoreNo);
    // Box CoreNo's worker crashed or (Hung) hung: Crashes this run in all.
    void Crashed(int CoreNo, quint64 Crashes, bool Hung);
    // The box's processor was hotter than the limit, at MilliC; it is cleared next.
    void LimitStopped(int CoreNo, int MilliC);
    // The duration, the stops, the last box cleared or an interruption ended
    // the run: its figures are final (LastEnd says how it ended). Emitted once
    // a run, after the boxes were cleared.
    void RunEnded();

private:
    enum class THolder { hoNone, hoSpin, hoStress };
    struct RCore {
        bool Ticked = false;
        bool Chosen = false; // ticked at some time this run
        int Level = 100;
        THolder Holder = THolder::hoNone;
        std::unique_ptr<TCoreTest> Test;
        qint64 Since = 0;                     // when its worker last started
        std::chrono::nanoseconds SpinMark{0}; // its spin worker's processor time then
        std::uint64_t Counted = 0;            // errors counted this run
        bool StopDue = false;                 // it found an error as its worker was taken away
        bool StoppedOnError = false;
        std::optional<int> StoppedAtMilliC;
        std::uint64_t HardwareCounted = 0; // machine checks counted this run
        TRunSummary::RReadings Extremes;   // since its test began
        std::uint64_t Crashes = 0;         // this run
        std::vector<RWorkerCrash> CrashDetails;
        bool NotStarted = false; // its worker could not be started: cleared next
        // The worker's progress when it last moved on, and its processor time then.
        std::uint64_t ProgressSeen = 0;
        std::chrono::nanoseconds ProgressAt{0};
        bool Held = false; // its worker was stopped from outside when last seen
    };

    RCore& Core(int CoreNo) { return FCores[static_cast<std::size_t>(CoreNo - 1)]; }
    const RCore& Core(int CoreNo) const { return FCores[static_cast<std::size_t>(CoreNo - 1)]; }
    bool Valid(int CoreNo) const {
        return CoreNo >= 1 && CoreNo <= static_cast<int>(FCores.size());
    }
    qint64 Now() const { return FEnvironment.Clock().SteadyMs(); }
    std::chrono::nanoseconds SpinRan(int CoreNo) const;
    void Write(TLogVerbLvl Level, const QString& Text) const;
    THolder Wanted(int CoreNo) const;
    void Apply(int CoreNo);
    void ApplyAll();
    void Leave(int CoreNo);
    void Enter(int CoreNo, THolder Holder);
    bool Collect(int CoreNo, bool Final);
    void ClearAll();
    void TimeUp();
    void Summarize();
    void BeginRun();
    void EndRun();
    void StopOnErrors();
    void WatchWorkers();
    bool Hung(int CoreNo);
    void NoteHeld(int CoreNo, bool Held);
    void TellToStop(const std::vector<int>& CoreNos);
    std::vector<int> AllCores() const;
    void Crash(int CoreNo, const RWorkerCrash& Crash);
    void ReadProcessors();
    void StopHot();
    void Stop(const std::vector<int>& CoreNos);
    void CountHardware();
    std::vector<int> TickedBoxes() const;
    template <class F> std::vector<int> BoxesWhere(F Holds) const;
    void PlanCycle();
    void CycleMoved(bool Changed);

    IRunEnvironment& FEnvironment;
    const std::vector<int> FCpus;
    std::vector<RCore> FCores;
    RTestOptions FOptions;
    TErrorTally FTally;
    TCoreCycle FCycle;
    bool FRunning = false;
    bool FEnding = false;   // the run is ending: the boxes are being cleared
    bool FStopping = false; // boxes are being stopped on error or at the limit
    bool FShutDown = false;
    TRunEnd FEnd = TRunEnd::reRunning;
    qint64 FRunStart = 0;
    std::uint64_t FRunSeed = 0;
    qint64 FRunEnd = 0;
    TRunSummary FSummary;
};

// The fault injector's setting from PYROLANE_INJECT_FAULT ("k:n": on system
// processor k, one result in every n is made wrong): none when the variable is
// unset, nothing at all when it is malformed.
std::optional<RFaultInjection> FaultInjectionFromEnvironment();
