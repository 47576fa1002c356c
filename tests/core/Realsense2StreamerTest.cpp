// The RealSense network streamer over an in-process client of its twenty
// functions: loading, connecting once per port, discovery, frames of
// changing size, frames of another type, and stopping (the receiving
// thread's waits end by themselves, also while no frame comes).
#include "core/system/NotAvailableNotice.h"
#include "core/system/Realsense2Streamer.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessarine::Core;
using TessTest::LogCapture;

// The client's world: the servers discovery finds and the frame every
// client receives.
struct StreamerWorld {
    std::mutex mutex;
    std::vector<std::pair<std::string, uint16_t>> servers;
    int32_t type = 1;
    uint16_t width = 0, height = 0;
    uint16_t value = 0;
    int clients = 0;
    std::vector<int32_t> initPorts;
};
StreamerWorld g_world;

void* CreateClient()
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    ++g_world.clients;
    return new int(0);
}
void DeleteClient(void* client)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    --g_world.clients;
    delete static_cast<int*>(client);
}
int32_t Init(void*, int32_t port, int32_t)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    g_world.initPorts.push_back(port);
    return port != 13 ? 1 : 0;
}
int32_t WaitForFrame(void*, int32_t timeoutMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 1)));
    return 1;
}
uint16_t Width(void*)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    return g_world.width;
}
uint16_t Height(void*)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    return g_world.height;
}
uint16_t FindServers(void*) { return uint16_t(g_world.servers.size()); }
const char* HostName(void*, int32_t i) { return g_world.servers[size_t(i)].first.c_str(); }
const char* Ip(void*, int32_t) { return "127.0.0.1"; }
uint16_t Port(void*, int32_t i) { return g_world.servers[size_t(i)].second; }
int32_t StreamType(void*)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    return g_world.type;
}
void DepthFrame(void*, void* buffer, uint32_t size)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    const size_t count = std::min<size_t>(size_t(g_world.width) * g_world.height, size / 2);
    for (size_t i = 0; i < count; ++i) std::memcpy(static_cast<uint8_t*>(buffer) + 2 * i, &g_world.value, 2);
}
void Unused() {}

void* Resolve(const char* name)
{
    static const std::map<std::string, void*> functions = {
        {"svs_create_client", reinterpret_cast<void*>(&CreateClient)},
        {"svs_delete_client", reinterpret_cast<void*>(&DeleteClient)},
        {"svs_init", reinterpret_cast<void*>(&Init)},
        {"svs_wait_for_frame", reinterpret_cast<void*>(&WaitForFrame)},
        {"svs_get_stream_width", reinterpret_cast<void*>(&Width)},
        {"svs_get_stream_height", reinterpret_cast<void*>(&Height)},
        {"svs_find_servers", reinterpret_cast<void*>(&FindServers)},
        {"svs_get_server_host_name", reinterpret_cast<void*>(&HostName)},
        {"svs_get_server_ip", reinterpret_cast<void*>(&Ip)},
        {"svs_get_server_port", reinterpret_cast<void*>(&Port)},
        {"svs_get_stream_type", reinterpret_cast<void*>(&StreamType)},
        {"svs_get_depth_frame", reinterpret_cast<void*>(&DepthFrame)},
    };
    const auto found = functions.find(name);
    return found != functions.end() ? found->second : reinterpret_cast<void*>(&Unused);
}

void SetFrame(int32_t type, uint16_t width, uint16_t height, uint16_t value)
{
    std::lock_guard<std::mutex> lock(g_world.mutex);
    g_world.type = type;
    g_world.width = width;
    g_world.height = height;
    g_world.value = value;
}

