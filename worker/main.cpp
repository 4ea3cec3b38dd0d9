// SPDX-License-Identifier: GPL-3.0-or-later
// pyrolane-worker: one stress worker in a process of its own, so that a
// processor's fault that crashes it, stalls it or makes it write where it
// should not harms nothing but itself. The engine starts it, pins it, and
// drives and reads it through the block of memory at descriptor 3 (see
// RWorkerShared); it never takes a command line from anyone else.
//
//   pyrolane-worker <engine pid> <inject every> <inject kind> <memory bytes>
//
// It waits for the block's gate, runs the workload loop until the block says
// stop, and exits 0. A fault signal is recorded in the block by its handler,
// which then lets the signal end the process as it would have. It ends with
// its engine, whichever way that ends.
#include "stress/WorkloadLoop.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int SharedDescriptor = 3;
constexpr int BadUse = 2;

RWorkerShared* Shared = nullptr;

std::uint64_t ProgramCounter(const void* Context) {
    const auto* context = static_cast<const ucontext_t*>(Context);
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return context->uc_mcontext.pc;
#else
    (void)context;
    return 0;
#endif
}

// Records the signal in the block (atomics only: nothing else is safe here),
// then lets it end the process: the handler is reset as it runs, and a signal
// the process raised itself strikes again when it returns.
void OnFault(int Signal, siginfo_t* Info, void* Context) {
    Shared->FaultInstruction.store(ProgramCounter(Context), std::memory_order_relaxed);
    // Raised by the kernel for an instruction of ours, or by ourselves (abort).
    const bool own = Info->si_code > 0 || Info->si_pid == ::getpid();
    Shared->FaultAddress.store(own ? reinterpret_cast<std::uint64_t>(Info->si_addr) : 0,
                               std::memory_order_relaxed);
    Shared->FaultSender.store(own ? 0 : Info->si_pid, std::memory_order_relaxed);
    Shared->FaultSignal.store(Signal, std::memory_order_release);
    if (!own)
        ::raise(Signal);
}

void WatchFaults() {
    static char stack[1 << 16];
    const stack_t alternate{stack, 0, sizeof stack};
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigfillset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

bool Number(const char* Text, unsigned long long& Value) {
    char* end = nullptr;
    errno = 0;
    Value = std::strtoull(Text, &end, 10);
    return errno == 0 && end != Text && *end == '\0';
}

// The block at descriptor 3, if it is one of the size this program knows.
RWorkerShared* MapShared() {
    struct stat status {};
    if (::fstat(SharedDescriptor, &status) != 0 ||
        static_cast<std::size_t>(status.st_size) != sizeof(RWorkerShared))
        return nullptr;
    void* data = ::mmap(nullptr, sizeof(RWorkerShared), PROT_READ | PROT_WRITE, MAP_SHARED,
                        SharedDescriptor, 0);
    ::close(SharedDescriptor);
    return data == MAP_FAILED ? nullptr : static_cast<RWorkerShared*>(data);
}

// Waits until the engine opens the gate or says stop; a shared futex, as the
// block lives in two processes.
void AwaitGate() {
    while (Shared->Gate.load(std::memory_order_acquire) == 0 &&
           !Shared->Stop.load(std::memory_order_relaxed))
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&Shared->Gate), FUTEX_WAIT, 0,
                  nullptr, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long engine = 0;
    unsigned long long every = 0;
    unsigned long long kind = 0;
    unsigned long long bytes = 0;
    if (argc != 5 || !Number(argv[1], engine) || !Number(argv[2], every) ||
        !Number(argv[3], kind) || kind > static_cast<int>(TFaultKind::fkCorrupt) ||
        !Number(argv[4], bytes) || bytes == 0 || bytes > (1ULL << 32))
        return BadUse;
    // No worker outlives its engine: gone already, or whenever it goes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (static_cast<unsigned long long>(::getppid()) != engine)
        return 0;
    Shared = MapShared();
    if (!Shared)
        return BadUse;
    WatchFaults();
    TWorkloadLoop loop(*Shared, {every, static_cast<TFaultKind>(kind)},
                       static_cast<std::size_t>(bytes));
    AwaitGate();
    if (!Shared->Stop.load(std::memory_order_relaxed))
        loop.Run();
    return 0;
}
