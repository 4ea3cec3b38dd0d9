// SPDX-License-Identifier: GPL-3.0-or-later
// The stress workers in processes of their own (the worker program) against
// the worker threads of this process, on this machine:
//  - throughput of each checking workload, per second of processor time, a
//    process and a thread in turn on the same processor (target: the process
//    at least 98 % of the thread);
//  - starting and stopping many worker processes (target: under 100 ms each
//    way for 256), and where one start's time goes;
//  - load levels, the processor time over the wall time (target: within one
//    point of the level, for the process as for the thread);
//  - a worker process's private memory beyond its working set (target: under
//    2 MB).
// Targets are shown in the label; figures are counters.
#include "bench/SmokeIterations.h"
#include "platform/ChildProcess.h"
#include "platform/Processors.h"
#include "platform/SharedBlock.h"
#include "run/ProcessCoreTest.h"
#include "stress/InstructionSet.h"
#include "stress/MemoryWorkload.h"
#include "stress/StressWorker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string WorkerProgram = PYRO_WORKER;

// A smoke pass (PYRO_BENCH_SMOKE set) runs every measurement once and
// briefly: its figures mean nothing.
milliseconds Span(milliseconds Full) {
    return std::getenv("PYRO_BENCH_SMOKE") ? std::min(Full, milliseconds(50)) : Full;
}

double Seconds(Clock::duration Duration) {
    return std::chrono::duration<double>(Duration).count();
}

double Median(std::vector<double> Values) {
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const std::size_t middle = Values.size() / 2;
    return Values.size() % 2 == 1 ? Values[middle] : (Values[middle - 1] + Values[middle]) / 2;
}

// The children this thread started and has not reaped. The benchmarks below
// that need a worker's process id run one worker at a time, so it is the one.
std::vector<pid_t> Children() {
    std::ifstream file("/proc/self/task/" + std::to_string(::gettid()) + "/children");
    std::vector<pid_t> pids;
    for (pid_t pid = 0; file >> pid;)
        pids.push_back(pid);
    return pids;
}

// The scheduler's state letter of a process ('R', 'S', ...); 0 when gone.
char StateOf(pid_t Pid) {
    std::ifstream file("/proc/" + std::to_string(Pid) + "/stat");
    std::string line;
    std::getline(file, line);
    // "pid (name) S ...": the name may hold anything, the state follows the last parenthesis.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Waits until the worker process Pid sleeps, which before Start it does only
// at its gate: it has been loaded, mapped its block and made its working set.
bool AwaitGate(pid_t Pid) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (StateOf(Pid) != 'S') {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// A worker process on Cpu, made, sitting at its gate, with its process id.
struct RWorkerProcess {
    std::unique_ptr<TProcessCoreTest> Test;
    pid_t Pid = -1;
};

// A worker process at its gate; none (and the benchmark skipped) when it
// could not be started or never got there.
RWorkerProcess GatedWorker(benchmark::State& State, int Cpu, TWorkload Workload, int Level) {
    RWorkerProcess worker{std::make_unique<TProcessCoreTest>(WorkerProgram, Cpu, Workload, Level,
                                                             TStopOnError::soContinue, RInjection{},
                                                             TMemoryWorkload::DefaultBytes())};
    if (!worker.Test->StartProblem().isEmpty()) {
        State.SkipWithError(worker.Test->StartProblem().toStdString().c_str());
        return {};
    }
    const std::vector<pid_t> children = Children();
    if (children.size() != 1 || !AwaitGate(children.front())) {
        State.SkipWithError("the worker process never reached its gate");
        return {};
    }
    worker.Pid = children.front();
    return worker;
}

// A worker thread, made as a stress run makes its workers: lowest priority, pinned.
std::unique_ptr<TStressWorker> PinnedThread(int Cpu, TWorkload Workload, int Level) {
    auto worker = std::make_unique<TStressWorker>(Cpu, Workload, Level, TStopOnError::soContinue);
    worker->SetLowestPriority();
    worker->SetAffinity(Cpu);
    return worker;
}

// ---- Throughput ----

RWorkCounts ProcessRun(benchmark::State& State, int Cpu, TWorkload Workload, milliseconds Length) {
    RWorkerProcess worker = GatedWorker(State, Cpu, Workload, 100);
    if (!worker.Test)
        return {};
    worker.Test->Start();
    std::this_thread::sleep_for(Length);
    worker.Test->Stop();
    worker.Test->Wait();
    return worker.Test->Counts(Workload);
}

RWorkCounts ThreadRun(int Cpu, TWorkload Workload, milliseconds Length) {
    const std::unique_ptr<TStressWorker> worker = PinnedThread(Cpu, Workload, 100);
    worker->Resume();
    std::this_thread::sleep_for(Length);
    worker->Stop();
    worker->Free();
    return {worker->Results(Workload), worker->Errors(Workload), worker->Work(Workload),
            worker->BusyTime(Workload).count()};
}

// Each round runs a worker process and a worker thread alone on the same
// processor for the same span, the process first in every other round, so a
// drift of the clock or of other load hits both alike. Rates are the work
// each counted over the processor time it counted; the ratio is the median of
// the rounds' process/thread ratios.
void BM_Throughput(benchmark::State& State, TWorkload Workload) {
    const int cpu = OnlineProcessorIds().back();
    const milliseconds span = Span(milliseconds(500));
    std::vector<double> process;
    std::vector<double> thread;
    std::vector<double> ratio;
    for (auto _ : State) {
        RWorkCounts ofProcess;
        RWorkCounts ofThread;
        if (process.size() % 2 == 0) {
            ofProcess = ProcessRun(State, cpu, Workload, span);
            ofThread = ThreadRun(cpu, Workload, span);
        } else {
            ofThread = ThreadRun(cpu, Workload, span);
            ofProcess = ProcessRun(State, cpu, Workload, span);
        }
        if (State.error_occurred())
            break;
        if (ofProcess.Errors > 0 || ofThread.Errors > 0) {
            State.SkipWithError("wrong results");
            break;
        }
        if (ofProcess.PerSecond() <= 0 || ofThread.PerSecond() <= 0) {
            State.SkipWithError("a worker did no work");
            break;
        }
        process.push_back(ofProcess.PerSecond() / RateScale(Workload));
        thread.push_back(ofThread.PerSecond() / RateScale(Workload));
        ratio.push_back(ofProcess.PerSecond() / ofThread.PerSecond());
    }
    if (State.error_occurred())
        return;
    State.counters["process"] = Median(process);
    State.counters["thread"] = Median(thread);
    State.counters["ratio"] = Median(ratio);
    State.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
    State.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
    std::string label = RateUnit(Workload);
    if (Workload == TWorkload::wlFloat)
        label += std::string(" ") + InstructionSetName(BestInstructionSet());
    State.SetLabel(label + (Median(ratio) >= 0.98 ? ", ratio >= 0.98" : ", ratio BELOW 0.98"));
}

BENCHMARK_CAPTURE(BM_Throughput, integer, TWorkload::wlInteger)
    ->Iterations(SmokeIterations(7))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Throughput, float, TWorkload::wlFloat)
    ->Iterations(SmokeIterations(7))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Throughput, memory, TWorkload::wlMemory)
    ->Iterations(SmokeIterations(7))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Start and stop ----

