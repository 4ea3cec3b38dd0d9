// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSession.h"

#include "log/RamLog.h"
#include "platform/ProcessorMonitor.h"
#include "platform/Processors.h"
#include "platform/SystemClock.h"
#include "run/ProcessCoreTest.h"
#include "run/ReadingTexts.h"
#include "run/SpinWorkers.h"

#include <QCoreApplication>
#include <algorithm>
#include <set>

namespace {

// The kernel log below the root: the system's own, or a fixture's.
std::string KernelLogBelow(const std::string& Root) {
    // The slash is added only where it is missing: "/" gives "/dev/kmsg" and "/fixture" gives
    // "/fixture/dev/kmsg".
    return (Root.ends_with('/') ? Root : Root + '/') + "dev/kmsg";
}

// The packages the history follows: those with a power reading or a throttle
// count, by number.
std::vector<int> HistoryPackages(const THardwareWatch& Watch) {
    // The set drops a package found by both sources and sorts the rest. A package's position in
    // the result is its index in every history frame.
    std::set<int> ids;
    for (const RPackagePower& power : Watch.PowerMonitor().Packages())
        if (power.Package >= 0)
            ids.insert(power.Package);
    for (const RThrottle& throttle : Watch.Throttle().Packages())
        ids.insert(throttle.Id);
    return {ids.begin(), ids.end()};
}

float Reading(const std::optional<int>& Value, float Scale) {
    // An unknown reading becomes NaN, which the history's merges leave out; a zero would pass for
    // a real low. Scale brings the unit down: 65500 thousandths of a degree over 1000 is 65.5.
    return Value ? static_cast<float>(*Value) / Scale : TRunHistory::Unknown;
}

// The folder of the running program, where its worker program lies.
std::string ProgramFolder() {
    // Qt can tell this folder only once the application object exists, so a session without a
    // worker program of its own must be made after it.
    return QCoreApplication::applicationDirPath().toStdString();
}

} // namespace

// The history starts with no packages, as they are known only once the hardware watch runs; Start
// replaces it with one of the right size. An empty WorkerProgram and a null Clock fall back to the
// worker beside the program and the system clock.
TRunSession::TRunSession(RSetup Setup)
    : FRoot(std::move(Setup.Root)), FCpus(std::move(Setup.Cpus)), FLog(Setup.Log),
      FSpin(Setup.Spin), FPinRefused(std::move(Setup.PinRefused)), FInject(Setup.Inject),
      FMakeTest(std::move(Setup.MakeTest)),
      FWorkerProgram(!Setup.WorkerProgram.empty() ? Setup.WorkerProgram
                                                  : WorkerProgramBeside(ProgramFolder())),
      FPolling(Setup.Polling), FClock(Setup.Clock ? *Setup.Clock : SystemClock::Instance()),
      FMonitor(FRoot), FHardware(FRoot, KernelLogBelow(FRoot)),
      FEngine(std::make_unique<TRunController>(static_cast<IRunEnvironment&>(*this), FCpus)),
      FHistory(std::make_shared<TRunHistory>(FCpus.size(), 0)) {
    FMonitor.Extremes = [this](int CoreNo) { return FEngine->Extremes(CoreNo); };
    FTimer.setInterval(PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TRunSession::Poll);
    Follow();
}

TRunSession::~TRunSession() {
    // No poll may reach the engine while it shuts down. Shutdown is called here rather than left
    // to the engine's destruction because the engine uses this session as its environment, and its
    // members still exist at this point.
    FTimer.stop();
    FEngine->Shutdown();
}

std::vector<int> TRunSession::BoxCpus(int Boxes, const std::vector<int>& Chosen) {
    std::vector<int> cpus = OnlineProcessorIds();
    // A count below the number of online processors cuts the list, a larger one fills it with -1
    // for boxes without a processor. With 0 to 3 online, 2 boxes and processor 3 chosen, the
    // result is 0, 1, 3: chosen ones are added even beyond the count.
    if (Boxes >= 0)
        cpus.resize(static_cast<std::size_t>(Boxes), -1);
    for (int cpu : Chosen)
        if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end())
            cpus.push_back(cpu);
    return cpus;
}

