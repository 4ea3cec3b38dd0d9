// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <signal.h>

// Stops a thread from outside and holds it until released. Stop sends the
// thread a real-time signal that carries this object; the handler
// acknowledges, then waits on a futex until Release. The thread is held inside
// the handler, so the code it was running is left exactly as it was and goes
// on from the same instruction. The handler uses only atomics, sem_post,
// getpid and raw futex calls, all safe at any point of the interrupted code.
class TParking final {
public:
    TParking() = default;
    TParking(const TParking&) = delete;
    TParking& operator=(const TParking&) = delete;

    // Returns once `thread` is held. The thread must be alive until then, not
    // be the caller, not be held already and not block the signal. Throws
    // EThreadError when the signal cannot be sent.
    void Stop(pthread_t thread);
    // Lets the held thread go on.
    void Release();

    // The signal used: SIGRTMIN + 4.
    static int Signal();
    // Installs the signal's handler once per process; later calls do nothing.
    // Throws EThreadError when something else has taken the signal.
    static void Install();

private:
    static bool InstallHandler();
    static void OnSignal(int signal, siginfo_t* info, void* context);
    void Hold();

    // Bumped by every Release; a held thread waits for it to change.
    std::atomic<uint32_t> FGeneration = 0;
    TSemaphore FAcknowledged;
};
