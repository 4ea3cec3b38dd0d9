// SPDX-License-Identifier: GPL-3.0-or-later
// The self-checking workloads' rates. For the floating-point workload, the
// checked kernel of each vector width against a loop of the same width that
// does nothing but fused multiply-adds on 12 registers (the unit's limit); for
// every workload, the checked batch against the same work unchecked. Counters
// are in operations per second: fused multiply-adds (or multiply and add
// pairs on SSE2), integer steps, or memory words.
#include "bench/SmokeIterations.h"
#include "platform/Processors.h"
#include "stress/FloatBatch.h"
#include "stress/IntegerBatch.h"
#include "stress/KnownAnswers.h"
#include "stress/MemoryWorkload.h"
#include "stress/StressRun.h"
#include "stress/StressWorker.h"

#include <chrono>
#include <ctime>
#include <sched.h>

#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <thread>

namespace {

constexpr double FloatOps = double(FloatValues) * FloatSteps;

__attribute__((target("avx512f"))) double RegisterOnly512() {
    __m512d acc[FloatAccumulators];
    for (int j = 0; j < FloatAccumulators; ++j)
        acc[j] = _mm512_set1_pd(1.0 + j / 64.0);
    const __m512d a = _mm512_set1_pd(FloatA);
    const __m512d b = _mm512_set1_pd(FloatB);
    for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = _mm512_fmadd_pd(acc[j], a, b);
    }
    alignas(64) double lanes[8];
    double sum = 0;
    for (int j = 0; j < FloatAccumulators; ++j) {
        _mm512_store_pd(lanes, acc[j]);
        for (double lane : lanes)
            sum += lane;
    }
    return sum;
}

__attribute__((target("avx2,fma"))) double RegisterOnly256() {
    double sum = 0;
    for (int pass = 0; pass < 2; ++pass) {
        __m256d acc[FloatAccumulators];
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = _mm256_set1_pd(1.0 + j / 64.0 + pass);
        const __m256d a = _mm256_set1_pd(FloatA);
        const __m256d b = _mm256_set1_pd(FloatB);
        for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
            for (int j = 0; j < FloatAccumulators; ++j)
                acc[j] = _mm256_fmadd_pd(acc[j], a, b);
        }
        alignas(32) double lanes[4];
        for (int j = 0; j < FloatAccumulators; ++j) {
            _mm256_store_pd(lanes, acc[j]);
            sum += lanes[0] + lanes[1] + lanes[2] + lanes[3];
        }
    }
    return sum;
}

double RegisterOnly128() {
    double sum = 0;
    for (int pass = 0; pass < 4; ++pass) {
        __m128d acc[FloatAccumulators];
        for (int j = 0; j < FloatAccumulators; ++j)
            acc[j] = _mm_set1_pd(1.0 + j / 64.0 + pass);
        const __m128d a = _mm_set1_pd(FloatA);
        const __m128d b = _mm_set1_pd(FloatB);
        for (int step = 0; step < FloatSteps; ++step) {
#pragma GCC unroll 12
            for (int j = 0; j < FloatAccumulators; ++j)
                acc[j] = _mm_add_pd(_mm_mul_pd(acc[j], a), b);
        }
        alignas(16) double lanes[2];
        for (int j = 0; j < FloatAccumulators; ++j) {
            _mm_store_pd(lanes, acc[j]);
            sum += lanes[0] + lanes[1];
        }
    }
    return sum;
}

bool Skip(benchmark::State& State, TInstructionSet Set) {
    if (InstructionSetSupported(Set))
        return false;
    State.SkipWithError("this processor lacks the instruction set");
    return true;
}

void BM_FloatRegisterOnly(benchmark::State& State, TInstructionSet Set) {
    if (Skip(State, Set))
        return;
    double (*loop)() = Set == TInstructionSet::isAvx512    ? RegisterOnly512
                       : Set == TInstructionSet::isAvx2Fma ? RegisterOnly256
                                                           : RegisterOnly128;
    for (auto _ : State)
        benchmark::DoNotOptimize(loop());
    State.counters["ops/s"] =
        benchmark::Counter(FloatOps, benchmark::Counter::kIsIterationInvariantRate);
}

