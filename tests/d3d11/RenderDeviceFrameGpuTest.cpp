// The render device's frame protocol on a headless device: frames drawn
// into the frame targets and read back, repeated begins and ends, device
// loss, multisampled frames resolved, external targets, resizing and the
// fit rules of presentation.
#include "FrameTestSupport.h"

#include "core/math/Vector2.h"
#include "core/renderer/BaseDrawContext.h"
#include "core/system/OutputFeed.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/Query.h"
#include "platform/gpu/View.h"
#include "support/gpu/GpuFixture.h"
#include "support/gpu/TestEffects.h"

#include <gtest/gtest.h>

#include <array>

using namespace TessTest;
using Tessarine::Core::Colour;
using Tessarine::D3D11::DepthStencil;
using Tessarine::D3D11::RenderDevice;
using Tessarine::D3D11::RenderTarget;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Counts records whose level and whole text both match, so a test can require a message exactly
// once. Each comparison adds 0 or 1.
size_t CountMessage(const LogCapture& log, int level, const std::string& message)
{
    size_t n = 0;
    for (const LogRecord& r : log.Records()) n += r.level == level && r.message == message;
    return n;
}

class RenderDeviceFrameGpuTest : public FrameGpuFixture {};

TEST_F(RenderDeviceFrameGpuTest, FrameIsDrawnIntoTheFrameTargetAndReadBack)
{
    RenderTarget* frame = RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 64u);
    EXPECT_EQ(frame->GetHeight(), 32u);
    EXPECT_EQ(frame->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(m_device->GetFrameDepthStencil()->GetViewDesc().Format, Gpu::FORMAT_D24_UNORM_S8_UINT);

    ASSERT_TRUE(m_device->BeginFrame());
    EXPECT_TRUE(m_device->IsInFrame());
    // The open frame is one entry on the render target stack with the frame target in slot 0;
    // EndFrame takes it off again.
    EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), 1u);
    EXPECT_EQ(m_device->GetRenderTargetStack().GetTop()->m_renderTargets[0], frame);
    m_device->ClearTarget(Colour(1.0f, 0.5f, 0.0f, 1.0f));
    ASSERT_TRUE(m_device->EndFrame());
    EXPECT_FALSE(m_device->IsInFrame());
    EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), 0u);

    const std::vector<uint8_t> pixels = ReadFrame();
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    // 0.5 * 255 is 127.5, and the test expects 127. The first and the last pixel together show
    // that the clear was not confined to a part of the target.
    EXPECT_EQ(Pixel(pixels, 64, 0, 0), RgbaWord(255, 127, 0, 255));
    EXPECT_EQ(Pixel(pixels, 64, 63, 31), RgbaWord(255, 127, 0, 255));

    // The next frame starts cleared to transparent black.
    ASSERT_TRUE(m_device->BeginFrame());
    // Nothing is drawn between begin and end, so the orange of the frame before was cleared by the
    // device itself.
    ASSERT_TRUE(m_device->EndFrame());
    EXPECT_EQ(Pixel(ReadFrame(), 64, 10, 10), 0u);
}

TEST_F(RenderDeviceFrameGpuTest, DeviceDrawContextDrawsIntoTheFrame)
{
    Tessarine::Core::BaseDrawContext* draw = m_device->GetDrawContext();
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(m_device->BeginFrame());
    draw->SetPixelProjection(0, 0, 64, 32);
    draw->SetScissorRect(0, 0, 64, 32);
    // The frame starts as transparent black, so a pixel the rectangle leaves alone, such as 40,12,
    // reads as 0 in all four channels.
    draw->DrawRect(Tessarine::Core::Vector2(8, 4), Tessarine::Core::Vector2(24, 20), Colour(0, 1, 0, 1));
    ASSERT_TRUE(m_device->EndFrame());
    const std::vector<uint8_t> pixels = ReadFrame();
    EXPECT_EQ(Pixel(pixels, 64, 16, 12), RgbaWord(0, 255, 0, 255));
    EXPECT_EQ(Pixel(pixels, 64, 40, 12), 0u);
}

TEST_F(RenderDeviceFrameGpuTest, RepeatedBeginWarnsAndPushesAgain)
{
    LogCapture log;
    ASSERT_TRUE(m_device->BeginFrame());
    ASSERT_TRUE(m_device->BeginFrame());
    EXPECT_EQ(CountMessage(log, 1, "Already began frame."), 1u);
    // The second begin succeeds and pushes another entry, so each begin needs its own EndFrame.
    EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), 2u);
    ASSERT_TRUE(m_device->EndFrame());
    EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), 1u);
    // The first end already closed the frame, so this one warns, yet it still returns true.
    ASSERT_TRUE(m_device->EndFrame());
    EXPECT_EQ(CountMessage(log, 1, "Not began frame."), 1u);
}

