// The motion-capture manager and our NatNet client against the Python
// NatNet server of tests/tools over loopback: connecting (named server or
// discovery, unicast or multicast), the requests, the descriptions, frames
// streamed and published by Update, and the frame rules on a connected
// manager fed frames directly.

#include "core/system/NatNetManager.h"
#include "support/LogCapture.h"
#include "support/NatNetServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Tessarine::Core::NatNetManager;
namespace NatNet = Tessarine::Core::NatNet;

// Waits (at most five seconds) until the manager has received a frame
// after the call (frames that came before the descriptions found no records).
bool WaitForMocapFrames(const NatNetManager& manager)
{
    const int32_t count = manager.m_frameCount + 1;
    for (int i = 0; i < 500 && manager.m_frameCount < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return manager.m_frameCount >= count;
}

// A manager set up for the server, connected; null (with a failure) when it
// did not connect.
std::unique_ptr<NatNetManager> ConnectTo(TessTest::NatNetServer& server, NatNet::ConnectionType type)
{
    auto manager = std::make_unique<NatNetManager>();
    EXPECT_EQ(manager->Init(), 0);
    manager->SetServerCommandPort(uint16_t(server.CommandPort()));
    manager->SetConnectionType(type);
    manager->SetRequestTimeout(300, 3);
    if (!manager->Connect("127.0.0.1", "127.0.0.1", server.DataPort())) {
        ADD_FAILURE() << "not connected";
        return nullptr;
    }
    return manager;
}

const NatNetManager::RigidBodyRecord* FindBody(const NatNetManager& manager, int32_t id)
{
    for (const auto& body : manager.m_rigidBodies)
        if (body.m_id == id) return &body;
    return nullptr;
}

TEST(NatNetPeer, ConnectsReadsDescriptionsAndPublishesStreamedFrames)
{
    // Both servers start side by side.
    TessTest::NatNetServer unicast("--unicast --rate 100"), multicast("--rate 100");
    const struct {
        NatNet::ConnectionType m_type;
        TessTest::NatNetServer& m_server;
        const char* m_name;
    } kCases[] = {{NatNet::kConnectionUnicast, unicast, "unicast"}, {NatNet::kConnectionMulticast, multicast, "multicast"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.m_name);
        TessTest::NatNetServer& server = c.m_server;
        ASSERT_TRUE(server.Started());
        TessTest::LogCapture log;
        auto manager = ConnectTo(server, c.m_type);
        ASSERT_TRUE(manager);
        EXPECT_TRUE(manager->IsConnected());
        EXPECT_TRUE(log.Contains("NatNet connected."));
        EXPECT_TRUE(log.Contains("NatNet: mocap frame rate: 120"));
        EXPECT_TRUE(log.Contains("NatNet: analog samples per frame: 4"));
        EXPECT_EQ(manager->m_versionText, "3.1.0.0\n");
        EXPECT_EQ(manager->m_serverAddress, "127.0.0.1");
        EXPECT_EQ(manager->m_dataPort, server.DataPort());
        EXPECT_FLOAT_EQ(manager->m_mocapFrameRate, 120.0f);
        EXPECT_EQ(manager->m_analogSamplesPerMocapFrame, 4);

        // Descriptions in the server's order; the skeleton is not a record.
        ASSERT_EQ(manager->m_rigidBodies.size(), 3u);
        EXPECT_EQ(manager->m_rigidBodies[0].m_name, "Box");
        EXPECT_EQ(manager->m_rigidBodies[0].m_id, 7);
        ASSERT_EQ(manager->m_rigidBodies[0].m_markers.size(), 2u);
        EXPECT_EQ(manager->m_rigidBodies[0].m_markers[1].m_index, 1);
        EXPECT_EQ(manager->m_rigidBodies[0].m_markers[1].m_requiredLabel, 2);
        ASSERT_EQ(manager->m_markerSets.size(), 1u);
        ASSERT_EQ(manager->m_markerSets[0].m_markers.size(), 3u);
        EXPECT_EQ(manager->m_markerSets[0].m_markers[2].m_name, "Wand_3");

        ASSERT_TRUE(WaitForMocapFrames(*manager));
        // Nothing is current before Update.
        EXPECT_FLOAT_EQ(FindBody(*manager, 7)->m_currentPosition[0], 0.0f);
        manager->Update();
        const auto* box = FindBody(*manager, 7);
        EXPECT_FLOAT_EQ(box->m_currentPosition[0], 1.5f);
        EXPECT_FLOAT_EQ(box->m_currentPosition[1], 0.5f);
        EXPECT_FLOAT_EQ(box->m_currentPosition[2], -2.0f);
        EXPECT_FLOAT_EQ(box->m_currentOrientation[3], 1.0f);
        // Never tracked: keeps the pose it was made with.
        EXPECT_FLOAT_EQ(FindBody(*manager, 9)->m_currentPosition[0], 0.0f);
        // The frame's set has two of the three described markers.
        const auto& wand = manager->m_markerSets[0].m_markers;
        EXPECT_FLOAT_EQ(wand[1].m_currentPosition[2], 6.0f);
        EXPECT_FLOAT_EQ(wand[2].m_currentPosition[0], 0.0f);
        ASSERT_EQ(manager->m_currentLabelledMarkers.size(), 2u);
        EXPECT_EQ(manager->m_currentLabelledMarkers[0].m_modelId, 7);
        EXPECT_EQ(manager->m_currentLabelledMarkers[0].m_markerId, 1);
        EXPECT_EQ(manager->m_currentLabelledMarkers[1].m_markerId, 42);

        // Refused while connected; after Disconnect it may connect again.
        EXPECT_FALSE(manager->Connect("127.0.0.1", "127.0.0.1", server.DataPort()));
        manager->Disconnect();
        EXPECT_FALSE(manager->IsConnected());
        EXPECT_TRUE(manager->Connect("127.0.0.1", "127.0.0.1", server.DataPort()));
        manager->Shutdown();
        EXPECT_FALSE(manager->IsInitialised());
    }
}

TEST(NatNetPeer, FailuresLeaveTheManagerUnconnected)
{
    TessTest::LogCapture log;
    NatNetManager uninitialised;
    EXPECT_FALSE(uninitialised.Connect("127.0.0.1", "127.0.0.1", 0));

    // No server on the port: no answer to the connect record.
    NatNetManager manager;
    ASSERT_EQ(manager.Init(), 0);
    EXPECT_EQ(manager.Init(), 0);
    manager.SetServerCommandPort(9); // discard: nothing answers
    manager.SetRequestTimeout(50, 2);
    manager.SetConnectionType(NatNet::kConnectionUnicast);
    EXPECT_FALSE(manager.Connect("127.0.0.1", "127.0.0.1", 0));
    EXPECT_TRUE(log.Contains("NatNet: Unable to connect to NatNet server. Error code 3"));
    EXPECT_FALSE(manager.IsConnected());
    EXPECT_FALSE(manager.Connect("no.such.host.invalid", "", 0));
    EXPECT_TRUE(log.Contains("NatNet: Unable to connect to NatNet server. Error code 5"));

    // A server without the analog answer and with a frame rate answer too
    // short to hold one: warnings, still connected, the rate left as it was.
    TessTest::NatNetServer server("--unicast --rate 0 --no-analog --short-frame-rate");
    ASSERT_TRUE(server.Started());
    manager.SetServerCommandPort(uint16_t(server.CommandPort()));
    EXPECT_TRUE(manager.Connect("127.0.0.1", "127.0.0.1", 0));
    EXPECT_TRUE(log.Contains("NatNet: Error getting analog framerate."));
    EXPECT_TRUE(log.Contains("NatNet: Error getting mocap framerate."));
    EXPECT_FLOAT_EQ(manager.m_mocapFrameRate, 0.0f);
    EXPECT_EQ(manager.m_rigidBodies.size(), 3u);
}

// The server answers "FrameRate" only after the request gave up, and the
// next request ("AnalogSamplesPerMocapFrame") waits behind it: the late
// float is not taken for the sample count, which gets its own answer.
// A request to a server that never answers stops at CancelWaits (as at
// exit) without further tries.
TEST(NatNetPeer, ALateAnswerIsNotTakenForTheNextRequestAndCancelledRequestsStop)
{
    TessTest::LogCapture log;
    TessTest::NatNetServer server("--unicast --rate 0 --late-frame-rate 0.75");
    ASSERT_TRUE(server.Started());
    NatNetManager manager;
    ASSERT_EQ(manager.Init(), 0);
    manager.SetServerCommandPort(uint16_t(server.CommandPort()));
    manager.SetConnectionType(NatNet::kConnectionUnicast);
    manager.SetRequestTimeout(500, 1);
    ASSERT_TRUE(manager.Connect("127.0.0.1", "127.0.0.1", 0));
    EXPECT_TRUE(log.Contains("NatNet: Error getting mocap framerate."));
    EXPECT_EQ(manager.m_analogSamplesPerMocapFrame, 4);
    EXPECT_EQ(manager.m_rigidBodies.size(), 3u);
    manager.Shutdown();

    // A silent peer: a bound socket that reads and never answers.
    const int silent = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    timeval wait{5, 0};
    ::setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    NatNetManager waiting;
    ASSERT_EQ(waiting.Init(), 0);
    waiting.SetServerCommandPort(ntohs(address.sin_port));
    waiting.SetConnectionType(NatNet::kConnectionUnicast);
    waiting.SetRequestTimeout(3000, 3);
    bool connected = true;
    std::thread connecting([&] { connected = waiting.Connect("127.0.0.1", "127.0.0.1", 0); });
    char bytes[512];
    const ssize_t first = ::recv(silent, bytes, sizeof(bytes), 0);
    waiting.CancelWaits();
    connecting.join();
    EXPECT_GT(first, 0) << "the connect record came";
    EXPECT_FALSE(connected);
    EXPECT_LT(::recv(silent, bytes, sizeof(bytes), MSG_DONTWAIT), 0) << "no second try";
    ::close(silent);
    waiting.Shutdown();
}

TEST(NatNetPeer, DiscoveryTakesTheFirstServerThatAnswers)
{
    TessTest::NatNetServer server("--unicast --rate 100 --broadcast");
    ASSERT_TRUE(server.Started());
    NatNetManager manager;
    ASSERT_EQ(manager.Init(), 0);
    // Loopback stands in for the broadcast address.
    manager.SetDiscovery("127.0.0.1", uint16_t(server.CommandPort()), 600);
    manager.SetRequestTimeout(300, 3);
    ASSERT_TRUE(manager.Connect("", "", 0));
    ASSERT_EQ(manager.m_discoveredServers.size(), 1u);
    EXPECT_EQ(manager.m_discoveredServers[0].m_serverCommandPort, server.CommandPort());
    EXPECT_FALSE(manager.m_discoveredServers[0].m_info.m_multicast);
    EXPECT_EQ(manager.m_discoveredServers[0].m_localAddress, "127.0.0.1");
    // The server's own data port and kind (unicast) were used.
    EXPECT_EQ(manager.m_serverAddress, "127.0.0.1");
    EXPECT_EQ(manager.m_dataPort, server.DataPort());
    EXPECT_TRUE(WaitForMocapFrames(manager));
}

// The frame rules, on a connected manager fed frames by hand.
TEST(NatNetPeer, FramesUpdateOnlyTrackedBodiesAndDescribedMarkers)
{
    TessTest::NatNetServer server("--unicast --rate 0");
    ASSERT_TRUE(server.Started());
    auto manager = ConnectTo(server, NatNet::kConnectionUnicast);
    ASSERT_TRUE(manager);

    NatNet::FrameOfData frame;
    NatNet::FrameRigidBody box;
    box.m_id = 7;
    box.m_position[0] = 3.0f;
    box.m_orientation[2] = 1.0f;
    box.m_orientation[3] = 0.0f;
    box.m_params = 1;
    frame.m_rigidBodies.push_back(box);
    frame.m_markerSets.push_back({"Wand", {1, 1, 1}});
    frame.m_markerSets.push_back({"Wan", {9, 9, 9, 9, 9, 9, 9, 9, 9}}); // a prefix of a name is not the name
    NatNet::FrameLabelledMarker labelled;
    labelled.m_id = (3 << 16) | 5;
    frame.m_labelledMarkers.push_back(labelled);
    NatNetManager::OnFrame(frame, manager.get());
    manager->Update();
    EXPECT_FLOAT_EQ(FindBody(*manager, 7)->m_currentPosition[0], 3.0f);
    EXPECT_FLOAT_EQ(FindBody(*manager, 7)->m_currentOrientation[2], 1.0f);
    EXPECT_FLOAT_EQ(manager->m_markerSets[0].m_markers[0].m_currentPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(manager->m_markerSets[0].m_markers[1].m_currentPosition[0], 0.0f);
    ASSERT_EQ(manager->m_currentLabelledMarkers.size(), 1u);
    EXPECT_EQ(manager->m_currentLabelledMarkers[0].m_modelId, 3);
    EXPECT_EQ(manager->m_currentLabelledMarkers[0].m_markerId, 5);

    // The body loses tracking and the labelled marker leaves the frame.
    frame.m_rigidBodies[0].m_position[0] = 8.0f;
    frame.m_rigidBodies[0].m_params = 0;
    frame.m_labelledMarkers.clear();
    NatNetManager::OnFrame(frame, manager.get());
    EXPECT_EQ(manager->m_currentLabelledMarkers.size(), 1u); // until the next Update
    manager->Update();
    EXPECT_FLOAT_EQ(FindBody(*manager, 7)->m_currentPosition[0], 3.0f);
    EXPECT_TRUE(manager->m_currentLabelledMarkers.empty());
    EXPECT_EQ(manager->m_frameCount, 2);
}

TEST(NatNetPeer, LogCallbackPrintsLevelTwoAndAbove)
{
    const struct {
        int32_t m_level;
        const char* m_expected;
    } kCases[] = {
        {1, ""},
        {2, "\n[NatNetLib]  [INFO]: text\n"},
        {3, "\n[NatNetLib]  [WARN]: text\n"},
        {4, "\n[NatNetLib] [ERROR]: text\n"},
        {7, "\n[NatNetLib] [?????]: text\n"},
    };
    for (const auto& c : kCases) {
        testing::internal::CaptureStdout();
        NatNetManager::LogCallback(c.m_level, "text");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.m_expected) << c.m_level;
    }
}

} // namespace
