// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunController.h"

#include "platform/Exception.h"
#include "run/ReadingTexts.h"
#include "run/RunSeed.h"
#include "run/SpinWorkers.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

qint64 Milliseconds(double Seconds) {
    return std::llround(Seconds * 1000);
}

TStopOnError StopPolicy(bool Stop) {
    return Stop ? TStopOnError::soStop : TStopOnError::soContinue;
}

} // namespace

std::optional<RFaultInjection> FaultInjectionFromEnvironment() {
    if (!qEnvironmentVariableIsSet(FaultInjectionVariable))
        return RFaultInjection{};
    try {
        return ParseFaultInjection(qEnvironmentVariable(FaultInjectionVariable));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

TRunController::TRunController(IRunEnvironment& Environment, std::vector<int> Cpus)
    : FEnvironment(Environment), FCpus(std::move(Cpus)), FCores(FCpus.size()),
      FTally(
          static_cast<int>(FCpus.size()), [this](const QString& Text) { Write(lvErrors, Text); },
          [this](int CoreNo) { return CoreName(CoreNo); }),
      FCycle(FCpus, [this] { return FEnvironment.Topology(); }) {
    FSummary.SetCpus(FCpus);
}

TRunController::~TRunController() {
    Shutdown();
}

void TRunController::Write(TLogVerbLvl Level, const QString& Text) const {
    FEnvironment.Log(Level, Text);
}

void TRunController::Shutdown() {
    // Told all at once, then joined: the whole shut-down takes one load period.
    TellToStop(AllCores());
    for (RCore& core : FCores) {
        if (core.Test)
            core.Test->Wait();
        core.Test.reset();
        core.Holder = THolder::hoNone;
        core.Ticked = false;
    }
    FRunning = false;
    FShutDown = true;
}

int TRunController::CpuOf(int CoreNo) const {
    return Valid(CoreNo) ? FCpus[static_cast<std::size_t>(CoreNo - 1)] : -1;
}

const TCoreTest* TRunController::TestOf(int CoreNo) const {
    return Valid(CoreNo) ? Core(CoreNo).Test.get() : nullptr;
}

bool TRunController::Waiting(int CoreNo) const {
    return Valid(CoreNo) && Core(CoreNo).Ticked && !CurrentStep().empty() &&
           !TCoreCycle::Contains(CurrentStep(), CoreNo);
}

bool TRunController::Held(int CoreNo) const {
    return Valid(CoreNo) && Core(CoreNo).Holder == THolder::hoStress && Core(CoreNo).Held;
}

int TRunController::Level(int CoreNo) const {
    return Valid(CoreNo) ? Core(CoreNo).Level : 0;
}

qint64 TRunController::RunMs() const {
    return (FRunning ? Now() : FRunEnd) - FRunStart;
}

qint64 TRunController::TestedMs(int CoreNo) const {
    if (!Valid(CoreNo))
        return 0;
    const RCore& core = Core(CoreNo);
    return FSummary.TestedMs(CoreNo) + (core.Holder != THolder::hoNone ? Now() - core.Since : 0);
}

RWorkCounts TRunController::Counts(int CoreNo, TWorkload Workload) const {
    if (!Valid(CoreNo))
        return {};
    RWorkCounts counts = FTally.Counts(CoreNo, Workload, Core(CoreNo).Test.get());
    if (Workload == TWorkload::wlSpin)
        counts.BusyNs += SpinRan(CoreNo).count();
    return counts;
}

// The processor time box CoreNo's spin worker has run since it last started;
// zero while it runs none.
std::chrono::nanoseconds TRunController::SpinRan(int CoreNo) const {
    const RCore& core = Core(CoreNo);
    if (core.Holder != THolder::hoSpin)
        return {};
    return std::max(FEnvironment.SpinWorkers()->ProcessorTime(CoreNo) - core.SpinMark,
                    std::chrono::nanoseconds{0});
}

const std::vector<RWorkerCrash>& TRunController::CrashDetails(int CoreNo) const {
    static const std::vector<RWorkerCrash> none;
    return Valid(CoreNo) ? Core(CoreNo).CrashDetails : none;
}

const std::vector<RStressError>& TRunController::Details(int CoreNo, TWorkload Workload) const {
    static const std::vector<RStressError> none;
    return Valid(CoreNo) ? FTally.Details(CoreNo, Workload) : none;
}

void TRunController::Tick(int CoreNo, bool Ticked) {
    if (FShutDown || !Valid(CoreNo) || Core(CoreNo).Ticked == Ticked)
        return;
    if (Ticked && !FRunning)
        BeginRun();
    Core(CoreNo).Ticked = Ticked;
    if (Ticked) {
        Core(CoreNo).Chosen = true;
        Core(CoreNo).Extremes = {};
    }
    Write(lvInfos, QString("%1: test %2.").arg(CoreName(CoreNo), Ticked ? "started" : "stopped"));
    if (FOptions.CycleSeconds && !FEnding)
        PlanCycle();
    else
        Apply(CoreNo);
    const bool ended = TickedBoxes().empty() && FRunning;
    if (ended)
        EndRun();
    emit TickChanged(CoreNo, Ticked);
    // The last box cleared by hand ends the run as surely as its time does;
    // the other ends sum it up themselves.
    if (ended && !FEnding && !FStopping)
        Summarize();
}

void TRunController::Clear(int CoreNo) {
    if (!Valid(CoreNo) || !Core(CoreNo).Ticked)
        return;
    emit ClearAsked(CoreNo);
    // Without a window to clear the box, the test stops here all the same.
    Tick(CoreNo, false);
}

void TRunController::SetOptions(const RTestOptions& Options) {
    const RTestOptions old = std::exchange(FOptions, Options);
    if (Options.StopOnError != old.StopOnError)
        for (RCore& core : FCores)
            if (core.Test)
                core.Test->SetStopOnError(StopPolicy(Options.StopOnError));
    if (Options.Workload != old.Workload)
        Write(lvInfos, QString("Workload: %1.").arg(WorkloadCaption(Options.Workload)));
    const bool cycle = Options.CycleSeconds.has_value() != old.CycleSeconds.has_value() ||
                       Options.CycleThreads != old.CycleThreads;
    if (cycle)
        PlanCycle();
    else if (Options.Workload != old.Workload)
        ApplyAll();
}

void TRunController::SetLevel(const std::vector<int>& CoreNos, int Level) {
    const int level = ClampLevel(Level);
    for (const int core : CoreNos) {
        if (!Valid(core) || Core(core).Level == level)
            continue;
        Core(core).Level = level;
        Apply(core);
        emit LevelChanged(core, level);
    }
}

TRunController::THolder TRunController::Wanted(int CoreNo) const {
    const RCore& core = Core(CoreNo);
    if (!core.Ticked)
        return THolder::hoNone;
    if (FOptions.CycleSeconds && !TCoreCycle::Contains(CurrentStep(), CoreNo))
        return THolder::hoNone;
    return FEnvironment.SpinWorkers() && FOptions.Workload == TWorkload::wlSpin && core.Level >= 100
               ? THolder::hoSpin
               : THolder::hoStress;
}

void TRunController::Apply(int CoreNo) {
    const THolder wanted = Wanted(CoreNo);
    RCore& core = Core(CoreNo);
    if (wanted != core.Holder) {
        Leave(CoreNo);
        Enter(CoreNo, wanted);
        return;
    }
    if (wanted != THolder::hoStress)
        return;
    if (core.Test->Workload() != FOptions.Workload) {
        // The errors found so far are logged under the workload that found them.
        Collect(CoreNo, false);
        core.Test->SetWorkload(FOptions.Workload);
    }
    if (core.Test->Level() != core.Level)
        core.Test->SetLevel(core.Level);
}

// The boxes that stop go first, so two never run where one should.
void TRunController::ApplyAll() {
    for (int core = 1; core <= CoreCount(); ++core)
        if (Wanted(core) == THolder::hoNone)
            Apply(core);
    for (int core = 1; core <= CoreCount(); ++core)
        Apply(core);
}

void TRunController::Leave(int CoreNo) {
    RCore& core = Core(CoreNo);
    if (core.Holder == THolder::hoNone)
        return;
    FSummary.AddTested(CoreNo, Now() - core.Since);
    if (core.Holder == THolder::hoSpin) {
        FEnvironment.SpinWorkers()->Run(CoreNo, false);
        FTally.Add(CoreNo, TWorkload::wlSpin, RWorkCounts{0, 0, 0, SpinRan(CoreNo).count()});
    } else {
        core.Test->Stop();
        core.Test->Wait();
        // Clearing the box here would re-enter the caller; the next poll does.
        if (Collect(CoreNo, true) && FOptions.StopOnError && core.Ticked)
            core.StopDue = true;
        FTally.Bank(CoreNo, *core.Test);
        core.Test.reset();
    }
    core.Holder = THolder::hoNone;
}

void TRunController::Enter(int CoreNo, THolder Holder) {
    if (Holder == THolder::hoNone)
        return;
    RCore& core = Core(CoreNo);
    core.Holder = Holder;
    core.Since = Now();
    if (Holder == THolder::hoSpin) {
        core.SpinMark = FEnvironment.SpinWorkers()->ProcessorTime(CoreNo);
        FEnvironment.SpinWorkers()->Run(CoreNo, true);
        return;
    }
    core.Test = FEnvironment.MakeTest(CpuOf(CoreNo), FOptions.Workload, core.Level,
                                      StopPolicy(FOptions.StopOnError));
    core.Test->SetSeed(FRunSeed);
    core.ProgressSeen = 0;
    core.ProgressAt = {};
    core.Held = false;
    if (const QString problem = core.Test->StartProblem(); !problem.isEmpty()) {
        Write(lvErrors,
              QString("%1: its worker could not be started: %2.").arg(CoreName(CoreNo), problem));
        // Clearing the box here would re-enter the caller; the next poll does.
        core.NotStarted = true;
        return;
    }
    if (core.Test->PinRefused())
        Write(lvWarnings, QString("%1: the system refused to pin its stress worker to its "
                                  "processor; it loads whatever processor the system picks.")
                              .arg(CoreName(CoreNo)));
    core.Test->Start();
}

// True when the box found wrong results since the last call.
bool TRunController::Collect(int CoreNo, bool Final) {
    RCore& core = Core(CoreNo);
    const std::uint64_t errors = FTally.Collect(CoreNo, core.Test.get(), Final, Now());
    if (errors <= core.Counted)
        return false;
    FSummary.AddErrors(CoreNo, errors - core.Counted);
    core.Counted = errors;
    emit ErrorsChanged(CoreNo, FSummary.Errors(CoreNo));
    return true;
}

void TRunController::Poll() {
    if (!FRunning)
        return;
    CountHardware();
    WatchWorkers();
    StopOnErrors();
    ReadProcessors();
    if (FRunning)
        StopHot();
    if (FOptions.CycleSeconds && FCycle.MoveOnIfDue(Now(), Milliseconds(*FOptions.CycleSeconds)))
        CycleMoved(true);
    if (FRunning && FOptions.DurationSeconds &&
        Now() - FRunStart >= Milliseconds(*FOptions.DurationSeconds))
        TimeUp();
}

void TRunController::StopOnErrors() {
    std::vector<int> stop;
    for (int core = 1; core <= CoreCount(); ++core) {
        const bool found = Collect(core, false);
        const TCoreTest* test = Core(core).Test.get();
        const bool due = std::exchange(Core(core).StopDue, false) && Core(core).Ticked;
        if ((found && FOptions.StopOnError) || due || (test && test->StoppedOnError()))
            stop.push_back(core);
    }
    for (const int core : stop) {
        Core(core).StoppedOnError = true;
        Write(lvWarnings, QString("%1: test stopped on error.").arg(CoreName(core)));
    }
    Stop(stop);
}

// A worker that crashed or hung is a failure of its processor: counted, told,
// and then its box stops (with stop on error) or gets a fresh worker. A box
// whose worker could not be started at all is cleared.
void TRunController::WatchWorkers() {
    std::vector<std::pair<int, RWorkerCrash>> crashes;
    std::vector<int> unstarted;
    for (int core = 1; core <= CoreCount(); ++core) {
        RCore& one = Core(core);
        if (one.Holder != THolder::hoStress)
            continue;
        if (std::exchange(one.NotStarted, false)) {
            unstarted.push_back(core);
            continue;
        }
        RWorkerCrash crash{false, {}, QDateTime::currentMSecsSinceEpoch(), Now() - one.Since};
        if (const std::optional<RWorkerFault> fault = one.Test->Fault()) {
            crash.Fault = *fault;
            crashes.emplace_back(core, crash);
        } else if (Hung(core)) {
            one.Test->Kill();
            crash.Hung = true;
            crashes.emplace_back(core, crash);
        }
    }
    for (const auto& [core, crash] : crashes)
        Crash(core, crash);
    for (const int core : unstarted)
        Clear(core);
}

bool TRunController::Hung(int CoreNo) {
    RCore& core = Core(CoreNo);
    const std::uint64_t progress = core.Test->Progress();
    const std::chrono::nanoseconds ran = core.Test->ProcessorTime();
    // A worker that moved on is not held; only a still one is asked.
    const bool held = progress == core.ProgressSeen && core.Test->Held();
    NoteHeld(CoreNo, held);
    if (progress != core.ProgressSeen || held) {
        core.ProgressSeen = progress;
        core.ProgressAt = ran;
        return false;
    }
    return ran - core.ProgressAt >= WorkerHangAfter;
}

// Tells when a worker is stopped from outside and when it runs again.
void TRunController::NoteHeld(int CoreNo, bool Held) {
    if (std::exchange(Core(CoreNo).Held, Held) == Held)
        return;
    if (Held)
        Write(lvWarnings, QString("%1: its worker was stopped from outside the program; it is "
                                  "not running, which is not held against its processor.")
                              .arg(CoreName(CoreNo)));
    else
        Write(lvInfos, QString("%1: its worker runs again.").arg(CoreName(CoreNo)));
}

void TRunController::Crash(int CoreNo, const RWorkerCrash& Crash) {
    RCore& core = Core(CoreNo);
    ++core.Crashes;
    if (core.CrashDetails.size() < static_cast<std::size_t>(DetailedErrors)) {
        core.CrashDetails.push_back(Crash);
        Write(lvErrors, WorkerCrashText(CoreName(CoreNo), Crash));
    }
    FSummary.AddCrash(CoreNo);
    emit Crashed(CoreNo, core.Crashes, Crash.Hung);
    if (FOptions.StopOnError) {
        core.StoppedOnError = true;
        Write(lvWarnings, QString("%1: test stopped on error.").arg(CoreName(CoreNo)));
        Stop({CoreNo});
        return;
    }
    // A fresh worker; the crashed one's counts and wrong results are kept.
    Leave(CoreNo);
    Enter(CoreNo, Wanted(CoreNo));
}

// Only a box whose worker runs is read: a box waiting for its turn in a cycle
// has a processor that does not run its test.
void TRunController::ReadProcessors() {
    for (int core = 1; core <= CoreCount(); ++core) {
        RCore& one = Core(core);
        if (one.Holder == THolder::hoNone)
            continue;
        const IRunEnvironment::RReading now = FEnvironment.Reading(core);
        one.Extremes =
            TRunSummary::Merged(one.Extremes, {now.ClockKHz, now.ClockKHz, now.TempMilliC});
        FSummary.NoteReadings(core, one.Extremes);
    }
}

// The hottest reading of a box under test is above the limit: its test stops
// at once. Its extremes start afresh when the box is ticked again.
void TRunController::StopHot() {
    if (!FOptions.MaxTempC)
        return;
    const int limit = *FOptions.MaxTempC;
    std::vector<int> stop;
    for (int core = 1; core <= CoreCount(); ++core) {
        if (Core(core).Holder == THolder::hoNone)
            continue;
        const std::optional<int> hottest = Core(core).Extremes.HottestMilliC;
        if (!hottest || *hottest <= limit * 1000)
            continue;
        Core(core).StoppedAtMilliC = *hottest;
        Write(lvWarnings, QString("%1 stopped at %2, above the limit of %3 \u00b0C")
                              .arg(CoreName(core), TemperatureText(*hottest))
                              .arg(limit));
        emit LimitStopped(core, *hottest);
        stop.push_back(core);
    }
    Stop(stop);
}

// Every worker is told before the first is waited for, so many end together
// rather than one after another.
void TRunController::TellToStop(const std::vector<int>& CoreNos) {
    for (const int core : CoreNos)
        if (Valid(core) && Core(core).Test)
            Core(core).Test->Stop();
}

std::vector<int> TRunController::AllCores() const {
    std::vector<int> all(static_cast<std::size_t>(CoreCount()));
    std::iota(all.begin(), all.end(), 1);
    return all;
}

void TRunController::Stop(const std::vector<int>& CoreNos) {
    FStopping = true;
    TellToStop(CoreNos);
    for (const int core : CoreNos)
        Clear(core);
    FStopping = false;
    // The stops ended the run: its summary is as due as at the time limit.
    if (!CoreNos.empty() && !FRunning) {
        FEnd = TRunEnd::reStopped;
        Summarize();
    }
}

// Machine checks that count are failures of their box, found as they come.
void TRunController::CountHardware() {
    for (int core = 1; core <= CoreCount(); ++core) {
        if (CpuOf(core) < 0)
            continue;
        const std::uint64_t failing =
            FailingMachineChecks(FEnvironment.MachineChecks(CpuOf(core)), FOptions.Corrected);
        RCore& one = Core(core);
        if (failing <= one.HardwareCounted)
            continue;
        FSummary.AddHardwareErrors(core, failing - one.HardwareCounted);
        one.HardwareCounted = failing;
    }
}

void TRunController::ClearAll() {
    // No cycle step starts while the boxes are cleared one by one.
    FEnding = true;
    TellToStop(AllCores());
    for (int core = 1; core <= CoreCount(); ++core)
        Clear(core);
    FEnding = false;
}

void TRunController::TimeUp() {
    Write(lvImportant, "Time is up: every test stopped.");
    ClearAll();
    FEnd = TRunEnd::reDuration;
    Summarize();
}

void TRunController::Interrupt() {
    if (!FRunning)
        return;
    Write(lvImportant, "Interrupted: every test stopped.");
    ClearAll();
    FEnd = TRunEnd::reSignal;
    Summarize();
}

// The run is over: what is known of it is final, for whoever sums it up.
void TRunController::Summarize() {
    CountHardware();
    emit RunEnded();
}

void TRunController::BeginRun() {
    FRunning = true;
    FEnd = TRunEnd::reRunning;
    FRunStart = Now();
    FRunSeed = FOptions.Seed ? *FOptions.Seed : NewRunSeed();
    FCycle.BeginRun();
    std::vector<int> red;
    std::vector<int> crashed;
    for (int core = 1; core <= CoreCount(); ++core) {
        if (FSummary.Errors(core) > 0)
            red.push_back(core);
        RCore& one = Core(core);
        if (one.Crashes > 0)
            crashed.push_back(core);
        one.Chosen = false;
        one.Counted = 0;
        one.Crashes = 0;
        one.CrashDetails.clear();
        one.StoppedOnError = false;
        one.StoppedAtMilliC.reset();
        one.HardwareCounted = 0;
    }
    FTally.Clear();
    FSummary.Clear();
    for (const int core : red)
        emit ErrorsChanged(core, 0);
    for (const int core : crashed)
        emit Crashed(core, 0, false);
    emit RunStarted();
}

void TRunController::EndRun() {
    FRunning = false;
    FRunEnd = Now();
    if (FEnd == TRunEnd::reRunning)
        FEnd = TRunEnd::reCleared;
    if (FCycle.Stop())
        emit StepChanged({});
}

std::vector<int> TRunController::Chosen() const {
    return BoxesWhere([](const RCore& core) { return core.Chosen; });
}

std::vector<int> TRunController::TickedBoxes() const {
    return BoxesWhere([](const RCore& core) { return core.Ticked; });
}

template <class F> std::vector<int> TRunController::BoxesWhere(F Holds) const {
    std::vector<int> boxes;
    for (int core = 1; core <= CoreCount(); ++core)
        if (Holds(Core(core)))
            boxes.push_back(core);
    return boxes;
}

void TRunController::PlanCycle() {
    const std::optional<TCycleThreads> threads =
        FOptions.CycleSeconds ? std::optional(FOptions.CycleThreads) : std::nullopt;
    CycleMoved(FCycle.Plan(threads, TickedBoxes(), Now()));
}

// Puts the workers where the cycle wants them; a new step is told.
void TRunController::CycleMoved(bool Changed) {
    ApplyAll();
    if (!Changed)
        return;
    const std::vector<int>& step = CurrentStep();
    if (!step.empty()) {
        QStringList names;
        for (const int core : step)
            names << CoreName(core);
        Write(lvInfos, "Cycle: testing " + names.join(" + ") + ".");
    }
    emit StepChanged(QList<int>(step.begin(), step.end()));
}

#include "moc_RunController.cpp"
