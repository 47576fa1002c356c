// SDL events become engine window events; the queue, posting and dispatch;
// null windows when there is no display. SDL runs on its dummy video
// driver here, so synthetic events go through SDL's own queue.
#include "platform/window/NativeWindow.h"
#include "platform/window/SdlEventTranslation.h"
#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"
#include "support/NoDisplay.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine::Platform;

namespace {

// Gives each test a live SDL video subsystem and an empty event queue. The environment override is
// a member, so it is in place before SetUp starts SDL and is undone only after TearDown has
// stopped it. The helpers build SDL events and pass them through SDL's queue, so tests see what
// callers of PollWindowEvent would see.
class SdlEventQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Starting SDL may queue events of its own, which would upset the exact counts the tests
        // expect.
        Drain();
    }
    void TearDown() override
    {
        Drain();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Polls until nothing is left, which empties posted events as well as SDL's. Running it before
    // and after each test keeps one test's leftovers out of the next.
    static void Drain()
    {
        WindowEvent ignored;
        while (PollWindowEvent(ignored)) {}
    }

    // Pushes the SDL event and takes what the queue makes of it.
    static std::vector<WindowEvent> Through(const SDL_Event& sdl)
    {
        // SDL_PushEvent takes a pointer to a non-const event, hence the copy. It returns 1 only
        // when the event was queued; 0 means a filter dropped it. An empty result from this helper
        // therefore means that the translation discarded the event.
        SDL_Event copy = sdl;
        EXPECT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
        std::vector<WindowEvent> out;
        WindowEvent event;
        while (PollWindowEvent(event)) out.push_back(event);
        return out;
    }

    static SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event sdl{};
        sdl.type = type;
        // No window with id 7 is created: the number only has to come out unchanged as the engine
        // event's windowId.
        sdl.key.windowID = 7;
        sdl.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        sdl.key.keysym.sym = key;
        sdl.key.keysym.mod = mod;
        return sdl;
    }

    // What data1 and data2 mean depends on the change: width and height for a size change,
    // position for a move.
    static SDL_Event WindowChange(Uint8 change, Sint32 data1 = 0, Sint32 data2 = 0)
    {
        SDL_Event sdl{};
        sdl.type = SDL_WINDOWEVENT;
        sdl.window.windowID = 7;
        sdl.window.event = change;
        sdl.window.data1 = data1;
        sdl.window.data2 = data2;
        return sdl;
    }

    // For the test's span only: the window tests after it need a real driver.
    TessTest::ScopedEnv m_dummyVideo{"SDL_VIDEODRIVER", "dummy"};
};

} // namespace

TEST_F(SdlEventQueueTest, KeysBecomeVirtualKeyCodes)
{
    // SDL's letter keycodes are lower-case ASCII, so SDLK_a (97) has to become 'A' (65). Several
    // keys share one code: both Enter keys give 13, and left or right Shift, Control and Alt are
    // not told apart. F13 and keypad 0 are worth their rows because SDL does not number them in
    // line: F13 does not directly follow F12, and keypad 0 comes after keypad 9, so a plain offset
    // from keypad 1 would give 106, not 96.
    const struct {
        SDL_Keycode sdl;
        uint32_t vk;
    } cases[] = {
        {SDLK_a, 'A'}, {SDLK_q, 81}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'},
        {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_SPACE, 32}, {SDLK_TAB, 9},
        {SDLK_BACKSPACE, 8}, {SDLK_F1, 112}, {SDLK_F4, 115}, {SDLK_F12, 123}, {SDLK_F13, 124},
        {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40}, {SDLK_PAGEUP, 33},
        {SDLK_HOME, 36}, {SDLK_DELETE, 46}, {SDLK_LSHIFT, 16}, {SDLK_RCTRL, 17}, {SDLK_LALT, 18},
        {SDLK_KP_0, 96}, {SDLK_KP_1, 97}, {SDLK_KP_9, 105}, {SDLK_KP_PLUS, 107}, {SDLK_MINUS, 189},
        {SDLK_PERIOD, 190}, {SDLK_SLASH, 191}, {SDLK_LEFTBRACKET, 219}, {SDLK_QUOTE, 222},
    };
    for (const auto& c : cases) {
        auto events = Through(Key(SDL_KEYDOWN, c.sdl));
        ASSERT_EQ(events.size(), 1u) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(events[0].kind, WindowEventKind::KeyDown);
        EXPECT_EQ(events[0].key, c.vk) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(events[0].windowId, 7u);
    }
    auto up = Through(Key(SDL_KEYUP, SDLK_ESCAPE));
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].kind, WindowEventKind::KeyUp);
    EXPECT_EQ(up[0].key, 27u);

    // Keys without a code of their own are not reported.
    EXPECT_TRUE(Through(Key(SDL_KEYDOWN, SDLK_APPLICATION)).empty());
    // Asked directly, the translation answers 0 for a key it has no code for.
    EXPECT_EQ(SdlKeyToVirtualKey(SDLK_AUDIOPLAY), 0u);
}

