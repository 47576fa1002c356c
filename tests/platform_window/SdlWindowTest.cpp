// Real SDL windows on a private Xvfb display: the window system starts and
// stops with them, styles and bounds reach the X server, the X server's own
// events come back as engine events, and the GPU layer presents into the
// window through the SDL_Window it exposes.
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Factory.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/SwapChain.h"
#include "platform/gpu/View.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Tessarine::Platform;

namespace {

// Runs each test against its own Xvfb server with a 320 x 240 screen, so what a test reads back
// from SDL or the screen comes from a live X server. SetUp starts the server before the window
// system, which needs a display to connect to, and TearDown undoes them in reverse. Tests hold
// their windows in local smart pointers, so these are gone before TearDown runs. Pump stands in
// for the program's event loop: a change that the server must confirm is checked only after
// pumping. The last test does without the fixture because it needs a display that cannot be
// reached.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs, so both stop calls
        // must cope with a start that got only part of the way.
        ASSERT_TRUE(m_xvfb.Start("320x240x24")) << "Xvfb did not start";
        ASSERT_TRUE(HasDisplay());
        ASSERT_TRUE(InitWindowSystem()) << GetWindowSystemError();
    }
    void TearDown() override
    {
        // SDL has to close its connection while the server still runs; Xlib by default ends the
        // whole process when its server disappears.
        ShutdownWindowSystem();
        m_xvfb.Stop();
    }

    static NativeWindowDesc Desc(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t style)
    {
        NativeWindowDesc desc;
        desc.title = "Tessarine";
        desc.x = x;
        desc.y = y;
        desc.width = w;
        desc.height = h;
        desc.style = style;
        return desc;
    }

    // Takes events for up to the time, dispatching each; returns them.
    static std::vector<WindowEvent> Pump(int milliseconds)
    {
        std::vector<WindowEvent> events;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        WindowEvent event;
        // Runs for the full time even when events come early, because the server answers
        // asynchronously and a later event may still be on its way.
        while (std::chrono::steady_clock::now() < end) {
            while (PollWindowEvent(event)) {
                events.push_back(event);
                DispatchWindowEvent(event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return events;
    }

    TessTest::XvfbDisplay m_xvfb;
};

// The context must point to an int that outlives the dispatching. Every event counts, whatever its
// kind.
int32_t CountingSink(void* context, NativeWindow*, const WindowEvent&)
{
    ++*static_cast<int*>(context);
    return 0;
}

} // namespace

TEST_F(SdlWindowTest, OpensForOpenGlAndFollowsBoundsAndStyle)
{
    std::unique_ptr<NativeWindow> window(CreateNativeWindow(Desc(10, 20, 64, 48, kStyleVisible | kStylePopup)));
    ASSERT_NE(window, nullptr) << GetWindowSystemError();
    EXPECT_FALSE(window->IsNull());
    auto* sdl = static_cast<SDL_Window*>(window->GetSdlWindow());
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS); // no caption asked for
    EXPECT_EQ(NativeWindow::FromId(SDL_GetWindowID(sdl)), window.get());

    int32_t x, y, w, h;
    window->GetBounds(x, y, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    window->GetDisplayBounds(x, y, w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    // The flags are read through the pointer fetched before the change, so SetStyle must alter the
    // existing SDL window and not replace it.
    window->SetStyle(kStyleVisible | kStyleCaption | kStyleSizingBorder);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
    // Leaving out kStyleVisible is what hides the window.
    window->SetStyle(kStylePopup);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    window->Show();
    window->SetBounds(0, 0, 100, 80);
    Pump(100);
    window->GetBounds(x, y, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
}

TEST_F(SdlWindowTest, TheServersEventsReachTheWindowsSink)
{
    // Created without kStyleVisible, so the sink is in place before the window is first shown.
    std::unique_ptr<NativeWindow> window(CreateNativeWindow(Desc(0, 0, 64, 48, kStylePopup)));
    ASSERT_NE(window, nullptr);
    int dispatched = 0;
    window->SetEventSink(&CountingSink, &dispatched);
    window->Show();
    // Differs from the 64 x 48 of creation, so a match below can only come from this resize.
    window->SetBounds(0, 0, 90, 70);
    bool resized = false;
    // A Size event carries the new width in x and the new height in y.
    for (const WindowEvent& event : Pump(300))
        if (event.kind == WindowEventKind::Size && event.windowId == window->GetId() && event.x == 90 &&
            event.y == 70)
            resized = true;
    EXPECT_TRUE(resized);
    EXPECT_GT(dispatched, 0);
}

TEST_F(SdlWindowTest, VideoStaysUpWhileAnyWindowIsOpen)
{
    std::unique_ptr<NativeWindow> first(CreateNativeWindow(Desc(0, 0, 32, 32, kStyleVisible)));
    std::unique_ptr<NativeWindow> second(CreateNativeWindow(Desc(40, 0, 32, 32, kStyleVisible)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first.reset();
    ShutdownWindowSystem(); // a window remains: nothing stops
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
    second->SetBounds(0, 0, 50, 50);
    Pump(50);
    int32_t x, y, w, h;
    second->GetBounds(x, y, w, h);
    EXPECT_EQ(w, 50);
    // With the last window gone, the same shutdown call now does stop SDL's video.
    second.reset();
    ShutdownWindowSystem();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    // Starts again for the next window.
    ASSERT_TRUE(InitWindowSystem()) << GetWindowSystemError();
    std::unique_ptr<NativeWindow> third(CreateNativeWindow(Desc(0, 0, 32, 32, kStyleVisible)));
    EXPECT_NE(third, nullptr);
}

TEST_F(SdlWindowTest, GpuLayerPresentsIntoTheWindow)
{
    using namespace Tessarine::Platform::Gpu;
    std::unique_ptr<NativeWindow> window(CreateNativeWindow(Desc(0, 0, 64, 48, kStyleVisible | kStylePopup)));
    ASSERT_NE(window, nullptr);
    Pump(50);

    DeviceCreateParams params;
    // The device and the swap chain below must be given the same SDL window.
    params.Window = window->GetSdlWindow();
    Device* device = nullptr;
    Context* context = nullptr;
    ASSERT_EQ(CreateDevice(&params, &device, nullptr, &context), S_OK);
    Factory* factory = nullptr;
    ASSERT_EQ(CreateFactory(&factory), S_OK);
    SwapChainDesc desc;
    desc.BufferDesc.Width = 64;
    desc.BufferDesc.Height = 48;
    desc.BufferUsage = USAGE_RENDER_TARGET_OUTPUT;
    desc.OutputWindow = window->GetSdlWindow();
    SwapChain* swapChain = nullptr;
    ASSERT_EQ(factory->CreateSwapChain(device, &desc, &swapChain), S_OK);
    Texture2D* backBuffer = nullptr;
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), S_OK);
    RenderTargetView* rtv = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer, nullptr, &rtv), S_OK);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    context->ClearRenderTargetView(rtv, green);
    // One clear serves all three presents; nothing is drawn in between.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(swapChain->Present(1, 0), S_OK);
    context->Flush();

    unsigned char rgb[3] = {};
    int32_t x, y, w, h;
    window->GetBounds(x, y, w, h);
    // Reads the server's screen, not the back buffer, so the frame must really have arrived. The
    // offsets are half of 64 x 48: a window at 0, 0 is sampled at 32, 24.
    ASSERT_TRUE(m_xvfb.ScreenPixel(x + 32, y + 24, rgb));
    EXPECT_NEAR(rgb[0], 0, 3);
    EXPECT_NEAR(rgb[1], 255, 3);
    EXPECT_NEAR(rgb[2], 0, 3);

    // Released in reverse order of creation, and all before the window itself is destroyed at the
    // end of the scope.
    rtv->Release();
    backBuffer->Release();
    swapChain->Release();
    factory->Release();
    context->Release();
    device->Release();
}

// A display named but out of reach is a failure that names it. SDL would
// otherwise go on to its offscreen driver, and every window would open
// where nobody sees it. A headless driver asked for by name still starts.
TEST(WindowSystemDisplayTest, AnUnreachableDisplayIsAFailureAndAHeadlessDriverOnlyStartsWhenAskedFor)
{
    TessTest::ScopedEnv display("DISPLAY", ":65000");
    TessTest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    {
        TessTest::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        // True although nothing answers there: HasDisplay does not prove that a connection works.
        ASSERT_TRUE(HasDisplay());
        EXPECT_FALSE(InitWindowSystem());
        EXPECT_NE(GetWindowSystemError().find("unable to open the display (DISPLAY=:65000)"), std::string::npos)
            << GetWindowSystemError();
        // A failed start must leave no video subsystem behind.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        NativeWindowDesc desc;
        desc.width = 32;
        desc.height = 32;
        EXPECT_EQ(CreateNativeWindow(desc), nullptr);
    }
    // DISPLAY is still unreachable here, so only the named driver can make the start succeed.
    TessTest::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    EXPECT_TRUE(InitWindowSystem()) << GetWindowSystemError();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    // No fixture cleans up after this test, so it stops the window system itself.
    ShutdownWindowSystem();
}
