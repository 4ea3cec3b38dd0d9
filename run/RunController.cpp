// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunController.h"

#include "platform/Exception.h"
#include "run/ReadingTexts.h"
#include "run/SpinWorkers.h"
#include "run/StressCoreTest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <bit>
#include <utility>

namespace {

QString Hex(std::uint64_t value) {
    return QString("0x%1").arg(value, 16, 16, QChar('0'));
}

int RoundLevel(int Level) {
    return std::clamp((Level + 5) / 10 * 10, 10, 100);
}

constexpr std::array<TWorkload, WorkloadCount> AllWorkloads{
    TWorkload::wlSpin, TWorkload::wlInteger, TWorkload::wlFloat, TWorkload::wlMemory};

} // namespace

QString StressErrorText(const QString& CoreName, const RStressError& Error) {
    const QString when = QDateTime::fromMSecsSinceEpoch(Error.UnixMs)
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    const QString where = Error.Workload == TWorkload::wlMemory
                              ? QString("word %1 of the working set").arg(Error.Word)
                              : QString("batch %1").arg(Error.Batch);
    const int bits = std::popcount(Error.Expected ^ Error.Got);
    return QString("%1 %2, %3: wrong result in %4: expected %5, got %6 (%7).")
        .arg(when, CoreName, WorkloadCaption(Error.Workload), where, Hex(Error.Expected),
             Hex(Error.Got),
             bits == 1 ? QStringLiteral("1 bit differs") : QString("%1 bits differ").arg(bits));
}

std::optional<RFaultInjection> FaultInjectionFromEnvironment() {
    if (!qEnvironmentVariableIsSet(FaultInjectionVariable))
        return RFaultInjection{};
    try {
        return ParseFaultInjection(qEnvironmentVariable(FaultInjectionVariable));
    } catch (const Exception&) {
        return std::nullopt;
    }
}

TRunController::TRunController(TSpinWorkers* Spin, std::vector<int> Cpus,
                               std::function<RProcessorSnapshot()> Topology, RFaultInjection Inject)
    : FSpin(Spin), FCpus(std::move(Cpus)), FTopology(std::move(Topology)), FCores(FCpus.size()) {
    Now = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid())
            clock->start();
        return clock->elapsed();
    };
    MakeTest = [Inject](int Cpu, TWorkload Workload, int Level, TStopOnError StopOnError) {
        return std::make_unique<TStressCoreTest>(Cpu, Workload, Level, StopOnError,
                                                 Cpu == Inject.Cpu ? Inject.Every : 0);
    };
    FSummary.SetCpus(FCpus);
    FTimer.setInterval(PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TRunController::Poll);
    FTimer.start();
}

TRunController::~TRunController() {
    Shutdown();
}

void TRunController::Write(TLogVerbLvl Level, const QString& Text) const {
    if (Log)
        Log(Level, Text);
}

void TRunController::Shutdown() {
    FTimer.stop();
    // Told all at once, then joined: the whole shut-down takes one load period.
    for (RCore& core : FCores)
        if (core.Test)
            core.Test->Stop();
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
    return Valid(CoreNo) && Core(CoreNo).Ticked && !FCurrentStep.empty() &&
           std::find(FCurrentStep.begin(), FCurrentStep.end(), CoreNo) == FCurrentStep.end();
}

int TRunController::Level(int CoreNo) const {
    return Valid(CoreNo) ? Core(CoreNo).Level : 0;
}

qint64 TRunController::RunMs() const {
    return (FRunning ? Now() : FRunEnd) - FRunStart;
}

RWorkCounts TRunController::Counts(int CoreNo, TWorkload Workload) const {
    if (!Valid(CoreNo))
        return {};
    const RCore& core = Core(CoreNo);
    RWorkCounts counts = core.Tally[static_cast<std::size_t>(Workload)].Banked;
    if (core.Test)
        counts += core.Test->Counts(Workload);
    return counts;
}

const std::vector<RStressError>& TRunController::Details(int CoreNo, TWorkload Workload) const {
    static const std::vector<RStressError> none;
    return Valid(CoreNo) ? Core(CoreNo).Tally[static_cast<std::size_t>(Workload)].Details : none;
}

