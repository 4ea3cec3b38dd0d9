// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RawSocket.h"

#include <QFile>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un Address(const QString& Path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(Path);
    // The copy stops one byte short of the array, so the zeroed struct supplies the terminating
    // zero.
    std::memcpy(address.sun_path, path.constData(),
                std::min(sizeof address.sun_path - 1, static_cast<size_t>(path.size())));
    return address;
}

} // namespace

QByteArray SendRaw(const QString& Path, const QByteArray& Bytes, bool CloseHalf) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address(Path);
    QByteArray reply;
    // Without a connection nothing is sent and the reply stays empty.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, Bytes.constData(), static_cast<size_t>(Bytes.size()), MSG_NOSIGNAL);
        // Shutting down the write side gives the peer its end of input, while the reply can still
        // be received.
        if (CloseHalf)
            ::shutdown(fd, SHUT_WR);
        char buffer[16];
        ssize_t n;
        // Ends with 0 when the peer closes and with -1 on an error; what arrived before is kept.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, n);
    }
    ::close(fd);
    return reply;
}

// Closing a bound socket does not remove its file, and as nothing listens there, later connects
// are refused.
void MakeStaleSocket(const QString& Path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address(Path);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
}
