// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MyThread.h"

TMyThread::~TMyThread() {
    Free();
}

void TMyThread::Execute() {
    // Relaxed is enough: only the change to a negative value matters, and the
    // join in Free orders everything after it.
    while (CoreID.load(std::memory_order_relaxed) >= 0) {
    }
}