void TRunController::Tick(int CoreNo, bool Ticked) {
    if (FShutDown || !Valid(CoreNo) || Core(CoreNo).Ticked == Ticked)
        return;
    if (Ticked && !FRunning)
        BeginRun();
    Core(CoreNo).Ticked = Ticked;
    if (Ticked)
        Core(CoreNo).Extremes = {};
    Write(lvInfos, QString("%1: test %2.").arg(CoreName(CoreNo), Ticked ? "started" : "stopped"));
    if (FCycle && !FEnding)
        PlanCycle();
    else
        Apply(CoreNo);
    const bool any =
        std::any_of(FCores.begin(), FCores.end(), [](const RCore& c) { return c.Ticked; });
    if (!any && FRunning)
        EndRun();
}

void TRunController::SetWorkload(TWorkload Workload) {
    if (Workload == FWorkload)
        return;
    FWorkload = Workload;
    Write(lvInfos, QString("Workload: %1.").arg(WorkloadCaption(Workload)));
    for (int core = 1; core <= CoreCount(); ++core)
        Apply(core);
}

void TRunController::SetStopOnError(bool Stop) {
    FStopOnError = Stop;
    for (RCore& core : FCores)
        if (core.Test)
            core.Test->SetStopOnError(Stop ? TStopOnError::soStop : TStopOnError::soContinue);
}

void TRunController::SetLevel(const std::vector<int>& CoreNos, int Level) {
    const int level = RoundLevel(Level);
    for (const int core : CoreNos) {
        if (!Valid(core) || Core(core).Level == level)
            continue;
        Core(core).Level = level;
        Apply(core);
        emit LevelChanged(core, level);
    }
}

void TRunController::SetCycle(bool On, double Minutes, TCycleThreads Threads) {
    FCycleMinutes = Minutes;
    if (On == FCycle && Threads == FCycleThreads)
        return;
    FCycle = On;
    FCycleThreads = Threads;
    PlanCycle();
}

TRunController::THolder TRunController::Wanted(int CoreNo) const {
    const RCore& core = Core(CoreNo);
    if (!core.Ticked)
        return THolder::hoNone;
    if (FCycle && std::find(FCurrentStep.begin(), FCurrentStep.end(), CoreNo) == FCurrentStep.end())
        return THolder::hoNone;
    return FSpin && FWorkload == TWorkload::wlSpin && core.Level >= 100 ? THolder::hoSpin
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
    if (core.Test->Workload() != FWorkload) {
        // The errors found so far are logged under the workload that found them.
        Collect(CoreNo, false);
        core.Test->SetWorkload(FWorkload);
        FSummary.NoteWorkload(CoreNo, FWorkload);
    }
    if (core.Test->Level() != core.Level)
        core.Test->SetLevel(core.Level);
}

void TRunController::Leave(int CoreNo) {
    RCore& core = Core(CoreNo);
    if (core.Holder == THolder::hoNone)
        return;
    FSummary.AddTested(CoreNo, Now() - core.Since);
    if (core.Holder == THolder::hoSpin) {
        FSpin->Run(CoreNo, false);
    } else {
        core.Test->Stop();
        core.Test->Wait();
        // Clearing the box here would re-enter the caller; the next poll does.
        if (Collect(CoreNo, true) && FStopOnError && core.Ticked)
            core.StopDue = true;
        for (const TWorkload workload : AllWorkloads)
            core.Tally[static_cast<std::size_t>(workload)].Banked += core.Test->Counts(workload);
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
        FSummary.NoteWorkload(CoreNo, TWorkload::wlSpin);
        FSpin->Run(CoreNo, true);
        return;
    }
    FSummary.NoteWorkload(CoreNo, FWorkload);
    core.Test = MakeTest(CpuOf(CoreNo), FWorkload, core.Level,
                         FStopOnError ? TStopOnError::soStop : TStopOnError::soContinue);
    if (core.Test->PinRefused())
        Write(lvWarnings, QString("%1: the system refused to pin its stress worker to its "
                                  "processor; it loads whatever processor the system picks.")
                              .arg(CoreName(CoreNo)));
    core.Test->Start();
}