template <bool Checked> void BM_Float(benchmark::State& State, TInstructionSet Set) {
    if (Skip(State, Set))
        return;
    const TFloatBatch batch = FloatBatchFor(Set);
    const auto& answers = Set == TInstructionSet::isSse2 ? FloatUnfusedAnswers : FloatFusedAnswers;
    std::size_t seed = 0;
    std::uint64_t errors = 0;
    for (auto _ : State) {
        const std::uint64_t got = batch(static_cast<int>(seed));
        if constexpr (Checked)
            errors += got != answers[seed];
        else
            benchmark::DoNotOptimize(got);
        seed = (seed + 1) % KnownAnswerCount;
    }
    if (errors > 0)
        State.SkipWithError("wrong results");
    State.counters["ops/s"] =
        benchmark::Counter(FloatOps, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FloatChecked(benchmark::State& State, TInstructionSet Set) {
    BM_Float<true>(State, Set);
}

void BM_FloatUnchecked(benchmark::State& State, TInstructionSet Set) {
    BM_Float<false>(State, Set);
}

template <bool Checked> void BM_Integer(benchmark::State& State) {
    std::size_t seed = 0;
    std::uint64_t errors = 0;
    for (auto _ : State) {
        const std::uint64_t got = IntegerBatch(static_cast<int>(seed));
        if constexpr (Checked)
            errors += got != IntegerAnswers[seed];
        else
            benchmark::DoNotOptimize(got);
        seed = (seed + 1) % KnownAnswerCount;
    }
    if (errors > 0)
        State.SkipWithError("wrong results");
    State.counters["ops/s"] = benchmark::Counter(double(IntegerLanes) * IntegerSteps,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// Checked: the workload's own batches (write a block, later compare every
// word with its pattern). Unchecked: the same writes, and reads summed.
template <bool Checked> void BM_Memory(benchmark::State& State) {
    TMemoryWorkload memory(TMemoryWorkload::DefaultBytes());
    const std::size_t blocks = memory.Blocks();
    std::uint64_t batch = 0;
    std::uint64_t errors = 0;
    TMemoryWorkload::RMismatch mismatch;
    for (auto _ : State) {
        if constexpr (Checked) {
            errors += !memory.Step(batch, 0, mismatch);
        } else if (!TMemoryWorkload::IsCheck(batch, blocks)) {
            memory.Step(batch, 0, mismatch);
        } else {
            const volatile std::uint64_t* words =
                memory.Words().data() + (batch % blocks) * TMemoryWorkload::BlockWords;
            std::uint64_t sum = 0;
            for (std::size_t i = 0; i < TMemoryWorkload::BlockWords; ++i)
                sum += words[i];
            benchmark::DoNotOptimize(sum);
        }
        ++batch;
    }
    if (errors > 0)
        State.SkipWithError("wrong results");
    State.counters["ops/s"] = benchmark::Counter(double(TMemoryWorkload::BlockWords),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// From a switch on a running worker until the worker shows it: Spin to
// Integer until the first result; 10 % to 100 % (switched while the worker
// most likely sleeps) until it computes again.
void BM_Switch(benchmark::State& State, bool Level) {
    TStressRun run({OnlineProcessorIds().back()}, Level ? TWorkload::wlInteger : TWorkload::wlSpin,
                   Level ? 10 : 100, TStopOnError::soContinue);
    run.Start();
    const TStressWorker& worker = *run.Workers().front();
    for (auto _ : State) {
        State.PauseTiming();
        run.SetWorkload(Level ? TWorkload::wlInteger : TWorkload::wlSpin);
        run.SetLevel(Level ? 10 : 100);
        benchmark::DoNotOptimize(worker.Results());
        std::this_thread::sleep_for(std::chrono::milliseconds(25)); // well inside a sleep or a spin
        State.ResumeTiming();
        const std::uint64_t before = worker.Results();
        if (Level)
            run.SetLevel(100);
        else
            run.SetWorkload(TWorkload::wlInteger);
        // Two results: one batch begun before the switch may still finish.
        while (worker.Results() < before + (Level ? 2 : 1)) {
        }
    }
    run.Stop();
}

std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Floating-point operations per second of processor time of the register-only
// loop of Set's width, run on this thread (pinned by the caller).
double LoopFlops(TInstructionSet Set, std::chrono::milliseconds Span) {
    double (*loop)() = Set == TInstructionSet::isAvx512    ? RegisterOnly512
                       : Set == TInstructionSet::isAvx2Fma ? RegisterOnly256
                                                           : RegisterOnly128;
    // The clock is a system call: read once in many loops, it costs nothing.
    constexpr std::uint64_t CallsPerRead = 1000;
    const auto start = ThreadTime();
    std::uint64_t calls = 0;
    while (ThreadTime() - start < Span)
        for (std::uint64_t i = 0; i < CallsPerRead; ++i, ++calls)
            benchmark::DoNotOptimize(loop());
    const double seconds = std::chrono::duration<double>(ThreadTime() - start).count();
    return static_cast<double>(calls) * static_cast<double>(WorkPerBatch(TWorkload::wlFloat)) /
           seconds;
}

// The same measure for a real stress worker on Cpu: the work it counted over
// the processor time it counted, as the runner and the window show it.
double WorkerFlops(int Cpu, std::chrono::milliseconds Span) {
    TStressWorker worker(Cpu, TWorkload::wlFloat, 100, TStopOnError::soContinue);
    worker.SetAffinity(Cpu);
    worker.Resume();
    std::this_thread::sleep_for(Span);
    worker.Stop();
    worker.Free();
    const double seconds =
        std::chrono::duration<double>(worker.BusyTime(TWorkload::wlFloat)).count();
    return static_cast<double>(worker.Work(TWorkload::wlFloat)) / seconds;
}

// The float workload's rate, as a worker counts it, against the register-only
// fused multiply-add loop of the same width on the same processor, both per
// second of processor time (so other load on the machine cancels out). The
// target is a ratio of at least 0.9.
void BM_FloatWorkerAgainstFmaLoop(benchmark::State& State) {
    const int cpu = OnlineProcessorIds().back();
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    double loop = 0;
    double worker = 0;
    for (auto _ : State) {
        loop = LoopFlops(BestInstructionSet(), std::chrono::milliseconds(300));
        worker = WorkerFlops(cpu, std::chrono::milliseconds(300));
    }
    sched_setaffinity(0, sizeof before, &before);
    State.counters["loop_GFLOPs"] = loop / 1e9;
    State.counters["worker_GFLOPs"] = worker / 1e9;
    State.counters["ratio"] = worker / loop;
    State.SetLabel(InstructionSetName(BestInstructionSet()));
    if (worker < 0.9 * loop)
        State.SkipWithError("the worker's rate is below 90 % of the loop's");
}

} // namespace

BENCHMARK(BM_FloatWorkerAgainstFmaLoop)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Switch, workload, false)
    ->Iterations(SmokeIterations(40))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Switch, level, true)
    ->Iterations(SmokeIterations(40))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FloatRegisterOnly, AVX512, TInstructionSet::isAvx512);
BENCHMARK_CAPTURE(BM_FloatChecked, AVX512, TInstructionSet::isAvx512);
BENCHMARK_CAPTURE(BM_FloatUnchecked, AVX512, TInstructionSet::isAvx512);
BENCHMARK_CAPTURE(BM_FloatRegisterOnly, AVX2_FMA, TInstructionSet::isAvx2Fma);
BENCHMARK_CAPTURE(BM_FloatChecked, AVX2_FMA, TInstructionSet::isAvx2Fma);
BENCHMARK_CAPTURE(BM_FloatUnchecked, AVX2_FMA, TInstructionSet::isAvx2Fma);
BENCHMARK_CAPTURE(BM_FloatRegisterOnly, SSE2, TInstructionSet::isSse2);
BENCHMARK_CAPTURE(BM_FloatChecked, SSE2, TInstructionSet::isSse2);
BENCHMARK_CAPTURE(BM_FloatUnchecked, SSE2, TInstructionSet::isSse2);
BENCHMARK(BM_Integer<true>);
BENCHMARK(BM_Integer<false>);
BENCHMARK(BM_Memory<true>);
BENCHMARK(BM_Memory<false>);

BENCHMARK_MAIN();
