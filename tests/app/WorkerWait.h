// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunController.h"

#include <QElapsedTimer>
#include <cstdint>
#include <gtest/gtest.h>

// Waits for what a box's stress worker brings about (its wrong results and
// what the controller and the window make of them), judged by the processor
// time the worker was given rather than by the wall clock alone. Stress
// workers run at the lowest priority: while other programs fill the
// processors they may get a hundredth of one, so a wall-clock limit can be
// passed by a correct program.
//
// Every awaited event takes a worker some hundred batches at most, a few
// milliseconds even unoptimised; the wait gives up only once the worker ran
// WorkerBudgetNs, hundreds of times that, and at least MinWallMs passed, so
// the test's own timers (the controller's poll, the rows' refresh, at normal
// priority) have had many turns too. A worker that stopped gets no more
// time: then only those timers are waited for, StoppedGraceMs. HangMs only
// guards against a hang, under the test's time-out.
class WorkerWait final {
public:
    static constexpr std::int64_t WorkerBudgetNs = 1'000'000'000;
    static constexpr qint64 MinWallMs = 10'000;
    static constexpr qint64 StoppedGraceMs = 10'000;
    static constexpr qint64 HangMs = 240'000;

    // Runs Step (an event loop turn, a poll) until Done, watching box CoreNo
    // of Run; the failure says what was measured.
    template <class Done, class Step>
    static testing::AssertionResult Until(const TRunController& Run, int CoreNo, Done done,
                                          Step step) {
        const std::int64_t from = BusyNs(Run, CoreNo);
        QElapsedTimer wall;
        wall.start();
        qint64 stoppedAt = -1;
        while (!done()) {
            const std::int64_t ran = BusyNs(Run, CoreNo) - from;
            if (stoppedAt < 0 && Stopped(Run, CoreNo))
                stoppedAt = wall.elapsed();
            const bool budgetSpent = ran >= WorkerBudgetNs && wall.elapsed() >= MinWallMs;
            const bool graceSpent = stoppedAt >= 0 && wall.elapsed() - stoppedAt >= StoppedGraceMs;
            if (budgetSpent || graceSpent || wall.elapsed() >= HangMs)
                return testing::AssertionFailure()
                       << "not seen after box " << CoreNo << "'s worker ran "
                       << static_cast<double>(ran) * 1e-9 << " s of processor time in "
                       << wall.elapsed() << " ms"
                       << (stoppedAt >= 0 ? ", the worker having stopped" : "");
            step();
        }
        return testing::AssertionSuccess();
    }

private:
    // The processor time the box's stress workers ran this run, over every workload.
    static std::int64_t BusyNs(const TRunController& Run, int CoreNo) {
        std::int64_t ns = 0;
        for (std::size_t w = 0; w < WorkloadCount; ++w)
            ns += Run.Counts(CoreNo, static_cast<TWorkload>(w)).BusyNs;
        return ns;
    }
    static bool Stopped(const TRunController& Run, int CoreNo) {
        const TCoreTest* test = Run.TestOf(CoreNo);
        return test == nullptr || test->StoppedOnError();
    }
};
