// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TerminationSignals.h"

#include "platform/EPlatformError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "termination_signals_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The signals received once Count have come, or within ten seconds of event
// processing: raised by this thread, they need a few turns of its loop, and
// the bound leaves a busy machine ample time to give them.
QList<int> ReceivedBy(TTerminationSignals& Signals, int Count) {
    QList<int> received;
    QObject::connect(&Signals, &TTerminationSignals::Received,
                     [&](int Signal) { received << Signal; });
    QElapsedTimer clock;
    clock.start();
    while (received.size() < Count && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return received;
}

// Each signal reaches the event loop, also one raised before the loop looked.
TEST(TerminationSignals, EachSignalArrivesThroughTheEventLoop) {
    App();
    TTerminationSignals watcher;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::raise(signal);
    EXPECT_EQ(ReceivedBy(watcher, 3), (QList<int>{SIGTERM, SIGINT, SIGHUP}));
    EXPECT_THROW(TTerminationSignals(), EPlatformError) << "one watcher at a time";
}

// The second signal of a kind is not held back: a program that does not close can still be ended.
TEST(TerminationSignals, TheSecondSignalOfAKindEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            App();
            TTerminationSignals watcher;
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

// Once the watcher is gone the program's earlier handlers are back.
TEST(TerminationSignals, DestructionPutsThePreviousHandlersBack) {
    App();
    static volatile std::sig_atomic_t caught = 0;
    const auto previous = std::signal(SIGHUP, [](int) { caught = 1; });
    { TTerminationSignals watcher; }
    std::raise(SIGHUP);
    EXPECT_EQ(caught, 1);
    std::signal(SIGHUP, previous);
}

} // namespace