// The monitor, the history and the hardware watch follow the engine's runs.
void TRunSession::Follow() {
    connect(FEngine.get(), &TRunController::TickChanged, this, [this](int Core, bool Ticked) {
        if (Ticked)
            FMonitor.TestStarted(Core, FClock.SteadyMs());
        else
            FMonitor.TestStopped(Core);
        ShowWaiting();
    });
    connect(FEngine.get(), &TRunController::StepChanged, this, &TRunSession::ShowWaiting);
    // What the hardware reported up to the run's end is the run's.
    connect(FEngine.get(), &TRunController::RunEnded, this, [this] {
        // Before Start the hardware watch has not begun, so there is nothing to read.
        if (FStarted)
            WatchHardware();
    });
    connect(FEngine.get(), &TRunController::RunStarted, this, [this] {
        // Kept in the history's own time, so that RunHistory can cut the run out of the session's
        // frames.
        FRunStartMs = HistoryMs();
        if (FStarted)
            FHardware.Start(FClock.Steady());
    });
    connect(FEngine.get(), &TRunController::ErrorsChanged, this, [this](int Core, quint64 Errors) {
        // Boxes are numbered from 1 and the history's processors from 0. FHistory is looked up at
        // each signal, so events go to the history that Start put in place.
        FHistory->NoteErrors(HistoryMs(), static_cast<std::size_t>(Core - 1), Errors);
    });
    connect(FEngine.get(), &TRunController::LimitStopped, this, [this](int Core, int MilliC) {
        FHistory->NoteLimit(HistoryMs(), static_cast<std::size_t>(Core - 1), MilliC);
    });
}

void TRunSession::Start() {
    if (FStarted)
        return;
    FStarted = true;
    FStartMs = FClock.SteadyMs();
    const RMonitorActions actions =
        FMonitor.Start(static_cast<int>(FCpus.size()), FPinRefused, FStartMs);
    // The hardware watch must start before HistoryPackages asks it for its packages, and the
    // history needs their number.
    FHardware.Start(FClock.Steady());
    for (const QString& problem : FHardware.Problems())
        Log(lvWarnings, QStringLiteral("Not checked: ") + problem);
    FPackages = HistoryPackages(FHardware);
    FHistory = std::make_shared<TRunHistory>(FCpus.size(), FPackages.size());
    // Comes after the new history is in place, so that whatever the stops record goes into it and
    // not into the one just replaced.
    Act(actions);
    FNextRefreshMs = FStartMs + RefreshMs;
    FNextHardwareMs = FStartMs + HardwareEveryMs;
    // With any other polling the timer stays off and Poll has to be called from outside.
    if (FPolling == TPolling::poTimer)
        FTimer.start();
}

qint64 TRunSession::HistoryMs() const {
    // The steady clock does not follow changes of the wall clock, so the times never run
    // backwards, as the history's search by time requires.
    return FClock.SteadyMs() - FStartMs;
}

// A timer may fire a little early: what falls due within half a poll is due.
bool TRunSession::Due(qint64 NextMs) const {
    // Without the margin, a poll 1 ms early would put the work off by a whole further poll.
    return FClock.SteadyMs() + PollMs / 2 >= NextMs;
}

void TRunSession::Poll() {
    if (!FStarted)
        return;
    // The engine goes first, so that a refresh in the same poll shows the state it has just
    // reached.
    FEngine->Poll();
    if (Due(FNextRefreshMs)) {
        // Counting on from the due time, not from now, keeps small delays from adding up. After a
        // stall longer than an interval the clock's time wins, so the missed refreshes are dropped
        // instead of being made up one by one.
        FNextRefreshMs = std::max(FNextRefreshMs + RefreshMs, FClock.SteadyMs());
        Refresh();
    }
    if (Due(FNextHardwareMs)) {
        FNextHardwareMs = std::max(FNextHardwareMs + HardwareEveryMs, FClock.SteadyMs());
        WatchHardware();
    }
}

void TRunSession::Tick(int CoreNo, bool Ticked) {
    FEngine->Tick(CoreNo, Ticked);
}

