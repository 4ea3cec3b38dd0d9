// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CoreWorkers.h"
#include "log/RamLog.h"
#include "platform/Processors.h"
#include "run/ProcessCoreTest.h"
#include "run/RunController.h"
#include "run/RunSession.h"
#include "tests/app/WorkerWait.h"
#include "tests/run/FakeEnvironment.h"
#include "tests/support/main/TestAppData.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// The fake environment with real workers: the window's spin workers and
// worker processes, the texts in the application's log too.
class TWorkerEnvironment final : public TFakeEnvironment {
public:
    void Log(TLogVerbLvl Level, const QString& Text) override {
        TFakeEnvironment::Log(Level, Text);
        WriteRunLog(*AppData->RamLog, Level, Text);
    }
    std::unique_ptr<TCoreTest> MakeTest(int Cpu, TWorkload Workload, int Level,
                                        TStopOnError StopOnError) override {
        return std::make_unique<TProcessCoreTest>(PYRO_WORKER, Cpu, Workload, Level, StopOnError,
                                                  Inject.For(Cpu), TMemoryWorkload::DefaultBytes());
    }

    RFaultInjection Inject;
};

// An engine over the window's spin workers for the first two online
// processors, on a clock the test moves.
class RunControllerTest : public testing::Test {
protected:
    void SetUp() override {
        TestAppData();
        AppData->LogClear();
        Cpus = OnlineProcessorIds();
        if (Cpus.size() < 2)
            GTEST_SKIP() << "needs two online processors";
        Cpus.resize(2);
    }
    void TearDown() override {
        Run.reset();
        Classic.Shutdown();
    }

    // An engine with what it signals recorded.
    void Make(RFaultInjection inject = {}, bool siblings = false) {
        Classic.Create(2);
        Env.Spin = &Classic;
        Env.Inject = inject;
        Env.Snapshot = CoresSnapshot(Cpus, siblings);
        Run = std::make_unique<TRunController>(Env, Cpus);
        Changed.clear();
        Cleared.clear();
        Ended = 0;
        Steps.clear();
        QObject::connect(Run.get(), &TRunController::ErrorsChanged,
                         [this](int core, quint64 errors) { Changed.emplace_back(core, errors); });
        QObject::connect(Run.get(), &TRunController::ClearAsked,
                         [this](int core) { Cleared.push_back(core); });
        QObject::connect(Run.get(), &TRunController::RunEnded, [this] { ++Ended; });
        QObject::connect(Run.get(), &TRunController::StepChanged,
                         [this](const QList<int>& cores) { Steps << cores; });
    }
    // Changes the engine's options as the window's panel would.
    template <class F> void Change(F change) {
        RTestOptions options = Run->Options();
        change(options);
        Run->SetOptions(options);
    }
    int Suspends(int core) const {
        return Classic.Threads().at(static_cast<std::size_t>(core - 1))->SuspendCount();
    }
    // Polls as the session would until Done, which box CoreNo's stress worker
    // brings about; how long that may take is judged by WorkerWait.
    template <class F> testing::AssertionResult PollUntil(int CoreNo, F done) {
        return WorkerWait::Until(*Run, CoreNo, done, [this] {
            QThread::msleep(20);
            Run->Poll();
        });
    }

    std::vector<int> Cpus;
    TCoreWorkers Classic;
    TWorkerEnvironment Env;
    std::unique_ptr<TRunController> Run;
    std::vector<std::pair<int, quint64>> Changed;
    std::vector<int> Cleared;
    int Ended = 0; // runs that ended
    QList<QList<int>> Steps;
};
