// Presentation on a real SDL window of a private Xvfb display: the frame
// drawn into the back buffer with the fit rules, feed regions cut onto a
// display, and an extra window's own swap chain.
#include "d3d11/RenderDevice.h"

#include "core/math/Colour.h"
#include "core/system/OutputDisplay.h"
#include "core/system/OutputFeed.h"
#include "core/system/OutputFeedManager.h"
#include "core/system/Window.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ScreenCapture.h"
#include "d3d11/SwapChain.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resource.h"
#include "platform/window/WindowSystem.h"
#include "FrameTestSupport.h"
#include "support/LogCapture.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Core::Colour;
using Tessarine::Core::RenderDeviceSettings;
using Tessarine::Core::Window;
using Tessarine::D3D11::RenderDevice;
using Tessarine::D3D11::RenderTarget;
using Tessarine::D3D11::SwapChain;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

enum Shade { kBlack, kRed, kBlue, kGreen };

// Each test gets its own X server, window system, window and device, built in that order and taken
// down in reverse. Windows are held by plain pointers, so the fixture gives them back with
// Release.
class PresentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body but TearDown still runs, so TearDown must
        // cope with a half-built fixture.
        ASSERT_TRUE(m_xvfb.Start("320x240x24")) << "Xvfb did not start";
        ASSERT_TRUE(Tessarine::Platform::InitWindowSystem()) << Tessarine::Platform::GetWindowSystemError();
        // Stored before Create, so that TearDown releases the window even when Create fails.
        m_window = new Window();
        ASSERT_TRUE(m_window->Create(64, 48, "Tessarine", Window::kStyleVisible, nullptr, 0, 0));
        RenderDeviceSettings settings;
        settings.m_width = 64;
        settings.m_height = 48;
        settings.m_sizeFromWindow = m_sizeFromWindow;
        m_device = std::make_unique<RenderDevice>();
        ASSERT_TRUE(m_device->Create(settings, {m_window}));
        ASSERT_EQ(m_device->GetSwapChains().GetCount(), 1);
    }
    void TearDown() override
    {
        // The device goes first, because its swap chains present to the windows released next, and
        // the windows go before the window system they were made with.
        m_device.reset();
        if (m_window) m_window->Release();
        for (Window* window : m_extraWindows) window->Release();
        Tessarine::Platform::ShutdownWindowSystem();
        m_xvfb.Stop();
    }

    // A frame whose left half is red and right half blue; with quadrants,
    // the lower half is green on the left and black on the right.
    void DrawHalves(bool quadrants = false)
    {
        RenderTarget* frame = RenderDevice::GetFrameRenderTarget();
        ASSERT_NE(frame, nullptr);
        const uint32_t width = frame->GetWidth(), height = frame->GetHeight();
        // The words hold red in the lowest byte, so 0xFF0000FF is opaque red and 0xFFFF0000 opaque
        // blue. In a 64 pixel wide frame columns 0 to 31 are red.
        FillFrame(*m_device, [&](uint32_t x, uint32_t y) {
            if (quadrants && y >= height / 2) return x < width / 2 ? 0xFF00FF00u : 0xFF000000u;
            return x < width / 2 ? 0xFF0000FFu : 0xFFFF0000u;
        });
    }

    struct Spot {
        int x, y;
        Shade shade;
    };
    // Each screen pixel has its shade.
    void ExpectShades(std::initializer_list<Spot> spots)
    {
        for (const Spot& spot : spots) EXPECT_EQ(ScreenShade(spot.x, spot.y), spot.shade) << spot.x << "," << spot.y;
    }

    // Classifies with a tolerance of 5 per channel, so 250 to 255 counts as full and 0 to 5 as
    // none. A mixture such as 128,0,0 fails the test.
    Shade ScreenShade(int x, int y)
    {
        unsigned char rgb[3] = {};
        EXPECT_TRUE(m_xvfb.ScreenPixel(x, y, rgb));
        auto high = [](unsigned char v) { return v >= 250; };
        auto low = [](unsigned char v) { return v <= 5; };
        if (low(rgb[0]) && low(rgb[1]) && low(rgb[2])) return kBlack;
        if (high(rgb[0]) && low(rgb[1]) && low(rgb[2])) return kRed;
        if (low(rgb[0]) && low(rgb[1]) && high(rgb[2])) return kBlue;
        if (low(rgb[0]) && high(rgb[1]) && low(rgb[2])) return kGreen;
        ADD_FAILURE() << "unexpected colour " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]) << " at " << x
                      << "," << y;
        // The failure is already recorded, so this value cannot turn a wrong colour into a pass
        // where black was expected.
        return kBlack;
    }

    uint32_t m_sizeFromWindow = 0;
    XvfbDisplay m_xvfb;
    Window* m_window = nullptr;
    std::vector<Window*> m_extraWindows;
    std::unique_ptr<RenderDevice> m_device;
};

