// The engine window over the platform's null window (no display) and, in
// the Xvfb suite, over a real SDL window.
#include "core/system/Window.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"
#include "support/LogCapture.h"
#include "support/NoDisplay.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Tessarine::Core;
using Tessarine::Platform::SizeType;
using Tessarine::Platform::WindowEvent;
using Tessarine::Platform::WindowEventKind;
namespace Platform = Tessarine::Platform;

namespace {

// Keeps the kinds of event in order of arrival. When order is set, listeners sharing that vector
// also add themselves to it, which shows who was called first; null turns this off. The vector is
// not owned and must outlive the events.
struct RecordingListener final : Window::EventListener {
    int32_t OnWindowMessage(Window* window, const WindowEvent& event) override
    {
        seen.push_back(event.kind);
        if (order) order->push_back(this);
        lastWindow = window;
        return 1; // asks to swallow; the window goes on regardless
    }
    std::vector<WindowEventKind> seen;
    std::vector<RecordingListener*>* order = nullptr;
    Window* lastWindow = nullptr;
};

// The window id is left unset. That is enough for a direct WindowProc call, but an event sent
// through DispatchWindowEvent needs its windowId filled in first.
WindowEvent Event(WindowEventKind kind, SizeType sizeType = SizeType::Restored, int32_t value = 0)
{
    WindowEvent event;
    event.kind = kind;
    event.sizeType = sizeType;
    event.value = value;
    return event;
}

// Throws away queued events without dispatching them, so that a Quit left by one test is not found
// by the next.
void DrainQueue()
{
    WindowEvent ignored;
    while (Platform::PollWindowEvent(ignored)) {}
}

// Discards events up to and including the first Quit and leaves later ones queued. When there is
// none, the queue ends up empty and code is not written.
bool QuitPosted(int32_t& code)
{
    WindowEvent event;
    while (Platform::PollWindowEvent(event))
        if (event.kind == WindowEventKind::Quit) {
            code = event.value;
            return true;
        }
    return false;
}

// The NoDisplay member is constructed before SetUp and destroyed after TearDown, so both drains
// run while it is in force.
class NullDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { DrainQueue(); }
    void TearDown() override { DrainQueue(); }
    TessTest::NoDisplay m_noDisplay;
};

// Stands for a sink installed before the window attaches. The reply 9 differs from the 0 and 1
// that the window itself gives in these tests, so a caller can tell who answered, and the context
// counts the calls.
int32_t PreviousSink(void* context, Platform::NativeWindow*, const WindowEvent&)
{
    ++*static_cast<int*>(context);
    return 9;
}

} // namespace

TEST_F(NullDisplayTest, CreateBuildsTheStyleAndShowsTheWindow)
{
    TessTest::LogCapture log(true);
    Window window;
    ASSERT_TRUE(window.Create(640, 480, "Tessarine", Window::kStyleVisible, nullptr, 0, 0));
    EXPECT_TRUE(log.Contains("Creating window, width: 640 height: 480"));
    EXPECT_EQ(log.Records()[0].file, "System\\Window");
    ASSERT_NE(window.GetHandle(), nullptr);
    EXPECT_TRUE(window.GetHandle()->IsNull());
    EXPECT_TRUE(window.IsOwner());
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsActive());
    EXPECT_FALSE(window.IsFullscreen());
    // Create adds the popup style when there is no parent, and the child style when there is one.
    EXPECT_EQ(window.GetWindowStyle(), Window::kStyleVisible | Platform::kStylePopup);
    EXPECT_EQ(window.GetWidth(), 640);

    // Full screen: the frame bits are dropped; a parent makes a child window
    // that holds a reference to it until closed.
    Window child;
    // 0x3F is the 0x1F used for the framed window below plus the bit 0x20. This window reports
    // full screen and keeps just the visible bit of those asked for, while the framed one keeps
    // all of 0x1F.
    ASSERT_TRUE(child.Create(320, 200, "child", 0x3F, &window, 5, 6));
    EXPECT_TRUE(child.IsFullscreen());
    EXPECT_EQ(child.GetWindowStyle(), Window::kStyleVisible | Platform::kStyleChild);
    // One reference is the window's own and one is held by the child; closing the child brings the
    // count back to 1.
    EXPECT_EQ(window.GetRefCount(), 2);
    int32_t x, y, w, h;
    child.GetHandle()->GetBounds(x, y, w, h);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(w, 320);

    Window framed;
    // A null title is accepted.
    ASSERT_TRUE(framed.Create(100, 100, nullptr, 0x1F, nullptr, 0, 0));
    EXPECT_EQ(framed.GetWindowStyle(), 0x1Fu | Platform::kStylePopup);

    log.Clear();
    child.Close();
    EXPECT_TRUE(log.Contains("Closing window"));
    EXPECT_EQ(window.GetRefCount(), 1);
    EXPECT_EQ(child.GetHandle(), nullptr);
    EXPECT_FALSE(child.IsOwner());
    // Close also resets what the getters report, so a closed window does not go on showing its old
    // size or full-screen state.
    EXPECT_EQ(child.GetWidth(), 0);
    EXPECT_FALSE(child.IsFullscreen());
    child.Close(); // closing twice is harmless
}

