// TCP and UDP sockets over loopback: sharing and closing handles, the
// live-socket count, non-blocking and timed receives, lines, a peer that
// closed its end, and the error-number twins.
#include "core/system/Socket.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Tessarine::Core;

namespace {

bool IsOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A TCP listener on a free loopback port with one connected client and the
// accepted end.
struct SocketTcpPair {
    SocketServer server;
    SocketClient client;
    std::unique_ptr<Socket> accepted;

    bool Open()
    {
        if (!server.Listen(0, 4, nullptr, Socket::kModeNonBlocking, false)) return false;
        if (!client.Connect("127.0.0.1", server.GetLocalPort(), false)) return false;
        for (int i = 0; i < 200 && !accepted; ++i) {
            accepted.reset(server.Accept());
            if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return accepted != nullptr;
    }
};

// Waits until the socket reports something to read.
bool SocketWaitReadable(Socket& socket)
{
    SocketSet set;
    for (int i = 0; i < 400; ++i) {
        if (set.Select(&socket, nullptr, 1) && set.IsSet(&socket)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

TEST(Socket, CopiesShareTheHandleAndTheLastOneClosesIt)
{
    const int before = Socket::GetLiveCount();
    int handle = Socket::kNoHandle;
    {
        auto first = std::make_unique<SocketServer>();
        ASSERT_TRUE(first->Listen(0, 1, nullptr, 1, true));
        handle = first->GetHandle();
        auto second = std::make_unique<Socket>(*first);
        EXPECT_EQ(second->GetHandle(), handle);
        EXPECT_EQ(Socket::GetLiveCount(), before + 2);

        first.reset();
        EXPECT_TRUE(IsOpenDescriptor(handle));
        EXPECT_EQ(Socket::GetLiveCount(), before + 1);
        second.reset();
        EXPECT_FALSE(IsOpenDescriptor(handle));
    }
    EXPECT_EQ(Socket::GetLiveCount(), before);

    // Assignment drops the old handle and shares the new one.
    SocketServer a, b;
    ASSERT_TRUE(a.Listen(0, 1, nullptr, 1, true));
    ASSERT_TRUE(b.Listen(0, 1, nullptr, 1, true));
    const int oldHandle = b.GetHandle();
    Socket copy(b);
    copy = a;
    EXPECT_EQ(copy.GetHandle(), a.GetHandle());
    EXPECT_TRUE(IsOpenDescriptor(oldHandle)); // b still holds it

    EXPECT_EQ(Socket::GetLiveCount(), before + 3); // a, b and the copy
    StartSockets();
    EXPECT_EQ(Socket::GetLiveCount(), before + 4);
    StopSockets();
    EXPECT_EQ(Socket::GetLiveCount(), before + 3);
}

TEST(Socket, TheLiveCountHoldsAcrossThreads)
{
    const int before = Socket::GetLiveCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                Socket a;
                Socket b(a);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(Socket::GetLiveCount(), before);
}

// With every descriptor taken no socket can be made: a false result and a
// record, never an exception that would end a comms thread.
TEST(Socket, NoDescriptorLeftIsAFailureNotAThrow)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime probes memory through a pipe of its own: with no
    // descriptor left it reports objects it cannot read as broken.
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
#endif
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit tight = previous;
    tight.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);

    TessTest::LogCapture log;
    SocketClient client;
    SocketServer server;
    bool connected = true, listening = true;
    EXPECT_NO_THROW(connected = client.Connect("127.0.0.1", 80, true));
    EXPECT_NO_THROW(listening = server.Listen(0, 1, nullptr, 1, false));
    setrlimit(RLIMIT_NOFILE, &previous);

    EXPECT_FALSE(connected);
    EXPECT_FALSE(listening);
    EXPECT_FALSE(client.HasHandle());
    EXPECT_FALSE(server.HasHandle());
    EXPECT_TRUE(log.Contains("INVALID_SOCKET"));
    EXPECT_NE(log.Output().find("INVALID_SOCKET"), std::string::npos);
    // The objects try again once descriptors are free.
    EXPECT_TRUE(server.Listen(0, 1, nullptr, 1, false));
}

TEST(Socket, WithoutAHandleEveryOperationDoesNothing)
{
    Socket socket;
    SocketServer server;
    char buffer[8] = {};
    EXPECT_FALSE(socket.HasHandle());
    EXPECT_EQ(socket.ReceiveFrom(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(socket.SendTo("abc", 3), 0);
    EXPECT_EQ(socket.ReceiveLine(), "");
    EXPECT_EQ(socket.ReceiveAvailable(), "");
    socket.SendLine("x");
    socket.Send("x");
    socket.Close();
    EXPECT_EQ(server.Accept(), nullptr);
    EXPECT_EQ(socket.GetLocalPort(), 0);
}

TEST(Socket, UdpRoundTripStoresTheSender)
{
    SocketServer server;
    ASSERT_TRUE(server.Listen(0, 1, nullptr, Socket::kModeNonBlocking, true));
    EXPECT_EQ(server.GetPeerAddress().sin_port, htons(uint16_t(server.GetLocalPort())));
    SocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), true));
    EXPECT_EQ(client.GetHost(), "127.0.0.1");
    EXPECT_EQ(client.GetPort(), server.GetLocalPort());
    EXPECT_NE(client.GetLocalPort(), 0);

    char buffer[64] = {};
    EXPECT_EQ(server.ReceiveFrom(buffer, sizeof(buffer)), 0); // nothing waits: at once
    EXPECT_EQ(client.SendTo("hello", 5), 5);
    ASSERT_TRUE(SocketWaitReadable(server));
    // A smaller buffer takes the front of the datagram.
    EXPECT_EQ(server.ReceiveFrom(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "hel");
    EXPECT_EQ(ntohs(server.GetPeerAddress().sin_port), client.GetLocalPort());

    // The reply goes back to the stored sender.
    EXPECT_EQ(server.SendTo("back", 4), 4);
    ASSERT_TRUE(SocketWaitReadable(client));
    EXPECT_EQ(client.ReceiveFrom(buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 4), "back");

    EXPECT_EQ(client.SendTo("abc", 0), 0);

    // An empty datagram is taken off the queue, so the one behind it is read.
    const sockaddr_in to = client.GetPeerAddress();
    ASSERT_EQ(::sendto(client.GetHandle(), "", 0, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)), 0);
    EXPECT_EQ(client.SendTo("z", 1), 1);
    ASSERT_TRUE(SocketWaitReadable(server));
    EXPECT_EQ(server.ReceiveFrom(buffer, sizeof(buffer)), 0);
    ASSERT_TRUE(SocketWaitReadable(server));
    EXPECT_EQ(server.ReceiveFrom(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(buffer[0], 'z');
}

TEST(Socket, UdpListenersOnAnyPortNeverShareOne)
{
    // With address reuse the kernel hands an ephemeral UDP port out again
    // (a few in a thousand binds here), and two receivers then split each
    // other's datagrams. A thousand listeners at once must hold a thousand
    // ports.
    std::vector<std::unique_ptr<SocketServer>> servers;
    std::set<int> ports;
    for (int i = 0; i < 1000; ++i) {
        servers.push_back(std::make_unique<SocketServer>());
        servers.back()->SetBindAddress("127.0.0.1");
        ASSERT_TRUE(servers.back()->Listen(0, 1, nullptr, Socket::kModeNonBlocking, true)) << i;
        ports.insert(servers.back()->GetLocalPort());
    }
    EXPECT_EQ(ports.size(), servers.size());
}

TEST(Socket, BlockingReceiveGivesUpAfterASecond)
{
    SocketServer server;
    ASSERT_TRUE(server.Listen(0, 1, nullptr, 0, true));
    EXPECT_EQ(server.GetMode(), 0);
    char buffer[16];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.ReceiveFrom(buffer, sizeof(buffer)), 0);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.9);
}

TEST(Socket, BroadcastClientResolvesNothing)
{
    SocketClient client;
    ASSERT_TRUE(client.Connect("broadcast", 6454, true));
    EXPECT_EQ(client.GetPeerAddress().sin_addr.s_addr, 0u);
    EXPECT_EQ(ntohs(client.GetPeerAddress().sin_port), 6454);
    EXPECT_NE(client.GetLocalPort(), 0);
    EXPECT_EQ(client.GetMode(), Socket::kModeNonBlocking);
}

TEST(Socket, FailedConnectAndListenReportAndStayUsable)
{
    TessTest::LogCapture log;
    SocketClient client;
    EXPECT_FALSE(client.Connect("no-such-host.invalid", 80, false));
    EXPECT_FALSE(log.Output().empty());
    EXPECT_EQ(client.GetHost(), "");

    // Nothing listens on a port just released.
    int freePort;
    {
        SocketServer probe;
        ASSERT_TRUE(probe.Listen(0, 1, nullptr, 1, false));
        freePort = probe.GetLocalPort();
    }
    EXPECT_FALSE(client.Connect("127.0.0.1", freePort, false));

    SocketServer server;
    ASSERT_TRUE(server.Listen(0, 1, nullptr, 1, false));
    EXPECT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), false));

    // A port in use, and a bind address that is no address.
    log.Clear();
    SocketServer second;
    EXPECT_FALSE(second.Listen(server.GetLocalPort(), 1, nullptr, 1, false));
    EXPECT_FALSE(second.HasHandle());
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_NE(log.Output().find("INVALID_SOCKET"), std::string::npos);
    second.SetBindAddress("not an address");
    EXPECT_FALSE(second.Listen(0, 1, nullptr, 1, true));
    second.SetBindAddress("");
    EXPECT_TRUE(second.Listen(0, 1, nullptr, 1, true));
}