void TRunSession::SetOptions(const RTestOptions& Options) {
    // Read before the engine takes the new options, as the old workload is gone afterwards. Only a
    // real change becomes an event in the history.
    const TWorkload before = FEngine->Options().Workload;
    FEngine->SetOptions(Options);
    if (Options.Workload != before)
        FHistory->NoteWorkload(HistoryMs(), WorkloadCaption(Options.Workload));
    ShowWaiting();
}

// Which ticked boxes wait for their turn in a cycle.
void TRunSession::ShowWaiting() {
    for (int core = 1; core <= FEngine->CoreCount(); ++core)
        FMonitor.SetWaiting(core, FEngine->Waiting(core));
}

void TRunSession::Refresh() {
    // The order counts: the monitor gets the work texts before it refreshes, the frame is taken
    // from the refreshed monitor, and the signal comes last, when listeners find the new frame in
    // the history.
    ShowWork();
    Act(FMonitor.Refresh(FClock.SteadyMs()));
    AddFrame();
    emit Refreshed();
}

// Each box's rate and, where other work took its processor, its share, for the rows' hints;
// and whether its worker was stopped from outside.
void TRunSession::ShowWork() {
    for (int core = 1; core <= FEngine->CoreCount(); ++core) {
        const TCoreTest* test = FEngine->TestOf(core);
        // A box without a test shows no rate; the spin workload here only gives the variable a
        // value.
        const TWorkload workload = test ? test->Workload() : TWorkload::wlSpin;
        const QString rate = test ? RateText(workload, FEngine->Counts(core, workload)) : QString();
        // The tested time is not split by workload, so the busy time is summed over all of them;
        // counting the present one alone would make the share look low after a change of workload.
        std::int64_t busyNs = 0;
        for (const TWorkload each : AllWorkloads)
            busyNs += FEngine->Counts(core, each).BusyNs;
        FMonitor.SetWork(core, rate.isEmpty() ? rate : rate + ", " + WorkloadCaption(workload),
                         LowShareText(FEngine->TestedMs(core), busyNs, FEngine->Level(core)));
        FMonitor.SetHeld(core, FEngine->Held(core));
    }
}

// Carries out what the monitor asks for, from Start and from each refresh. Without spin workers
// the repin counts as done, and the test for null comes first so that FSpin is not used then.
void TRunSession::Act(const RMonitorActions& Actions) {
    for (const QString& warning : Actions.Warnings)
        Log(lvWarnings, warning);
    for (const int core : Actions.StopCores)
        FEngine->Clear(core);
    // Only the spin workers keep a pin of their own across a processor's absence.
    for (const auto& [core, cpu] : Actions.RepinCores)
        if (const QString refusal = FMonitor.PinOutcome(core, !FSpin || FSpin->Repin(core, cpu));
            !refusal.isEmpty())
            Log(lvWarnings, refusal);
}

void TRunSession::WatchHardware() {
    // Each line the watch returns is logged as an error; the signal goes out even when there is
    // none, as the counts were read anew.
    for (const QString& line : FHardware.Poll(FClock.Steady()))
        Log(lvErrors, line);
    emit HardwareRead();
}

// A frame of the history: every box's readings and wrong results, every
// package's power and throttles.
void TRunSession::AddFrame() {
    std::vector<TRunHistory::RPoint> points(FCpus.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int core = static_cast<int>(i) + 1;
        // Set before the processor is looked up, so a box whose processor is absent keeps its
        // wrong results while its readings stay unknown.
        points[i].Errors = FEngine->Errors(core);
        const RCoreRowView* row = FMonitor.RowOf(core);
        const RProcessorInfo* info = row ? FMonitor.Snapshot().Find(row->ProcessorId) : nullptr;
        if (!info)
            continue;
        points[i].Load = info->Load ? static_cast<float>(*info->Load) : TRunHistory::Unknown;
        // The leading colons pick the helper above; inside the class, the member Reading hides it.
        // 4500000 kHz becomes 4500 MHz.
        points[i].ClockMHz = ::Reading(info->ClockKHz, 1000);
        points[i].TempC = ::Reading(info->TempMilliC, 1000);
    }
    std::vector<TRunHistory::RPackagePoint> packages(FPackages.size());
    // Readings are matched by package number, not by position, since the two sources may list
    // different packages. One without a value stays NaN.
    for (std::size_t i = 0; i < FPackages.size(); ++i) {
        for (const RPackagePower& power : FHardware.PowerMonitor().Packages())
            if (power.Package == FPackages[i] && power.Watts)
                packages[i].Watts = static_cast<float>(*power.Watts);
        for (const RThrottle& throttle : FHardware.Throttle().Packages())
            if (throttle.Id == FPackages[i] && throttle.Count)
                packages[i].Throttles = static_cast<double>(*throttle.Count);
    }
    FHistory->Append(HistoryMs(), points, packages);
}

