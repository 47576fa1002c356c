// The render device on real SDL windows of a private Xvfb display: one swap
// chain per window that has an output, its back buffer as a render target,
// resizing, loss and reset, and a presented clear colour on the screen.
#include "d3d11/RenderDevice.h"

#include "core/system/Window.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/SwapChain.h"
#include "d3d11/Texture.h"
#include "platform/gpu/SwapChain.h"
#include "platform/window/WindowSystem.h"
#include "support/LogCapture.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Core::RenderDeviceSettings;
using Tessarine::Core::Window;
using Tessarine::D3D11::RenderDevice;
using Tessarine::D3D11::SwapChain;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Starts a private X display, opens windows on it and creates a render device over them, then
// checks the swap chains through their logs, descriptions, back buffers and screen pixels. SetUp
// brings up the display before the window system, and each windowed test then calls Create, which
// must succeed before Primary can be used. TearDown undoes this in reverse: device, windows,
// window system, display. One test needs none of this and uses a bare SwapChain.
class SwapChainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The display must be running before the window system starts, because that connects to
        // it. The screen is 320 by 240 pixels with 24-bit colour.
        ASSERT_TRUE(m_xvfb.Start("320x240x24")) << "Xvfb did not start";
        ASSERT_TRUE(Tessarine::Platform::InitWindowSystem()) << Tessarine::Platform::GetWindowSystemError();
    }
    void TearDown() override
    {
        // GoogleTest also runs this after a failed SetUp or an early exit from a test, so the
        // device may still be empty; resetting an empty pointer does nothing.
        m_device.reset();
        for (Window* window : m_windows) window->Release();
        m_windows.clear();
        Tessarine::Platform::ShutdownWindowSystem();
        m_xvfb.Stop();
    }

    bool Create(RenderDeviceSettings settings, size_t windowCount)
    {
        // Windows come first because the device takes the finished list. They are set 80 pixels
        // apart: the second starts at x = 80, clear of a first window 32 or 64 wide.
        for (size_t i = 0; i < windowCount; ++i) {
            auto* window = new Window();
            if (!window->Create(int32_t(settings.m_width), int32_t(settings.m_height), "Tessarine",
                                Window::kStyleVisible, nullptr, int32_t(i) * 80, 0))
                return false;
            m_windows.push_back(window);
        }
        m_device = std::make_unique<RenderDevice>();
        return m_device->Create(settings, m_windows);
    }

    // Needs a successful Create and at least one swap chain, as index 0 is read without a check.
    SwapChain* Primary() const { return static_cast<SwapChain*>(m_device->GetSwapChains()[0]); }

    XvfbDisplay m_xvfb;
    std::vector<Window*> m_windows;
    std::unique_ptr<RenderDevice> m_device;
};

RenderDeviceSettings Size(uint32_t width, uint32_t height)
{
    RenderDeviceSettings settings;
    settings.m_width = width;
    settings.m_height = height;
    return settings;
}

} // namespace

TEST_F(SwapChainWindowTest, WindowGetsASwapChainWithAReadableBackBuffer)
{
    // Capture has to begin before Create, since the messages checked are written while the device
    // is being made.
    LogCapture log;
    RenderDeviceSettings settings = Size(64, 48);
    settings.m_outputName = "no such output"; // falls back to output 0
    ASSERT_TRUE(Create(settings, 1));
    EXPECT_TRUE(log.Contains("Creating Swap Chain : 64 x 48"));
    EXPECT_TRUE(log.Contains("Swap Chain creation successful"));
    EXPECT_TRUE(log.Contains("SwapChain : OnResetDevice"));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1);
    SwapChain* swapChain = Primary();
    EXPECT_EQ(swapChain->GetWindow(), m_windows[0]);
    EXPECT_NE(swapChain->GetOutput(), nullptr);
    // The shader input flag is what allows the back buffer to be read in a shader, and so to have
    // the resource view checked below.
    EXPECT_EQ(swapChain->GetDesc().BufferUsage,
              uint32_t(Gpu::USAGE_RENDER_TARGET_OUTPUT | Gpu::USAGE_SHADER_INPUT));
    ASSERT_NE(swapChain->GetBackBuffer(), nullptr);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetWidth(), 64u);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetHeight(), 48u);
    EXPECT_NE(swapChain->GetBackBuffer()->GetTexture()->GetShaderResourceView(), nullptr);
    EXPECT_EQ(swapChain->GetViewport().Width, 64.0f);
    EXPECT_EQ(swapChain->GetViewport().Height, 48.0f);
}