TEST_F(SdlEventQueueTest, KeysCarryTheModifiersHeld)
{
    // Left and right variants fold into one flag, and flags combine: right Alt with left Shift
    // gives Alt | Shift.
    auto ctrlQ = Through(Key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL));
    ASSERT_EQ(ctrlQ.size(), 1u);
    EXPECT_EQ(ctrlQ[0].modifiers, kModifierControl);
    auto altEnter = Through(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT | KMOD_LSHIFT));
    ASSERT_EQ(altEnter.size(), 1u);
    EXPECT_EQ(altEnter[0].modifiers, kModifierAlt | kModifierShift);
}

TEST_F(SdlEventQueueTest, MouseMovesButtonsAndWheel)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = 7;
    motion.motion.x = 12;
    motion.motion.y = -3;
    // For a motion event SDL reports the held buttons as a mask, which comes out in the buttons
    // field. Press and release events name one button by index, and that comes out in the separate
    // button field. The negative y checks that the sign is kept.
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    auto moved = Through(motion);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].kind, WindowEventKind::MouseMove);
    EXPECT_EQ(moved[0].x, 12);
    EXPECT_EQ(moved[0].y, -3);
    EXPECT_EQ(moved[0].buttons, kMouseLeft | kMouseRight);

    const struct {
        Uint32 type;
        Uint8 button;
        WindowEventKind kind;
        uint8_t engine;
    } buttons[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WindowEventKind::MouseButtonDown, kMouseLeft},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WindowEventKind::MouseButtonUp, kMouseLeft},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WindowEventKind::MouseButtonDown, kMouseRight},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WindowEventKind::MouseButtonUp, kMouseRight},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, WindowEventKind::MouseButtonDown, kMouseMiddle},
    };
    for (const auto& b : buttons) {
        SDL_Event sdl{};
        sdl.type = b.type;
        sdl.button.windowID = 7;
        sdl.button.button = b.button;
        sdl.button.x = 100;
        sdl.button.y = 50;
        auto events = Through(sdl);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, b.kind);
        EXPECT_EQ(events[0].button, b.engine);
        EXPECT_EQ(events[0].x, 100);
        EXPECT_EQ(events[0].y, 50);
    }
    // The extra side buttons have no engine counterpart, so the press yields no event at all, not
    // one with an empty button.
    SDL_Event extra{};
    extra.type = SDL_MOUSEBUTTONDOWN;
    extra.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(Through(extra).empty());

    // One notch counts as 120, so 3 notches give 360. A flipped direction reverses the sign: 2
    // notches become -240.
    const struct {
        Sint32 y;
        Uint32 direction;
        int32_t wheel;
    } wheels[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, 120},
        {-1, SDL_MOUSEWHEEL_NORMAL, -120},
        {3, SDL_MOUSEWHEEL_NORMAL, 360},
        {2, SDL_MOUSEWHEEL_FLIPPED, -240},
    };
    for (const auto& w : wheels) {
        SDL_Event sdl{};
        sdl.type = SDL_MOUSEWHEEL;
        sdl.wheel.windowID = 7;
        sdl.wheel.y = w.y;
        sdl.wheel.direction = w.direction;
        sdl.wheel.mouseX = 5;
        sdl.wheel.mouseY = 6;
        auto events = Through(sdl);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, WindowEventKind::MouseWheel);
        EXPECT_EQ(events[0].wheel, w.wheel);
        EXPECT_EQ(events[0].x, 5);
        EXPECT_EQ(events[0].y, 6);
    }
    // Only x is set, so there is no vertical movement to report and the event is dropped.
    SDL_Event sideways{};
    sideways.type = SDL_MOUSEWHEEL;
    sideways.wheel.x = 1;
    EXPECT_TRUE(Through(sideways).empty());
}