// As the engine starts the workers of a run: each made and started in turn,
// spread over the online processors, the integer workload at level 10.
// made: until the last was made and started; start: until every worker has
// checked a batch (its progress moved); stop: from telling every worker to
// end until the last is reaped. Medians, in milliseconds. Beyond one worker
// per processor the workers share processors, and the last ones are started,
// and the whole lot waited for, amid the load of those started first.
void BM_StartStop(benchmark::State& State) {
    const auto count = static_cast<std::size_t>(State.range(0));
    const std::vector<int> cpus = OnlineProcessorIds();
    const std::size_t bytes = TMemoryWorkload::DefaultBytes();
    std::vector<double> made;
    std::vector<double> started;
    std::vector<double> stopped;
    for (auto _ : State) {
        std::vector<std::unique_ptr<TProcessCoreTest>> tests;
        tests.reserve(count);
        const Clock::time_point begin = Clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            tests.push_back(std::make_unique<TProcessCoreTest>(
                WorkerProgram, cpus[i % cpus.size()], TWorkload::wlInteger, 10,
                TStopOnError::soContinue, RInjection{}, bytes));
            if (!tests.back()->StartProblem().isEmpty())
                break;
            tests.back()->Start();
        }
        if (const QString problem = tests.back()->StartProblem(); !problem.isEmpty()) {
            State.SkipWithError(problem.toStdString().c_str());
            break;
        }
        const Clock::time_point allMade = Clock::now();
        std::size_t begun = 0;
        while (begun < count && Clock::now() - begin < std::chrono::seconds(30)) {
            if (tests[begun]->Progress() > 0)
                ++begun;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const Clock::time_point allBegun = Clock::now();
        for (const auto& test : tests)
            test->Stop();
        for (const auto& test : tests)
            test->Wait();
        const Clock::time_point allEnded = Clock::now();
        if (begun < count) {
            State.SkipWithError("not every worker began within 30 s");
            break;
        }
        made.push_back(Seconds(allMade - begin) * 1e3);
        started.push_back(Seconds(allBegun - begin) * 1e3);
        stopped.push_back(Seconds(allEnded - allBegun) * 1e3);
    }
    if (State.error_occurred())
        return;
    State.counters["made_ms"] = Median(made);
    State.counters["start_ms"] = Median(started);
    State.counters["stop_ms"] = Median(stopped);
    State.SetLabel(
        std::to_string(count) + " workers on " + std::to_string(cpus.size()) + " processors" +
        (Median(started) < 100 && Median(stopped) < 100 ? ", both < 100 ms" : ", ABOVE 100 ms"));
}