TEST_F(NullDisplayTest, ListenersHearEveryEventInOrderAndCannotStopTheWindow)
{
    TessTest::LogCapture log(true);
    Window window;
    ASSERT_TRUE(window.Create(64, 64, "t", 1, nullptr, 0, 0));
    std::vector<RecordingListener*> order;
    RecordingListener a, b;
    a.order = b.order = &order;
    EXPECT_TRUE(window.AddEventListener(&a));
    EXPECT_TRUE(window.AddEventListener(&b));
    log.Clear();
    // A second registration of the same listener is refused with one log record and the count
    // stays at 2; otherwise it would hear each event twice.
    EXPECT_FALSE(window.AddEventListener(&a));
    EXPECT_EQ(window.GetEventListenerCount(), 2u);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "listener already registered");
    EXPECT_EQ(log.Records()[0].condition, "false");

    // Minimised, hidden and restored, through the platform's dispatch.
    WindowEvent minimised = Event(WindowEventKind::Size, SizeType::Minimised);
    // Dispatch finds the window by this id. Its answer is 0 although both listeners returned 1, so
    // their return values do not reach the caller.
    minimised.windowId = window.GetHandle()->GetId();
    EXPECT_EQ(Platform::DispatchWindowEvent(minimised), 0);
    EXPECT_FALSE(window.IsVisible());
    // Checked after a single event, so the vector holds one entry per listener, in the order of
    // registration.
    EXPECT_EQ(order, (std::vector<RecordingListener*>{&a, &b}));
    EXPECT_EQ(a.lastWindow, &window);
    // Calling WindowProc directly skips the lookup by id, so these events can go without one.
    window.WindowProc(window.GetHandle(), Event(WindowEventKind::Size, SizeType::Restored));
    EXPECT_TRUE(window.IsVisible());
    window.WindowProc(window.GetHandle(), Event(WindowEventKind::Size, SizeType::Hidden));
    EXPECT_FALSE(window.IsVisible());
    window.WindowProc(window.GetHandle(), Event(WindowEventKind::Size, SizeType::Maximised));
    EXPECT_TRUE(window.IsVisible());
    // For Activate the value carries the state: 0 makes the window inactive and 1 active.
    window.WindowProc(window.GetHandle(), Event(WindowEventKind::Activate, SizeType::Restored, 0));
    EXPECT_FALSE(window.IsActive());
    window.WindowProc(window.GetHandle(), Event(WindowEventKind::Activate, SizeType::Restored, 1));
    EXPECT_TRUE(window.IsActive());
    // One dispatched event and five direct calls make six.
    EXPECT_EQ(a.seen.size(), 6u);
    EXPECT_EQ(b.seen.size(), 6u);

    log.Clear();
    window.RemoveEventListener(&a);
    // Removing a listener that is no longer registered changes nothing and logs one record, the
    // only one since the log was cleared.
    window.RemoveEventListener(&a);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "listener doesn't exist");
    window.WindowProc(window.GetHandle(), Event(WindowEventKind::KeyDown));
    EXPECT_EQ(a.seen.size(), 6u);
    EXPECT_EQ(b.seen.size(), 7u);
    // A window destroyed while it still has listeners reports a leak, so the last one is taken off
    // first.
    window.RemoveEventListener(&b);
}

TEST_F(NullDisplayTest, DestroyingAnOwnedWindowPostsQuit)
{
    Window window;
    ASSERT_TRUE(window.Create(64, 64, "t", 1, nullptr, 0, 0));
    WindowEvent destroy = Event(WindowEventKind::Destroy);
    destroy.windowId = window.GetHandle()->GetId();
    // An owned window answers 1 to Destroy and queues a Quit with the value 0. Starting code at -1
    // shows that the value really came from the event.
    EXPECT_EQ(Platform::DispatchWindowEvent(destroy), 1);
    int32_t code = -1;
    EXPECT_TRUE(QuitPosted(code));
    EXPECT_EQ(code, 0);
}

