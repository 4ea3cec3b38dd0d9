// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program under a private X server: time from start to the main
// window shown, resident memory once shown, and the program's own processor
// use over 10 s with no box ticked.
#include "bench/SmokeIterations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

class Session {
public:
    Session() {
        Server.start("Xvfb",
                     {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        Server.waitForReadyRead(10000);
        Display = ":" + QString::fromLatin1(Server.readAllStandardOutput()).trimmed();
    }
    ~Session() {
        Server.terminate();
        Server.waitForFinished(5000);
    }

    // The runtime folder is the home's own too: the program's single-instance
    // socket lives there, and one in a shared folder would hand the start to
    // any other instance of the same user (a desktop's, a test's).
    QProcessEnvironment Environment(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DATA_HOME");
        env.insert("DISPLAY", Display);
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

    bool WindowShown() const {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", Display);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", {"search", "--onlyvisible", "--name", "^Pyrolane v"});
        tool.waitForFinished(5000);
        return !tool.readAllStandardOutput().trimmed().isEmpty();
    }

    QProcess Server;
    QString Display;
};

Session& X() {
    static Session session;
    return session;
}

// Starts the program in a fresh home and waits until its window shows;
// returns the seconds that took, or a negative value when it never did.
double StartAndWait(QProcess& program, const QTemporaryDir& home) {
    program.setProcessEnvironment(X().Environment(home.path()));
    QElapsedTimer clock;
    clock.start();
    program.start(PYRO_EXE, {});
    while (clock.elapsed() < 30000) {
        if (X().WindowShown())
            return static_cast<double>(clock.nsecsElapsed()) / 1e9;
        QThread::usleep(500);
    }
    return -1;
}

void Stop(QProcess& program) {
    program.terminate();
    program.waitForFinished(10000);
}

// User plus system time of a process, in clock ticks.
long long CpuTicks(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

long long ResidentKiB(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

void BM_StartToWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess program;
        const double seconds = StartAndWait(program, home);
        if (seconds < 0) {
            state.SkipWithError("the window never showed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["rss_KiB"] = static_cast<double>(ResidentKiB(program.processId()));
        Stop(program);
    }
}
BENCHMARK(BM_StartToWindowShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(SmokeIterations(10));

void BM_IdleCpuOverTenSeconds(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess program;
        if (StartAndWait(program, home) < 0) {
            state.SkipWithError("the window never showed");
            return;
        }
        QThread::sleep(1); // let start-up settle
        const long long before = CpuTicks(program.processId());
        QThread::sleep(10);
        const long long used = CpuTicks(program.processId()) - before;
        state.counters["cpu_percent_of_one_processor"] =
            100.0 * static_cast<double>(used) / (10.0 * static_cast<double>(sysconf(_SC_CLK_TCK)));
        Stop(program);
    }
}
BENCHMARK(BM_IdleCpuOverTenSeconds)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
