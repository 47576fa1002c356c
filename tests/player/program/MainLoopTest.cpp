// The application's window listener: which keys quit, and which requests
// toggle full screen.
#include "PlayerTestSupport.h"

#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

using namespace Tessarine;
using namespace TessTest;
using Platform::WindowEvent;
using Platform::WindowEventKind;

namespace {

// The event is handed straight to OnWindowMessage and never queued, so a quit found in the queue
// afterwards was posted by the listener.
WindowEvent Key(uint32_t key, uint32_t modifiers = 0)
{
    WindowEvent event;
    event.kind = WindowEventKind::KeyDown;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

// Whether a quit event is waiting (all waiting events are taken).
bool QuitPosted()
{
    bool quit = false;
    WindowEvent event;
    while (Platform::PollWindowEvent(event)) quit = quit || event.kind == WindowEventKind::Quit;
    return quit;
}

} // namespace

TEST(MainLoopTest, KeysThatQuit)
{
    struct Case {
        WindowEvent event;
        bool fixedViewport;
        int32_t consumed;
        bool quits;
    };
    const Case cases[] = {
        {Key(Platform::VirtualKey::Escape), false, 1, true},
        {Key(Platform::VirtualKey::Escape), true, 0, false},
        {Key('Q', Platform::kModifierControl), false, 1, true},
        {Key('Q', Platform::kModifierControl), true, 1, true},
        {Key('Q'), false, 0, false},
        {Key(Platform::VirtualKey::F1 + 3), false, 1, false}, // F4 is swallowed
        {Key('A'), false, 0, false},
    };
    // Empties the queue first: a quit left by an earlier test would let the first case pass
    // without its key having posted one.
    QuitPosted();
    for (const Case& c : cases) {
        // Each case gets its own application, and the QuitPosted call at its end drains the queue
        // for the next one.
        TestApplication app;
        app.GetLaunchSettings().m_fixedViewport = c.fixedViewport;
        EXPECT_EQ(app.OnWindowMessage(nullptr, c.event), c.consumed) << c.event.key;
        EXPECT_EQ(QuitPosted(), c.quits) << c.event.key;
    }
}

TEST(MainLoopTest, FullScreenRequests)
{
    TestApplication app;
    WindowEvent maximised;
    maximised.kind = WindowEventKind::Size;
    maximised.sizeType = Platform::SizeType::Maximised;
    EXPECT_EQ(app.OnWindowMessage(nullptr, maximised), 1);
    EXPECT_TRUE(app.IsFullscreenToggleRequested());

    // A separate application, because the request flag set above would hide a hot key that did
    // nothing.
    TestApplication hotKey;
    EXPECT_EQ(hotKey.OnWindowMessage(nullptr, Key(Platform::VirtualKey::Return, Platform::kModifierAlt)), 1);
    EXPECT_TRUE(hotKey.IsFullscreenToggleRequested());

    TestApplication plain;
    EXPECT_EQ(plain.OnWindowMessage(nullptr, Key(Platform::VirtualKey::Return)), 0);
    // The size type keeps its default, so this checks that a size event alone requests nothing.
    WindowEvent restored;
    restored.kind = WindowEventKind::Size;
    EXPECT_EQ(plain.OnWindowMessage(nullptr, restored), 0);
    EXPECT_FALSE(plain.IsFullscreenToggleRequested());
    EXPECT_FALSE(QuitPosted());
}

TEST(MainLoopTest, PointerPositionsOverTheViewport)
{
    struct Case {
        int32_t x, y;
        float nx, ny;
    };
    // A viewport of 200 x 100 at (10, 20).
    const Case cases[] = {{10, 20, -1.0f, 1.0f}, {210, 120, 1.0f, -1.0f}, {110, 70, 0.0f, 0.0f}, {0, 0, -1.1f, 1.4f}};
    // x maps to -1..1 rightwards and y to 1..-1 downwards, without clamping: the point (0, 0)
    // gives 2 * (0 - 10) / 200 - 1 = -1.1 and 1 - 2 * (0 - 20) / 100 = 1.4.
    for (const Case& c : cases) {
        // Starting at 5, outside the expected results, shows up an output that was never written.
        float nx = 5.0f, ny = 5.0f;
        FXApplication::Application::NormalisePointer(c.x, c.y, 10, 20, 200, 100, nx, ny);
        EXPECT_FLOAT_EQ(nx, c.nx) << c.x;
        EXPECT_FLOAT_EQ(ny, c.ny) << c.y;
    }
    float nx = 5.0f, ny = 5.0f;
    // A viewport without area has nothing to divide by; both outputs must still be written, as 0.
    FXApplication::Application::NormalisePointer(3, 4, 0, 0, 0, 0, nx, ny);
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);
}

TEST(ProcessorPinTest, PinsToTheLowestAllowedProcessor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    // The lowest allowed processor need not be 0: with a mask of {2, 3} the loop stops at 2.
    int lowest = 0;
    while (!CPU_ISSET(lowest, &allowed)) ++lowest;
    bool pinned = false;
    int cpu = -1;
    // Affinity belongs to a thread, so pinning a short-lived worker leaves the test runner's own
    // mask alone. The worker inherits the mask read above.
    std::thread worker([&] {
        pinned = FXApplication::Application::PinThreadToFirstProcessor();
        cpu = sched_getcpu();
    });
    worker.join();
    EXPECT_TRUE(pinned);
    EXPECT_EQ(cpu, lowest);
}

TEST(MainLoopTest, RenderingIntoATargetNeedsADevice)
{
    TestApplication app;
    EXPECT_FALSE(app.RenderPlayerToTarget(nullptr, 1));
    EXPECT_FALSE(app.RenderPlayerToTarget(nullptr, 1, 1));
    // Unlike the rendering calls, binding a null target succeeds without a device.
    EXPECT_TRUE(app.BindRenderTarget(nullptr, 0));
}
