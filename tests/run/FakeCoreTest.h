// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/CoreTest.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A stress worker the test drives by hand: what it "found" is put in with
// Find, and its counts grow as the test says. Its state lives in a shared
// record, so a test still reads it after the engine dropped the worker.
struct RFakeState {
    int Cpu = -1;
    TWorkload Workload = TWorkload::wlSpin;
    int Level = 100;
    TStopOnError StopOnError = TStopOnError::soContinue;
    bool Started = false;
    bool Stopped = false;
    bool Waited = false;
    bool StoppedOnError = false;
    std::array<RWorkCounts, WorkloadCount> Counts{};
    std::vector<RStressError> Kept; // as a real worker keeps them: a bound per workload
    std::size_t Taken = 0;
    // How the worker ended on its own (a crash), its progress and processor
    // time, and whether it is held or was killed; as the test says.
    std::optional<RWorkerFault> Fault;
    std::uint64_t Progress = 0;
    std::chrono::nanoseconds Ran{0};
    bool Held = false;
    bool Killed = false;
    std::uint64_t Seed = 0;
    QString StartProblem;
    std::function<void()> OnWait; // what the test looks at as the engine waits for it

    // Count wrong results on the current workload; the first of each
    // workload up to Bound are written down.
    void Find(std::uint64_t Errors, std::size_t Bound = RWorkerShared::KeptErrors) {
        RWorkCounts& counts = Counts[static_cast<std::size_t>(Workload)];
        for (std::uint64_t i = 0; i < Errors; ++i) {
            ++counts.Results;
            ++counts.Errors;
            std::size_t kept = 0;
            for (const RStressError& error : Kept)
                kept += error.Workload == Workload;
            if (kept < Bound)
                Kept.push_back({0, Workload, TInstructionSet::isSse2, counts.Results, 0, 1, 3});
        }
        if (Errors > 0 && StopOnError == TStopOnError::soStop)
            StoppedOnError = true;
    }
};

class TFakeCoreTest final : public TCoreTest {
public:
    explicit TFakeCoreTest(std::shared_ptr<RFakeState> State) : FState(std::move(State)) {}

    void Start() override { FState->Started = true; }
    void Stop() override { FState->Stopped = true; }
    void Wait() override {
        FState->Waited = true;
        if (FState->OnWait)
            FState->OnWait();
    }
    void SetWorkload(TWorkload Workload) override { FState->Workload = Workload; }
    void SetLevel(int Level) override { FState->Level = Level; }
    void SetStopOnError(TStopOnError StopOnError) override { FState->StopOnError = StopOnError; }
    void SetSeed(std::uint64_t Seed) override { FState->Seed = Seed; }
    TWorkload Workload() const override { return FState->Workload; }
    int Level() const override { return FState->Level; }
    QString StartProblem() const override { return FState->StartProblem; }
    bool PinRefused() const override { return false; }
    bool StoppedOnError() const override { return FState->StoppedOnError; }
    RWorkCounts Counts(TWorkload Workload) const override {
        return FState->Counts[static_cast<std::size_t>(Workload)];
    }
    std::optional<RWorkerFault> Fault() override {
        return FState->Stopped || FState->Killed ? std::nullopt : FState->Fault;
    }
    std::uint64_t Progress() const override { return FState->Progress; }
    std::chrono::nanoseconds ProcessorTime() const override { return FState->Ran; }
    bool Held() const override { return FState->Held; }
    void Kill() override { FState->Killed = true; }
    std::vector<RStressError> TakeNewErrors() override {
        std::vector<RStressError> errors(
            FState->Kept.begin() + static_cast<std::ptrdiff_t>(FState->Taken), FState->Kept.end());
        FState->Taken = FState->Kept.size();
        return errors;
    }

private:
    std::shared_ptr<RFakeState> FState;
};

// Makes fake workers and keeps each one's state, in the order made.
class TFakeWorkers final {
public:
    std::unique_ptr<TCoreTest> Make(int Cpu, TWorkload Workload, int Level,
                                    TStopOnError StopOnError) {
        auto state = std::make_shared<RFakeState>();
        state->Cpu = Cpu;
        state->Workload = Workload;
        state->Level = Level;
        state->StopOnError = StopOnError;
        state->StartProblem = StartProblem;
        Made.push_back(state);
        return std::make_unique<TFakeCoreTest>(state);
    }

    std::vector<std::shared_ptr<RFakeState>> Made;
    QString StartProblem; // what every worker made says of its start
};
