// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/RamLog.h"
#include "run/RunSession.h"
#include "tests/log/ManualClock.h"
#include "tests/run/FakeCoreTest.h"
#include "tests/support/Fixtures.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <vector>

// The application object signals and timers need, for tests that have none.
inline void EnsureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "run_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// A run session over a copy of a fixture machine, box k loading Cpus[k - 1],
// with fake workers (Workers.Made), a clock the test moves and a log of its
// own; the test polls it.
class TFakeSession {
public:
    TFakeSession() { EnsureCoreApplication(); }

    // A new session over a fresh copy of Fixture; Prepare changes the copy first.
    void Make(const QString& Fixture, std::vector<int> Cpus,
              const std::function<void(TFixtureCopy&)>& Prepare = {}) {
        Session.reset();
        Tree = std::make_unique<TFixtureCopy>(Fixture);
        if (Prepare)
            Prepare(*Tree);
        TRunSession::RSetup setup;
        setup.Root = Tree->RootText();
        setup.Cpus = std::move(Cpus);
        setup.Log = &Log;
        setup.Clock = &Clock;
        setup.Polling = TRunSession::TPolling::poCaller;
        setup.MakeTest = [this](int Cpu, TWorkload Workload, int Level, TStopOnError Stop) {
            return Workers.Make(Cpu, Workload, Level, Stop);
        };
        Session = std::make_unique<TRunSession>(setup);
    }
    // The log as "Level: text", a line each.
    QStringList LogLines() const {
        QStringList lines;
        Log.Lines->ForEachLine(
            [&](const RLogLine& line) { lines << VerbosityName(line.Level) + ": " + line.Msg; });
        return lines;
    }
    // Changes the session's options as the window's panel would.
    template <class F> void Change(F change) {
        RTestOptions options = Session->Engine().Options();
        change(options);
        Session->SetOptions(options);
    }

    TManualClock Clock;
    TRamLog Log{false, nullptr, false, Clock};
    TFakeWorkers Workers;
    std::unique_ptr<TFixtureCopy> Tree;
    std::unique_ptr<TRunSession> Session;
};
