// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as the runner's argument vector: every argument ends
// with a NUL, as in /proc/<pid>/cmdline, and a first argument
// "PYROLANE_INJECT_FAULT=<value>" stands for that environment variable. The
// parser must give options that hold together or refuse with its own error;
// any other exception, a crash or a sanitizer report is a fault.
#include "platform/Exception.h"
#include "runner/RunOptions.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// A machine with a gap (4 and 6 offline) and a high last processor.
const std::vector<int> Allowed{0, 1, 2, 3, 5, 7, 63};

QStringList ArgumentsOf(const QByteArray& Bytes) {
    QStringList args;
    for (qsizetype at = 0; at < Bytes.size();) {
        qsizetype end = Bytes.indexOf('\0', at);
        if (end < 0)
            end = Bytes.size();
        // The way the program itself receives its arguments.
        args << QString::fromLocal8Bit(Bytes.mid(at, end - at));
        at = end + 1;
    }
    return args;
}

bool Allowable(int Cpu) {
    return std::find(Allowed.begin(), Allowed.end(), Cpu) != Allowed.end();
}

bool Sound(const std::optional<double>& Seconds) {
    return !Seconds || (std::isfinite(*Seconds) && *Seconds > 0);
}

// What every accepted set of options must hold.
bool HoldsTogether(const RRunOptions& Options) {
    if (Options.Help)
        return true;
    return !Options.Cpus.empty() &&
           std::all_of(Options.Cpus.begin(), Options.Cpus.end(), Allowable) &&
           std::adjacent_find(Options.Cpus.begin(), Options.Cpus.end(),
                              [](int A, int B) { return A >= B; }) == Options.Cpus.end() &&
           Options.Level >= 10 && Options.Level <= 100 && Options.Level % 10 == 0 &&
           Sound(Options.DurationSeconds) && Sound(Options.CycleSeconds) &&
           (Options.CycleThreads == TCycleThreads::ctFirstThread || Options.CycleSeconds) &&
           (Options.Inject.Every == 0 || Allowable(Options.Inject.Cpu));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    QStringList args =
        ArgumentsOf(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    std::optional<QString> inject;
    const QString variable = QString::fromLatin1(FaultInjectionVariable) + QLatin1Char('=');
    if (!args.isEmpty() && args.front().startsWith(variable))
        inject = args.takeFirst().mid(variable.size());
    try {
        if (!HoldsTogether(ParseRunOptions(args, Allowed, inject)))
            std::abort();
    } catch (const Exception& error) {
        if (error.Message().isEmpty())
            std::abort();
    }
    return 0;
}
