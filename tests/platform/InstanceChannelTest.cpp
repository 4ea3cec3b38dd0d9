// SPDX-License-Identifier: GPL-3.0-or-later
// The instance channel within one process: a listener on the event loop and
// senders on other threads, as another process would be. The two-process
// tests of the application object are in tests/frame.
#include "platform/InstanceChannel.h"
#include "platform/EPlatformError.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr quint32 Tag = 0xC123;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "instance_channel_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until Work, on another thread, is done.
template <class Work> auto WhileServing(Work work) {
    auto future = std::async(std::launch::async, work);
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

class InstanceChannel : public testing::Test {
protected:
    void SetUp() override { App(); }

    // A listener that keeps what it receives and accepts it.
    std::unique_ptr<TInstanceServer> Listen(const QString& Name) {
        return std::make_unique<TInstanceServer>(Name, [this](RCopyDataMessage& Message) {
            Received.push_back(Message);
            Message.Result = 2006;
        });
    }

    TempHome Home;
    std::vector<RCopyDataMessage> Received;
};

TEST_F(InstanceChannel, TransferArrivesWholeAndTheAnswerComesBack) {
    const auto server = Listen("Pyrolane");
    EXPECT_EQ(server->Path(), Home.Runtime() + "Pyrolane.instance");
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(server->Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const QByteArray big(MaxTransferBytes, 'x');
    for (const QByteArray& data : {QByteArray("/\0o\0p\0e\0n\0", 10), QByteArray(), big}) {
        Received.clear();
        EXPECT_EQ(WhileServing([&] { return SendToInstance("Pyrolane", Tag, data); }), 2006);
        ASSERT_EQ(Received.size(), 1u);
        EXPECT_EQ(Received[0].dwData, Tag);
        EXPECT_EQ(Received[0].Data, data);
    }
    EXPECT_TRUE(WhileServing([] { return InstanceAlive("Pyrolane"); }));
    EXPECT_FALSE(InstanceAlive("Other"));
}

TEST_F(InstanceChannel, BadTransfersAreDroppedAndTheListenerGoesOn) {
    const auto server = Listen("P");
    const auto header = [](quint32 tag, quint32 count) {
        return EncodeTransfer(tag, {}).left(4) +
               QByteArray(reinterpret_cast<const char*>(&count), 4);
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"garbage shorter than a header", "\x01\x02\x03"},
        {"half a transfer", header(Tag, 100) + QByteArray(10, 'a')},
        {"more than the length said", header(Tag, 4) + QByteArray(10, 'a')},
        {"a length over the limit", header(Tag, MaxTransferBytes + 1) + QByteArray(64, 'a')},
        {"a flood past the limit",
         header(Tag, MaxTransferBytes) + QByteArray(MaxTransferBytes + 9, 'a')},
        {"a length of 4 GB", header(Tag, 0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(WhileServing([&] { return SendRaw(server->Path(), c.Bytes); }), QByteArray());
        EXPECT_TRUE(Received.empty());
        EXPECT_EQ(WhileServing([] { return SendToInstance("P", Tag, "ok"); }), 2006);
        Received.clear();
    }
}

TEST_F(InstanceChannel, SilentConnectionsAreClosedAndDoNotBlockOthers) {
    const auto server = Listen("P");
    // Connections that open and never say anything, more than the listener keeps.
    std::vector<std::future<QByteArray>> silent;
    for (int i = 0; i < TInstanceServer::MaxConnections + 2; ++i)
        silent.push_back(
            std::async(std::launch::async, [&] { return SendRaw(server->Path(), {}, false); }));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The listener answers a sender even now, within the sender's own time,
    // at the latest once the silent ones have been dropped.
    EXPECT_EQ(WhileServing([] { return SendToInstance("P", Tag, "ok"); }), 2006);
    for (auto& f : silent) {
        while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(f.get(), QByteArray());
    }
    // A listener that kept them would keep their senders waiting for ever; it
    // drops them after ListenerTimeoutMs, which leaves a busy machine many
    // seconds for its late turns within this bound.
    EXPECT_LT(timer.elapsed(), 10 * ChannelTimeoutMs);
}

TEST_F(InstanceChannel, ListenerThatNeverAnswersIsGivenUpOnWithinTheTimeOut) {
    // A socket that takes the connection but never answers: a hung instance.
    const QString path = InstanceSocketPath("Hung");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, QFile::encodeName(path).constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(fd, 4);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(SendToInstance("Hung", Tag, "x"), std::nullopt);
    EXPECT_GE(timer.elapsed(), ChannelTimeoutMs - 50);
    // The sender waits on a deadline and returns once it has passed: a bound
    // of several times the time-out still proves it gave up and did not hang,
    // however late a busy machine gave this thread the processor back.
    EXPECT_LT(timer.elapsed(), 5 * ChannelTimeoutMs);
    ::close(fd);
}

TEST_F(InstanceChannel, StaleSocketIsRemovedAndCountsAsNoInstance) {
    const QString path = InstanceSocketPath("Pyrolane");
    MakeStaleSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(InstanceAlive("Pyrolane"));
    EXPECT_FALSE(QFileInfo::exists(path));

    MakeStaleSocket(path);
    EXPECT_EQ(SendToInstance("Pyrolane", Tag, "x"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));

    MakeStaleSocket(path);
    const auto server = Listen("Pyrolane");
    EXPECT_TRUE(WhileServing([] { return InstanceAlive("Pyrolane"); }));
}

TEST_F(InstanceChannel, ALiveNameIsNotTakenTwiceAndGoesWithItsListener) {
    auto first = std::make_unique<TInstanceServer>("P", [](RCopyDataMessage&) {});
    EXPECT_THROW(TInstanceServer("P", [](RCopyDataMessage&) {}), EPlatformError);
    EXPECT_TRUE(InstanceAlive("P"));
    const QString path = first->Path();
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(InstanceAlive("P"));
}

TEST_F(InstanceChannel, NamesBecomeOneFileInTheFolder) {
    // A folder of a known short path: the 63-character name must fit a socket
    // address, which under the throw-away home depends on how the temporary
    // folder was named (after the program, once the application exists).
    QTemporaryDir folder("/tmp/r-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
    const QString runtime = folder.path() + "/";
    const QString longName(200, 'n');
    const struct {
        QString Name;
        QString Expected;
    } cases[] = {
        {"Pyrolane", runtime + "Pyrolane.instance"},
        {"a/../b $(x)'", runtime + "a%2F..%2Fb%20%24%28x%29%27.instance"},
        {"Zürich", runtime + "Z%C3%BCrich.instance"},
        // Cut to 63 characters, like a window class field.
        {longName, runtime + QString(63, 'n') + ".instance"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceSocketPath(c.Name), c.Expected) << qPrintable(c.Name);
    EXPECT_EQ(InstanceSocketPath(longName), InstanceSocketPath(longName + "other"));

    // Too long for a socket address once encoded: a digest, still in the folder.
    const QString wide(63, QChar(0x4E2D));
    const QString digest = InstanceSocketPath(wide);
    EXPECT_TRUE(digest.startsWith(runtime));
    EXPECT_TRUE(digest.endsWith(".instance"));
    EXPECT_LT(QFile::encodeName(digest).size(), 108);
    EXPECT_NE(digest, InstanceSocketPath(QString(63, QChar(0x4E2E))));
}

TEST_F(InstanceChannel, FolderOrSocketOfSomeoneElseIsRefused) {
    // Writable by others: anyone could swap the socket.
    ::chmod(QFile::encodeName(Home.Runtime()).constData(), 0777);
    EXPECT_EQ(InstanceSocketPath("P"), QString());
    EXPECT_THROW(TInstanceServer("P", [](RCopyDataMessage&) {}), EPlatformError);
    ::chmod(QFile::encodeName(Home.Runtime()).constData(), 0700);

    if (getuid() != 0)
        GTEST_SKIP() << "handing files to another user needs root";
    const QString path = InstanceSocketPath("P");
    MakeStaleSocket(path);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_FALSE(InstanceAlive("P"));
    EXPECT_TRUE(QFileInfo::exists(path)) << "someone else's socket is not ours to remove";
    EXPECT_THROW(TInstanceServer("P", [](RCopyDataMessage&) {}), EPlatformError);
    ::unlink(QFile::encodeName(path).constData());

    ASSERT_EQ(::chown(QFile::encodeName(Home.Runtime()).constData(), 65534, 65534), 0);
    EXPECT_EQ(InstanceSocketPath("P"), QString());
}

TEST_F(InstanceChannel, UnsetRuntimeFolderFallsBackToAPrivateTemporaryOne) {
    qunsetenv("XDG_RUNTIME_DIR");
    const QString expected = Home.Home() + "tmp/runtime-" + QString::number(getuid()) + "/";
    EXPECT_EQ(InstanceSocketPath("P"), expected + "P.instance");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace
