// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InstanceTransfer.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

// The channel by which a program finds its running instance and hands it a
// text: a local (Unix) stream socket named after the instance's class name.
//
// Where: $XDG_RUNTIME_DIR when it is an absolute path, else the folder
// "runtime-<uid>" in the temporary folder, made 0700. The folder must be
// owned by the user and not writable by anyone else, or the channel is not
// used at all. The socket is "<name>.instance", the name cut to its first 63
// characters and everything outside A-Z a-z 0-9 . _ - written as %XX of its
// UTF-8; a path too long for a socket address uses a digest of the name.
//
// Who: the socket is 0600 and must be owned by the user; each side checks
// the other's user id from the kernel (SO_PEERCRED) and drops a stranger.
//
// A listener that died leaves its socket behind: a connect to it is refused,
// and the file is then removed (only that same file, and only when it is a
// socket of the user) and counts as no instance.
//
// What arrives is data, never a command: TInstanceServer reads each
// connection without blocking through the event loop, keeps at most
// MaxTransferBytes of it, and drops a connection that has not finished
// sending within ListenerTimeoutMs, says too much, lies about its length or
// ends half-way, with no answer. Only a whole transfer reaches the handler.

// How long a sender waits for the whole answer.
inline constexpr int ChannelTimeoutMs = 2000;
// How long a listener keeps a connection that has not finished sending: half
// the sender's time, so that a real sender queued behind silent connections
// is still answered in time.
inline constexpr int ListenerTimeoutMs = ChannelTimeoutMs / 2;

// The socket path for Name; empty when the folder is missing, cannot be
// made, or is not the user's alone.
QString InstanceSocketPath(const QString& Name);

// True when an instance of this user listens on Name.
bool InstanceAlive(const QString& Name);

// Sends Data tagged Tag to the instance listening on Name and waits, at most
// TimeoutMs, until it has handled it: its result, or nothing when no instance
// listens, the listener is not the user's, or it did not answer in time.
std::optional<qint32> SendToInstance(const QString& Name, quint32 Tag, const QByteArray& Data,
                                     int TimeoutMs = ChannelTimeoutMs);

// The listening side. Handler runs on the thread of the event loop, once per
// whole transfer; the result it leaves in the message is the answer.
class TInstanceServer final : public QObject {
public:
    using THandler = std::function<void(RCopyDataMessage&)>;

    // Listens on Name. Raises EPlatformError when the folder cannot be used,
    // a live instance already listens there, or the socket cannot be made.
    TInstanceServer(const QString& Name, THandler Handler, QObject* Parent = nullptr);
    // Stops listening and removes the socket, when it is still this one's.
    ~TInstanceServer() override;

    const QString& Path() const { return FPath; }

    // Connections kept open at once; more are closed at once.
    static constexpr int MaxConnections = 16;

private:
    struct TConnection;

    void Accept();
    void Read(int Fd);
    void Drop(int Fd);

    QString FPath;
    THandler FHandler;
    int FListenFd = -1;
    unsigned long long FInode = 0;
    QSocketNotifier* FNotifier = nullptr;
    std::map<int, std::unique_ptr<TConnection>> FConnections;
};