// Logs the new wrong results in detail up to the bound, and the count past it.
bool TRunController::Collect(int CoreNo, bool Final) {
    RCore& core = Core(CoreNo);
    if (core.Test) {
        for (const RStressError& error : core.Test->TakeNewErrors()) {
            auto& details = core.Tally[static_cast<std::size_t>(error.Workload)].Details;
            if (details.size() >= static_cast<std::size_t>(DetailedErrors))
                continue;
            details.push_back(error);
            Write(lvErrors, StressErrorText(CoreName(CoreNo), error));
        }
    }
    std::uint64_t errors = 0;
    for (const TWorkload workload : AllWorkloads) {
        errors += Counts(CoreNo, workload).Errors;
        LogMore(CoreNo, workload, Final);
    }
    if (errors <= core.Counted)
        return false;
    FSummary.AddErrors(CoreNo, errors - core.Counted);
    core.Counted = errors;
    emit ErrorsChanged(CoreNo, FSummary.Errors(CoreNo));
    return true;
}

void TRunController::LogMore(int CoreNo, TWorkload Workload, bool Final) {
    RWorkTally& tally = Core(CoreNo).Tally[static_cast<std::size_t>(Workload)];
    const std::uint64_t errors = Counts(CoreNo, Workload).Errors;
    // Only those past the bound: a worker counts a wrong result before it
    // writes it down, so the details taken so far may lag the count.
    const std::uint64_t more = errors - std::min<std::uint64_t>(errors, DetailedErrors);
    if (more <= tally.MoreLogged)
        return;
    const qint64 now = Now();
    if (!Final && tally.MoreLoggedAt && now - *tally.MoreLoggedAt < MoreEveryMs)
        return;
    tally.MoreLogged = more;
    tally.MoreLoggedAt = now;
    Write(lvErrors, QString("%1, %2: %3 more wrong results found and not detailed (%4 in all).")
                        .arg(CoreName(CoreNo), WorkloadCaption(Workload))
                        .arg(more)
                        .arg(errors));
}

void TRunController::Poll() {
    if (!FRunning)
        return;
    CountHardware();
    StopOnErrors();
    ReadProcessors();
    if (FRunning)
        StopHot();
    if (FCycle && !FSteps.empty() &&
        Now() - FStepStart >= static_cast<qint64>(FCycleMinutes * MinuteMs))
        MoveCycle((FStep + 1) % FSteps.size());
    if (FRunning && FRunMinutes > 0 &&
        Now() - FRunStart >= static_cast<qint64>(FRunMinutes * MinuteMs))
        TimeUp();
}

void TRunController::StopOnErrors() {
    std::vector<int> stop;
    for (int core = 1; core <= CoreCount(); ++core) {
        const bool found = Collect(core, false);
        const TCoreTest* test = Core(core).Test.get();
        const bool due = std::exchange(Core(core).StopDue, false) && Core(core).Ticked;
        if ((found && FStopOnError) || due || (test && test->StoppedOnError()))
            stop.push_back(core);
    }
    for (const int core : stop) {
        Core(core).StoppedOnError = true;
        Write(lvWarnings, QString("%1: test stopped on error.").arg(CoreName(core)));
    }
    Stop(stop);
}

// Only a box whose worker runs is read: a box waiting for its turn in a cycle
// has a processor that does not run its test.
void TRunController::ReadProcessors() {
    if (!Reading)
        return;
    for (int core = 1; core <= CoreCount(); ++core) {
        RCore& one = Core(core);
        if (one.Holder == THolder::hoNone)
            continue;
        const RReading now = Reading(core);
        one.Extremes =
            TRunSummary::Merged(one.Extremes, {now.ClockKHz, now.ClockKHz, now.TempMilliC});
        FSummary.NoteReadings(core, one.Extremes);
    }
}