// Resizing: the frame takes the requested size; the window's buffers take
// it too, or the window's own size when the settings ask for that.
TEST_F(PresentWindowTest, ResetResizesFrameAndBuffers)
{
    ASSERT_TRUE(m_device->OnLostDevice());
    // The size differs from the 64 x 48 window, so the buffer checks tell the requested size from
    // the window's. The reset runs between the lost and the reset notification.
    ASSERT_TRUE(m_device->Reset(100, 80, m_window->GetHandle()));
    ASSERT_TRUE(m_device->OnResetDevice());
    EXPECT_EQ(RenderDevice::GetFrameRenderTarget()->GetWidth(), 100u);
    const RenderTarget* backBuffer = static_cast<SwapChain*>(m_device->GetSwapChains()[0])->GetBackBuffer();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->GetWidth(), 100u);
    EXPECT_EQ(backBuffer->GetHeight(), 80u);
}

// The base class first sets the member to 0, then this constructor body sets it to 1, and only
// afterwards does SetUp copy it into the settings.
class PresentSizeFromWindowTest : public PresentWindowTest {
protected:
    PresentSizeFromWindowTest() { m_sizeFromWindow = 1; }
};

TEST_F(PresentSizeFromWindowTest, ResetTakesTheBuffersSizeFromTheWindow)
{
    ASSERT_TRUE(m_device->OnLostDevice());
    ASSERT_TRUE(m_device->Reset(100, 80, m_window->GetHandle()));
    ASSERT_TRUE(m_device->OnResetDevice());
    EXPECT_EQ(m_device->GetSettings().m_width, 100u);
    EXPECT_EQ(RenderDevice::GetFrameRenderTarget()->GetWidth(), 100u);
    EXPECT_EQ(RenderDevice::GetFrameRenderTarget()->GetHeight(), 80u);
    const RenderTarget* backBuffer = static_cast<SwapChain*>(m_device->GetSwapChains()[0])->GetBackBuffer();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->GetWidth(), 64u);
    EXPECT_EQ(backBuffer->GetHeight(), 48u);
}

TEST_F(PresentWindowTest, FrameIsStretchedOrFittedIntoTheWindow)
{
    // A 64 x 24 frame in a 64 x 48 window.
    m_device->ResizeFrameTargets(64, 24);
    ASSERT_EQ(RenderDevice::GetFrameRenderTarget()->GetHeight(), 24u);
    DrawHalves();

    ASSERT_TRUE(m_device->Present()); // fit mode 0: stretched over the window
    // Rows 2 and 45 carry the frame only when its 24 rows are stretched over 48; with the aspect
    // kept they would fall into the bars.
    ExpectShades({{8, 2, kRed}, {56, 45, kBlue}});

    m_device->SetOutputFitMode(1); // aspect kept: black bars above and below
    ASSERT_TRUE(m_device->Present());
    // At full width the frame keeps 24 of 48 rows, which leaves bars of 12: it covers rows 12 to
    // 35, so rows 4 and 44 are black and row 24 is not.
    ExpectShades({{8, 4, kBlack}, {8, 24, kRed}, {56, 24, kBlue}, {56, 44, kBlack}});

    m_device->SetOutputFitMode(2); // own pixel size, centred
    m_device->ResizeFrameTargets(32, 24);
    DrawHalves();
    ASSERT_TRUE(m_device->Present());
    // A 32 x 24 frame centred in 64 x 48 covers columns 16 to 47 and rows 12 to 35, with the
    // colours meeting at column 32. The last spot lies in that column range but above the frame.
    ExpectShades({{4, 24, kBlack}, {20, 24, kRed}, {44, 24, kBlue}, {60, 24, kBlack}, {32, 6, kBlack}});
}

TEST_F(PresentWindowTest, FeedRegionsAreCutOntoTheDisplay)
{
    DrawHalves(true);
    Tessarine::Core::OutputFeedManager feeds;
    auto* display = new Tessarine::Core::OutputDisplay();
    display->m_right = 64;
    display->m_bottom = 48;
    feeds.AddDisplay(display);
    // The frame's upper-left (red) quadrant onto the display's upper right,
    // its lower-left (green) quadrant onto the display's lower left.
    auto* upper = new Tessarine::Core::OutputFeed();
    upper->m_srcLeft = 0, upper->m_srcTop = 0, upper->m_srcRight = 32, upper->m_srcBottom = 24;
    upper->m_destLeft = 32, upper->m_destTop = 0, upper->m_destRight = 64, upper->m_destBottom = 24;
    feeds.AddFeed(upper);
    auto* lower = new Tessarine::Core::OutputFeed();
    lower->m_srcLeft = 0, lower->m_srcTop = 24, lower->m_srcRight = 32, lower->m_srcBottom = 48;
    lower->m_destLeft = 0, lower->m_destTop = 24, lower->m_destRight = 32, lower->m_destBottom = 48;
    feeds.AddFeed(lower);
    auto* elsewhere = new Tessarine::Core::OutputFeed(); // for a display that does not exist
    elsewhere->m_displayIndex = 1;
    feeds.AddFeed(elsewhere);

    // Fit mode 0 ignores the feeds: the frame as it is.
    ASSERT_TRUE(m_device->PresentFeeds(&feeds));
    // Cut by the feeds, 8,4 would be black and 56,4 red; the frame's own red and blue there show
    // that they were not used.
    ExpectShades({{8, 4, kRed}, {56, 4, kBlue}, {8, 44, kGreen}});

    m_device->SetOutputFitMode(1);
    ASSERT_TRUE(m_device->PresentFeeds(&feeds));
    // The feeds cover the upper right and lower left quadrants, and spots near their corners are
    // probed. The spot 8,4 was red in the previous presentation, so black there shows that the
    // uncovered area is cleared.
    ExpectShades({{8, 4, kBlack}, {36, 2, kRed}, {60, 21, kRed}, {4, 27, kGreen}, {28, 45, kGreen}, {56, 44, kBlack}});
}