// Waits (bounded) until the stream's buffer holds the value at that size.
bool WaitForImage(Realsense2Stream& stream, uint32_t width, uint32_t height, uint16_t value)
{
    for (int i = 0; i < 2000; ++i) {
        stream.m_thread->Lock();
        const bool done = stream.m_width == width && stream.m_height == height && stream.m_depth &&
                          stream.m_newFrame && stream.m_depth[size_t(width) * height - 1] == value;
        stream.m_thread->Unlock();
        if (done) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(Realsense2StreamerTest, WithoutTheLibraryNothingConnects)
{
    ForgetNotAvailableNotices();
    LogCapture log(true);
    Realsense2Streamer streamer;
    EXPECT_EQ(Realsense2Streamer::m_instance, &streamer);
    EXPECT_FALSE(streamer.Load());
    EXPECT_TRUE(log.Contains(NotAvailableText(NotAvailable::RealsenseStreams)));
    EXPECT_FALSE(streamer.Connect(5000));
    EXPECT_EQ(streamer.FindStream(5000), -1);
    EXPECT_FALSE(streamer.IsConnected());
    // A client lacking one of the twenty functions is not loaded.
    EXPECT_FALSE(streamer.Load([](const char* name) {
        return std::string(name) == "svs_send_server_command" ? nullptr : Resolve(name);
    }));
    EXPECT_STREQ(Realsense2Streamer::kFunctionNames[0], "svs_create_client");
    EXPECT_STREQ(Realsense2Streamer::kFunctionNames[19], "svs_send_server_command");
}

TEST(Realsense2StreamerTest, StreamsPerPortDiscoveryAndFrames)
{
    LogCapture log;
    SetFrame(1, 4, 2, 77);
    {
        Realsense2Streamer streamer;
        ASSERT_TRUE(streamer.Load(&Resolve));
        ASSERT_TRUE(streamer.Connect(5000));
        EXPECT_TRUE(streamer.Connect(5000)); // the same port: one stream
        EXPECT_EQ(streamer.GetStreamCount(), 1u);
        EXPECT_FALSE(streamer.Connect(13)); // the client does not connect
        EXPECT_EQ(streamer.GetStreamCount(), 1u);
        Realsense2Stream& stream = *streamer.GetStream(0);
        ASSERT_TRUE(WaitForImage(stream, 4, 2, 77));

        // A new size: the buffer is made again before the copy.
        SetFrame(1, 8, 3, 12);
        ASSERT_TRUE(WaitForImage(stream, 8, 3, 12));
        // Frames of another type are ignored.
        SetFrame(2, 16, 16, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stream.m_thread->Lock();
        EXPECT_EQ(stream.m_width, 8u);
        stream.m_thread->Unlock();
        // A frame of no size leaves no buffer and no new frame.
        SetFrame(1, 0, 0, 0);
        for (int i = 0; i < 2000; ++i) {
            stream.m_thread->Lock();
            const bool empty = stream.m_depth == nullptr;
            stream.m_thread->Unlock();
            if (empty) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stream.m_thread->Lock();
        stream.m_newFrame = false;
        stream.m_thread->Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stream.m_thread->Lock();
        EXPECT_EQ(stream.m_depth, nullptr);
        EXPECT_EQ(stream.m_width, 0u);
        EXPECT_FALSE(stream.m_newFrame);
        stream.m_thread->Unlock();

        // Discovery: both servers are logged, the first one is taken.
        g_world.servers = {{"alpha", 6001}, {"beta", 6002}};
        EXPECT_TRUE(streamer.Connect(0));
        EXPECT_TRUE(log.Contains("Realsense Streamer: Found Server: alpha; IP: 127.0.0.1, port 6001"));
        EXPECT_TRUE(log.Contains("Realsense Streamer: Found Server: beta; IP: 127.0.0.1, port 6002"));
        EXPECT_EQ(streamer.FindStream(6001), 1);
        EXPECT_TRUE(streamer.Connect(0)); // the first server is connected already
        EXPECT_EQ(streamer.GetStreamCount(), 2u);
        g_world.servers.clear();
        EXPECT_FALSE(streamer.Connect(0));

        streamer.Disconnect(0);
        EXPECT_EQ(streamer.GetStreamCount(), 1u);
        EXPECT_EQ(streamer.FindStream(6001), 0);
        streamer.Disconnect(7); // no such stream
        EXPECT_EQ(streamer.GetStreamCount(), 1u);
    } // Shutdown stops the last stream.
    EXPECT_EQ(g_world.clients, 0);
}

// A server that sends nothing: each wait lasts its whole time-out (one
// without a bound is cut short at a second, so a fault cannot hang the run).
std::atomic<int32_t> g_longestWait{0};
int32_t WaitWithoutFrames(void*, int32_t timeoutMs)
{
    const int32_t wait = timeoutMs < 0 || timeoutMs > 1000 ? 1000 : timeoutMs;
    for (int32_t longest = g_longestWait.load(); wait > longest && !g_longestWait.compare_exchange_weak(longest, wait);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return 0;
}

TEST(Realsense2StreamerTest, AStreamThatReceivesNothingStopsAfterOneBoundedWait)
{
    LogCapture log;
    Realsense2Streamer streamer;
    ASSERT_TRUE(streamer.Load([](const char* name) {
        return std::string(name) == "svs_wait_for_frame" ? reinterpret_cast<void*>(&WaitWithoutFrames) : Resolve(name);
    }));
    ASSERT_TRUE(streamer.Connect(5100));
    for (int i = 0; i < 2000 && g_longestWait == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_longestWait.load(), Realsense2Streamer::kFrameWaitMs);
    streamer.Disconnect(0);
    EXPECT_EQ(streamer.GetStreamCount(), 0u);
    EXPECT_FALSE(streamer.GetStream(0));
}

} // namespace