TEST_F(NullDisplayTest, AttachedWindowsPassEventsOnAndGiveTheSinkBack)
{
    TessTest::LogCapture log(true);
    Window failed;
    EXPECT_FALSE(failed.Attach(nullptr, true));
    // A null handle leaves two records: the failed check at level 2 with its condition, and then a
    // plain message at level 0.
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].condition, "hwnd != 0");
    EXPECT_EQ(log.Records()[0].message, "illegal hwnd ptr");
    EXPECT_EQ(log.Records()[1].level, 0);
    EXPECT_EQ(log.Records()[1].message, "invalid hwnd ptr");

    Platform::NativeWindowDesc desc;
    desc.width = 300;
    desc.height = 200;
    // The native window belongs to this pointer, not to the windows attached to it. It is declared
    // before them and so outlives them.
    std::unique_ptr<Platform::NativeWindow> native(Platform::CreateNativeWindow(desc));
    ASSERT_NE(native, nullptr);
    int previousCalls = 0;
    // The sink has to be in place before Attach, which remembers the function together with its
    // context so that Close can put both back.
    native->SetEventSink(&PreviousSink, &previousCalls);

    log.Clear();
    Window subclassed;
    // The second argument chooses whether the window puts its own sink in place of the current
    // one.
    ASSERT_TRUE(subclassed.Attach(native.get(), true));
    EXPECT_TRUE(log.Contains("Creating window from hwnd, width: 300 height: 200"));
    EXPECT_FALSE(subclassed.IsOwner());
    EXPECT_TRUE(subclassed.IsVisible());
    EXPECT_EQ(subclassed.GetPreviousWindowProc(), &PreviousSink);
    RecordingListener listener;
    subclassed.AddEventListener(&listener);

    WindowEvent destroy = Event(WindowEventKind::Destroy);
    destroy.windowId = native->GetId();
    // The window's own handling answers 0, so the previous sink answers.
    EXPECT_EQ(Platform::DispatchWindowEvent(destroy), 9);
    EXPECT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(previousCalls, 1);
    // May stay uninitialised, since QuitPosted writes it only when it finds a Quit.
    int32_t code;
    EXPECT_FALSE(QuitPosted(code)); // not the owner: no quit

    subclassed.RemoveEventListener(&listener);
    subclassed.Close();
    EXPECT_EQ(native->GetEventSink(), &PreviousSink);
    EXPECT_EQ(native->GetEventSinkContext(), &previousCalls);

    // Without subclassing the window never sees the events.
    Window plain;
    ASSERT_TRUE(plain.Attach(native.get(), false));
    EXPECT_EQ(native->GetEventSink(), &PreviousSink);
    plain.Close();
    EXPECT_EQ(native->GetEventSink(), &PreviousSink);
}

TEST_F(NullDisplayTest, FullscreenRoundTripKeepsStyleAndPlace)
{
    Window window;
    ASSERT_TRUE(window.Create(640, 480, "t", 0x1F, nullptr, 0, 0));
    window.SetFullscreenPosition(100, 50);
    window.SetFullscreen(true);
    EXPECT_TRUE(window.IsFullscreen());
    // Only the native window's style changes in full screen. GetWindowStyle still gives the
    // original bits, and leaving full screen restores the native style from the same value.
    EXPECT_EQ(window.GetHandle()->GetStyle(), Platform::kStylePopup | Platform::kStyleVisible);
    window.SetFullscreen(false);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(window.GetHandle()->GetStyle(), window.GetWindowStyle());
    int32_t x, y, w, h;
    window.GetHandle()->GetBounds(x, y, w, h);
    // The place set for full screen stays after leaving it: the window was created at 0, 0 and is
    // now at 100, 50, with its size unchanged.
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    EXPECT_TRUE(window.ToggleFullscreen());
    EXPECT_TRUE(window.IsFullscreen());

    // The display of a null window is 1920 x 1080.
    window.CentreOnParent();
    window.GetHandle()->GetBounds(x, y, w, h);
    // Centring halves the space left over: (1920 - 640) / 2 = 640 and (1080 - 480) / 2 = 300.
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 300);
}

TEST_F(NullDisplayTest, ToggleOnAnAttachedWindowComplainsAndOnlyFlips)
{
    Platform::NativeWindowDesc desc;
    desc.width = 10;
    desc.height = 10;
    desc.style = Platform::kStyleCaption;
    std::unique_ptr<Platform::NativeWindow> native(Platform::CreateNativeWindow(desc));
    Window window;
    ASSERT_TRUE(window.Attach(native.get(), false));
    // The capture starts after Attach, which logs a record of its own; started earlier, that
    // record would come first and Records()[0] would not be the complaint.
    TessTest::LogCapture log(true);
    EXPECT_TRUE(window.ToggleFullscreen());
    ASSERT_EQ(log.Count(2), 1u);
    EXPECT_EQ(log.Records()[0].condition, "m_isOwner");
    EXPECT_EQ(log.Records()[0].message, "can only toggle fullscreen styles on isOwner windows");
    // The flag flips even though the native style is left alone, so on an attached window
    // IsFullscreen does not describe what the native window looks like.
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(native->GetStyle(), Platform::kStyleCaption); // untouched
}

