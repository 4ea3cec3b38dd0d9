// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceChannel.h"

#include "platform/EPlatformError.h"
#include "platform/KnownFolders.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// The longest class name a window class field holds.
constexpr qsizetype MaxNameLength = 63;
// The most one recv in Read takes; a longer transfer reaches the reader in several chunks.
constexpr int ReadChunk = 64 * 1024;

// Closes its descriptor unless released.
class TFd final {
public:
    explicit TFd(int Fd = -1) : FFd(Fd) {}
    ~TFd() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Leaves -1 behind, so the destructor closes nothing and the caller owns the descriptor.
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int Fd) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = Fd;
    }

private:
    int FFd;
};

QString SystemError(int Error) {
    return QString::fromLocal8Bit(std::strerror(Error));
}

// The folder for sockets, only when it is the user's own and nobody else may
// put or swap a file in it.
QString RuntimeFolder() {
    const QByteArray env = qgetenv("XDG_RUNTIME_DIR");
    QByteArray folder = env;
    // An unset or relative value is replaced by a folder per user id below the temp folder. The
    // result of mkdir is not looked at, since the folder may exist already; the checks below
    // decide.
    if (!env.startsWith('/')) {
        folder = QFile::encodeName(TempFolder()) + "runtime-" + QByteArray::number(getuid());
        ::mkdir(folder.constData(), 0700);
    }
    struct stat info {};
    // lstat does not follow links, so a link in the folder's place fails the directory test.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return QFile::decodeName(folder.endsWith('/') ? folder : folder + '/');
}

// Cuts to 63 UTF-16 units, or to 62 where the cut would split a surrogate pair. Names that agree
// up to the cut share one socket.
QString CutName(const QString& Name) {
    qsizetype length = std::min(Name.size(), MaxNameLength);
    if (length > 0 && length < Name.size() && Name[length - 1].isHighSurrogate())
        --length;
    return Name.left(length);
}

// Bytes outside the plain set become % and two hex digits, so a slash gives %2F and cannot lead
// into another folder. The percent sign itself becomes %25, so different names give different
// texts.
QByteArray EncodeName(const QByteArray& Utf8) {
    QByteArray encoded;
    for (const char ch : Utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte < 128 && std::isalnum(byte)) || ch == '.' || ch == '_' || ch == '-')
            encoded += ch;
        else
            encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
    return encoded;
}

bool FitsAddress(const QString& Path) {
    // Strictly less, because the path's terminating zero needs a place too: of the 108 bytes on
    // Linux, 107 are usable.
    return QFile::encodeName(Path).size() < qsizetype{sizeof(sockaddr_un::sun_path)};
}

// The path must have passed FitsAddress, since the copy has no bound of its own. The zeroed
// structure supplies the terminating zero.
sockaddr_un Address(const QString& Path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(Path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return address;
}

// The kernel records these credentials, not the peer. Both sides ask: Connect about the listener,
// Accept about the client.
bool PeerIsUser(int Fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == getuid();
}

bool IsUsersSocket(const struct stat& Info) {
    return S_ISSOCK(Info.st_mode) && Info.st_uid == getuid();
}

// Removes a socket whose listener is gone, but only the very file that was
// found dead: a new listener may have taken the name in the meantime.
void RemoveStale(const QByteArray& Path, const struct stat& Found) {
    struct stat now {};
    if (::lstat(Path.constData(), &now) == 0 && IsUsersSocket(now) && now.st_ino == Found.st_ino &&
        now.st_dev == Found.st_dev)
        ::unlink(Path.constData());
}

// None also stands for a failed attempt or a listener of another user. InstanceAlive counts Busy
// as alive, while SendToInstance needs Connected.
enum class TPeer { None, Busy, Connected };

// Connects to the listener at Path without blocking. Busy: a listener is
// there but takes no more connections now.
TPeer Connect(const QString& Path, TFd& Socket) {
    // InstanceSocketPath returns an empty path when there is no usable folder or the path is too
    // long.
    if (Path.isEmpty())
        return TPeer::None;
    const QByteArray path = QFile::encodeName(Path);
    struct stat found {};
    if (::lstat(path.constData(), &found) != 0 || !IsUsersSocket(found))
        return TPeer::None;
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return TPeer::None;
    const sockaddr_un address = Address(Path);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A non-blocking connect to a Unix socket reports a full backlog this way.
        if (errno == EAGAIN)
            return TPeer::Busy;
        // The file exists but nobody listens on it, as after a listener that ended without
        // removing it.
        if (errno == ECONNREFUSED)
            RemoveStale(path, found);
        return TPeer::None;
    }
    if (!PeerIsUser(fd.Get()))
        return TPeer::None;
    Socket.Reset(fd.Release());
    return TPeer::Connected;
}

