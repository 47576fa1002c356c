// The abstract render device: listener broadcasts, windows held from Create
// to Close, the singleton, and the viewport helpers.
#include "core/renderer/BaseRenderDevice.h"
#include "core/renderer/BaseSwapChain.h"
#include "core/renderer/RenderDeviceListener.h"
#include "core/renderer/RenderDeviceSettings.h"
#include "core/system/OutputFeedManager.h"
#include "core/system/Window.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// A listener that writes each call into a log shared with other listeners, so the log shows the
// order across all of them. It holds the log by reference, so the vector must outlive it. The call
// is recorded before the answer is given, which means that a listener that stops a broadcast still
// appears in the log.
struct Listener : RenderDeviceListener {
    Listener(std::string listenerName, std::vector<std::string>& log) : name(std::move(listenerName)), calls(log) {}
    bool OnLostDevice() override
    {
        calls.push_back("lost " + name);
        return answerLost;
    }
    bool OnResetDevice() override
    {
        calls.push_back("reset " + name);
        return answerReset;
    }
    void OnEndFrame() override { calls.push_back("end " + name); }
    std::string name;
    std::vector<std::string>& calls;
    bool answerLost = true;
    bool answerReset = true;
};

// Records the viewport the helpers set, and counts presents.
struct TestDevice : BaseRenderDevice {
    void SetViewportRect(uint32_t x, uint32_t y, uint32_t w, uint32_t h) override
    {
        viewport[0] = x;
        viewport[1] = y;
        viewport[2] = w;
        viewport[3] = h;
    }
    // Counts calls so that a test can see the base class reach this override when it falls back to
    // presenting.
    bool Present() override
    {
        ++presents;
        return true;
    }
    // Gives tests a writable reference to the settings, so they can set a size without Create,
    // which refuses an empty window list.
    RenderDeviceSettings& Settings() { return m_settings; }
    uint32_t viewport[4] = {};
    int presents = 0;
};

// Three listeners registered with one device. The order of the members matters: the log is built
// before the listeners that refer to it, and the device is destroyed first, while the listeners
// whose pointers it holds still exist.
class ListenerBroadcastTest : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    Listener a{"A", calls}, b{"B", calls}, c{"C", calls};
    BaseRenderDevice device;

    void SetUp() override
    {
        // The registration order A, B, C is what the expected call lists in the tests are based
        // on.
        ASSERT_TRUE(device.AddListener(&a));
        ASSERT_TRUE(device.AddListener(&b));
        ASSERT_TRUE(device.AddListener(&c));
    }
};

} // namespace

TEST_F(ListenerBroadcastTest, LossRunsBackwardsResetAndEndOfFrameForwards)
{
    TessTest::LogCapture log(true);
    EXPECT_TRUE(device.OnLostDevice());
    EXPECT_TRUE(device.OnResetDevice());
    device.BroadcastEndFrame();
    // A loss is passed on in reverse order of registration, so a listener added later, which may
    // depend on an earlier one, lets go first. Reset then runs in the order of registration.
    EXPECT_EQ(calls, (std::vector<std::string>{"lost C", "lost B", "lost A", "reset A", "reset B", "reset C",
                                               "end A", "end B", "end C"}));
    // Only the loss writes to the log; reset and end of frame leave no record.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 0);
    EXPECT_EQ(log.Records()[0].message, "lost renderdevice");
    EXPECT_EQ(log.Records()[0].file, "Renderer\\BaseRenderDevice");
}