TEST_F(NullDisplayTest, DestroyedWithListenersReportsTheLeak)
{
    TessTest::LogCapture log(true);
    RecordingListener listener;
    auto* window = new Window;
    window->AddEventListener(&listener);
    // Drops the last reference, which destroys the window, so the pointer must not be used
    // afterwards. The listener is on the stack and outlives it.
    EXPECT_EQ(window->Release(), 0);
    ASSERT_EQ(log.Count(2), 1u);
    // Other records may surround the complaint, so it is picked out by its level.
    for (const auto& record : log.Records())
        if (record.level == 2) {
            EXPECT_EQ(record.condition, "m_eventListeners.size() == 0");
            EXPECT_EQ(record.message, "event listener leak");
        }
}

namespace {

// Runs the window over SDL on a virtual X display. The display starts before a test creates its
// windows, and since those are locals of the test body, they are gone before TearDown stops it.
class CoreSdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen is small, and the tests choose sizes and places that fit on it.
        ASSERT_TRUE(m_xvfb.Start("320x240x24"));
        DrainQueue();
    }
    void TearDown() override
    {
        DrainQueue();
        m_xvfb.Stop();
    }

    // Pushes an SDL window event for the window and pumps the queue.
    static void SendThroughSdl(Window& window, Uint8 change, Sint32 data1 = 0, Sint32 data2 = 0)
    {
        SDL_Event sdl{};
        sdl.type = SDL_WINDOWEVENT;
        sdl.window.windowID = window.GetHandle()->GetId();
        sdl.window.event = change;
        sdl.window.data1 = data1;
        sdl.window.data2 = data2;
        // SDL_PushEvent copies the event and returns 1 when it was queued, 0 when a filter dropped
        // it. A failure here leaves this helper only; the calling test goes on.
        ASSERT_EQ(SDL_PushEvent(&sdl), 1);
        Pump();
    }

    // Runs until the queue is empty, so events posted while others are being dispatched are
    // handled in the same call. Quit is counted and then dispatched like the rest.
    static void Pump()
    {
        WindowEvent event;
        while (Platform::PollWindowEvent(event)) {
            if (event.kind == WindowEventKind::Quit) m_quits++;
            Platform::DispatchWindowEvent(event);
        }
    }

    TessTest::XvfbDisplay m_xvfb;
    // Static because Pump is, and therefore carried over from test to test: reset it before
    // counting.
    static inline int m_quits = 0;
};

} // namespace

TEST_F(CoreSdlWindowTest, SecondWindowKeepsWorkingAfterTheFirstCloses)
{
    Window first, second;
    ASSERT_TRUE(first.Create(64, 48, "first", 1, nullptr, 0, 0));
    // Placed at x = 80, clear of the first window, which is 64 wide.
    ASSERT_TRUE(second.Create(64, 48, "second", 1, nullptr, 80, 0));
    ASSERT_NE(second.GetHandle()->GetSdlWindow(), nullptr);
    RecordingListener listener;
    second.AddEventListener(&listener);
    first.Close();
    // SDL's video subsystem is shared by the windows: closing the first must leave it running for
    // the second, and closing the last one shuts it down.
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));

    SendThroughSdl(second, SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(second.IsVisible());
    SendThroughSdl(second, SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(second.IsVisible());
    // A lower bound, because a real window can receive other events besides the two sent here.
    ASSERT_GE(listener.seen.size(), 2u);

    // The user closing the window ends the program's loop.
    m_quits = 0;
    SendThroughSdl(second, SDL_WINDOWEVENT_CLOSE);
    Pump();
    // One close request gives exactly one Quit, even though the queue was pumped twice.
    EXPECT_EQ(m_quits, 1);
    second.RemoveEventListener(&listener);
    second.Close();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
}

TEST_F(CoreSdlWindowTest, FullscreenStyleIsABorderlessWindowAtTheGivenPlace)
{
    Window window;
    ASSERT_TRUE(window.Create(120, 90, "t", 0x1F, nullptr, 0, 0));
    auto* sdl = static_cast<SDL_Window*>(window.GetHandle()->GetSdlWindow());
    // The frame is checked through SDL's own flags, so the test covers the real window and not
    // just the style the engine has stored.
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    window.SetFullscreenPosition(0, 0);
    window.SetFullscreen(true);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    window.SetFullscreen(false);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    // Handles the events still pending from the style changes before the size is read.
    Pump();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
}