bool WaitFor(int Fd, short Events, const QDeadlineTimer& Deadline) {
    pollfd request{Fd, Events, 0};
    for (;;) {
        // The remaining time is taken anew in each round, so interruptions don't extend the wait.
        // A hang-up or error also counts as ready; the next send or recv then reports it.
        const int result = ::poll(&request, 1, static_cast<int>(Deadline.remainingTime()));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// Waits only when the socket's buffer is full. MSG_NOSIGNAL turns a closed peer into an error
// return, where SIGPIPE would by default end the program.
bool SendAll(int Fd, const QByteArray& Bytes, const QDeadlineTimer& Deadline) {
    qsizetype sent = 0;
    while (sent < Bytes.size()) {
        const ssize_t n = ::send(Fd, Bytes.constData() + sent,
                                 static_cast<size_t>(Bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && (errno == EINTR || (errno == EAGAIN && WaitFor(Fd, POLLOUT, Deadline))))
            continue;
        else
            return false;
    }
    return true;
}

// The answer, or what arrived of it before the other side closed or the
// deadline passed.
QByteArray ReceiveReply(int Fd, const QDeadlineTimer& Deadline) {
    QByteArray reply;
    char buffer[TransferReplySize];
    while (reply.size() < TransferReplySize) {
        // Asks only for what is still missing, so neither the buffer nor the reply can exceed
        // TransferReplySize.
        const ssize_t n =
            ::recv(Fd, buffer, static_cast<size_t>(TransferReplySize - reply.size()), 0);
        if (n > 0)
            reply.append(buffer, n);
        else if (n < 0 && (errno == EINTR || (errno == EAGAIN && WaitFor(Fd, POLLIN, Deadline))))
            continue;
        else
            break;
    }
    return reply;
}

} // namespace

QString InstanceSocketPath(const QString& Name) {
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray name = CutName(Name).toUtf8();
    QString path = folder + QString::fromLatin1(EncodeName(name)) + ".instance";
    // Encoding can triple a name: 63 Chinese characters are 189 bytes in UTF-8 and up to 567
    // encoded. The first 32 hex digits of a hash then stand in; server and sender compute the same
    // path from the same name.
    if (!FitsAddress(path))
        path = folder +
               QString::fromLatin1(
                   QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(32)) +
               ".instance";
    return FitsAddress(path) ? path : QString();
}

bool InstanceAlive(const QString& Name) {
    TFd socket;
    // The probe sends nothing and is closed on return. A busy listener counts as alive.
    return Connect(InstanceSocketPath(Name), socket) != TPeer::None;
}

std::optional<qint32> SendToInstance(const QString& Name, quint32 Tag, const QByteArray& Data,
                                     int TimeoutMs) {
    const QByteArray transfer = EncodeTransfer(Tag, Data);
    // One deadline for sending and receiving together, not one for each.
    const QDeadlineTimer deadline(TimeoutMs);
    TFd socket;
    if (Connect(InstanceSocketPath(Name), socket) != TPeer::Connected)
        return std::nullopt;
    if (!SendAll(socket.Get(), transfer, deadline))
        return std::nullopt;
    ::shutdown(socket.Get(), SHUT_WR);
    // The server answers only after it has read the end of the data, which the shutdown above
    // produces.
    return DecodeTransferReply(ReceiveReply(socket.Get(), deadline));
}

// One accepted client, kept in FConnections under its descriptor number. Members are destroyed in
// reverse order, so the notifier is gone before its socket closes.
struct TInstanceServer::TConnection {
    explicit TConnection(int Fd) : Socket(Fd) {}
    TFd Socket;
    TTransferReader Reader;
    std::unique_ptr<QSocketNotifier> Notifier;
    std::unique_ptr<QTimer> Timer;
};

TInstanceServer::TInstanceServer(const QString& Name, THandler Handler, QObject* Parent)
    : QObject(Parent), FPath(InstanceSocketPath(Name)), FHandler(std::move(Handler)) {
    if (FPath.isEmpty())
        throw EPlatformError("There is no private folder for the instance socket of " + Name);
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        throw EPlatformError("Cannot make the instance socket: " + SystemError(errno));
    const sockaddr_un address = Address(FPath);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    // bind creates the socket file and fails when the name exists, even if its listener is long
    // dead; hence the probe and second try below.
    bool bound = ::bind(fd.Get(), raw, sizeof address) == 0;
    if (!bound && errno == EADDRINUSE) {
        // Connect removes a stale socket; a live one, or anything else in
        // the way, stays and this instance does not take the name.
        TFd probe;
        if (Connect(FPath, probe) != TPeer::None)
            throw EPlatformError("Another instance already listens on " + FPath);
        // Tried once more only: if another instance took the name in between, this fails and the
        // constructor throws.
        bound = ::bind(fd.Get(), raw, sizeof address) == 0;
    }
    struct stat info {};
    const QByteArray path = QFile::encodeName(FPath);
    if (!bound || ::chmod(path.constData(), 0600) != 0 || ::lstat(path.constData(), &info) != 0 ||
        ::listen(fd.Get(), MaxConnections) != 0)
        throw EPlatformError("Cannot listen on " + FPath + ": " + SystemError(errno));
    // Kept so that the destructor can tell its own socket file from a later one of the same name.
    FInode = info.st_ino;
    FListenFd = fd.Release();
    FNotifier = new QSocketNotifier(FListenFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Accept(); });
}

TInstanceServer::~TInstanceServer() {
    FConnections.clear();
    // The notifier has to go before the descriptor it watches is closed.
    delete FNotifier;
    ::close(FListenFd);
    struct stat now {};
    const QByteArray path = QFile::encodeName(FPath);
    // The file is removed only if it is still the one made here; another instance may have bound
    // the name since.
    if (::lstat(path.constData(), &now) == 0 && IsUsersSocket(now) && now.st_ino == FInode)
        ::unlink(path.constData());
}

void TInstanceServer::Accept() {
    // With every place taken, further connections wait in the backlog until
    // one is done or timed out, instead of being turned away.
    while (FConnections.size() < MaxConnections) {
        TFd fd(::accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        // The listening socket does not block, so an empty backlog ends the loop here, with the
        // notifier still enabled.
        if (fd.Get() < 0)
            return;
        // Going on destroys fd, which closes the other user's connection without an answer.
        if (!PeerIsUser(fd.Get()))
            continue;
        // Taken before Release, after which Get would return -1.
        const int key = fd.Get();
        auto connection = std::make_unique<TConnection>(fd.Release());
        connection->Notifier = std::make_unique<QSocketNotifier>(key, QSocketNotifier::Read);
        connect(connection->Notifier.get(), &QSocketNotifier::activated, this,
                [this, key] { Read(key); });
        connection->Timer = std::make_unique<QTimer>();
        connection->Timer->setSingleShot(true);
        connect(connection->Timer.get(), &QTimer::timeout, this, [this, key] { Drop(key); });
        // Read does not restart this timer, so the limit covers the whole transfer and not each
        // pause in it.
        connection->Timer->start(ListenerTimeoutMs);
        FConnections[key] = std::move(connection);
    }
    // The notifier would otherwise fire without end while clients wait in the backlog. Read and
    // Drop enable it again once a place is free.
    FNotifier->setEnabled(false);
}

// Called whenever data or the end of the stream arrives. It reads until nothing is left for now
// and returns; the connection's Reader keeps what came so far until the next call.
void TInstanceServer::Read(int Fd) {
    const auto found = FConnections.find(Fd);
    if (found == FConnections.end())
        return;
    TConnection& connection = *found->second;
    QByteArray chunk(ReadChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::recv(Fd, chunk.data(), ReadChunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n < 0)
            return Drop(Fd);
        if (n == 0)
            break;
        // A refused transfer is dropped without a reply, and the sender sees the connection close.
        if (connection.Reader.Feed(chunk.left(n)) == TTransferReader::TState::Refused)
            return Drop(Fd);
    }
    // The sender has said all: hand over a whole transfer and answer it. The
    // connection leaves the list first, so a handler that runs a nested event
    // loop never sees it again.
    std::unique_ptr<TConnection> done = std::move(found->second);
    // The descriptor stays open in done, so its number can't become the key of a new connection
    // while the handler runs. A late call from this connection's timer or notifier finds no entry
    // and removes nothing.
    FConnections.erase(found);
    FNotifier->setEnabled(true);
    std::optional<RCopyDataMessage> message = done->Reader.Finish();
    if (!message)
        return;
    FHandler(*message);
    // The reply goes out in one send that does not wait, so a client that has gone or does not
    // read cannot hold up the event loop.
    const QByteArray reply = EncodeTransferReply(message->Result);
    ::send(done->Socket.Get(), reply.constData(), static_cast<size_t>(reply.size()),
           MSG_NOSIGNAL | MSG_DONTWAIT);
}

void TInstanceServer::Drop(int Fd) {
    // Erasing destroys the connection and closes its socket; a key that is no longer there changes
    // nothing.
    FConnections.erase(Fd);
    FNotifier->setEnabled(true);
}