TEST_F(ListenerBroadcastTest, BroadcastStopsAtTheFirstFalse)
{
    // B sits in the middle, so it cuts the broadcast short in both directions: C misses the reset
    // and A misses the loss.
    b.answerReset = false;
    b.answerLost = false;
    EXPECT_FALSE(device.OnResetDevice());
    EXPECT_EQ(calls, (std::vector<std::string>{"reset A", "reset B"}));
    calls.clear();
    EXPECT_FALSE(device.OnLostDevice());
    EXPECT_EQ(calls, (std::vector<std::string>{"lost C", "lost B"}));
    // The end of a frame reaches everyone.
    calls.clear();
    // OnEndFrame returns nothing, so no listener can stop this broadcast.
    device.BroadcastEndFrame();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ListenerBroadcastTest, AddAndRemove)
{
    TessTest::LogCapture log(true);
    EXPECT_FALSE(device.AddListener(nullptr));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].condition, "listener != 0");
    EXPECT_EQ(log.Records()[0].message, "invalid listener ptr");

    // Listed twice: removal takes the first entry only.
    EXPECT_TRUE(device.AddListener(&a));
    EXPECT_TRUE(device.RemoveListener(&a));
    // The list was A, B, C, A. Taking out the first A leaves the later one at the end, so a
    // listener's place in the order can change.
    EXPECT_EQ(device.GetListeners(), (std::vector<RenderDeviceListener*>{&b, &c, &a}));
    EXPECT_TRUE(device.RemoveListener(&a));
    // Both entries are gone by now, and removing an unknown listener just answers false.
    EXPECT_FALSE(device.RemoveListener(&a));
    EXPECT_EQ(device.GetListeners(), (std::vector<RenderDeviceListener*>{&b, &c}));
}

namespace {
// Removes itself from the device when it hears of a loss.
struct LeavingListener : Listener {
    using Listener::Listener;
    bool OnLostDevice() override
    {
        // Goes through the singleton because a listener has no pointer to its device. This works
        // only while the device under test is the current instance.
        BaseRenderDevice::m_instance->RemoveListener(this);
        return Listener::OnLostDevice();
    }
};
} // namespace

TEST_F(ListenerBroadcastTest, AListenerMayLeaveDuringTheBroadcast)
{
    LeavingListener leaving("L", calls);
    // Added last, so it is the first to hear of the loss and leaves while the other three are
    // still waiting. The broadcast must neither skip one of them nor call one twice.
    device.AddListener(&leaving);
    EXPECT_TRUE(device.OnLostDevice());
    EXPECT_EQ(calls, (std::vector<std::string>{"lost L", "lost C", "lost B", "lost A"}));
    EXPECT_EQ(device.GetListeners().size(), 3u);
}

TEST(BaseRenderDeviceTest, SettingsAndFieldDefaults)
{
    RenderDeviceSettings settings;
    EXPECT_TRUE(settings.m_adapterName.empty());
    EXPECT_TRUE(settings.m_outputName.empty());
    EXPECT_EQ(settings.m_width, 640u);
    EXPECT_EQ(settings.m_height, 480u);
    EXPECT_FALSE(settings.m_fullscreen);
    EXPECT_FALSE(settings.m_vsync);
    EXPECT_EQ(settings.m_sampleCount, 0u);
    EXPECT_EQ(settings.m_reserved2, 3u);
    EXPECT_EQ(settings.m_aspectCode, 0u);
    EXPECT_EQ(settings.m_sizeFromWindow, 0u);

    BaseRenderDevice device;
    // Constructing a device is enough to make it the current instance; Create is not needed.
    EXPECT_EQ(BaseRenderDevice::m_instance, &device);
    // The position starts at 9 so that the zeros checked below must have been written by the call.
    uint32_t x = 9, y = 9, w = 0, h = 0;
    device.GetViewportRect(x, y, w, h);
    EXPECT_EQ(x, 0u);
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(device.GetOutputScaleX(), 1.0f);
    EXPECT_EQ(device.GetOutputScaleY(), 1.0f);
    EXPECT_EQ(device.GetOutputFitMode(), 0);
    EXPECT_FALSE(device.IsInFrame());
    EXPECT_EQ(device.GetDeviceType(), 0);
    EXPECT_EQ(device.CreateHMD(0), 3);
    EXPECT_EQ(device.GetDrawContext(), nullptr);
    EXPECT_TRUE(device.GetUsedShaderPermutations().empty());
}