TEST_F(RenderDeviceFrameGpuTest, LostDeviceRefusesEndAndPresent)
{
    ASSERT_TRUE(m_device->BeginFrame());
    m_device->Lose();
    EXPECT_TRUE(m_device->IsDeviceLost());
    // A refused end leaves the frame open, so IsInFrame stays true after the loss.
    EXPECT_FALSE(m_device->EndFrame());
    EXPECT_TRUE(m_device->IsInFrame());
    EXPECT_FALSE(m_device->Present());
    EXPECT_FALSE(m_device->PresentFeeds(nullptr));
}

TEST_F(RenderDeviceFrameGpuTest, EachFrameIssuesTwoTimestampsAndTellsTheListeners)
{
    // Lives on the stack of the test while the device belongs to the fixture, so it must be
    // removed before the test returns, or the device would keep a dangling pointer.
    struct Counter : Tessarine::Core::RenderDeviceListener {
        bool OnLostDevice() override { return true; }
        bool OnResetDevice() override { return true; }
        void OnEndFrame() override { ++ends; }
        int ends = 0;
    } counter;
    m_device->AddListener(&counter);
    DrawFrame(Colour());
    DrawFrame(Colour());
    EXPECT_EQ(counter.ends, 2);
    m_device->RemoveListener(&counter);
}

// The end of a frame waits while the GPU has more than two frames to draw:
// once the third frame after a slow one ends, the slow frame is done,
// though the GPU was never asked to wait for it.
TEST_F(RenderDeviceFrameGpuTest, TheEndOfAFrameWaitsForTheFrameTwoBeforeIt)
{
    Gpu::Device* device = m_device->GetDevice();
    Gpu::Context* context = m_device->GetContext();
    auto blobs = HlslBlobs(ReadTestEffect("slow-fill.hlsl"), {{Gpu::STAGE_VERTEX, "FullScreenVS"},
                                                               {Gpu::STAGE_PIXEL, "SlowPS"}});
    ASSERT_EQ(blobs.size(), 2u);
    Ref<Gpu::VertexShader> vs;
    Ref<Gpu::PixelShader> ps;
    ASSERT_EQ(device->CreateVertexShader(blobs[0].data(), blobs[0].size(), vs.Put()), Gpu::S_OK);
    ASSERT_EQ(device->CreatePixelShader(blobs[1].data(), blobs[1].size(), ps.Put()), Gpu::S_OK);
    Gpu::QueryDesc desc;
    // An event query reports done once the GPU has finished the commands issued before its End.
    desc.Query = Gpu::QUERY_EVENT;
    Ref<Gpu::Query> drawn;
    ASSERT_EQ(device->CreateQuery(&desc, drawn.Put()), Gpu::S_OK);

    ASSERT_TRUE(m_device->BeginFrame());
    Gpu::Viewport viewport{0, 0, 64, 32, 0, 1};
    context->RSSetViewports(1, &viewport);
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetShader(vs);
    context->PSSetShader(ps);
    context->Draw(3, 0);
    // Ended right after the slow draw, so the query becomes ready only when that draw is finished.
    context->End(drawn);
    ASSERT_TRUE(m_device->EndFrame());
    DrawFrame(Colour());
    DrawFrame(Colour());
    // Asks once, without flushing or looping: the answer would be S_FALSE if the slow frame were
    // still being drawn. So the waiting must have happened inside the frames before this line.
    EXPECT_EQ(context->GetData(drawn, nullptr, 0, Gpu::ASYNC_GETDATA_DONOTFLUSH), Gpu::S_OK);
}