int ProcessorCount() {
    return static_cast<int>(OnlineProcessorIds().size());
}

// 256 workers, or in a smoke pass a few per processor: 256 on a machine of
// few processors take seconds to start, as the workers started first keep
// the processors busy.
int ManyWorkers() {
    return std::getenv("PYRO_BENCH_SMOKE") ? 4 * ProcessorCount() : 256;
}

BENCHMARK(BM_StartStop)
    ->Arg(ProcessorCount())
    ->Iterations(SmokeIterations(20))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StartStop)
    ->Arg(ManyWorkers())
    ->Iterations(SmokeIterations(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Where one worker's start goes, one worker at a time, so nothing else runs:
// the same steps as a worker process's making, timed apart, with a working
// set of Arg KiB. block: the shared memory; spawn: the program started
// (returns once it has been executed); pin and priority: the calls on the
// child; serial_256: 256 times these four, the part of starting 256 workers
// that the engine's thread does in series whatever the processors; to_gate:
// from the spawn's return until the child sleeps at its gate (dynamic
// loading, its block mapped, its working set made); gate_cpu: the processor
// time the child took to get there, which workers starting together share
// the processors for; end: from killing it there until it is reaped (its
// teardown); bare: a worker given no arguments, which returns at once, from
// its spawn until it is reaped (exec, loading and exit alone).
// Medians, in microseconds.
void BM_StartParts(benchmark::State& State) {
    const int cpu = OnlineProcessorIds().back();
    const std::vector<std::string> args{std::to_string(::getpid()), "0", "0",
                                        std::to_string(State.range(0) * 1024)};
    std::vector<double> block, spawn, pin, priority, toGate, gateCpu, end, bare;
    const auto micro = [](Clock::time_point From, Clock::time_point To) {
        return Seconds(To - From) * 1e6;
    };
    for (auto _ : State) {
        const Clock::time_point t0 = Clock::now();
        TSharedBlock shared(sizeof(RWorkerShared));
        new (shared.Data()) RWorkerShared();
        const Clock::time_point t1 = Clock::now();
        TChildProcess child(WorkerProgram, args, shared.Descriptor());
        const Clock::time_point t2 = Clock::now();
        child.SetAffinity(cpu);
        const Clock::time_point t3 = Clock::now();
        child.SetLowestPriority();
        const Clock::time_point t4 = Clock::now();
        if (!AwaitGate(child.Pid())) {
            State.SkipWithError("the worker process never reached its gate");
            break;
        }
        const Clock::time_point t5 = Clock::now();
        gateCpu.push_back(static_cast<double>(child.ProcessorTime().count()) / 1e3);
        child.Kill();
        child.Wait();
        const Clock::time_point t6 = Clock::now();
        TChildProcess bareChild(WorkerProgram, {}, shared.Descriptor());
        bareChild.Wait();
        bare.push_back(micro(t6, Clock::now()));
        block.push_back(micro(t0, t1));
        spawn.push_back(micro(t1, t2));
        pin.push_back(micro(t2, t3));
        priority.push_back(micro(t3, t4));
        toGate.push_back(micro(t4, t5));
        end.push_back(micro(t5, t6));
    }
    if (State.error_occurred())
        return;
    State.counters["block_us"] = Median(block);
    State.counters["spawn_us"] = Median(spawn);
    State.counters["pin_us"] = Median(pin);
    State.counters["priority_us"] = Median(priority);
    State.counters["serial_256_ms"] =
        256 * (Median(block) + Median(spawn) + Median(pin) + Median(priority)) / 1e3;
    State.counters["to_gate_us"] = Median(toGate);
    State.counters["gate_cpu_us"] = Median(gateCpu);
    State.counters["end_us"] = Median(end);
    State.counters["bare_us"] = Median(bare);
}

BENCHMARK(BM_StartParts)
    ->Arg(static_cast<int>(TMemoryWorkload::DefaultBytes() / 1024))
    ->Arg(64)
    ->Iterations(SmokeIterations(100))
    ->Unit(benchmark::kMicrosecond);

// ---- Load levels ----

// The processor time over the wall time, in percent, of a worker at Level on
// Cpu over Length, counted from its start (the process from its gate, so its
// loading is left out).
double ProcessShare(benchmark::State& State, int Cpu, int Level, milliseconds Length) {
    RWorkerProcess worker = GatedWorker(State, Cpu, TWorkload::wlInteger, Level);
    if (!worker.Test)
        return 0;
    const std::chrono::nanoseconds cpu0 = worker.Test->ProcessorTime();
    const Clock::time_point wall0 = Clock::now();
    worker.Test->Start();
    std::this_thread::sleep_for(Length);
    const std::chrono::nanoseconds cpu1 = worker.Test->ProcessorTime();
    const Clock::time_point wall1 = Clock::now();
    worker.Test->Stop();
    worker.Test->Wait();
    return Seconds(cpu1 - cpu0) / Seconds(wall1 - wall0) * 100;
}

double ThreadShare(int Cpu, int Level, milliseconds Length) {
    const std::unique_ptr<TStressWorker> worker = PinnedThread(Cpu, TWorkload::wlInteger, Level);
    const std::chrono::nanoseconds cpu0 = worker->ProcessorTime();
    const Clock::time_point wall0 = Clock::now();
    worker->Resume();
    std::this_thread::sleep_for(Length);
    const std::chrono::nanoseconds cpu1 = worker->ProcessorTime();
    const Clock::time_point wall1 = Clock::now();
    worker->Stop();
    worker->Free();
    return Seconds(cpu1 - cpu0) / Seconds(wall1 - wall0) * 100;
}

// A worker process and a worker thread at level Arg, the integer workload,
// each alone on the same processor for 3 s.
void BM_Level(benchmark::State& State) {
    const int level = static_cast<int>(State.range(0));
    const int cpu = OnlineProcessorIds().back();
    const milliseconds span = Span(milliseconds(3000));
    double process = 0;
    double thread = 0;
    for (auto _ : State) {
        process = ProcessShare(State, cpu, level, span);
        thread = ThreadShare(cpu, level, span);
    }
    if (State.error_occurred())
        return;
    State.counters["process_pct"] = process;
    State.counters["thread_pct"] = thread;
    State.counters["process_off"] = process - level;
    State.counters["thread_off"] = thread - level;
    const bool within = std::abs(process - level) <= 1 && std::abs(thread - level) <= 1;
    State.SetLabel(within ? "both within 1 point" : "OFF by more than 1 point");
}

BENCHMARK(BM_Level)->Arg(30)->Arg(50)->Arg(70)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Memory ----

// A process's memory as the system counts it, in KiB.
struct RMemory {
    double Rss = 0;
    double Pss = 0;
    double Private = 0; // clean and dirty
};

RMemory MemoryOf(pid_t Pid) {
    std::ifstream file("/proc/" + std::to_string(Pid) + "/smaps_rollup");
    RMemory memory;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string key;
        double kib = 0;
        fields >> key >> kib;
        if (key == "Rss:")
            memory.Rss = kib;
        else if (key == "Pss:")
            memory.Pss = kib;
        else if (key == "Private_Clean:" || key == "Private_Dirty:")
            memory.Private += kib;
    }
    return memory;
}

// A running worker process's private memory (clean and dirty pages no other
// process maps; the block it shares with the engine is not among them) less
// its working set. The workload loop makes the cache and memory workload's set
// whatever it runs, so the integer workload's worker holds it too.
void BM_PrivateMemory(benchmark::State& State, TWorkload Workload) {
    const int cpu = OnlineProcessorIds().back();
    const double workingSet =
        static_cast<double>(TMemoryWorkload(TMemoryWorkload::DefaultBytes()).Words().size() *
                            sizeof(std::uint64_t)) /
        1024;
    RMemory memory;
    for (auto _ : State) {
        RWorkerProcess worker = GatedWorker(State, cpu, Workload, 100);
        if (!worker.Test)
            break;
        worker.Test->Start();
        std::this_thread::sleep_for(Span(milliseconds(300)));
        memory = MemoryOf(worker.Pid);
        worker.Test->Stop();
        worker.Test->Wait();
    }
    if (State.error_occurred())
        return;
    if (memory.Rss <= 0) {
        State.SkipWithError("the worker's memory could not be read");
        return;
    }
    State.counters["rss_KiB"] = memory.Rss;
    State.counters["pss_KiB"] = memory.Pss;
    State.counters["private_KiB"] = memory.Private;
    State.counters["working_set_KiB"] = workingSet;
    State.counters["beyond_KiB"] = memory.Private - workingSet;
    State.SetLabel((memory.Private - workingSet) * 1024 < 2e6 ? "beyond < 2 MB"
                                                              : "beyond ABOVE 2 MB");
}

BENCHMARK_CAPTURE(BM_PrivateMemory, integer, TWorkload::wlInteger)->Iterations(1);
BENCHMARK_CAPTURE(BM_PrivateMemory, memory, TWorkload::wlMemory)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
