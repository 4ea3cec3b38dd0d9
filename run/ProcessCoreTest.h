// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ChildProcess.h"
#include "platform/SharedBlock.h"
#include "run/CoreTest.h"

#include <memory>
#include <string>

// A stress worker in a process of its own (the worker program), so that a
// fault of its processor that crashes it, stalls it or makes it write where
// it should not harms nothing but the worker: the engine, the other
// processors' workers, the window, its settings and the reports go on. The
// two share a block of memory (RWorkerShared); the worker can write nothing
// else of the engine's, and everything read from the block is bounded here.
//
// The process is started at once, pinned to its processor and given the
// lowest normal priority, and waits at the block's gate until Start. Wait
// gives it StopGrace to end after Stop, then kills it: a worker that hung
// does not see Stop.
class TProcessCoreTest final : public TCoreTest {
public:
    static constexpr std::chrono::milliseconds StopGrace{2000};

    TProcessCoreTest(const std::string& Program, int Cpu, TWorkload Workload, int Level,
                     TStopOnError StopOnError, RInjection Inject, std::size_t MemoryBytes);
    ~TProcessCoreTest() override;

    void Start() override;
    void Stop() override;
    void Wait() override;
    void SetWorkload(TWorkload Workload) override;
    void SetLevel(int Level) override;
    void SetStopOnError(TStopOnError StopOnError) override;
    void SetSeed(std::uint64_t Seed) override;
    TWorkload Workload() const override;
    int Level() const override;
    QString StartProblem() const override { return FStartProblem; }
    bool PinRefused() const override { return FPinRefused; }
    bool StoppedOnError() const override;
    RWorkCounts Counts(TWorkload Workload) const override;
    std::vector<RStressError> TakeNewErrors() override;
    std::optional<RWorkerFault> Fault() override;
    std::uint64_t Progress() const override;
    std::chrono::nanoseconds ProcessorTime() const override;
    bool Held() const override;
    void Kill() override;

private:
    // Wakes a worker waiting at its gate, to start or to hear a stop.
    void WakeGate();

    std::unique_ptr<TSharedBlock> FBlock;
    RWorkerShared* FShared = nullptr;
    std::unique_ptr<TChildProcess> FChild;
    TWorkload FWorkload; // the engine's own word: the block's could be overwritten
    int FLevel;
    QString FStartProblem;
    bool FPinRefused = false;
    bool FTold = false; // told to end: Stop or Kill
    int FTaken = 0;
};

// The worker program beside the running program, or in the library folder of
// an installed one (../libexec/pyrolane/); empty when neither has it.
std::string WorkerProgramBeside(const std::string& ProgramFolder);