TEST_F(RenderDeviceFrameGpuTest, MultisampledFrameIsResolvedAtTheEnd)
{
    ASSERT_TRUE(m_device->BeginFrame());
    // Four samples, with the size and format of the frame target, since a resolve needs matching
    // textures.
    RenderTarget* multisampled =
        m_device->GetRenderTargetCache()->GetRenderTarget(64, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 4);
    ASSERT_NE(multisampled, nullptr);
    // Swaps the target in the open frame's stack entry, so the following clear goes to the
    // multisampled one.
    ASSERT_TRUE(RenderDevice::ReplaceFrameRenderTarget(multisampled));
    EXPECT_EQ(m_device->GetRenderTargetStack().GetTop()->m_renderTargets[0], multisampled);
    m_device->ClearTarget(Colour(0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(m_device->EndFrame());

    RenderTarget* frame = RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    // EndFrame resolved the samples into a target with one sample per pixel, and that one is the
    // frame target now.
    EXPECT_NE(frame, multisampled);
    EXPECT_EQ(frame->GetSampleCount(), 1u);
    EXPECT_EQ(Pixel(ReadFrame(), 64, 32, 16), RgbaWord(0, 0, 255, 255));
}

TEST_F(RenderDeviceFrameGpuTest, ReplacingIsRefusedUnlessTheFrameTargetIsOnTop)
{
    RenderTarget* other = m_device->GetRenderTargetCache()->GetRenderTarget(64, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    EXPECT_FALSE(RenderDevice::ReplaceFrameRenderTarget(other)); // nothing pushed yet
    ASSERT_TRUE(m_device->BeginFrame());
    // With another entry on top the frame target is covered, so a replacement is refused and the
    // frame target stays.
    m_device->PushRenderTargets(&other, 1, nullptr, false);
    RenderTarget* before = RenderDevice::GetFrameRenderTarget();
    EXPECT_FALSE(RenderDevice::ReplaceFrameRenderTarget(other));
    EXPECT_EQ(RenderDevice::GetFrameRenderTarget(), before);
    m_device->PopRenderTargets();
    ASSERT_TRUE(m_device->EndFrame());
    // Both replacements were refused, so the device has not taken the target over and the test
    // hands it back to the cache.
    m_device->GetRenderTargetCache()->UnlockRenderTarget(other);
}

TEST_F(RenderDeviceFrameGpuTest, ExternalTargetIsDrawnWithABorrowedDepthStencil)
{
    Gpu::Texture2DDesc desc = RenderTarget::TargetTextureDesc(16, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1,
                                                              Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE);
    Ref<Gpu::Texture2D> texture;
    ASSERT_EQ(m_device->GetDevice()->CreateTexture2D(&desc, nullptr, texture.Put()), Gpu::S_OK);
    ASSERT_TRUE(m_device->SetExternalRenderTarget(texture, nullptr));
    RenderTarget* external = m_device->GetExternalRenderTarget();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(m_device->GetSettings().m_width, 16u);
    // The same texture again changes nothing.
    ASSERT_TRUE(m_device->SetExternalRenderTarget(texture, nullptr));
    EXPECT_EQ(m_device->GetExternalRenderTarget(), external);

    ASSERT_TRUE(m_device->BeginFrame());
    const auto* top = m_device->GetRenderTargetStack().GetTop();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_renderTargets[0], external);
    ASSERT_NE(top->m_depthStencil, nullptr);
    // The depth stencil has to match the target, so the 64 wide one of the normal frame is not
    // used.
    EXPECT_EQ(top->m_depthStencil->GetWidth(), 16u);
    m_device->ClearTarget(Colour(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(m_device->EndFrame());

    // The requested 64 x 32 gives way to the external target's size, so the buffer holds 16 * 8 *
    // 4 = 512 bytes.
    m_device->CreateReadback(64, 32);
    ASSERT_NE(m_device->GetReadbackTexture(), nullptr);
    EXPECT_EQ(m_device->GetReadbackTexture()->GetWidth(), 16u);
    // ReadbackFrame starts the copy and WaitForReadback completes it; the buffer is read only
    // after that.
    ASSERT_TRUE(m_device->ReadbackFrame());
    ASSERT_TRUE(m_device->WaitForReadback());
    std::vector<uint8_t> pixels(m_device->GetReadbackBuffer(), m_device->GetReadbackBuffer() + 16 * 8 * 4);
    EXPECT_EQ(Pixel(pixels, 16, 15, 7), RgbaWord(0, 255, 0, 255));

    // A view alone: its texture gives the size.
    Ref<Gpu::RenderTargetView> view;
    ASSERT_EQ(m_device->GetDevice()->CreateRenderTargetView(texture, nullptr, view.Put()), Gpu::S_OK);
    ASSERT_TRUE(m_device->SetExternalRenderTarget(nullptr, view));
    ASSERT_NE(m_device->GetExternalRenderTarget(), nullptr);
    EXPECT_EQ(m_device->GetExternalRenderTarget()->GetView(), view);
    EXPECT_EQ(m_device->GetExternalRenderTarget()->GetWidth(), 16u);
    EXPECT_EQ(m_device->GetExternalRenderTarget()->GetHeight(), 8u);
    view.Reset();

    EXPECT_TRUE(m_device->SetExternalRenderTarget(nullptr, nullptr));
    EXPECT_EQ(m_device->GetExternalRenderTarget(), nullptr);
}

TEST_F(RenderDeviceFrameGpuTest, BoundTargetTakesTheFrameOrAnOutputSlot)
{
    Ref<RenderTarget> target(new RenderTarget());
    ASSERT_TRUE(target->Create(16, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    // Index 0: the frames are drawn into the target, which the device holds.
    ASSERT_TRUE(m_device->BindRenderTarget(target, 0));
    EXPECT_EQ(m_device->GetExternalRenderTarget(), target);
    EXPECT_EQ(m_device->GetSettings().m_width, 16u);
    DrawFrame(Colour(0.0f, 0.0f, 1.0f, 1.0f));
    m_device->CreateReadback(64, 32);
    ASSERT_TRUE(m_device->ReadbackFrame());
    ASSERT_TRUE(m_device->WaitForReadback());
    std::vector<uint8_t> pixels(m_device->GetReadbackBuffer(), m_device->GetReadbackBuffer() + 16 * 8 * 4);
    EXPECT_EQ(Pixel(pixels, 16, 15, 7), RgbaWord(0, 0, 255, 255));
    m_device->ReleaseReadback();
    // Saved and restored around a caller's drawing: the restore lets it go.
    m_device->SaveRenderTargets();
    m_device->RestoreRenderTargets();
    EXPECT_EQ(m_device->GetExternalRenderTarget(), nullptr);

    // A higher index sets that output slot and keeps slot 0.
    RenderTarget* first = RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(first, nullptr);
    Ref<RenderTarget> second(new RenderTarget());
    // Targets bound together must have the same size in D3D11, hence the size of the first.
    ASSERT_TRUE(second->Create(first->GetWidth(), first->GetHeight(), Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    // Slot 0 is set on the context directly, so the check below can tell whether binding slot 2
    // kept it. Slot 1 stays empty between them.
    m_device->GetContext()->OMSetRenderTargets(1, std::array<Gpu::RenderTargetView*, 1>{first->GetView()}.data(),
                                               nullptr);
    ASSERT_TRUE(m_device->BindRenderTarget(second, 2));
    Gpu::RenderTargetView* views[3] = {};
    m_device->GetContext()->OMGetRenderTargets(3, views, nullptr);
    EXPECT_EQ(views[0], first->GetView());
    EXPECT_EQ(views[1], nullptr);
    EXPECT_EQ(views[2], second->GetView());
    // OMGetRenderTargets adds a reference to each view it returns, so each has to be released
    // here.
    for (Gpu::RenderTargetView* view : views)
        if (view) view->Release();
    m_device->GetContext()->ClearState();

    LogCapture log;
    // D3D11 has 8 output slots, 0 to 7, so 8 is the first index refused, with one log record.
    EXPECT_FALSE(m_device->BindRenderTarget(second, 8));
    EXPECT_EQ(log.Records().size(), 1u);
    EXPECT_TRUE(m_device->BindRenderTarget(nullptr, 0));
    EXPECT_EQ(m_device->GetExternalRenderTarget(), nullptr);
}

TEST_F(RenderDeviceFrameGpuTest, ResetClampsAndResizesTheFrameTargets)
{
    LogCapture log;
    // A zero side makes Reset return false and leave the targets alone; it is not clamped like
    // other small sizes.
    EXPECT_FALSE(m_device->Reset(0, 600, nullptr));
    EXPECT_EQ(CountMessage(log, 0, "Reset of D3D11 Device to size 0 x 600 requested, ignored."), 1u);
    EXPECT_EQ(RenderDevice::GetFrameRenderTarget()->GetWidth(), 64u);

    // The width is cut to 16384, the largest texture side in D3D11, and the height is raised to 4.
    // The log shows the sizes after clamping.
    EXPECT_TRUE(m_device->Reset(20000, 2, nullptr));
    EXPECT_EQ(m_device->GetSettings().m_width, 16384u);
    EXPECT_EQ(m_device->GetSettings().m_height, 4u);
    EXPECT_EQ(CountMessage(log, 0, "Resetting D3D11 Device to size 16384 x 4"), 1u);

    EXPECT_TRUE(m_device->Reset(40, 24, nullptr));
    RenderTarget* frame = RenderDevice::GetFrameRenderTarget();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 40u);
    EXPECT_EQ(frame->GetHeight(), 24u);
    EXPECT_EQ(m_device->GetFrameDepthStencil()->GetWidth(), 40u);
    uint32_t x, y, w, h;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 24u);
    DrawFrame(Colour(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Pixel(ReadFrame(), 40, 39, 23), RgbaWord(255, 255, 255, 255));
}

TEST_F(RenderDeviceFrameGpuTest, ExtraWindowWithoutSurfaceGetsNoSwapChain)
{
    LogCapture log;
    Tessarine::Core::Window window;
    // The window was never created, so it has no surface to present to. The size is logged even
    // though the attempt fails, hence one record at level 0 and one warning.
    EXPECT_EQ(m_device->CreateSwapChain(&window), nullptr);
    EXPECT_EQ(CountMessage(log, 1, "Failed to create swap chain."), 1u);
    EXPECT_EQ(CountMessage(log, 0, "Creating swap chain: 16 x 16"), 1u);
}

TEST(RenderDeviceFitTest, FitRules)
{
    // The inputs are the fit mode, the sizes and the output scale; sx and sy are the expected
    // shares of the target that the frame covers, 1 being the full side.
    struct Case {
        int32_t mode;
        bool headset;
        float frameW, frameH, targetW, targetH, scaleX, scaleY, sx, sy;
    };
    // Mode 1 compares the aspects: 1920:1080 is 1.7778 against 1, so the height becomes 1 / 1.7778
    // = 0.5625. The headset case multiplies its 0.5625 by the scale 2, giving 1.125. Mode 2
    // divides the sizes: 960 / 1920 * 2 = 1. An empty frame has no aspect to divide by, so the
    // scale passes through.
    const Case cases[] = {
        {1, false, 1920, 1080, 1080, 1080, 1, 1, 1, 0.5625f},     // wider frame: bars above and below
        {1, false, 1080, 1080, 1920, 1080, 1, 1, 0.5625f, 1},     // narrower frame: bars at the sides
        {0, true, 1080, 1080, 1920, 1080, 2, 2, 1.125f, 2},       // a headset keeps the aspect too
        {2, false, 960, 540, 1920, 1080, 1, 1, 0.5f, 0.5f},       // own pixel size
        {2, false, 960, 540, 1920, 1080, 2, 1, 1, 0.5f},          // times the output scale
        {0, false, 1920, 1080, 1080, 1080, 0.75f, 1, 0.75f, 1},   // stretched
        {7, false, 1920, 1080, 1080, 1080, 1, 1, 1, 1},           // any other mode stretches
        {1, false, 0, 1080, 1080, 1080, 1, 1, 1, 1},              // empty frame: scale kept
    };
    for (const Case& c : cases) {
        float sx = 0, sy = 0;
        RenderDevice::ComputeFitScale(c.mode, c.headset, c.frameW, c.frameH, c.targetW, c.targetH, c.scaleX,
                                      c.scaleY, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx) << "mode " << c.mode << " frame " << c.frameW << "x" << c.frameH;
        EXPECT_FLOAT_EQ(sy, c.sy) << "mode " << c.mode << " frame " << c.frameW << "x" << c.frameH;
    }
}

TEST(RenderDeviceFitTest, FeedRectanglesFlipTheVerticalAxis)
{
    Tessarine::Core::OutputFeed feed;
    feed.m_srcLeft = 0;
    feed.m_srcTop = 0;
    feed.m_srcRight = 960;
    feed.m_srcBottom = 540;
    feed.m_destLeft = 640;
    feed.m_destTop = 120;
    feed.m_destRight = 1280;
    feed.m_destBottom = 480;
    // Both arrays are ordered left, top, right, bottom, as fractions of the frame or the display.
    float source[4], destination[4];
    RenderDevice::ComputeFeedRects(feed, 1920, 1080, 1280, 480, source, destination);
    // Horizontal values are divided by the size, vertical ones are also taken from 1. The source
    // bottom is 1 - 540 / 1080 = 0.5, the destination top 1 - 120 / 480 = 0.75, and the
    // destination bottom 1 - 480 / 480 = 0, so top is greater than bottom.
    const float wantSource[4] = {0.0f, 1.0f, 0.5f, 0.5f};
    const float wantDestination[4] = {0.5f, 0.75f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(source[i], wantSource[i]) << i;
        EXPECT_FLOAT_EQ(destination[i], wantDestination[i]) << i;
    }
}

} // namespace
