// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogVerbLvl.h"
#include "run/CoreTest.h"
#include "run/HardwareWatch.h"
#include "run/RunSummary.h"
#include "stress/CoreCycle.h"
#include "stress/FaultInjection.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSpinWorkers;

// The engine of a test run, behind the main window and the headless runner
// alike: the workload of the whole run, each box's load level, stopping a
// processor on a wrong result, a time limit and the cycle through the physical
// cores. The caller says which boxes are chosen (Tick); this decides which
// worker loads each one and writes every text of the run to its Log sink.
//
// Boxes: box k (from 1) is "Core k (cpuN)", N being the system's number of
// the processor it loads.
//
// Workers: a box runs the window's own spin worker (TSpinWorkers, counted
// suspension) when the workload is Spin at 100 % and spin workers were given,
// so that case behaves exactly as the plain loop always did; any other case
// runs a stress worker of its own (a TCoreTest, made by MakeTest) on the box's
// processor. Switching the workload or level moves a box between the two, or
// tells its stress worker, which switches at its next batch.
//
// Errors: every wrong result is counted, per box and workload, exactly. The
// first DetailedErrors of each box and workload in a run are logged in full and
// kept (Details); past that, one line per box and workload tells how many more
// were found and not detailed, at most once every MoreEveryMs and once more
// when the worker stops, so the last count logged is the exact one.
//
// A run begins when a box is ticked while none is and ends when the last is
// cleared, the time limit is reached, every test stopped on errors or the
// caller interrupts it; the errors of a run and its tally start afresh. Poll
// (on a timer of its own, four times a second; the runner and tests call it)
// reads the workers' new errors, logs them, stops processors on error, reads
// the processors under test (each box keeps its extremes since its test
// began), stops those past the temperature limit, counts the machine checks
// the hardware reported, moves the cycle on and watches the time limit.
//
// Hardware: a machine check that counts (uncorrected, or corrected unless
// those are ignored) is a failure of its processor, beside its wrong results;
// memory errors fail the run but belong to no processor. A box whose
// processor gets hotter than the limit while it is tested is stopped, as on
// an error, and the summary says at what temperature.
//
// Nothing here touches a widget: the window follows the signals.
class TRunController final : public QObject {
    Q_OBJECT

public:
    static constexpr int PollMs = 250;
    static constexpr int DetailedErrors = TStressWorker::KeptErrors;
    static constexpr qint64 MoreEveryMs = 1000;
    // The length of a minute for the time limit and the cycle.
    static inline qint64 MinuteMs = 60000;

    using TLogSink = std::function<void(TLogVerbLvl Level, const QString& Text)>;
    using TTestMaker = std::function<std::unique_ptr<TCoreTest>(
        int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError)>;
    // enErrors: every test stopped on errors or at the temperature limit.
    enum class TEnd { enNone, enTimeUp, enErrors, enInterrupted, enCleared };

    // Box k loads processor Cpus[k - 1] (a system id; -1 when the system named
    // none). Spin: the window's spin workers, or none (a stress worker spins
    // then). Topology gives the cores for a cycle; Inject goes to the stress
    // workers MakeTest makes by default.
    TRunController(TSpinWorkers* Spin, std::vector<int> Cpus,
                   std::function<RProcessorSnapshot()> Topology, RFaultInjection Inject = {});
    ~TRunController() override;

    // The clock the run is timed by, in milliseconds; tests put their own here.
    std::function<qint64()> Now;
    // Where the run's texts go; nowhere by default.
    TLogSink Log;
    // Makes the stress worker of a box; tests put fakes here.
    TTestMaker MakeTest;
    // What a box's processor reads now; none when unknown.
    struct RReading {
        std::optional<int> ClockKHz, TempMilliC;
    };
    // The readings of box CoreNo's processor now, read at each poll while its
    // test runs; nothing is read by default.
    std::function<RReading(int CoreNo)> Reading;
    // The machine checks the hardware reported on a system processor this
    // run, and the memory controllers' errors; none by default.
    std::function<RMachineCheckCount(int Cpu)> MachineChecks;
    std::function<RMachineCheckCount()> MemoryErrors;

    int CoreCount() const { return static_cast<int>(FCores.size()); }
    int CpuOf(int CoreNo) const;
    // "Core k (cpuN)".
    QString CoreName(int CoreNo) const { return FSummary.Name(CoreNo); }
    // The box CoreNo was ticked (Ticked) or cleared.
    void Tick(int CoreNo, bool Ticked);
    void SetWorkload(TWorkload Workload);
    TWorkload Workload() const { return FWorkload; }
    // Applies to the workers already running too.
    void SetStopOnError(bool Stop);
    // The load level of these boxes, 10 to 100 in steps of 10 (rounded and
    // clamped into that), kept while a box is cleared and ticked again.
    void SetLevel(const std::vector<int>& CoreNos, int Level);
    int Level(int CoreNo) const;
    // 0: no limit. A limit set during a run counts from the run's start.
    void SetRunMinutes(double Minutes) { FRunMinutes = Minutes; }
    // Cycling tests the chosen boxes one physical core at a time, Minutes each.
    void SetCycle(bool On, double Minutes, TCycleThreads Threads);
    // A box tested hotter than Celsius is stopped; none: no limit.
    void SetTempLimit(std::optional<int> Celsius) { FTempLimit = Celsius; }
    void SetCorrectedErrors(TCorrectedErrors Corrected) { FCorrected = Corrected; }

