// A window on a private Xvfb display: the device is made on the window's
// context, a swap chain presents a cleared back buffer, and a screenshot of
// the X display (ImageMagick's import) shows its colour.
#include "support/gpu/GpuFixture.h"

#include "platform/gpu/Factory.h"
#include "platform/gpu/SwapChain.h"
#include "platform/window/WindowSystem.h"

#include "support/XvfbDisplay.h"

#include <SDL.h>

using namespace TessTest;
using namespace Tessarine::Platform::Gpu;

namespace {

// Holds the X display and the window that the test draws into. Each test gets its own pair,
// because gtest builds a new fixture object for every test.
class WindowSwapChainTest : public ::testing::Test {
protected:
    // The order matters: the display has to run before the window system starts, and the window
    // needs both. A failed ASSERT leaves SetUp early and gtest skips the test body, but TearDown
    // still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_xvfb.Start("320x240x24")) << "Xvfb did not start";
        ASSERT_TRUE(Tessarine::Platform::InitWindowSystem()) << SDL_GetError();
        // At position 0,0 the window's pixels have the same coordinates as the screen's, so the
        // test can read the screenshot without an offset.
        m_window = SDL_CreateWindow("Tessarine", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
    }

    // Undoes SetUp in reverse, with the display last because the window lives on it. The window is
    // still null if SetUp stopped before creating it, hence the check.
    void TearDown() override
    {
        if (m_window) SDL_DestroyWindow(m_window);
        Tessarine::Platform::ShutdownWindowSystem();
        m_xvfb.Stop();
    }

    bool ScreenPixel(int x, int y, uint8_t rgb[3]) { return m_xvfb.ScreenPixel(x, y, rgb); }

    XvfbDisplay m_xvfb;
    SDL_Window* m_window = nullptr;
};

} // namespace

TEST_F(WindowSwapChainTest, PresentedClearColourReachesTheScreen)
{
    Ref<Device> device;
    Ref<Context> context;
    DeviceCreateParams params;
    params.Window = m_window;
    ASSERT_EQ(CreateDevice(&params, device.Put(), nullptr, context.Put()), S_OK);

    Ref<Factory> factory;
    ASSERT_EQ(CreateFactory(factory.Put()), S_OK);
    Ref<Adapter> adapter;
    ASSERT_EQ(factory->EnumAdapters1(0, adapter.Put()), S_OK);
    Ref<Output> output;
    ASSERT_EQ(adapter->EnumOutputs(0, output.Put()), S_OK); // SDL's display
    OutputDesc outputDesc;
    output->GetDesc(&outputDesc);
    // The width given to Xvfb in SetUp, 320x240x24.
    EXPECT_EQ(outputDesc.DesktopCoordinates.right - outputDesc.DesktopCoordinates.left, 320);

    SwapChainDesc desc;
    desc.BufferDesc.Width = 64;
    desc.BufferDesc.Height = 48;
    desc.BufferUsage = USAGE_RENDER_TARGET_OUTPUT | USAGE_SHADER_INPUT;
    desc.OutputWindow = m_window;
    Ref<SwapChain> swapChain;
    ASSERT_EQ(factory->CreateSwapChain(device, &desc, swapChain.Put()), S_OK);
    {
        // The block ends the life of the back buffer reference and its views, so none of them is
        // still held when ResizeBuffers replaces the buffers.
        Ref<Texture2D> backBuffer;
        ASSERT_EQ(swapChain->GetBuffer(0, backBuffer.Put()), S_OK);
        Ref<RenderTargetView> rtv;
        ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, rtv.Put()), S_OK);
        Ref<ShaderResourceView> srv; // the back buffer can be sampled
        EXPECT_EQ(device->CreateShaderResourceView(backBuffer, nullptr, srv.Put()), S_OK);
        // Top half orange, bottom half blue: the picture must not arrive upside down.
        const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // Blue fills all 48 rows first. The 24-row orange texture is then copied to 0,0 and covers
        // rows 0 to 23, leaving rows 24 to 47 blue.
        context->ClearRenderTargetView(rtv, blue);
        Texture2DDesc halfDesc;
        halfDesc.Width = 64;
        halfDesc.Height = 24;
        halfDesc.Format = FORMAT_R8G8B8A8_UNORM;
        halfDesc.BindFlags = BIND_RENDER_TARGET;
        Ref<Texture2D> half;
        ASSERT_EQ(device->CreateTexture2D(&halfDesc, nullptr, half.Put()), S_OK);
        Ref<RenderTargetView> halfView;
        ASSERT_EQ(device->CreateRenderTargetView(half, nullptr, halfView.Put()), S_OK);
        context->ClearRenderTargetView(halfView, orange);
        context->CopySubresourceRegion(backBuffer, 0, 0, 0, 0, half, 0, nullptr);
    }
    // The buffer is drawn once and presented three times, so the picture has to survive presents
    // with no redraw between them.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(swapChain->Present(1, 0), S_OK);
    context->Flush();

    uint8_t top[3] = {}, bottom[3] = {};
    // Row 10 lies in the orange half and row 40 in the blue one; an upside-down picture would swap
    // the two results.
    ASSERT_TRUE(ScreenPixel(32, 10, top));
    ASSERT_TRUE(ScreenPixel(32, 40, bottom));
    EXPECT_NEAR(top[0], 255, 3);
    // 0.5 * 255 is 127.5; the tolerance of 3 absorbs the rounding.
    EXPECT_NEAR(top[1], 128, 3);
    EXPECT_NEAR(top[2], 0, 3);
    EXPECT_NEAR(bottom[0], 0, 3);
    EXPECT_NEAR(bottom[1], 0, 3);
    EXPECT_NEAR(bottom[2], 255, 3);

    // Resized with the window's size, still presentable.
    ASSERT_EQ(swapChain->ResizeBuffers(2, 32, 32, FORMAT_UNKNOWN, 0), S_OK);
    SwapChainDesc resized;
    swapChain->GetDesc(&resized);
    EXPECT_EQ(resized.BufferDesc.Width, 32u);
    EXPECT_EQ(swapChain->Present(0, 0), S_OK);
    EXPECT_EQ(device->GetDeviceRemovedReason(), S_OK);
    // The swap chain goes before the context and device it was made with, and all three before
    // TearDown destroys their window.
    swapChain.Reset();
    context.Reset();
    device.Reset();
}