// The hottest reading of a box under test is above the limit: its test stops
// at once. Its extremes start afresh when the box is ticked again.
void TRunController::StopHot() {
    if (!FTempLimit)
        return;
    std::vector<int> stop;
    for (int core = 1; core <= CoreCount(); ++core) {
        if (Core(core).Holder == THolder::hoNone)
            continue;
        const std::optional<int> hottest = Core(core).Extremes.HottestMilliC;
        if (!hottest || *hottest <= *FTempLimit * 1000)
            continue;
        Core(core).StoppedAtMilliC = *hottest;
        FSummary.NoteStoppedAt(core, *hottest);
        Write(lvWarnings, QString("%1 stopped at %2, above the limit of %3 \u00b0C")
                              .arg(CoreName(core), TemperatureText(*hottest))
                              .arg(*FTempLimit));
        emit LimitStopped(core, *hottest);
        stop.push_back(core);
    }
    Stop(stop);
}

void TRunController::Stop(const std::vector<int>& CoreNos) {
    for (const int core : CoreNos) {
        emit ClearAsked(core);
        // Without a window to clear the box, the test stops here all the same.
        Tick(core, false);
    }
    // The stops ended the run: its summary is as due as at the time limit.
    if (!CoreNos.empty() && !FRunning) {
        FEnd = TEnd::enErrors;
        Summarize();
    }
}

// Machine checks that count are failures of their box, found as they come.
void TRunController::CountHardware() {
    if (!MachineChecks)
        return;
    for (int core = 1; core <= CoreCount(); ++core) {
        if (CpuOf(core) < 0)
            continue;
        const std::uint64_t failing = FailingMachineChecks(MachineChecks(CpuOf(core)), FCorrected);
        RCore& one = Core(core);
        if (failing <= one.HardwareCounted)
            continue;
        FSummary.AddHardwareErrors(core, failing - one.HardwareCounted);
        one.HardwareCounted = failing;
    }
}

// What the hardware said, for the summary: each box's machine checks and the memory's errors.
void TRunController::NoteHardware() {
    CountHardware();
    for (int core = 1; core <= CoreCount() && MachineChecks; ++core)
        if (CpuOf(core) >= 0)
            if (const QString text = MachineCheckCountText(MachineChecks(CpuOf(core)));
                !text.isEmpty())
                FSummary.NoteHardware(core, text);
    if (MemoryErrors)
        FSummary.SetMemoryErrors(MemoryErrors());
}

void TRunController::ClearAll() {
    // No cycle step starts while the boxes are cleared one by one.
    FEnding = true;
    for (int core = 1; core <= CoreCount(); ++core) {
        if (!Core(core).Ticked)
            continue;
        emit ClearAsked(core);
        Tick(core, false);
    }
    FEnding = false;
}

void TRunController::TimeUp() {
    Write(lvImportant, "Time is up: every test stopped.");
    ClearAll();
    FEnd = TEnd::enTimeUp;
    Summarize();
}

void TRunController::Interrupt() {
    if (!FRunning)
        return;
    Write(lvImportant, "Interrupted: every test stopped.");
    ClearAll();
    FEnd = TEnd::enInterrupted;
    Summarize();
}

void TRunController::Summarize() {
    NoteHardware();
    for (int core = 1; core <= CoreCount(); ++core)
        for (const TWorkload workload : AllWorkloads)
            if (const RWorkCounts counts = Counts(core, workload); counts.BusyNs > 0)
                FSummary.SetCounts(core, workload, counts);
    const QString text = FSummary.Text(SummaryGroups(), RunMs());
    for (const QString& line : text.split('\n'))
        Write(lvImportant, line);
    emit RunEnded(text);
}

void TRunController::BeginRun() {
    FRunning = true;
    FEnd = TEnd::enNone;
    FRunStart = Now();
    FStepsTested.clear();
    FRunTopology.reset();
    std::vector<int> red;
    for (int core = 1; core <= CoreCount(); ++core) {
        if (FSummary.Errors(core) > 0)
            red.push_back(core);
        Core(core).Counted = 0;
        Core(core).StoppedOnError = false;
        Core(core).StoppedAtMilliC.reset();
        Core(core).HardwareCounted = 0;
        Core(core).Tally = {};
    }
    FSummary.Clear();
    for (const int core : red)
        emit ErrorsChanged(core, 0);
    emit RunStarted();
}

void TRunController::EndRun() {
    FRunning = false;
    FRunEnd = Now();
    if (FEnd == TEnd::enNone)
        FEnd = TEnd::enCleared;
    if (FCurrentStep.empty())
        return;
    FCurrentStep.clear();
    emit StepChanged({});
}

