// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TerminationSignals.h"

#include "platform/EPlatformError.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Turns termination signals into a Qt signal by way of a pipe: the handler writes the signal's
// number, and a notifier on the reading end runs ReadPipe from the event loop. The handler has no
// object to work on, so the writing end is file-wide state and one object at a time may exist. The
// pipe is set up before the handlers are installed, and the earlier handlers are put back before
// it is closed.
constexpr std::array<int, 3> Watched{SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end, for the handler; -1 while no object exists.
volatile sig_atomic_t WriteEnd = -1;
struct sigaction Previous[Watched.size()];

extern "C" void OnTerminationSignal(int Signal) {
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(Signal);
    if (WriteEnd >= 0) {
        // A full pipe already holds requests to close: nothing is lost when this one fails.
        const ssize_t written = ::write(WriteEnd, &number, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* Parent) : QObject(Parent) {
    if (WriteEnd >= 0)
        throw EPlatformError("The termination signals are watched already");
    if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EPlatformError(QString("Cannot watch the termination signals: ") +
                             std::strerror(errno));
    WriteEnd = FPipe[1];
    FNotifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadPipe);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action once a signal has been handled, so a second one of
    // the same kind ends the process even when the event loop hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < Watched.size(); ++i)
        ::sigaction(Watched[i], &action, &Previous[i]);
}

TTerminationSignals::~TTerminationSignals() {
    for (std::size_t i = 0; i < Watched.size(); ++i)
        ::sigaction(Watched[i], &Previous[i], nullptr);
    WriteEnd = -1;
    ::close(FPipe[0]);
    ::close(FPipe[1]);
}

void TTerminationSignals::ReadPipe() {
    unsigned char number = 0;
    // The pipe does not block, so once it is empty read returns -1 and the loop ends.
    while (::read(FPipe[0], &number, 1) == 1)
        emit Received(number);
}
