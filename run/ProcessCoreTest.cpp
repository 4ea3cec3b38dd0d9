// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProcessCoreTest.h"

#include "platform/EPlatformError.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <linux/futex.h>
#include <new>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Runs one stress worker as a child process and steers it through a shared block. The constructor
// fills the block before it starts the child; Start then opens the gate, Stop raises the stop
// flag, and Wait stops the worker and kills it if the grace runs out. Changes of workload and
// level are stored first and then announced by raising Control. Counts, errors and fault details
// are read back from the same block and checked against its bounds. When setup fails, StartProblem
// tells why and the methods that need the missing part do nothing or return empty values.
constexpr const char* WorkerName = "pyrolane-worker";

bool Runnable(const std::string& Path) {
    return ::access(Path.c_str(), X_OK) == 0;
}

// Caps the count before the cast, as a value past the signed range would turn negative: 2^63
// becomes 2^63 - 1.
std::int64_t Nanoseconds(std::uint64_t Count) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(Count, std::numeric_limits<std::int64_t>::max()));
}

// Guards the indexing by workload. A negative value becomes a huge unsigned one and fails the test
// too.
bool Known(TWorkload Workload) {
    return static_cast<std::size_t>(Workload) < WorkloadCount;
}

} // namespace

std::string WorkerProgramBeside(const std::string& ProgramFolder) {
    for (const std::string& path :
         {ProgramFolder + "/" + WorkerName, ProgramFolder + "/../libexec/pyrolane/" + WorkerName})
        if (Runnable(path))
            return path;
    return {};
}

TProcessCoreTest::TProcessCoreTest(const std::string& Program, int Cpu, TWorkload Workload,
                                   int Level, TStopOnError StopOnError, RInjection Inject,
                                   std::size_t MemoryBytes)
    : FWorkload(Workload), FLevel(ClampLevel(Level)) {
    try {
        FBlock = std::make_unique<TSharedBlock>(sizeof(RWorkerShared));
        // Built in place inside the block, so FBlock owns the memory and FShared must never be
        // deleted.
        FShared = new (FBlock->Data()) RWorkerShared();
        FShared->Workload.store(FWorkload, std::memory_order_relaxed);
        FShared->Level.store(FLevel, std::memory_order_relaxed);
        FShared->StopOnError.store(StopOnError, std::memory_order_relaxed);
        // FShared is set by now but FChild stays null, so settings are still stored while Start
        // and Wait do nothing.
        if (Program.empty()) {
            FStartProblem = QStringLiteral("the worker program %1 is missing")
                                .arg(QString::fromLatin1(WorkerName));
            return;
        }
        // The order of these arguments is a contract with the worker program: the engine's process
        // id, Inject.Every, the injection kind as a number, then the memory size in bytes.
        FChild = std::make_unique<TChildProcess>(
            Program,
            std::vector<std::string>{std::to_string(::getpid()), std::to_string(Inject.Every),
                                     std::to_string(static_cast<int>(Inject.Kind)),
                                     std::to_string(MemoryBytes)},
            FBlock->Descriptor());
        // A refused pin is only noted; the worker goes on without it.
        FPinRefused = !FChild->SetAffinity(Cpu);
        FChild->SetLowestPriority();
    } catch (const EPlatformError& error) {
        FStartProblem = error.Message();
    }
}

TProcessCoreTest::~TProcessCoreTest() {
    Wait();
}

void TProcessCoreTest::Start() {
    if (!FChild || FTold)
        return;
    // The release store makes what was set before, such as the seed, visible to a worker that
    // reads the gate with acquire.
    FShared->Gate.store(1, std::memory_order_release);
    WakeGate();
}

void TProcessCoreTest::Stop() {
    if (!FShared)
        return;
    // From here on Fault reports nothing: an end the engine asked for is not a crash.
    FTold = true;
    FShared->Stop.store(true, std::memory_order_relaxed);
    // Raised after the flag and with release, so a worker that sees the new number with acquire
    // also sees the stop. SetWorkload and SetLevel keep the same order.
    FShared->Control.fetch_add(1, std::memory_order_release);
    // A worker still at its gate hears the stop there.
    WakeGate();
}

// Uses the shared form of the futex wake, because the waiter is in another process and the private
// form would not reach it.
void TProcessCoreTest::WakeGate() {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&FShared->Gate), FUTEX_WAKE, INT_MAX,
              nullptr, nullptr, 0);
}