std::unique_ptr<TRunHistory> TRunSession::RunHistory(const std::vector<int>& Boxes) const {
    auto history = std::make_unique<TRunHistory>(Boxes.size(), FPackages.size());
    // The end of the run in the history's time: frames taken after it belong to the session but
    // not to the run.
    const qint64 endMs = FRunStartMs + FEngine->RunMs();
    std::vector<TRunHistory::RPoint> points(Boxes.size());
    std::vector<TRunHistory::RPackagePoint> packages(FPackages.size());
    // A merged frame stamped before the start is left out, even if some of its samples fall within
    // the run.
    for (std::size_t index = FHistory->FirstFrameFrom(FRunStartMs); index < FHistory->Frames();
         ++index) {
        const TRunHistory::RFrame frame = FHistory->Frame(index);
        // Frames come in order of time, so none after this one can belong to the run.
        if (frame.Ms > endMs)
            break;
        // Boxes holds numbers from 1, and its order becomes the order of processors in the new
        // history: for boxes 3 and 1, processor 0 is box 3.
        for (std::size_t i = 0; i < Boxes.size(); ++i)
            points[i] = frame.Points[static_cast<std::size_t>(Boxes[i] - 1)];
        // Times are moved so that the run starts at 0: with a start at 5000, a frame at 5500 is
        // stored at 500.
        history->Append(frame.Ms - FRunStartMs, points, packages);
    }
    return history;
}

void WriteRunLog(TRamLog& Log, TLogVerbLvl Level, const QString& Text) {
    switch (Level) {
    case lvErrors:
        Log.AddError(Text);
        break;
    case lvWarnings:
        Log.AddWarn(Text);
        break;
    case lvImportant:
        Log.AddImpo(Text);
        break;
    default:
        Log.AddInfo(Text);
    }
}

void TRunSession::Log(TLogVerbLvl Level, const QString& Text) {
    // The log is optional; the signal is sent either way.
    if (FLog)
        WriteRunLog(*FLog, Level, Text);
    emit Logged(Level, Text);
}

IRunEnvironment::RReading TRunSession::Reading(int CoreNo) const {
    const RProcessorInfo* info = FMonitor.ProcessorOf(CoreNo);
    // A box without a known processor gives a reading with both values absent, not zeros.
    return info ? RReading{info->ClockKHz, info->TempMilliC} : RReading{};
}

RProcessorSnapshot TRunSession::Topology() const {
    // A monitor made for this one sample, so the answer does not depend on when FMonitor last
    // refreshed.
    return TProcessorMonitor(FRoot).Sample();
}

RMachineCheckCount TRunSession::MachineChecks(int Cpu) const {
    return FHardware.MachineChecks(Cpu);
}

RMachineCheckCount TRunSession::MemoryErrors() const {
    return FHardware.MemoryErrors();
}

std::unique_ptr<TCoreTest> TRunSession::MakeTest(int Cpu, TWorkload Workload, int Level,
                                                 TStopOnError StopOnError) {
    // A factory given at setup replaces the worker process entirely; the worker program, the
    // injection and the memory size are then not passed on.
    if (FMakeTest)
        return FMakeTest(Cpu, Workload, Level, StopOnError);
    return std::make_unique<TProcessCoreTest>(FWorkerProgram, Cpu, Workload, Level, StopOnError,
                                              FInject.For(Cpu), FMemoryBytes);
}

#include "moc_RunSession.cpp"
