#pragma once

#include "app/RunSummary.h"
#include "stress/CoreCycle.h"
#include "stress/StressRun.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCoreWorkers;

// What tests the main window runs and with what: the workload of the whole
// run, each box's load level, stopping a processor on a wrong result, a time
// limit and the cycle through the physical cores. The boxes say which
// processors are chosen (Tick); this decides which worker loads each one.
//
// Workers: a box runs the window's own spin worker (TCoreWorkers, counted
// suspension) when the workload is Spin at 100 %, so that case behaves exactly
// as the plain loop always did; any other workload or level runs a stress
// worker of its own (a TStressRun of one processor) pinned to the box's
// processor. Switching the workload or level moves a box between the two, or
// tells its stress worker, which switches at its next batch.
//
// A run begins when a box is ticked while none is and ends when the last is
// cleared or the time limit is reached; the errors of a run and its tally
// start afresh. Poll (on a timer of its own, four times a second; tests call
// it) reads the workers' new errors, logs them, stops processors on error,
// moves the cycle on and watches the time limit. Nothing here touches a widget:
// the window follows the signals.
class TRunController final : public QObject {
    Q_OBJECT

public:
    static constexpr int PollMs = 250;
    // The length of a minute for the time limit and the cycle; tests shorten it.
    static inline qint64 MinuteMs = 60000;

    // Core k (from 1) loads processor Cpus[k - 1] (a system id; -1 when the
    // system named none). Topology gives the cores for a cycle.
    TRunController(TCoreWorkers& Classic, std::vector<int> Cpus,
                   std::function<RProcessorSnapshot()> Topology, RFaultInjection Inject = {});
    ~TRunController() override;

    // The clock the run is timed by, in milliseconds; tests put their own here.
    std::function<qint64()> Now;
    // Extremes seen on a box's processor, for the summary; empty by default.
    std::function<TRunSummary::RReadings(int CoreNo)> Readings;

    int CoreCount() const { return static_cast<int>(FCores.size()); }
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

    void Poll();
    // Stops every stress worker at once (the window's shut-down); nothing
    // starts afterwards.
    void Shutdown();

    bool Running() const { return FRunning; }
    std::uint64_t Errors(int CoreNo) const { return FSummary.Errors(CoreNo); }
    // The boxes tested now by the cycle; empty when not cycling.
    const std::vector<int>& CurrentStep() const { return FCurrentStep; }
    const TRunSummary& Summary() const { return FSummary; }
    // The stress worker of box CoreNo, or null (it runs the spin worker or nothing).
    const TStressRun* StressRunOf(int CoreNo) const;

signals:
    // The errors of box CoreNo this run.
    void ErrorsChanged(int CoreNo, quint64 Errors);
    void LevelChanged(int CoreNo, int Level);
    // The cycle moved on to these boxes (empty: the cycle ended).
    void StepChanged(const QList<int>& CoreNos);
    // The box must be cleared, as a user would clear it: its processor stopped
    // on an error, or the time is up.
    void ClearAsked(int CoreNo);
    // The time limit ended the run, or every test stopped on an error;
    // Summary is its text.
    void RunEnded(const QString& Summary);

private:
    enum class THolder { hoNone, hoSpin, hoStress };
    struct RCore {
        bool Ticked = false;
        int Level = 100;
        THolder Holder = THolder::hoNone;
        std::unique_ptr<TStressRun> Run;
        qint64 Since = 0;          // when its worker last started
        std::uint64_t Counted = 0; // errors of its current stress worker counted so far
        bool StopDue = false;      // it found an error as its worker was taken away
    };

    RCore& Core(int CoreNo) { return FCores[static_cast<std::size_t>(CoreNo - 1)]; }
    bool Valid(int CoreNo) const {
        return CoreNo >= 1 && CoreNo <= static_cast<int>(FCores.size());
    }
    THolder Wanted(int CoreNo) const;
    void Apply(int CoreNo);
    void Leave(int CoreNo);
    void Enter(int CoreNo, THolder Holder);
    bool Collect(int CoreNo);
    void TimeUp();
    void Summarize();
    void BeginRun();
    void EndRun();
    void StopOnErrors();
    void PlanCycle();
    void MoveCycle(std::size_t Step);
    std::vector<int> ChosenCpus() const;
    int CoreOfCpu(int Cpu) const;
    std::vector<std::vector<int>> SummaryGroups() const;

    TCoreWorkers& FClassic;
    const std::vector<int> FCpus;
    std::function<RProcessorSnapshot()> FTopology;
    std::optional<RProcessorSnapshot> FRunTopology; // read once a run, when a cycle needs it
    const RFaultInjection FInject;
    std::vector<RCore> FCores;
    TWorkload FWorkload = TWorkload::wlSpin;
    bool FStopOnError = false;
    double FRunMinutes = 0;
    bool FRunning = false;
    bool FEnding = false; // the time is up: the boxes are being cleared
    bool FShutDown = false;
    qint64 FRunStart = 0;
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
