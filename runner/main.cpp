// SPDX-License-Identifier: GPL-3.0-or-later
// pyrolane-run: the stress engine without a window.
#include "platform/Exception.h"
#include "platform/Processors.h"
#include "runner/HeadlessRun.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sched.h>

namespace {

// The online processors this process may run on.
std::vector<int> AllowedProcessors() {
    std::vector<int> allowed = OnlineProcessorIds();
    cpu_set_t set;
    CPU_ZERO(&set);
    // Process id 0 asks about the calling thread. If the call fails, the online list is returned
    // as it is. The CPU_SETSIZE test comes first because the set has no bit for higher numbers.
    // With 0 to 7 online and an affinity of 2 and 3, the result is 2 and 3.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        std::erase_if(allowed,
                      [&](int cpu) { return cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &set); });
    return allowed;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before any thread exists, so every thread inherits the block; a closed
    // output no longer ends the run.
    THeadlessRun::BlockStopSignals();
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The program's own name would otherwise be refused as an unknown option.
    args.removeFirst();
    RRunOptions options;
    try {
        const char* inject = std::getenv(FaultInjectionVariable);
        options = ParseRunOptions(args, AllowedProcessors(),
                                  inject ? std::optional<QString>(QString::fromLocal8Bit(inject))
                                         : std::nullopt);
    } catch (const Exception& error) {
        std::fprintf(stderr, "pyrolane-run: %s\n", error.what());
        return esBadUse;
    }
    // Help and Version are tested before anything else is used, since ParseRunOptions returns
    // early for them with the other options unchecked.
    if (options.Help) {
        std::fputs(RunHelpText().toUtf8().constData(), stdout);
        return esPassed;
    }
    if (options.Version) {
        std::fputs(RunVersionText().toUtf8().constData(), stdout);
        return esPassed;
    }
    if (options.CheckOnly) {
        std::fputs("pyrolane-run: the options are good\n", stdout);
        return esPassed;
    }
    try {
        const char* root = std::getenv(THeadlessRun::SystemRootVariable);
        // Execute's result becomes the exit status. An unset or empty variable both give "/".
        return THeadlessRun(options, stdout, stderr, root && *root ? root : "/").Execute();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pyrolane-run: %s\n", error.what());
        return esBadUse;
    }
}