TEST(BaseRenderDeviceTest, SingletonIsClearedEvenWhenAnotherDeviceReplacedIt)
{
    TessTest::LogCapture log(true);
    auto* first = new BaseRenderDevice;
    // The newest device takes over the singleton while the first is still alive.
    auto* second = new BaseRenderDevice;
    EXPECT_EQ(BaseRenderDevice::m_instance, second);
    delete first;
    ASSERT_EQ(log.Count(2), 1u);
    EXPECT_EQ(log.Records()[0].condition, "m_instance == this");
    // The failed check is only reported. The destructor clears the pointer all the same, so the
    // second device, still alive, is no longer reachable through it.
    EXPECT_EQ(BaseRenderDevice::m_instance, nullptr);
    log.Clear();
    delete second;
    // The instance is already null, so the second device fails the same check in its own
    // destructor.
    EXPECT_EQ(log.Count(2), 1u);
}

TEST(BaseRenderDeviceTest, CreateHoldsTheWindowsUntilClose)
{
    TessTest::NoDisplay noDisplay;
    TessTest::LogCapture log(true);
    BaseRenderDevice device;
    RenderDeviceSettings settings;
    // A device needs at least one window. Without one Create fails and logs the failed condition.
    EXPECT_FALSE(device.Create(settings, {}));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].condition, "windows.size()");
    EXPECT_EQ(log.Records()[0].message, "invalid window");

    auto* one = new Window;
    auto* two = new Window;
    ASSERT_TRUE(one->Create(320, 240, "one", 1, nullptr, 0, 0));
    ASSERT_TRUE(two->Create(320, 240, "two", 1, nullptr, 0, 0));
    settings.m_fullscreen = true;
    settings.m_width = 1920;
    ASSERT_TRUE(device.Create(settings, {one, two}));
    EXPECT_EQ(device.GetSettings().m_width, 1920u);
    EXPECT_EQ(device.GetWindows().GetCount(), 2);
    // One reference belongs to the test and one to the device, which keeps the window alive until
    // Close or the next Create.
    EXPECT_EQ(one->GetRefCount(), 2);
    EXPECT_EQ(two->GetRefCount(), 2);
    // The fullscreen setting is passed on to every window in the list, not just the first.
    EXPECT_TRUE(one->IsFullscreen());
    EXPECT_TRUE(two->IsFullscreen());

    // A second Create lets go of the earlier windows.
    settings.m_fullscreen = false;
    ASSERT_TRUE(device.Create(settings, {two}));
    EXPECT_EQ(one->GetRefCount(), 1);
    // Still 2 and not 3: the reference from the first Create was given back when the second took
    // its own.
    EXPECT_EQ(two->GetRefCount(), 2);

    log.Clear();
    device.Close();
    EXPECT_TRUE(log.Contains("BaseRenderDevice.Close"));
    EXPECT_EQ(device.GetWindows().GetCount(), 0);
    EXPECT_EQ(two->GetRefCount(), 1);
    // The device has let go of both windows, so these calls give back the last references, those
    // the test got from new.
    one->Release();
    two->Release();
}

TEST(BaseRenderDeviceTest, PresentFeedsWarnsOnEveryCallAndPresents)
{
    TestDevice device;
    OutputFeedManager feeds;
    TessTest::LogCapture log(true);
    EXPECT_TRUE(device.PresentFeeds(&feeds));
    // The fallback does not use the manager, so null gives the same result as a real one.
    EXPECT_TRUE(device.PresentFeeds(nullptr));
    EXPECT_EQ(device.presents, 2);
    // Two calls give two records; the warning is not limited to the first call.
    ASSERT_EQ(log.Records().size(), 2u);
    for (const auto& record : log.Records()) {
        EXPECT_EQ(record.level, 1);
        EXPECT_EQ(record.message, "No implementation of PresentFeeds() - falling back to Present()");
    }
}