    void Poll();
    // Ends the run before its time: every test stops and the run is summed up.
    void Interrupt();
    // Stops every stress worker at once (the window's shut-down); nothing
    // starts afterwards.
    void Shutdown();

    bool Running() const { return FRunning; }
    // How the last run ended; enNone while it runs.
    TEnd LastEnd() const { return FEnd; }
    qint64 RunMs() const;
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
    // Wrong results and machine checks that count, of box CoreNo this run.
    std::uint64_t Failures(int CoreNo) const { return FSummary.Failures(CoreNo); }
    // The wrong results of box CoreNo and Workload logged in full this run.
    const std::vector<RStressError>& Details(int CoreNo, TWorkload Workload) const;
    // The boxes tested now by the cycle; empty when not cycling.
    const std::vector<int>& CurrentStep() const { return FCurrentStep; }
    // Box CoreNo is ticked and waits for its turn in the cycle.
    bool Waiting(int CoreNo) const;
    const TRunSummary& Summary() const { return FSummary; }
    // The stress worker of box CoreNo, or null (it runs the spin worker or nothing).
    const TCoreTest* TestOf(int CoreNo) const;

signals:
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
    // The box's processor was hotter than the limit, at MilliC; it is cleared next.
    void LimitStopped(int CoreNo, int MilliC);
    // The time limit, errors or an interruption ended the run; Summary is its text.
    void RunEnded(const QString& Summary);

private:
    enum class THolder { hoNone, hoSpin, hoStress };
    // One box's figures for one workload this run.
    struct RWorkTally {
        RWorkCounts Banked; // of the stress workers that have ended
        std::vector<RStressError> Details;
        std::uint64_t MoreLogged = 0; // the undetailed count last logged
        std::optional<qint64> MoreLoggedAt;
    };
    struct RCore {
        bool Ticked = false;
        int Level = 100;
        THolder Holder = THolder::hoNone;
        std::unique_ptr<TCoreTest> Test;
        qint64 Since = 0;          // when its worker last started
        std::uint64_t Counted = 0; // errors counted this run
        bool StopDue = false;      // it found an error as its worker was taken away
        bool StoppedOnError = false;
        std::optional<int> StoppedAtMilliC;
        std::uint64_t HardwareCounted = 0; // machine checks counted this run
        TRunSummary::RReadings Extremes;   // since its test began
        std::array<RWorkTally, WorkloadCount> Tally;
    };

    RCore& Core(int CoreNo) { return FCores[static_cast<std::size_t>(CoreNo - 1)]; }
    const RCore& Core(int CoreNo) const { return FCores[static_cast<std::size_t>(CoreNo - 1)]; }
    bool Valid(int CoreNo) const {
        return CoreNo >= 1 && CoreNo <= static_cast<int>(FCores.size());
    }
    void Write(TLogVerbLvl Level, const QString& Text) const;
    THolder Wanted(int CoreNo) const;
    void Apply(int CoreNo);
    void Leave(int CoreNo);
    void Enter(int CoreNo, THolder Holder);
    bool Collect(int CoreNo, bool Final);
    void LogMore(int CoreNo, TWorkload Workload, bool Final);
    void ClearAll();
    void TimeUp();
    void Summarize();
    void BeginRun();
    void EndRun();
    void StopOnErrors();
    void ReadProcessors();
    void StopHot();
    void Stop(const std::vector<int>& CoreNos);
    void CountHardware();
    void NoteHardware();
    void PlanCycle();
    void MoveCycle(std::size_t Step);
    std::vector<int> ChosenCpus() const;
    int CoreOfCpu(int Cpu) const;
    std::vector<std::vector<int>> SummaryGroups() const;

    TSpinWorkers* const FSpin;
    const std::vector<int> FCpus;
    std::function<RProcessorSnapshot()> FTopology;
    std::optional<RProcessorSnapshot> FRunTopology; // read once a run, when a cycle needs it
    std::vector<RCore> FCores;
    TWorkload FWorkload = TWorkload::wlSpin;
    bool FStopOnError = false;
    double FRunMinutes = 0;
    std::optional<int> FTempLimit;
    TCorrectedErrors FCorrected = TCorrectedErrors::ceFail;
    bool FRunning = false;
    bool FEnding = false; // the run is ending: the boxes are being cleared
    bool FShutDown = false;
    TEnd FEnd = TEnd::enNone;
    qint64 FRunStart = 0;
    qint64 FRunEnd = 0;
    TRunSummary FSummary;
    QTimer FTimer;

    bool FCycle = false;
    double FCycleMinutes = 1;
    TCycleThreads FCycleThreads = TCycleThreads::ctFirstThread;
    std::vector<std::vector<int>> FSteps;       // boxes, per physical core
    std::vector<std::vector<int>> FStepsTested; // every step seen this run, for the summary
    std::size_t FStep = 0;
    qint64 FStepStart = 0;
    std::vector<int> FCurrentStep;
};

// The fault injector's setting from PYROLANE_INJECT_FAULT ("k:n": on system
// processor k, one result in every n is made wrong): none when the variable is
// unset, nothing at all when it is malformed.
std::optional<RFaultInjection> FaultInjectionFromEnvironment();

// One wrong result in words: when, where, with what, and what differed.
QString StressErrorText(const QString& CoreName, const RStressError& Error);