std::vector<int> TRunController::ChosenCpus() const {
    std::vector<int> cpus;
    for (std::size_t i = 0; i < FCores.size(); ++i)
        if (FCores[i].Ticked && FCpus[i] >= 0)
            cpus.push_back(FCpus[i]);
    std::sort(cpus.begin(), cpus.end());
    return cpus;
}

int TRunController::CoreOfCpu(int Cpu) const {
    const auto at = std::find(FCpus.begin(), FCpus.end(), Cpu);
    return at == FCpus.end() ? 0 : static_cast<int>(at - FCpus.begin()) + 1;
}

void TRunController::PlanCycle() {
    const int current = FCurrentStep.empty() ? 0 : FCurrentStep.front();
    FSteps.clear();
    if (FCycle) {
        const std::vector<int> chosen = ChosenCpus();
        if (!FRunTopology && !chosen.empty())
            FRunTopology = FTopology ? FTopology() : RProcessorSnapshot{};
        const RProcessorSnapshot none;
        for (const std::vector<int>& cpus :
             CoreCycleSteps(chosen, FRunTopology ? *FRunTopology : none, FCycleThreads)) {
            std::vector<int> cores;
            cores.reserve(cpus.size());
            for (const int cpu : cpus)
                cores.push_back(CoreOfCpu(cpu));
            FSteps.push_back(cores);
        }
    }
    if (FSteps.empty()) {
        if (!FCurrentStep.empty()) {
            FCurrentStep.clear();
            emit StepChanged({});
        }
        for (int core = 1; core <= CoreCount(); ++core)
            Apply(core);
        return;
    }
    // The cycle goes on with the core it was at when that is still chosen,
    // else with the next one after it (the steps go in the order of the boxes).
    std::size_t step = 0;
    for (std::size_t i = FSteps.size(); i-- > 0;)
        if (FSteps[i].front() > current)
            step = i;
    for (std::size_t i = 0; i < FSteps.size(); ++i)
        if (std::find(FSteps[i].begin(), FSteps[i].end(), current) != FSteps[i].end())
            step = i;
    const bool same = !FCurrentStep.empty() && FSteps[step] == FCurrentStep;
    const qint64 started = FStepStart;
    MoveCycle(step);
    if (same)
        FStepStart = started;
}

void TRunController::MoveCycle(std::size_t Step) {
    FStep = Step;
    FStepStart = Now();
    const bool changed = FCurrentStep != FSteps[Step];
    FCurrentStep = FSteps[Step];
    if (std::find(FStepsTested.begin(), FStepsTested.end(), FCurrentStep) == FStepsTested.end())
        FStepsTested.push_back(FCurrentStep);
    // The cores that stop go first, so two never run where one should.
    for (int core = 1; core <= CoreCount(); ++core)
        if (Wanted(core) == THolder::hoNone)
            Apply(core);
    for (int core = 1; core <= CoreCount(); ++core)
        Apply(core);
    if (!changed)
        return;
    QStringList names;
    for (const int core : FCurrentStep)
        names << CoreName(core);
    Write(lvInfos, "Cycle: testing " + names.join(" + ") + ".");
    emit StepChanged(QList<int>(FCurrentStep.begin(), FCurrentStep.end()));
}

std::vector<std::vector<int>> TRunController::SummaryGroups() const {
    // A step that grew (both threads chosen later) is summed up as the larger one.
    std::vector<std::vector<int>> groups;
    for (const std::vector<int>& step : FStepsTested) {
        const bool within =
            std::any_of(FStepsTested.begin(), FStepsTested.end(), [&](const auto& other) {
                return other.size() > step.size() &&
                       std::all_of(step.begin(), step.end(), [&](int core) {
                           return std::find(other.begin(), other.end(), core) != other.end();
                       });
            });
        if (!within)
            groups.push_back(step);
    }
    for (int core = 1; core <= CoreCount(); ++core) {
        const bool grouped = std::any_of(groups.begin(), groups.end(), [core](const auto& g) {
            return std::find(g.begin(), g.end(), core) != g.end();
        });
        if (!grouped)
            groups.push_back({core});
    }
    return groups;
}

#include "moc_RunController.cpp"