TEST_F(SdlEventQueueTest, WindowChangesBecomeSizeActivateAndDestroy)
{
    // A size change carries the new width and height in x and y. The state changes in the table
    // below are sent with no dimensions, and only their size type is checked.
    auto resized = Through(WindowChange(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].kind, WindowEventKind::Size);
    EXPECT_EQ(resized[0].sizeType, SizeType::Restored);
    EXPECT_EQ(resized[0].x, 800);
    EXPECT_EQ(resized[0].y, 600);

    // Shown and restored both report Restored. The size type has meaning only for Size rows; the
    // others expect it to read Restored. For Activate, value tells focus gained (1) from focus
    // lost (0).
    const struct {
        Uint8 change;
        WindowEventKind kind;
        SizeType sizeType;
        int32_t value;
    } cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, WindowEventKind::Size, SizeType::Minimised, 0},
        {SDL_WINDOWEVENT_MAXIMIZED, WindowEventKind::Size, SizeType::Maximised, 0},
        {SDL_WINDOWEVENT_RESTORED, WindowEventKind::Size, SizeType::Restored, 0},
        {SDL_WINDOWEVENT_HIDDEN, WindowEventKind::Size, SizeType::Hidden, 0},
        {SDL_WINDOWEVENT_SHOWN, WindowEventKind::Size, SizeType::Restored, 0},
        {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEventKind::Activate, SizeType::Restored, 1},
        {SDL_WINDOWEVENT_FOCUS_LOST, WindowEventKind::Activate, SizeType::Restored, 0},
        {SDL_WINDOWEVENT_CLOSE, WindowEventKind::Destroy, SizeType::Restored, 0},
    };
    for (const auto& c : cases) {
        auto events = Through(WindowChange(c.change));
        ASSERT_EQ(events.size(), 1u) << int(c.change);
        EXPECT_EQ(events[0].kind, c.kind) << int(c.change);
        EXPECT_EQ(events[0].sizeType, c.sizeType) << int(c.change);
        EXPECT_EQ(events[0].value, c.value) << int(c.change);
        EXPECT_EQ(events[0].windowId, 7u);
    }
    // Moves have no engine event, so the new position is not reported through the queue.
    EXPECT_TRUE(Through(WindowChange(SDL_WINDOWEVENT_MOVED, 3, 4)).empty());

    // A quit that comes from SDL carries no exit code, so value is 0, unlike one posted with
    // PostQuitMessage.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto quits = Through(quit);
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_EQ(quits[0].kind, WindowEventKind::Quit);
    EXPECT_EQ(quits[0].value, 0);
}

TEST_F(SdlEventQueueTest, PostedEventsComeFirstAndQuitCarriesItsCode)
{
    // The key goes in first and the quit second, yet the quit must be polled first: posted events
    // are handed out ahead of those waiting in SDL's queue.
    SDL_Event key = Key(SDL_KEYDOWN, SDLK_a);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    PostQuitMessage(3);
    WindowEvent event;
    ASSERT_TRUE(PollWindowEvent(event));
    EXPECT_EQ(event.kind, WindowEventKind::Quit);
    EXPECT_EQ(event.value, 3);
    // A quit belongs to no window, so its id is 0.
    EXPECT_EQ(event.windowId, 0u);
    ASSERT_TRUE(PollWindowEvent(event));
    EXPECT_EQ(event.kind, WindowEventKind::KeyDown);
    EXPECT_FALSE(PollWindowEvent(event));

    // With both queues empty the wait has to last its full 30 ms before it reports false;
    // returning early would turn a waiting loop into a busy one. The steady clock keeps clock
    // adjustments out of the measurement.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitWindowEvent(event, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // Posted before the endless wait, so the wait finds the event at once. If posted events were
    // overlooked there, the test would hang.
    PostQuitMessage(0);
    EXPECT_TRUE(WaitWindowEvent(event, kWaitInfinite));
    EXPECT_EQ(event.kind, WindowEventKind::Quit);
}

