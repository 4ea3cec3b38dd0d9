// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C in a terminal, a closed terminal or a session
// that ends) into the Qt signal Received, delivered by the event loop of the thread that made the
// object, so that the program can close through its normal path instead of ending on the spot.
//
// The signal handler only writes the signal's number into a pipe (a self-pipe: write() is one of
// the few calls a handler may make); a socket notifier on the pipe's other end emits Received.
// A signal that comes before the event loop runs waits in the pipe. Each handler is installed for
// one delivery: the same signal a second time ends the program as if nothing were installed, so a
// user whose program does not close can still end it with a second Ctrl+C.
//
// One object at a time per process; its destruction puts the previous handlers back.
class TTerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject* Parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

signals:
    void Received(int Signal);

private:
    void ReadPipe();

    int FPipe[2] = {-1, -1};
    QSocketNotifier* FNotifier = nullptr;
};
