// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Thread.h"

#include "platform/EThreadError.h"
#include "platform/linux/Parking.h"
#include "platform/linux/Semaphore.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Settles the race between a controller acting on the live thread and the
// thread's own end. A controller moves it from open to committed while it
// signals the thread or changes its affinity or priority, and back to open
// when done; the thread, its body over, moves it from open to closed and only
// then exits. Whoever moves it first wins, so a committed controller always
// meets a live thread, and a closed thread is never touched again.
enum class TWindow { Open, Committed, Closed };

// Bodies here are tight loops. A small stack also lets the C library keep the
// stacks of ended threads for reuse (its cache holds 40 MiB) instead of
// unmapping each one: with the default 8 MiB, freeing 256 threads took about
// 35 ms instead of 22 ms.
constexpr size_t StackSize = size_t{256} * 1024;
constexpr int LowestNice = 19;
constexpr int LowerBy = 2;

void Check(int error, const char* what) {
    if (error != 0)
        throw EThreadError(QStringLiteral("Cannot create thread: ") + QLatin1String(what), error);
}

// The nice value of the calling thread (which a new thread inherits).
int CurrentNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? nice : 0;
}

void ReportEscaped(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qCritical("A thread body ended with an exception: %s", e.what());
    } catch (...) {
        qCritical("A thread body ended with an exception of unknown type.");
    }
}

// Holds a pthread_attr_t for the length of the constructor.
class TAttributes final {
public:
    TAttributes() { Check(pthread_attr_init(&FAttributes), "attributes"); }
    ~TAttributes() { pthread_attr_destroy(&FAttributes); }
    TAttributes(const TAttributes&) = delete;
    TAttributes& operator=(const TAttributes&) = delete;
    pthread_attr_t* Get() { return &FAttributes; }

private:
    pthread_attr_t FAttributes{};
};

} // namespace

struct TThread::TState {
    explicit TState(TThread& owner) : Owner(owner) {}

    TThread& Owner;
    pthread_t Handle{};
    pid_t Tid = 0;       // written by the thread before Ready is posted
    int BaseNice = 0;    // the creator's nice value
    bool Joined = false; // touched by the owner's Free alone

    mutable std::mutex Lock; // guards the three fields below
    int SuspendCount = 1;
    bool Started = false; // the gate has been opened
    bool Stopped = false; // held by Parking

    std::atomic<bool> Terminated = false;
    std::atomic<TWindow> Window = TWindow::Open;
    TSemaphore Ready; // the thread exists and takes the suspend signal
    TSemaphore Gate;  // the first resume
    TParking Parking;

    // Under Lock: pins the thread alive for a controller; false once it ended.
    bool Commit() {
        TWindow expected = TWindow::Open;
        return Window.compare_exchange_strong(expected, TWindow::Committed);
    }
    void Uncommit() { Window.store(TWindow::Open); }

    // On the thread, after the body: waits out a committed controller (a
    // suspend signal reaches the thread in the meantime and holds it).
    void Close() {
        for (;;) {
            TWindow expected = TWindow::Open;
            if (Window.compare_exchange_strong(expected, TWindow::Closed))
                return;
            sched_yield();
        }
    }

    // Under Lock.
    int ResumeLocked() {
        if (SuspendCount == 0)
            return 0;
        const int previous = SuspendCount--;
        if (SuspendCount > 0)
            return previous;
        if (!Started) {
            Started = true;
            Gate.Post();
        } else if (Stopped) {
            Stopped = false;
            Parking.Release();
        }
        return previous;
    }

    // Under Lock: runs `act` on the live thread; false once it has ended.
    template <typename TAct> bool WithLiveThread(TAct act) {
        if (!Commit())
            return false;
        const bool done = act();
        Uncommit();
        return done;
    }
};

TThread::TThread() : FState(std::make_unique<TState>(*this)) {
    TState& state = *FState;
    state.BaseNice = CurrentNice();
    // The thread starts with the suspend signal blocked, so that no handler
    // runs inside the C library's thread start; it unblocks the signal itself.
    TParking::Install();
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigaddset(&mask, TParking::Signal());
    TAttributes attributes;
    Check(pthread_attr_setsigmask_np(attributes.Get(), &mask), "signal mask");
    Check(pthread_attr_setstacksize(attributes.Get(), StackSize), "stack size");
    Check(pthread_create(&state.Handle, attributes.Get(), &TThread::Main, &state), "start");
    state.Ready.Wait();
}

TThread::~TThread() {
    Free();
}

void* TThread::Main(void* argument) {
    TState& state = *static_cast<TState*>(argument);
    state.Tid = gettid();
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, TParking::Signal());
    pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
    state.Ready.Post();

    state.Gate.Wait();
    std::exception_ptr failure;
    if (!state.Terminated) {
        try {
            state.Owner.Execute();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    state.Close();
    // Reported only now: a thread may be held anywhere before Close, and one
    // held inside the logger would block every other thread that logs.
    if (failure)
        ReportEscaped(failure);
    return nullptr;
}

int TThread::Resume() {
    TState& state = *FState;
    const std::lock_guard lock(state.Lock);
    return state.ResumeLocked();
}

int TThread::Suspend() {
    TState& state = *FState;
    const std::lock_guard lock(state.Lock);
    const int previous = state.SuspendCount++;
    if (previous != 0 || !state.Started || !state.Commit())
        return previous;
    try {
        state.Parking.Stop(state.Handle);
    } catch (...) {
        state.Uncommit();
        --state.SuspendCount;
        throw;
    }
    state.Uncommit();
    state.Stopped = true;
    return previous;
}

void TThread::Terminate() {
    FState->Terminated = true;
}

bool TThread::Terminated() const {
    return FState->Terminated;
}

std::chrono::nanoseconds TThread::ProcessorTime() const {
    TState& state = *FState;
    const std::lock_guard lock(state.Lock);
    std::chrono::nanoseconds time{0};
    state.WithLiveThread([&] {
        clockid_t clock{};
        timespec now{};
        if (pthread_getcpuclockid(state.Handle, &clock) != 0 || clock_gettime(clock, &now) != 0)
            return false;
        time = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
        return true;
    });
    return time;
}

bool TThread::SetAffinity(int cpu) {
    if (cpu < 0)
        return false;
    // A set sized for the id, so any processor id can be named.
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpu + 1),
                                                               [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set)
        return false;
    const size_t size = CPU_ALLOC_SIZE(cpu + 1);
    CPU_ZERO_S(size, set.get());
    CPU_SET_S(cpu, size, set.get());
    TState& state = *FState;
    const std::lock_guard lock(state.Lock);
    return state.WithLiveThread(
        [&] { return pthread_setaffinity_np(state.Handle, size, set.get()) == 0; });
}

bool TThread::SetLowestPriority() {
    TState& state = *FState;
    const int nice = std::min(state.BaseNice + LowerBy, LowestNice);
    const std::lock_guard lock(state.Lock);
    return state.WithLiveThread(
        [&] { return setpriority(PRIO_PROCESS, static_cast<id_t>(state.Tid), nice) == 0; });
}

void TThread::Free() {
    TState& state = *FState;
    if (state.Joined)
        return;
    Terminate();
    {
        const std::lock_guard lock(state.Lock);
        // A single resume must be enough to release the thread.
        state.SuspendCount = std::min(state.SuspendCount, 1);
        state.ResumeLocked();
    }
    pthread_join(state.Handle, nullptr);
    state.Joined = true;
}

int TThread::SuspendCount() const {
    const std::lock_guard lock(FState->Lock);
    return FState->SuspendCount;
}