TEST(BaseRenderDeviceTest, ViewportForAspectFitsTheRatioCentred)
{
    // The largest rectangle of the wanted ratio is centred in the output, with fractions cut off
    // at each step. For code 6 the width is 1080 * 9 / 16 = 607.5, cut to 607, and x is (1920 -
    // 607) / 2 = 656.5, cut to 656. For code 8 the width sets the limit: 800 * 8 / 32 = 200 high,
    // with (600 - 200) / 2 = 200 above.
    const struct {
        uint32_t code, width, height;
        uint32_t x, y, w, h;
    } cases[] = {
        {11, 1920, 1080, 420, 0, 1080, 1080}, // bars left and right
        {1, 1920, 1200, 0, 60, 1920, 1080},   // bars above and below
        {0, 1920, 1080, 240, 0, 1440, 1080},  // 16:12
        {12, 1000, 500, 0, 0, 1000, 500},     // the settings' own ratio
        {99, 1920, 1200, 0, 60, 1920, 1080},  // unknown codes are 16:9
        {6, 1920, 1080, 656, 0, 607, 1080},   // 9:16, truncated
        {8, 800, 600, 0, 200, 800, 200},      // 32:8
        {12, 0, 480, 0, 0, 0, 480},           // empty size: no division by zero
        {12, 640, 0, 0, 0, 640, 0},
    };
    for (const auto& c : cases) {
        // A new device for each case, so no viewport is left over from the one before.
        TestDevice device;
        device.Settings().m_aspectCode = c.code;
        device.Settings().m_width = c.width;
        device.Settings().m_height = c.height;
        device.SetViewportForAspect();
        EXPECT_EQ(device.viewport[0], c.x) << "code " << c.code;
        EXPECT_EQ(device.viewport[1], c.y) << "code " << c.code;
        EXPECT_EQ(device.viewport[2], c.w) << "code " << c.code;
        EXPECT_EQ(device.viewport[3], c.h) << "code " << c.code;
    }
}

TEST(BaseRenderDeviceTest, ViewportFromRectClampsNegativesToZero)
{
    TestDevice device;
    // The arguments are left, top, right and bottom edges, while the viewport takes a size: 110 -
    // 10 = 100 wide and 70 - 20 = 50 high.
    device.SetViewportFromRect(10, 20, 110, 70);
    EXPECT_EQ(device.viewport[0], 10u);
    EXPECT_EQ(device.viewport[1], 20u);
    EXPECT_EQ(device.viewport[2], 100u);
    EXPECT_EQ(device.viewport[3], 50u);
    device.SetViewportFromRect(-5, 30, 40, 10);
    EXPECT_EQ(device.viewport[0], 0u);
    EXPECT_EQ(device.viewport[1], 30u);
    // The width is taken from the edges as given, 40 - (-5) = 45, and does not shrink when x is
    // raised to 0.
    EXPECT_EQ(device.viewport[2], 45u);
    // The bottom edge lies above the top one, and 10 - 30 = -20 becomes 0 instead of wrapping
    // round to a huge unsigned height.
    EXPECT_EQ(device.viewport[3], 0u);
}

TEST(BaseRenderDeviceTest, SwapChainBaseDefaults)
{
    // Created with new because it is reference counted and given up through Release, not by
    // leaving a scope.
    auto* swapChain = new BaseSwapChain;
    EXPECT_EQ(swapChain->GetWindow(), nullptr);
    EXPECT_FALSE(swapChain->IsExtraWindow());
    swapChain->SetExtraWindow(true);
    EXPECT_TRUE(swapChain->IsExtraWindow());
    swapChain->Resize(SwapChainRect{0, 0, 10, 10});
    // The base class has no window to show anything in, but still reports success.
    EXPECT_TRUE(swapChain->Present(1));
    // Release returns the number of references left. Zero means that this was the last one, so the
    // pointer must not be used afterwards.
    EXPECT_EQ(swapChain->Release(), 0);
}
