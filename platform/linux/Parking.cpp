// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/Parking.h"

#include "platform/EThreadError.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The futex calls take the atomic's address as the plain word it wraps.
static_assert(std::atomic<uint32_t>::is_always_lock_free &&
              sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

void FutexWait(std::atomic<uint32_t>& word, uint32_t expected) {
    syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

int TParking::Signal() {
    return SIGRTMIN + 4;
}

void TParking::Install() {
    // A failed attempt throws before the flag is set, so the next call tries again.
    [[maybe_unused]] static const bool installed = InstallHandler();
}

bool TParking::InstallHandler() {
    const int signal = Signal();
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0)
        throw EThreadError(QStringLiteral("Cannot install the thread suspend signal"), errno);
    if (current.sa_handler != SIG_DFL)
        throw EThreadError(QStringLiteral("Cannot install the thread suspend signal: "
                                          "signal %1 is already in use")
                               .arg(signal));
    struct sigaction action {};
    action.sa_sigaction = &TParking::OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    if (sigaction(signal, &action, nullptr) != 0)
        throw EThreadError(QStringLiteral("Cannot install the thread suspend signal"), errno);
    return true;
}

void TParking::OnSignal(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    // Only Stop queues this signal with a value; anything else is not ours.
    if (info->si_code == SI_QUEUE && info->si_pid == getpid())
        static_cast<TParking*>(info->si_value.sival_ptr)->Hold();
    errno = savedErrno;
}

void TParking::Hold() {
    // The generation is read before the acknowledgement, so a Release that
    // follows the acknowledgement always changes what was read.
    const uint32_t generation = FGeneration.load(std::memory_order_acquire);
    FAcknowledged.Post();
    while (FGeneration.load(std::memory_order_acquire) == generation)
        FutexWait(FGeneration, generation);
}

void TParking::Stop(pthread_t thread) {
    sigval value{};
    value.sival_ptr = this;
    for (;;) {
        const int error = pthread_sigqueue(thread, Signal(), value);
        if (error == 0)
            break;
        // EAGAIN: the queue of pending signals is full for now.
        if (error != EAGAIN)
            throw EThreadError(QStringLiteral("Cannot suspend thread"), error);
        const timespec pause{0, 50'000};
        nanosleep(&pause, nullptr);
    }
    FAcknowledged.Wait();
}

void TParking::Release() {
    FGeneration.fetch_add(1, std::memory_order_release);
    FutexWakeAll(FGeneration);
}