namespace {

struct SinkLog {
    std::vector<WindowEventKind> kinds;
    NativeWindow* window = nullptr;
};

// The context pointer given to SetEventSink comes back here as the log. The return value 5 is what
// DispatchWindowEvent must pass on, and it differs from the 0 that stands for an event nobody
// received.
int32_t RecordingSink(void* context, NativeWindow* window, const WindowEvent& event)
{
    auto* log = static_cast<SinkLog*>(context);
    log->kinds.push_back(event.kind);
    log->window = window;
    return 5;
}

} // namespace

TEST(HeadlessSurfaceTest, WithoutADisplayWindowsAreNullWindowsThatTakePostedEvents)
{
    // Has to come before the window system starts and stay until the end of the test, so that
    // everything below runs without a display.
    TessTest::NoDisplay noDisplay;
    EXPECT_FALSE(HasDisplay());
    ASSERT_TRUE(InitWindowSystem());

    NativeWindowDesc desc;
    desc.title = "Tessarine";
    desc.x = 10;
    desc.y = 20;
    desc.width = 640;
    desc.height = 480;
    desc.style = kStyleVisible | kStylePopup;
    std::unique_ptr<NativeWindow> window(CreateNativeWindow(desc));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsNull());
    EXPECT_EQ(window->GetSdlWindow(), nullptr);
    // A null window still has an id and can be looked up by it, which dispatch relies on to find a
    // window from an event.
    EXPECT_EQ(NativeWindow::FromId(window->GetId()), window.get());

    int32_t x, y, w, h;
    window->GetBounds(x, y, w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    window->SetBounds(1, 2, 3, 4);
    window->GetBounds(x, y, w, h);
    // Reading back 1, 2, 3 and 4 gives 10, a short check that the new bounds replaced the old
    // ones.
    EXPECT_EQ(x + y + w + h, 10);
    // With no display to measure, a fixed 1920 by 1080 is reported.
    window->GetDisplayBounds(x, y, w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);

    // A child is placed relative to its parent.
    NativeWindowDesc childDesc = desc;
    // The parent now stands at (1, 2) after SetBounds, and the copied description asks for (10,
    // 20), so the child ends up at (11, 22).
    childDesc.parent = window.get();
    std::unique_ptr<NativeWindow> child(CreateNativeWindow(childDesc));
    ASSERT_NE(child, nullptr);
    EXPECT_NE(child->GetId(), window->GetId());
    child->GetBounds(x, y, w, h);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);

    SinkLog log;
    WindowEvent event;
    event.kind = WindowEventKind::Size;
    event.windowId = window->GetId();
    EXPECT_EQ(DispatchWindowEvent(event), 0); // no sink yet
    window->SetEventSink(&RecordingSink, &log);
    // Posting only queues the event. The sink runs when the caller polls the event and dispatches
    // it, and it runs inside that dispatch call.
    PostWindowEvent(event);
    WindowEvent taken;
    ASSERT_TRUE(PollWindowEvent(taken));
    EXPECT_EQ(DispatchWindowEvent(taken), 5);
    ASSERT_EQ(log.kinds.size(), 1u);
    EXPECT_EQ(log.kinds[0], WindowEventKind::Size);
    EXPECT_EQ(log.window, window.get());

    // Events for windows that are gone, or for none, reach nobody.
    event.windowId = child->GetId();
    // The id is read before the child is destroyed. Dispatch takes an id and not a pointer, so an
    // event that outlives its window finds no target and gives 0.
    child.reset();
    EXPECT_EQ(DispatchWindowEvent(event), 0);
    event.windowId = 0;
    EXPECT_EQ(DispatchWindowEvent(event), 0);
    // Still the single entry from the dispatch above: neither undeliverable event reached the
    // remaining window's sink.
    EXPECT_EQ(log.kinds.size(), 1u);
    // The parent window is still alive here and is destroyed when the scope ends, so a null
    // window's destruction has to work after the shutdown.
    ShutdownWindowSystem();
}
