// The RealSense 2 stream handler with no streaming manager (the platform's
// case: nothing happens) and with a test manager: depth frames reach the
// R16_UINT texture through the two-texture ring, only new frames are taken,
// indices past the limit change nothing; one handler per process, and a
// replaced handler's end does not clear its successor.
#include "d3d11/Realsense2StreamerHandler.h"
#include "d3d11/Texture.h"

#include "core/system/Realsense2Streamer.h"
#include "core/system/Thread.h"

#include "d3d11/TextureTestSupport.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
namespace Core = Tessarine::Core;

namespace {

class IdleThread : public Core::Thread {
public:
    void Run() override {}
};

class TestStreamer : public Core::Realsense2Streamer {
public:
    TestStreamer() { m_instance = this; }
    ~TestStreamer() override { m_instance = nullptr; }
    bool LoadStreamingLibrary() override { return ++m_loads > 0; }
    uint32_t GetStreamCount() const override { return uint32_t(m_streams.size()); }
    Core::Realsense2Stream* GetStream(uint32_t index) override { return &m_streams[index]; }
    std::deque<Core::Realsense2Stream> m_streams;
    int m_loads = 0;
};

std::vector<uint16_t> StreamDepth(uint32_t count, uint16_t seed)
{
    std::vector<uint16_t> values(count);
    for (uint32_t i = 0; i < count; ++i) values[i] = uint16_t(seed + i * 257);
    return values;
}

std::vector<uint8_t> Bytes(const std::vector<uint16_t>& values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

using Realsense2StreamerHandlerGpuTest = TextureGpuFixture;

TEST_F(Realsense2StreamerHandlerGpuTest, WithoutAManagerNothingHappens)
{
    D3D11::Realsense2StreamerHandler handler;
    handler.UpdateAll();
    handler.Update(0);
    EXPECT_FALSE(handler.IsActive(0));
    EXPECT_EQ(handler.GetDepthTexture(0), nullptr);
}

TEST_F(Realsense2StreamerHandlerGpuTest, DepthFramesPassTheRing)
{
    TestStreamer streamer;
    IdleThread lock;
    const uint32_t w = 6, h = 3;
    std::vector<uint16_t> frame = StreamDepth(w * h, 11);
    Core::Realsense2Stream& stream = streamer.m_streams.emplace_back();
    stream.m_depth = frame.data();
    stream.m_width = w;
    stream.m_height = h;
    stream.m_thread = &lock;
    stream.m_newFrame = true;
    streamer.m_streams.emplace_back(); // a stream with no image yet

    D3D11::Realsense2StreamerHandler handler;
    EXPECT_EQ(streamer.m_loads, 1);
    handler.UpdateAll();
    ASSERT_NE(handler.GetDepthTexture(0), nullptr);
    EXPECT_EQ(handler.GetDepthTexture(0)->GetFormat(), Gpu::FORMAT_R16_UINT);
    EXPECT_EQ(Read(handler.GetDepthTexture(0)->GetTexture()), Bytes(frame));
    EXPECT_FALSE(stream.m_newFrame);
    EXPECT_EQ(handler.GetRingIndex(0), 1u);
    EXPECT_TRUE(handler.IsActive(0));
    EXPECT_TRUE(handler.IsActive(1));
    EXPECT_EQ(handler.GetDepthTexture(1), nullptr);

    // No new frame: nothing is copied and the ring stays.
    const std::vector<uint16_t> first = frame;
    frame = StreamDepth(w * h, 900);
    stream.m_depth = frame.data();
    handler.UpdateAll();
    EXPECT_EQ(handler.GetRingIndex(0), 1u);
    EXPECT_EQ(Read(handler.GetDepthTexture(0)->GetTexture()), Bytes(first));
    stream.m_newFrame = true;
    handler.Update(0);
    EXPECT_EQ(handler.GetRingIndex(0), 0u);
    EXPECT_EQ(Read(handler.GetDepthTexture(0)->GetTexture()), Bytes(frame));

    // Past the stream count or the limit: no flag changes.
    handler.Update(2);
    EXPECT_FALSE(handler.IsActive(2));
    handler.Update(D3D11::Realsense2StreamerHandler::kMaxStreams);
    EXPECT_TRUE(handler.IsActive(0));
}

// Without a render device, whose own handler would be the instance.
TEST(Realsense2StreamerHandlerTest, OneHandlerPerProcess)
{
    LogCapture log;
    auto first = std::make_unique<D3D11::Realsense2StreamerHandler>();
    EXPECT_EQ(log.Count(2), 0u);
    auto second = std::make_unique<D3D11::Realsense2StreamerHandler>();
    EXPECT_TRUE(HasRecord(log, "Realsense2StreamerHandler", 2, "m_instance == 0", ""));
    EXPECT_EQ(D3D11::Realsense2StreamerHandler::m_instance, second.get());
    first.reset();
    EXPECT_TRUE(HasRecord(log, "Realsense2StreamerHandler", 2, "m_instance == this", ""));
    EXPECT_EQ(D3D11::Realsense2StreamerHandler::m_instance, second.get());
    second.reset();
    EXPECT_EQ(D3D11::Realsense2StreamerHandler::m_instance, nullptr);
}

} // namespace