TEST_F(SwapChainWindowTest, PresentedClearColourReachesTheScreen)
{
    ASSERT_TRUE(Create(Size(64, 48), 1));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1);
    // Opaque green reads the same if red and blue are swapped, so the check does not depend on
    // channel order.
    Primary()->GetBackBuffer()->Clear(0xFF00FF00u);
    EXPECT_TRUE(Primary()->Present(0));
    unsigned char rgb[3] = {};
    // The window is placed at 0, 0 and is 64 by 48, so screen pixel 10, 10 lies inside it. The
    // limits below leave 2 steps of tolerance per channel.
    ASSERT_TRUE(m_xvfb.ScreenPixel(10, 10, rgb));
    EXPECT_LE(rgb[0], 2);
    EXPECT_GE(rgb[1], 253);
    EXPECT_LE(rgb[2], 2);
}

TEST_F(SwapChainWindowTest, SecondWindowWithoutItsOwnOutputGetsNoSwapChain)
{
    // Create still succeeds: a window left without an output is not an error.
    ASSERT_TRUE(Create(Size(32, 32), 2));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1); // Xvfb has one screen
    EXPECT_EQ(Primary()->GetWindow(), m_windows[0]);
}

TEST_F(SwapChainWindowTest, ResizeClampsAndSkipsTheSameSize)
{
    ASSERT_TRUE(Create(Size(64, 48), 1));
    SwapChain* swapChain = Primary();
    // Capture starts after Create, so the empty log below speaks for the resize alone.
    LogCapture log;
    swapChain->Resize({0, 0, 64, 48});
    EXPECT_TRUE(log.Records().empty());

    // Both limits are met in one call: 8 is raised to 16, and 20000 is lowered to 16384, the
    // largest 2D texture side in Direct3D 11.
    swapChain->Resize({0, 0, 8, 20000});
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records()[0].message, "SwapChain : Resize to 16 x 16384");
    EXPECT_EQ(swapChain->GetDesc().BufferDesc.Width, 16u);
    EXPECT_EQ(swapChain->GetDesc().BufferDesc.Height, 16384u);
    ASSERT_NE(swapChain->GetBackBuffer(), nullptr);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetWidth(), 16u);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetHeight(), 16384u);
}

TEST_F(SwapChainWindowTest, LossReleasesBackBuffersAndResetTakesThemAgain)
{
    ASSERT_TRUE(Create(Size(32, 32), 1));
    SwapChain* swapChain = Primary();
    // The swap chain object itself survives the loss, so the same pointer is used to see its back
    // buffer go and return at the old size.
    EXPECT_TRUE(m_device->OnLostDevice());
    EXPECT_EQ(swapChain->GetBackBuffer(), nullptr);
    EXPECT_TRUE(m_device->OnResetDevice());
    ASSERT_NE(swapChain->GetBackBuffer(), nullptr);
    EXPECT_EQ(swapChain->GetBackBuffer()->GetWidth(), 32u);
}

TEST(SwapChainTest, WithoutPlatformSwapChain)
{
    LogCapture log;
    auto* swapChain = new SwapChain();
    EXPECT_FALSE(swapChain->ResetStep());
    // Present reports success with nothing to show, while ResetStep above reports failure.
    EXPECT_TRUE(swapChain->Present(1));
    swapChain->Resize({0, 0, 100, 100});
    EXPECT_EQ(swapChain->GetBackBuffer(), nullptr);
    EXPECT_TRUE(log.Records().empty());
    swapChain->Release();
}

TEST_F(SwapChainWindowTest, ToggleFullscreenSwitchesWindowsAndTakesBackBuffersAgain)
{
    ASSERT_TRUE(Create(Size(32, 32), 1));
    LogCapture log;
    ASSERT_TRUE(m_device->ToggleFullscreen());
    // Using at() makes an empty log throw and fail the test, where plain indexing would be
    // undefined.
    EXPECT_EQ(log.Records().at(0).message, "toggle fullscreen");
    EXPECT_TRUE(m_windows[0]->IsFullscreen());
    ASSERT_NE(Primary()->GetBackBuffer(), nullptr);
    bool fullscreen = false;
    Primary()->GetSwapChain()->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_TRUE(fullscreen);

    ASSERT_TRUE(m_device->ToggleFullscreen());
    EXPECT_FALSE(m_windows[0]->IsFullscreen());
    // The flag is still true from the first query, so reading false proves that this call wrote
    // the new state.
    Primary()->GetSwapChain()->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_FALSE(fullscreen);
    EXPECT_NE(Primary()->GetBackBuffer(), nullptr);
}
