// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/Semaphore.h"

#include <cerrno>

// sem_init and sem_post fail only on misuse (a value beyond SEM_VALUE_MAX),
// which the single post per wait of the thread class never reaches.
TSemaphore::TSemaphore() {
    sem_init(&FSemaphore, 0, 0);
}

TSemaphore::~TSemaphore() {
    sem_destroy(&FSemaphore);
}

void TSemaphore::Post() {
    sem_post(&FSemaphore);
}

void TSemaphore::Wait() {
    while (sem_wait(&FSemaphore) != 0 && errno == EINTR) {
    }
}
