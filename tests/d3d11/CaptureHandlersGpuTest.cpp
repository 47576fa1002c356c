// The capture handlers on the render device: one capture handler at a
// time, released with its log line; the DirectShow filter's frames reach
// the GPU texture through the ring when the device begins a frame, with
// the statistics lines counting drops and repeats; the Media Foundation
// handler's capture texture is shared with its caller.
#include "d3d11/CaptureHandlers.h"
#include "d3d11/MediaFoundationCaptureTexture.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureTransformVideoFilter.h"

#include "core/video/CaptureGraph.h"

#include "d3d11/TextureTestSupport.h"

#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
namespace Video = Tessarine::TessarineVideo;

namespace {

using CaptureHandlersGpuTest = TextureGpuFixture;

// A test picture of four bytes a pixel. Byte i is i * 3 + seed, cut to eight bits: seed 1 gives 1,
// 4, 7, 10 and seed 2 gives 2, 5, 8, 11. Two seeds less than 256 apart differ in every byte, so a
// read-back shows which frame arrived.
std::vector<uint8_t> Frame(uint32_t width, uint32_t height, uint8_t seed)
{
    std::vector<uint8_t> bytes(size_t(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 3 + seed);
    return bytes;
}

// A graph's sample: the frame bytes, no times, flags clear.
class Sample : public Video::CaptureMediaSample {
public:
    // The sample owns its bytes; the pointer from GetPointer stays good as long as the sample
    // lives and m_bytes is not resized.
    explicit Sample(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    uint8_t* GetPointer() override { return m_bytes.data(); }
    bool GetTime(int64_t*, int64_t*) override { return false; }
    void SetTime(const int64_t*, const int64_t*) override {}
    bool GetMediaTime(int64_t*, int64_t*) override { return false; }
    void SetMediaTime(const int64_t*, const int64_t*) override {}
    int32_t IsSyncPoint() override { return Video::CaptureResult::False; }
    void SetSyncPoint(bool) override {}
    Video::MediaTypeRecord* GetMediaType() override { return nullptr; }
    void SetMediaType(const Video::MediaTypeRecord*) override {}
    int32_t IsPreroll() override { return Video::CaptureResult::False; }
    void SetPreroll(bool) override {}
    int32_t IsDiscontinuity() override { return Video::CaptureResult::False; }
    void SetDiscontinuity(bool) override {}
    // The length is that of the whole vector, so a sample always counts as completely filled.
    int32_t GetActualDataLength() override { return int32_t(m_bytes.size()); }
    void SetActualDataLength(int32_t) override {}
    // Public, so that a test can compare an output sample's bytes after Transform.
    std::vector<uint8_t> m_bytes;
};

// Creating a handler of one kind releases the handler of the other kind, while asking again for
// the same kind hands back the existing one.
TEST_F(CaptureHandlersGpuTest, OneCaptureHandlerAtATime)
{
    LogCapture log;
    Tessarine::Core::BaseRenderDevice* device = m_device.get();
    Video::DirectShowHandler* directShow = device->CreateDirectShowHandler();
    ASSERT_NE(directShow, nullptr);
    EXPECT_EQ(device->CreateDirectShowHandler(), directShow);
    EXPECT_EQ(device->GetDirectShowHandler(), directShow);
    // The repeated request above must not have gone through a release and a new creation.
    EXPECT_FALSE(log.Contains("Releasing"));

    Video::MediaFoundationHandler* mediaFoundation = device->CreateMediaFoundationHandler();
    ASSERT_NE(mediaFoundation, nullptr);
    EXPECT_TRUE(log.Contains("Releasing DirectShow"));
    EXPECT_EQ(device->GetDirectShowHandler(), nullptr);
    EXPECT_EQ(device->GetMediaFoundationHandler(), mediaFoundation);

    // The same exchange in the other direction: now the Media Foundation handler has to give way.
    device->CreateDirectShowHandler();
    EXPECT_TRUE(log.Contains("Releasing MediaFoundation"));
    EXPECT_EQ(device->GetMediaFoundationHandler(), nullptr);
    device->ReleaseDirectShowHandler();
    EXPECT_EQ(device->GetDirectShowHandler(), nullptr);
    // The release lines are in the log but counted at neither level 1 nor level 2, so an ordinary
    // exchange of handlers raises no warning or error.
    EXPECT_EQ(log.Count(1) + log.Count(2), 0u) << log.Output();
}

TEST_F(CaptureHandlersGpuTest, DirectShowFramesReachTheTextureWhenAFrameBegins)
{
    const uint32_t w = 4, h = 2;
    auto* handler = static_cast<D3D11::DirectShowHandler*>(m_device->CreateDirectShowHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(m_device->GetCaptureStatistics().empty()); // no filter yet
    auto* filter = static_cast<D3D11::TextureTransformVideoFilter*>(handler->CreateFilter(L"", nullptr));
    // The graph parts are left at their defaults; the test plays the graph itself by calling
    // CheckInputType, CreateTextures and Transform in that order.
    handler->AttachGraph(Video::CaptureGraphParts(), filter);

    Video::MediaTypeRecord type;
    type.major = Video::MediaMajor::Video;
    type.subtype = Video::MediaSubtype::Rgb32;
    type.format = Video::MediaFormat::VideoInfo;
    type.formatBlockSize = Video::kVideoInfoSize;
    type.header.width = int32_t(w);
    type.header.height = -int32_t(h); // top-down rows
    type.header.bitCount = 32;
    // The type has to be accepted first, because the size and pixel type passed to CreateTextures
    // are read back from the filter.
    ASSERT_EQ(filter->CheckInputType(&type), Video::CaptureResult::Ok);
    filter->CreateTextures(filter->GetAcceptedWidth(), filter->GetAcceptedHeight(), filter->GetPixelType());
    ASSERT_NE(filter->GetGpuTexture(), nullptr);
    EXPECT_EQ(filter->GetGpuTexture()->GetFormat(), Gpu::FORMAT_B8G8R8X8_UNORM);

    Sample first(Frame(w, h, 1)), second(Frame(w, h, 2)), output(std::vector<uint8_t>(w * h * 4));
    // Both frames arrive before any BeginFrame, so the second replaces the first, which is the one
    // counted as dropped.
    ASSERT_EQ(filter->Transform(&first, &output), Video::CaptureResult::Ok);
    ASSERT_EQ(filter->Transform(&second, &output), Video::CaptureResult::Ok);
    EXPECT_EQ(output.m_bytes, std::vector<uint8_t>(w * h * 4)); // the frames go to the texture only
    m_device->BeginFrame();
    m_device->EndFrame();
    m_device->BeginFrame(); // nothing new: the application gets the old frame
    m_device->EndFrame();
    // The newest frame wins. The counts follow from the order above: 2 captured, 1 of them
    // dropped; 2 frames begun by the application, the first with an upload and the second with the
    // old picture, hence 1 sent to the GPU and 1 repeated.
    EXPECT_EQ(Read(filter->GetGpuTexture()->GetTexture()), second.m_bytes);
    EXPECT_EQ(m_device->GetCaptureStatistics(),
              (std::vector<std::string>{"DirectShow: Captured: 2 frames; App: 2 frames; Sent to GPU: 1 frames",
                                        "DirectShow: Captured but dropped: 1 frames; App got old frame: 1 frames"}));
}

// Follows one frame from the caller's UpdateTexture to the GPU texture, then releases the handler
// while the test still holds a Ref to the capture texture.
TEST_F(CaptureHandlersGpuTest, MediaFoundationCaptureTextureIsSharedAndPublishedPerFrame)
{
    LogCapture log;
    auto* handler = static_cast<D3D11::MediaFoundationHandler*>(m_device->CreateMediaFoundationHandler());
    Video::CaptureDeviceDescription camera;
    camera.m_width = 2;
    camera.m_height = 2;
    Ref<Video::MediaFoundationCaptureTexture> texture(handler->CreateCaptureTexture(camera));
    // The caller and the handler must share one object; with a separate copy, the update below
    // would not reach the texture that the device publishes.
    ASSERT_EQ(texture.Get(), handler->GetCaptureTexture());
    const std::vector<uint8_t> frame = Frame(2, 2, 9);
    texture->UpdateTexture(frame.data(), uint32_t(frame.size()));
    // UpdateTexture hands over 2 x 2 x 4 = 16 bytes; the texture is read back after a whole frame
    // has begun and ended.
    m_device->BeginFrame();
    m_device->EndFrame();
    EXPECT_EQ(Read(handler->GetDeviceCaptureTexture()->GetTexture()->GetTexture()), frame);
    EXPECT_EQ(m_device->GetCaptureStatistics()[0],
              "MediaFoundation: Captured: 1 frames; App: 1 frames; Sent to GPU: 1 frames");
    // Released by the device while the caller still holds its reference.
    m_device->ReleaseMediaFoundationHandler();
    EXPECT_TRUE(log.Contains("Releasing MediaFoundation"));
    // With the handler gone there is nothing left to count, so the statistics lines vanish instead
    // of staying at their last values.
    EXPECT_TRUE(m_device->GetCaptureStatistics().empty());
    EXPECT_EQ(log.Count(2), 0u) << log.Output();
}

} // namespace