TEST(Socket, LinesAndAvailableBytesOverTcp)
{
    SocketTcpPair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_EQ(pair.server.Accept(), nullptr); // no second connection waits

    pair.client.Send("abc\nde");
    pair.client.SendLine("f");
    ASSERT_TRUE(SocketWaitReadable(*pair.accepted));
    EXPECT_EQ(pair.accepted->ReceiveLine(), "abc\n");
    EXPECT_EQ(pair.accepted->ReceiveLine(), "def\n");

    // More than one 1024-byte block.
    std::string block(3000, 'x');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char('a' + i % 26);
    pair.accepted->Send(block);
    ASSERT_TRUE(SocketWaitReadable(pair.client));
    std::string got;
    for (int i = 0; i < 200 && got.size() < block.size(); ++i) {
        got += pair.client.ReceiveAvailable();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(got, block);

    // An endless line is returned in capped parts, with a record.
    TessTest::LogCapture log;
    const std::string longLine(Socket::kMaxLineLength + 10, 'q');
    pair.client.SendLine(longLine);
    EXPECT_EQ(pair.accepted->ReceiveLine().size(), Socket::kMaxLineLength);
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_EQ(pair.accepted->ReceiveLine(), std::string(10, 'q') + "\n");

    // A peer that closed: the text so far.
    pair.client.Send("tail");
    pair.client.Close();
    EXPECT_EQ(pair.accepted->ReceiveLine(), "tail");
}

TEST(Socket, ReceiveAvailableReturnsAtMostItsCapPerCall)
{
    SocketTcpPair pair;
    ASSERT_TRUE(pair.Open());
    const std::string data(Socket::kMaxAvailableLength + 300000, 'z');
    std::thread writer([&] {
        SocketClient& c = pair.client;
        size_t sent = 0;
        while (sent < data.size()) {
            const int n = c.SendTo(data.data() + sent, int(std::min<size_t>(65536, data.size() - sent)));
            if (n < 0) break;
            sent += size_t(n);
        }
    });
    size_t total = 0;
    for (int i = 0; i < 2000 && total < data.size(); ++i) {
        const std::string part = pair.accepted->ReceiveAvailable();
        EXPECT_LE(part.size(), Socket::kMaxAvailableLength);
        total += part.size();
        if (part.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    writer.join();
    EXPECT_EQ(total, data.size());
}

TEST(Socket, SendingToAClosedPeerReportsLossWithoutSigpipe)
{
    // SIGPIPE's default action ends the process: make sure it is in force.
    struct sigaction previous {};
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaultAction, &previous);

    SocketTcpPair pair;
    ASSERT_TRUE(pair.Open());
    pair.accepted.reset(); // the peer goes away
    const std::string chunk(4096, 'p');
    int result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = pair.client.SendTo(chunk.data(), int(chunk.size()));
        pair.client.SendLine("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(result, -1);
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(Socket, CloseKeepsTheNumberButNotTheSocket)
{
    SocketTcpPair pair;
    ASSERT_TRUE(pair.Open());
    const int handle = pair.client.GetHandle();
    pair.client.Close();
    EXPECT_EQ(pair.client.GetHandle(), handle);
    // The peer sees the end of the stream.
    ASSERT_TRUE(SocketWaitReadable(*pair.accepted));
    EXPECT_EQ(pair.accepted->ReceiveLine(), "");
    // The number is not handed to the next socket while the object lives.
    SocketServer next;
    ASSERT_TRUE(next.Listen(0, 1, nullptr, 1, true));
    EXPECT_NE(next.GetHandle(), handle);
    char buffer[4];
    EXPECT_LE(pair.client.ReceiveFrom(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(pair.client.SendTo("abc", 3), 0);
}

TEST(Socket, SelectSeesWaitingData)
{
    SocketServer a, b;
    ASSERT_TRUE(a.Listen(0, 1, nullptr, 1, true));
    ASSERT_TRUE(b.Listen(0, 1, nullptr, 1, true));
    SocketSet set;
    ASSERT_TRUE(set.Select(&a, &b, 1));
    EXPECT_FALSE(set.IsSet(&a));
    EXPECT_FALSE(set.IsSet(&b));

    SocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", b.GetLocalPort(), true));
    EXPECT_EQ(client.SendTo("1", 1), 1);
    ASSERT_TRUE(SocketWaitReadable(b));
    ASSERT_TRUE(set.Select(&a, &b, 1));
    EXPECT_FALSE(set.IsSet(&a));
    EXPECT_TRUE(set.IsSet(&b));
    // The same socket twice is one entry.
    ASSERT_TRUE(set.Select(&b, &b, 1));
    EXPECT_TRUE(set.IsSet(&b));
    EXPECT_FALSE(set.IsSet(nullptr));
}

TEST(Socket, WinSockErrorsHaveErrnoTwins)
{
    struct Case {
        int winsock;
        int posix;
        bool connectionLoss;
    };
    const Case cases[] = {
            {10035, EWOULDBLOCK, false},  {10050, ENETDOWN, true},     {10052, ENETRESET, true},
            {10053, ECONNABORTED, true},  {10054, ECONNRESET, true},   {10057, ENOTCONN, true},
            {10058, ESHUTDOWN, true},     {10065, EHOSTUNREACH, true}, {10060, ETIMEDOUT, false},
            {10061, ECONNREFUSED, false}, {10048, EADDRINUSE, false},  {10004, EINTR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winsock);
        EXPECT_EQ(ErrnoFromWinSockError(c.winsock), c.posix);
        EXPECT_EQ(WinSockErrorFromErrno(c.posix), c.winsock);
        EXPECT_EQ(IsConnectionLossError(c.posix), c.connectionLoss);
    }
    EXPECT_EQ(WinSockErrorFromErrno(EAGAIN), 10035);
    EXPECT_TRUE(IsConnectionLossError(EPIPE));
    EXPECT_EQ(ErrnoFromWinSockError(12345), 0);
    EXPECT_EQ(WinSockErrorFromErrno(EPIPE), 0);
}
