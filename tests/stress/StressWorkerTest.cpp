// SPDX-License-Identifier: GPL-3.0-or-later
// Real workers on real processors: the checks find an injected fault on the
// right processor only, and a damaged word of the working set.
#include "platform/Processors.h"
#include "stress/StressRun.h"

#include <bit>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Polls until Done, which the run's workers bring about; true when it came.
// The workers run at the lowest priority, so while other programs fill the
// processors they may get a hundredth of one and a wall-clock limit could be
// passed by a correct program. Every awaited event takes them some hundred
// batches at most; the wait gives up once they ran a second of processor time
// together, hundreds of times that. The wall-clock cap only guards against a
// hang, under the test's time-out.
template <typename F> bool WaitFor(F Done, const TStressRun& Run) {
    const auto busy = [&Run] {
        std::chrono::nanoseconds sum{0};
        for (const auto& worker : Run.Workers())
            sum += worker->BusyTime();
        return sum;
    };
    const auto from = busy();
    const auto hang = std::chrono::steady_clock::now() + 240s;
    while (!Done()) {
        if (busy() - from >= 1s || std::chrono::steady_clock::now() > hang)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class InjectedFault : public testing::TestWithParam<TWorkload> {};

// With a fault injected on the last processor, every checking workload reports
// it there, with one bit between the answer and the result,
// and nowhere else, while the other processors go on computing right.
TEST_P(InjectedFault, FoundOnTheInjectedProcessorOnly) {
    const std::vector<int> cpus = OnlineProcessorIds();
    const int target = cpus.back();
    TStressRun run(cpus, GetParam(), 100, TStopOnError::soContinue, {target, 3});
    run.Start();
    const bool found = WaitFor([&] { return run.Errors() >= 2; }, run);
    // The others must have checked results too, or their silence proves nothing.
    WaitFor(
        [&] {
            for (const auto& worker : run.Workers())
                if (worker->Results() < 3)
                    return false;
            return true;
        },
        run);
    run.Stop();
    ASSERT_TRUE(found) << "no error after a second of the workers' processor time";
    for (const auto& worker : run.Workers()) {
        EXPECT_GE(worker->Results(), 3u) << "processor " << worker->Cpu();
        if (worker->Cpu() != target) {
            EXPECT_EQ(worker->Errors(), 0u) << "processor " << worker->Cpu();
        }
    }
    const std::vector<RStressEvent> events = run.TakeNewErrors();
    ASSERT_FALSE(events.empty());
    for (const RStressEvent& event : events) {
        EXPECT_EQ(event.Cpu, target);
        EXPECT_EQ(event.Error.Workload, GetParam());
        EXPECT_EQ(std::popcount(event.Error.Expected ^ event.Error.Got), 1);
    }
    EXPECT_TRUE(run.TakeNewErrors().empty()) << "errors are handed out once";
}

INSTANTIATE_TEST_SUITE_P(Workloads, InjectedFault,
                         testing::Values(TWorkload::wlInteger, TWorkload::wlFloat,
                                         TWorkload::wlMemory),
                         [](const auto& info) { return std::string(WorkloadKey(info.param)); });

class SeededRun : public testing::TestWithParam<TWorkload> {
protected:
    // The first wrong results of a worker with Seed and a fault injected in
    // every third result, on the first processor.
    static std::vector<RStressError> FirstErrors(std::uint64_t Seed) {
        TStressWorker worker(OnlineProcessorIds().front(), GetParam(), 100,
                             TStopOnError::soContinue, 3);
        worker.SetSeed(Seed);
        worker.Resume();
        const auto hang = std::chrono::steady_clock::now() + 240s;
        while (worker.ErrorsKept() < 4 && std::chrono::steady_clock::now() < hang)
            std::this_thread::sleep_for(5ms);
        worker.Stop();
        worker.Free();
        std::vector<RStressError> errors;
        for (int i = 0; i < worker.ErrorsKept(); ++i)
            errors.push_back(worker.Error(i));
        return errors;
    }
};

// A seed repeats a run's data: the same seed computes the same batches, with
// the same answers, so a wrong result comes again at its batch; another seed
// computes other data.
TEST_P(SeededRun, SameSeedSameDataOtherSeedOther) {
    const std::vector<RStressError> first = FirstErrors(7);
    const std::vector<RStressError> again = FirstErrors(7);
    const std::vector<RStressError> other = FirstErrors(8);
    ASSERT_GE(first.size(), 4u);
    ASSERT_GE(again.size(), 4u);
    ASSERT_GE(other.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again[i].Batch, first[i].Batch) << i;
        EXPECT_EQ(again[i].Expected, first[i].Expected) << i;
        EXPECT_EQ(again[i].Got, first[i].Got) << i;
        EXPECT_EQ(other[i].Batch, first[i].Batch) << i;
    }
    EXPECT_NE(other[0].Expected, first[0].Expected);
}

INSTANTIATE_TEST_SUITE_P(Workloads, SeededRun,
                         testing::Values(TWorkload::wlInteger, TWorkload::wlFloat,
                                         TWorkload::wlMemory),
                         [](const auto& info) { return std::string(WorkloadKey(info.param)); });

// Stop on error ends the test of the failing processor at its first error;
// the others run on.
TEST(StressWorker, StopOnErrorStopsThatProcessorOnly) {
    const std::vector<int> cpus = OnlineProcessorIds();
    TStressRun run(cpus, TWorkload::wlInteger, 100, TStopOnError::soStop, {cpus.front(), 1});
    run.Start();
    ASSERT_TRUE(WaitFor([&] { return run.Workers().front()->StoppedOnError(); }, run));
    const std::uint64_t results = run.Workers().back()->Results();
    EXPECT_EQ(run.Workers().front()->Errors(), 1u);
    if (cpus.size() > 1) {
        EXPECT_FALSE(run.Workers().back()->StoppedOnError());
        EXPECT_TRUE(WaitFor([&] { return run.Workers().back()->Results() > results; }, run))
            << "the other processor stopped too";
    }
    EXPECT_EQ(run.AllStoppedOnError(), cpus.size() == 1);
}

// A workload switched while running takes effect: results of the new one
// come in, and Spin computes none.
TEST(StressWorker, WorkloadSwitchedLive) {
    TStressRun run({OnlineProcessorIds().front()}, TWorkload::wlSpin, 50, TStopOnError::soContinue);
    run.Start();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(run.Workers().front()->Results(), 0u);
    run.SetWorkload(TWorkload::wlFloat);
    EXPECT_TRUE(WaitFor([&] { return run.Workers().front()->Results() > 0; }, run));
    run.Stop();
    EXPECT_EQ(run.Errors(), 0u);
}

// Past its first workload's kept errors, a worker switched live still keeps
// the new workload's first ones, and counts every workload's results, errors,
// work and processor time apart.
TEST(StressWorker, EachWorkloadKeepsItsOwnErrorsAndCounts) {
    const int cpu = OnlineProcessorIds().front();
    TStressRun run({cpu}, TWorkload::wlInteger, 100, TStopOnError::soContinue, {cpu, 1});
    const TStressWorker& worker = *run.Workers().front();
    run.Start();
    ASSERT_TRUE(WaitFor([&] { return worker.Errors() > TStressWorker::KeptErrors; }, run));
    run.SetWorkload(TWorkload::wlFloat);
    ASSERT_TRUE(WaitFor([&] { return worker.Errors(TWorkload::wlFloat) > 0; }, run));
    run.Stop();
    int kept[WorkloadCount] = {};
    for (int i = 0; i < worker.ErrorsKept(); ++i)
        ++kept[static_cast<std::size_t>(worker.Error(i).Workload)];
    EXPECT_EQ(kept[static_cast<std::size_t>(TWorkload::wlInteger)], TStressWorker::KeptErrors);
    EXPECT_GT(kept[static_cast<std::size_t>(TWorkload::wlFloat)], 0);
    for (const TWorkload workload : {TWorkload::wlInteger, TWorkload::wlFloat}) {
        EXPECT_EQ(worker.Errors(workload), worker.Results(workload))
            << "every result was made wrong";
        EXPECT_EQ(worker.Work(workload), worker.Results(workload) * WorkPerBatch(workload));
        EXPECT_GT(worker.BusyTime(workload).count(), 0);
    }
    EXPECT_EQ(worker.Errors(),
              worker.Errors(TWorkload::wlInteger) + worker.Errors(TWorkload::wlFloat));
    EXPECT_EQ(worker.Results(TWorkload::wlMemory), 0u);
}

// Coming to the cache and memory workload from another one starts its rounds
// afresh, so no block is checked before the round has written it.
TEST(StressWorker, SwitchingToMemoryMidRunFindsNoFalseError) {
    TStressRun run({OnlineProcessorIds().front()}, TWorkload::wlInteger, 100,
                   TStopOnError::soContinue);
    const TStressWorker& worker = *run.Workers().front();
    // Each spell lasts at least its time and until the worker checked results
    // in it, which a busy machine may give it late: otherwise nothing was tested.
    const auto spell = [&](TWorkload workload, std::chrono::milliseconds least) {
        const std::uint64_t before = worker.Results(workload);
        run.SetWorkload(workload);
        std::this_thread::sleep_for(least);
        return WaitFor([&] { return worker.Results(workload) > before; }, run);
    };
    run.Start();
    for (const auto integerSpell : {7ms, 11ms, 13ms}) {
        ASSERT_TRUE(spell(TWorkload::wlInteger, integerSpell));
        ASSERT_TRUE(spell(TWorkload::wlMemory, 40ms));
    }
    run.Stop();
    EXPECT_EQ(run.Errors(), 0u);
}

// A word changed behind the workload's back is found by the next check of
// its block, named by its index, with the pattern it should have held.
TEST(MemoryWorkload, DamagedWordFound) {
    TMemoryWorkload memory(2 * TMemoryWorkload::BlockWords * 8);
    ASSERT_EQ(memory.Blocks(), 2u);
    TMemoryWorkload::RMismatch mismatch;
    EXPECT_TRUE(memory.Step(0, 0, mismatch));
    EXPECT_TRUE(memory.Step(1, 0, mismatch));
    const std::uint64_t damaged = TMemoryWorkload::BlockWords + 5;
    memory.Words()[damaged] ^= 1u << 7;
    EXPECT_TRUE(memory.Step(2, 0, mismatch)) << "the first block is whole";
    ASSERT_FALSE(memory.Step(3, 0, mismatch));
    EXPECT_EQ(mismatch.Word, damaged);
    EXPECT_EQ(mismatch.Expected, TMemoryWorkload::Pattern(0, damaged));
    EXPECT_EQ(mismatch.Got, mismatch.Expected ^ (1u << 7));
    // The next round writes a new pattern, so the damage is gone.
    EXPECT_TRUE(memory.Step(4, 0, mismatch));
    EXPECT_TRUE(memory.Step(5, 0, mismatch));
    EXPECT_TRUE(memory.Step(6, 0, mismatch));
    EXPECT_TRUE(memory.Step(7, 0, mismatch));
    EXPECT_NE(TMemoryWorkload::Pattern(0, damaged), TMemoryWorkload::Pattern(1, damaged));
}

} // namespace