void TProcessCoreTest::Wait() {
    if (!FChild)
        return;
    Stop();
    if (!FChild->WaitFor(StopGrace))
        Kill();
}

// Sets FTold first so that the kill signal is not taken for a fault, and waits afterwards so the
// child has ended on return.
void TProcessCoreTest::Kill() {
    if (!FChild)
        return;
    FTold = true;
    FChild->Kill();
    FChild->Wait();
}

void TProcessCoreTest::SetWorkload(TWorkload Workload) {
    FWorkload = Workload;
    if (!FShared)
        return;
    FShared->Workload.store(Workload, std::memory_order_relaxed);
    FShared->Control.fetch_add(1, std::memory_order_release);
}

void TProcessCoreTest::SetLevel(int Level) {
    FLevel = ClampLevel(Level);
    if (!FShared)
        return;
    FShared->Level.store(FLevel, std::memory_order_relaxed);
    FShared->Control.fetch_add(1, std::memory_order_release);
}

void TProcessCoreTest::SetStopOnError(TStopOnError StopOnError) {
    if (FShared)
        FShared->StopOnError.store(StopOnError, std::memory_order_relaxed);
}

void TProcessCoreTest::SetSeed(std::uint64_t Seed) {
    if (FShared)
        FShared->Seed.store(Seed, std::memory_order_relaxed);
}

TWorkload TProcessCoreTest::Workload() const {
    return FWorkload;
}

int TProcessCoreTest::Level() const {
    return FLevel;
}

bool TProcessCoreTest::StoppedOnError() const {
    return FShared && FShared->StoppedOnError.load(std::memory_order_acquire);
}

RWorkCounts TProcessCoreTest::Counts(TWorkload Workload) const {
    if (!FShared || !Known(Workload))
        return {};
    // Filled by position, so the order must match the fields of RWorkCounts. The values are loaded
    // one by one while the worker may be running, so they need not be of the same instant.
    return {RWorkerShared::Of(FShared->Results, Workload),
            RWorkerShared::Of(FShared->Errors, Workload),
            RWorkerShared::Of(FShared->Work, Workload),
            Nanoseconds(RWorkerShared::Of(FShared->BusyNs, Workload))};
}

// Only what the block's bounds allow, and only errors of a workload there is.
std::vector<RStressError> TProcessCoreTest::TakeNewErrors() {
    std::vector<RStressError> errors;
    if (!FShared)
        return errors;
    // The count comes from memory a faulty worker may have overwritten: -5 is read as 0, and too
    // large a number as ErrorCapacity.
    const int kept = std::clamp(FShared->ErrorsKept.load(std::memory_order_acquire), 0,
                                RWorkerShared::ErrorCapacity);
    // FTaken also moves past entries that are skipped, so each one is looked at once over all
    // calls.
    for (; FTaken < kept; ++FTaken) {
        const RStressError& error = FShared->ErrorList[static_cast<std::size_t>(FTaken)];
        if (Known(error.Workload))
            errors.push_back(error);
    }
    return errors;
}

std::optional<RWorkerFault> TProcessCoreTest::Fault() {
    if (!FChild || FTold)
        return std::nullopt;
    const std::optional<TChildProcess::REnd> end = FChild->Ended();
    // A worker that stopped on a wrong result ends cleanly: that is no fault.
    if (!end || (end->Signal == 0 && end->ExitCode == 0 && StoppedOnError()))
        return std::nullopt;
    // Exit code 0 without StoppedOnError gets here too: a worker that quits unasked counts as a
    // fault.
    RWorkerFault fault{end->Signal, end->ExitCode};
    // What its handler recorded, if it was this very signal.
    if (end->Signal != 0 && FShared->FaultSignal.load(std::memory_order_acquire) == end->Signal) {
        fault.Address = FShared->FaultAddress.load(std::memory_order_relaxed);
        fault.Instruction = FShared->FaultInstruction.load(std::memory_order_relaxed);
        fault.Sender = FShared->FaultSender.load(std::memory_order_relaxed);
    }
    return fault;
}

std::uint64_t TProcessCoreTest::Progress() const {
    return FShared ? FShared->Progress.load(std::memory_order_relaxed) : 0;
}

std::chrono::nanoseconds TProcessCoreTest::ProcessorTime() const {
    return FChild ? FChild->ProcessorTime() : std::chrono::nanoseconds{0};
}

bool TProcessCoreTest::Held() const {
    return FChild && FChild->Held();
}
