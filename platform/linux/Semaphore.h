// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <semaphore.h>

// A counting semaphore for one process. Post may be called from a signal
// handler.
class TSemaphore final {
public:
    TSemaphore();
    ~TSemaphore();
    TSemaphore(const TSemaphore&) = delete;
    TSemaphore& operator=(const TSemaphore&) = delete;

    void Post();
    // Waits for a post; a signal handler running meanwhile does not end the wait.
    void Wait();

private:
    sem_t FSemaphore{};
};