TEST_F(PresentWindowTest, ExtraWindowDrawsOnItsOwnSwapChain)
{
    auto* extra = new Window();
    m_extraWindows.push_back(extra);
    ASSERT_TRUE(extra->Create(10, 10, "Extra", Window::kStyleVisible, nullptr, 100, 0));
    LogCapture log;
    auto* swapChain = static_cast<SwapChain*>(m_device->CreateSwapChain(extra));
    ASSERT_NE(swapChain, nullptr);
    // The window is 10 x 10, so the buffer size is raised to 16 x 16.
    EXPECT_TRUE(log.Contains("Creating swap chain: 16 x 16"));
    EXPECT_TRUE(log.Contains("Swap chain back buffer created."));
    EXPECT_TRUE(swapChain->IsExtraWindow());
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 2);

    ASSERT_TRUE(m_device->BeginFrameOnTarget(swapChain));
    EXPECT_FALSE(m_device->BeginFrameOnTarget(swapChain));
    EXPECT_TRUE(log.Contains("Already began frame"));
    m_device->ClearTarget(Colour(0.0f, 1.0f, 0.0f, 1.0f));
    m_device->EndFrameOnTarget(swapChain);
    EXPECT_FALSE(m_device->IsInFrame());
    EXPECT_TRUE(swapChain->Present(0));
    // The window starts at screen column 100, beside the 64 pixel wide main window, so this is its
    // own pixel 4,4.
    EXPECT_EQ(ScreenShade(104, 4), kGreen);

    m_device->RemoveSwapChain(swapChain);
    EXPECT_EQ(m_device->GetSwapChains().GetCount(), 1);
}

TEST_F(PresentWindowTest, WindowGrabHoldsWhatWasPresented)
{
    DrawHalves();
    ASSERT_TRUE(m_device->Present());
    ASSERT_TRUE(m_device->CreateScreenCapture(m_window->GetHandle()));
    Tessarine::D3D11::ScreenCapture* capture = m_device->GetScreenCapture();
    ASSERT_NE(capture, nullptr);
    // The index steps to 1 here and back to 0 on the second grab: two staging buffers used in
    // turn.
    EXPECT_EQ(capture->GetNextStaging(), 1u);
    Tessarine::D3D11::Texture* texture = capture->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormat(), Gpu::FORMAT_B8G8R8X8_UNORM);
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_EQ(texture->GetHeight(), 48u);

    auto* staging = new Tessarine::D3D11::Texture();
    ASSERT_TRUE(staging->CreateStaging(64, 48, Gpu::FORMAT_B8G8R8X8_UNORM));
    m_device->GetContext()->CopyResource(staging->GetTexture(), texture->GetTexture());
    void* data = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(staging->LockRead(0, &data, &pitch, true));
    // Rows are pitch bytes apart, which may exceed the 64 * 4 = 256 bytes of pixels. This points
    // at row 40, column 8, in the red half; the next at row 2, column 60, in the blue half.
    const uint8_t* left = static_cast<uint8_t*>(data) + 40 * pitch + 8 * 4;
    const uint8_t* right = static_cast<uint8_t*>(data) + 2 * pitch + 60 * 4;
    EXPECT_EQ((std::vector<int>{left[0], left[1], left[2]}), (std::vector<int>{0, 0, 255}));   // red as BGR
    EXPECT_EQ((std::vector<int>{right[0], right[1], right[2]}), (std::vector<int>{255, 0, 0})); // blue as BGR
    staging->Unlock(0);
    staging->Release();

    ASSERT_TRUE(m_device->CreateScreenCapture(m_window->GetHandle()));
    EXPECT_EQ(capture->GetNextStaging(), 0u);
    // The second grab reuses the capture and its texture, so the pointers taken after the first
    // one still hold.
    EXPECT_EQ(capture->GetTexture(), texture);

    // A window the device does not present to has nothing to grab.
    auto* other = new Window();
    m_extraWindows.push_back(other);
    ASSERT_TRUE(other->Create(20, 20, "Other", Window::kStyleVisible, nullptr, 100, 0));
    EXPECT_FALSE(m_device->CreateScreenCapture(other->GetHandle()));
}

} // namespace
