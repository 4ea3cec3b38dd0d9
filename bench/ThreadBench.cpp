// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of suspending and resuming a thread, and the time the program's
// closing takes to stop many workers in mixed states. Latencies are timed by hand per call; the
// counters report their median and 99th percentile in microseconds.
#include "app/CoreWorkers.h"
#include "bench/SmokeIterations.h"
#include "platform/Processors.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The stress worker's loop, counting its passes so that a resume can be seen.
class TBenchThread final : public TThread {
public:
    ~TBenchThread() override {
        CoreID = -1;
        Free();
    }

    void WaitUntilRunning() const {
        const uint64_t start = Passes.load();
        while (Passes.load() == start) {
        }
    }

    std::atomic<int> CoreID = 0;
    std::atomic<uint64_t> Passes = 0;

protected:
    void Execute() override {
        while (CoreID.load(std::memory_order_relaxed) >= 0)
            Passes.fetch_add(1, std::memory_order_relaxed);
    }
};

// Keeps the calling thread on one processor while it lives, so that the
// controller and the worker do not share one.
class TPinnedHere final {
public:
    explicit TPinnedHere(int cpu) {
        pthread_getaffinity_np(pthread_self(), sizeof FOld, &FOld);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }
    ~TPinnedHere() { pthread_setaffinity_np(pthread_self(), sizeof FOld, &FOld); }
    TPinnedHere(const TPinnedHere&) = delete;
    TPinnedHere& operator=(const TPinnedHere&) = delete;

private:
    cpu_set_t FOld{};
};

double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

void ReportLatency(benchmark::State& state, const std::vector<double>& seconds) {
    state.counters["p50_us"] = Percentile(seconds, 0.50) * 1e6;
    state.counters["p99_us"] = Percentile(seconds, 0.99) * 1e6;
    state.counters["max_us"] = Percentile(seconds, 1.0) * 1e6;
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One worker on the last processor, at the workers' priority; the controller
// on the first.
struct TLatencySetup {
    TLatencySetup() : Cpus(OnlineProcessorIds()), Pinned(Cpus.front()) {
        Worker.SetAffinity(Cpus.back());
        Worker.SetLowestPriority();
    }
    const std::vector<int> Cpus;
    TPinnedHere Pinned;
    TBenchThread Worker;
};

// From the call until the thread has stopped (Suspend returns only then).
void BM_Suspend(benchmark::State& state) {
    TLatencySetup setup;
    std::vector<double> samples;
    for (auto _ : state) {
        setup.Worker.Resume();
        setup.Worker.WaitUntilRunning();
        const auto start = Clock::now();
        setup.Worker.Suspend();
        samples.push_back(Since(start));
        state.SetIterationTime(samples.back());
    }
    ReportLatency(state, samples);
}
BENCHMARK(BM_Suspend)->UseManualTime()->Iterations(SmokeIterations(5000));

// From the call until the body's pass count moves again.
void BM_Resume(benchmark::State& state) {
    TLatencySetup setup;
    setup.Worker.Resume();
    setup.Worker.WaitUntilRunning();
    setup.Worker.Suspend();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        setup.Worker.Resume();
        setup.Worker.WaitUntilRunning();
        samples.push_back(Since(start));
        state.SetIterationTime(samples.back());
        setup.Worker.Suspend();
    }
    ReportLatency(state, samples);
}
BENCHMARK(BM_Resume)->UseManualTime()->Iterations(SmokeIterations(5000));

// The program's own workers, N of them, a third each never started, running
// and suspended, as the program's closing finds them. Workers beyond the
// processor count share processors. Each suspended one is stopped before any
// worker runs, so the set-up never waits for processors a hundred spinning
// workers share.
void Shutdown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        TCoreWorkers workers;
        workers.Create(count);
        for (int core = 3; core <= count; core += 3) {
            workers.Run(core, true);
            workers.Run(core, false);
        }
        for (int core = 2; core <= count; core += 3)
            workers.Run(core, true);
        const auto start = Clock::now();
        workers.Shutdown();
        samples.push_back(Since(start));
        state.SetIterationTime(samples.back());
    }
    state.counters["p50_ms"] = Percentile(samples, 0.50) * 1e3;
    state.counters["max_ms"] = Percentile(samples, 1.0) * 1e3;
}

int ProcessorCount() {
    return static_cast<int>(OnlineProcessorIds().size());
}

BENCHMARK(Shutdown)
    ->Arg(ProcessorCount())
    ->Arg(256)
    ->UseManualTime()
    ->Iterations(SmokeIterations(20))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
