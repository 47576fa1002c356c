// The Enliven stream: nodes asking for the same server share a connection,
// other ports get their own, published samples come from SetBoneSample,
// and the receive thread drains datagrams without decoding them.
#include "core/system/EnlivenManager.h"
#include "core/system/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace EnlivenManagerTests {

using namespace Tessarine::Core;

TEST(EnlivenManagerTest, SharedAndSeparateConnections)
{
    EnlivenManager manager;
    EXPECT_EQ(EnlivenManager::m_instance, &manager);
    ASSERT_TRUE(manager.Connect("127.0.0.1", 47001));
    ASSERT_TRUE(manager.Connect("127.0.0.1", 47001));
    EXPECT_EQ(manager.GetConnectionCount(), 1u);
    ASSERT_TRUE(manager.Connect("127.0.0.1", 47002));
    ASSERT_TRUE(manager.Connect("127.0.0.1", 47003));
    EXPECT_EQ(manager.GetConnectionCount(), 3u);
    EnlivenConnection* first = manager.FindConnection("127.0.0.1", 47001);
    EnlivenConnection* second = manager.FindConnection("127.0.0.1", 47002);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager.FindConnection("127.0.0.2", 47001), nullptr);

    const float position[3] = {1, 2, 3}, rotation[3] = {10, 20, 30};
    first->SetBoneSample(12, position, rotation);
    first->SetBoneSample(59, position, rotation); // out of range: ignored
    EXPECT_EQ(first->GetSample(12)[0], 0.0f);
    manager.Update();
    EXPECT_EQ(first->GetSample(12)[2], 3.0f);
    EXPECT_EQ(first->GetSample(12)[5], 30.0f);
    EXPECT_EQ(second->GetSample(12)[2], 0.0f);

    // A failed connection in the middle goes; the others keep their order.
    second->Stop();
    EXPECT_TRUE(second->HasFailed());
    manager.Update();
    ASSERT_EQ(manager.GetConnectionCount(), 2u);
    EXPECT_EQ(manager.GetConnection(0)->m_port, 47001);
    EXPECT_EQ(manager.GetConnection(1)->m_port, 47003);
}

TEST(EnlivenManagerTest, TheReceiveThreadDrainsDatagrams)
{
    EnlivenManager manager;
    ASSERT_TRUE(manager.Connect("127.0.0.1", 47004));
    EnlivenConnection* connection = manager.FindConnection("127.0.0.1", 47004);
    ASSERT_NE(connection, nullptr);
    EnlivenThread* thread = connection->m_thread;
    int port = 0;
    for (int i = 0; i < 500 && !(port = thread->m_socket.GetLocalPort()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_NE(port, 0);
    // The thread's socket is bound to the machine's first IPv4 address.
    const sockaddr_in bound = [&] {
        sockaddr_in a{};
        socklen_t length = sizeof(a);
        getsockname(thread->m_socket.GetHandle(), reinterpret_cast<sockaddr*>(&a), &length);
        return a;
    }();
    char host[32];
    inet_ntop(AF_INET, &bound.sin_addr, host, sizeof(host));
    SocketClient sender;
    ASSERT_TRUE(sender.Connect(host, port, true));
    const char packet[64] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sender.SendTo(packet, sizeof(packet)), int(sizeof(packet)));
    for (int i = 0; i < 500 && thread->m_packetsDrained < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(thread->m_packetsDrained.load(), 3);
    manager.Update();
    EXPECT_EQ(connection->GetSample(0)[0], 0.0f) << "nothing is decoded";
}

} // namespace EnlivenManagerTests
