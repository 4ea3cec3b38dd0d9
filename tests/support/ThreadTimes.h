// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// What the scheduler has done with one thread so far, from
// /proc/<tid>/schedstat and status. Unlike a processor's busy share,
// these are blind to other programs: Ran is the processor time the thread was
// given, Ran + Waited the time it was ready to run, and Yielded counts the
// times it gave its processor up by itself (slept, blocked, was suspended).
// The kernel adds a wait to Waited when the thread gets its processor, so a
// wait still going on at the reading is not in it yet.
struct ThreadTimes {
    double Ran = 0;    // seconds
    double Waited = 0; // seconds
    long long Yielded = 0;

    // The times of Tid now; every field 0 when the thread is gone.
    static ThreadTimes Read(long Tid);
    // The sum over the threads Tids.
    static ThreadTimes Read(const std::vector<long>& Tids);
    // The threads of the process Pid (0: this one) and of its child processes
    // (its worker processes) whose affinity is the single processor Cpu.
    static std::vector<long> PinnedTo(int Cpu, long Pid = 0);

    ThreadTimes operator-(const ThreadTimes& Earlier) const {
        return {Ran - Earlier.Ran, Waited - Earlier.Waited, Yielded - Earlier.Yielded};
    }
};
