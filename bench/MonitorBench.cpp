// SPDX-License-Identifier: GPL-3.0-or-later
// The processor monitor: one refresh of 256 processors (read, compute, repaint
// the rows in view), its own processor time at two refreshes a second against
// the same window without it, and the time from ticking a box to full load on
// that processor with the monitor running. The 256 processors come from the
// server fixture, copied so that its counters can move between refreshes.
#include "app/CoreRows.h"
#include "app/CoreWorkers.h"
#include "bench/HardwareTree.h"
#include "bench/SmokeIterations.h"
#include "controls/VellCheckBox.h"
#include "run/CoreMonitor.h"
#include "run/RunSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: a static application would be torn down after Qt's own
    // globals at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The server fixture in a folder of its own, with the hardware's own sources
// (throttle counters, memory controllers, energy counters, the kernel log)
// when asked, as the monitor reads them once a second; Step writes the other reading
// of proc/stat over it, so every refresh sees the counters move. The file
// stays the same file, as the kernel's does: a file removed under the
// monitor's open descriptor would charge its removal to the monitor.
class Server256 {
public:
    explicit Server256(bool Hardware = false) {
        std::filesystem::copy(PYRO_FIXTURES "/server256", Dir.path().toStdString(),
                              std::filesystem::copy_options::recursive);
        if (Hardware)
            WriteHardwareSources(Dir.path(), 256);
        for (const char* name : {"proc/stat", "proc/stat.later"}) {
            QFile file(Dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                Readings.push_back(file.readAll());
        }
    }
    std::string Root() const { return Dir.path().toStdString(); }
    void Step() {
        Later = !Later;
        QFile stat(Dir.filePath("proc/stat"));
        if (Readings.size() == 2 && stat.open(QIODevice::WriteOnly | QIODevice::Truncate))
            stat.write(Readings[Later ? 1 : 0]);
    }

private:
    QTemporaryDir Dir;
    std::vector<QByteArray> Readings; // the earlier and the later proc/stat
    bool Later = false;
};

TRunSession::RSetup SessionOver(const std::string& Root, int Boxes, TSpinWorkers* Spin = nullptr) {
    TRunSession::RSetup setup;
    setup.Root = Root;
    setup.Cpus = TRunSession::BoxCpus(Boxes);
    setup.Spin = Spin;
    return setup;
}

// The processor group as the window shows it: 192 boxes (the processors
// online) in rows, in a scrolling area of the group's size, drawing a
// session over the server.
struct Group {
    explicit Group(const std::string& root) : Session(SessionOver(root, 192)) {
        Rows = new TCoreRows;
        for (int i = 1; i <= 192; ++i) {
            auto* box = new TVellCheckBox(Rows);
            box->SetCaption("Core " + QString::number(i));
            Rows->AddBox(box);
        }
        Area.setWidget(Rows);
        Area.setWidgetResizable(true);
        Area.resize(346, 380);
        Area.show();
        QApplication::processEvents();
    }
    // The session starts sampling and refreshing, and the rows draw it.
    void Start() {
        Session.Start();
        Rows->Draw(Session);
    }
    TRunSession Session;
    QScrollArea Area;
    TCoreRows* Rows = nullptr;
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Read, compute and repaint what is in view, synchronously, and keep the
// readings in the session's history: a refresh that reads the loads alone
// (arg 0), and one that also reads the clocks and temperatures, as about every
// other refresh does (arg 1).
void BM_Refresh256(benchmark::State& state) {
    App();
    Server256 server;
    Group group(server.Root());
    group.Start();
    // The first refresh lays out the history's memory once for the session: not a refresh's cost.
    group.Session.Refresh();
    for (auto _ : state) {
        state.PauseTiming();
        server.Step();
        if (state.range(0) == 1)
            QThread::msleep(TCoreMonitor::FullSampleMs);
        state.ResumeTiming();
        group.Session.Refresh();
        group.Area.viewport()->repaint();
    }
}
BENCHMARK(BM_Refresh256)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh256)->Arg(1)->Iterations(SmokeIterations(20))->Unit(benchmark::kMillisecond);

// The parts of one refresh: the files alone (a full sample, arg 1, or the
// loads alone, arg 0), then the rows' texts alone.
void BM_Sample256(benchmark::State& state) {
    Server256 server;
    TProcessorMonitor monitor(server.Root());
    RProcessorSnapshot snapshot;
    monitor.Sample(snapshot, TSampleKind::skFull);
    const TSampleKind kind = state.range(0) == 1 ? TSampleKind::skFull : TSampleKind::skLoads;
    for (auto _ : state) {
        state.PauseTiming();
        server.Step();
        state.ResumeTiming();
        monitor.Sample(snapshot, kind);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_Sample256)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Texts256(benchmark::State& state) {
    Server256 server;
    TCoreMonitor monitor(server.Root());
    monitor.Start(192, {}, 0);
    server.Step();
    const RProcessorSnapshot snapshot = TProcessorMonitor(server.Root()).Sample();
    qint64 now = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor.Apply(snapshot, now += 500));
}
BENCHMARK(BM_Texts256)->Unit(benchmark::kMicrosecond);

// The process's own processor time while the window idles with nothing
// ticked, with the monitor refreshing twice a second (arg 1), with it and the
// hardware's sources to read once a second (arg 2), or without it (arg 0).
// PYRO_MONITOR_SECONDS sets the length (60 by default).
void BM_IdleCost256(benchmark::State& state) {
    App();
    const int seconds = qEnvironmentVariableIntValue("PYRO_MONITOR_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("PYRO_MONITOR_SECONDS")
                            : 60;
    Server256 server(state.range(0) == 2);
    Group group(server.Root());
    if (state.range(0) >= 1)
        group.Start();
    for (auto _ : state) {
        // The counters move twice a second, as on a live machine, in both runs.
        QTimer counters;
        QObject::connect(&counters, &QTimer::timeout, [&server] { server.Step(); });
        counters.start(TRunSession::RefreshMs);
        QEventLoop idle;
        QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
        const double before = ProcessCpuSeconds();
        idle.exec();
        const double used = ProcessCpuSeconds() - before;
        state.SetIterationTime(used);
        state.counters["cpu_ms"] = used * 1000;
        state.counters["share_of_one_cpu_%"] = 100 * used / seconds;
    }
}
BENCHMARK(BM_IdleCost256)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From ticking a box (its worker resumed) to the first 5 ms in which the
// process ran at least 95 % of the time, while the monitor refreshes over
// this machine.
void BM_TickToFullLoad(benchmark::State& state) {
    App();
    TCoreWorkers workers;
    workers.Create(1);
    TRunSession::RSetup setup = SessionOver("/", 1, &workers);
    setup.PinRefused = workers.PinRefused();
    TRunSession session(setup);
    TCoreRows rows;
    auto* box = new TVellCheckBox(&rows);
    rows.AddBox(box);
    session.Start();
    rows.Draw(session);
    double worst = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        QElapsedTimer wall;
        wall.start();
        workers.Run(1, true);
        double windowCpu = ProcessCpuSeconds();
        qint64 windowStart = wall.nsecsElapsed();
        double reached = -1;
        while (reached < 0 && wall.elapsed() < 1000) {
            QApplication::processEvents();
            QThread::usleep(500);
            const qint64 now = wall.nsecsElapsed();
            if (now - windowStart < 5'000'000)
                continue;
            const double cpu = ProcessCpuSeconds();
            if (cpu - windowCpu >= 0.95 * static_cast<double>(now - windowStart) / 1e9)
                reached = static_cast<double>(windowStart) / 1e9;
            windowCpu = cpu;
            windowStart = now;
        }
        workers.Run(1, false);
        state.SetIterationTime(reached < 0 ? 1.0 : reached);
        worst = std::max(worst, reached < 0 ? 1.0 : reached);
        QThread::msleep(50);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_TickToFullLoad)
    ->Iterations(SmokeIterations(20))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
