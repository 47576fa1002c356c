/*
 * Turns one SDL event into one engine event, or reports false so that the caller can go on to the
 * next. TranslateSdlEvent clears the record, then fills in the fields its kind uses; window events
 * go on to TranslateWindowEvent. Small helpers map keys, buttons and modifiers from SDL's
 * numbering to the engine's, with 0 meaning no counterpart. Nothing is kept between calls, but
 * modifiers for mouse events and some window sizes are asked of SDL at translation time.
 */
#include "platform/window/SdlEventTranslation.h"

#include "platform/window/WindowEvent.h"

#include <SDL.h>

namespace Tessarine::Platform {

namespace {

// SDL has separate bits for the left and right keys; each mask covers both, so either side sets
// the one engine bit.
uint32_t Modifiers(Uint16 mod)
{
    uint32_t result = 0;
    if (mod & KMOD_SHIFT) result |= kModifierShift;
    if (mod & KMOD_CTRL) result |= kModifierControl;
    if (mod & KMOD_ALT) result |= kModifierAlt;
    return result;
}

// SDL numbers middle 2 and right 3, while the engine has right 2 and middle 4, so the number
// cannot be passed on as it is. Extra side buttons give 0, which makes the caller drop the event.
uint8_t Button(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return 0;
    }
}

// SDL's state has middle as bit 2 and right as bit 4, the reverse of the engine's. Left and right
// held is 5 in SDL and becomes 3 here.
uint8_t HeldButtons(Uint32 state)
{
    uint8_t result = 0;
    if (state & SDL_BUTTON_LMASK) result |= kMouseLeft;
    if (state & SDL_BUTTON_RMASK) result |= kMouseRight;
    if (state & SDL_BUTTON_MMASK) result |= kMouseMiddle;
    return result;
}

// For window events that carry no size of their own. A window that no longer exists leaves 0, 0.
void CurrentSize(Uint32 windowId, WindowEvent& event)
{
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    event.x = w;
    event.y = h;
}

bool TranslateWindowEvent(const SDL_WindowEvent& sdl, WindowEvent& event)
{
    event.windowId = sdl.windowID;
    switch (sdl.event) {
    // SDL sends this for size changes by the program as well as by the user.
    // SDL_WINDOWEVENT_RESIZED accompanies it for the user's, and falls to the default so that one
    // change is not reported twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        event.kind = WindowEventKind::Size;
        event.sizeType = SizeType::Restored;
        event.x = sdl.data1;
        event.y = sdl.data2;
        return true;
    // x and y keep the 0, 0 of the cleared record.
    case SDL_WINDOWEVENT_MINIMIZED:
        event.kind = WindowEventKind::Size;
        event.sizeType = SizeType::Minimised;
        return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        event.kind = WindowEventKind::Size;
        event.sizeType = sdl.event == SDL_WINDOWEVENT_MAXIMIZED ? SizeType::Maximised : SizeType::Restored;
        CurrentSize(sdl.windowID, event);
        return true;
    case SDL_WINDOWEVENT_HIDDEN:
        event.kind = WindowEventKind::Size;
        event.sizeType = SizeType::Hidden;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        event.kind = WindowEventKind::Activate;
        event.value = sdl.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
        return true;
    // Only reports the request; the SDL window stays until its SdlWindow is deleted.
    case SDL_WINDOWEVENT_CLOSE:
        event.kind = WindowEventKind::Destroy;
        return true;
    default:
        return false;
    }
}

} // namespace

uint32_t SdlKeyToVirtualKey(int32_t key)
{
    // SDL's letter codes are the lower-case characters: SDLK_c lies 2 past SDLK_a and gives 'A' +
    // 2 = 67, 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t(key); // '0'..'9'
    if (key >= SDLK_F1 && key <= SDLK_F12) return VirtualKey::F1 + uint32_t(key - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, so they need their own range: F13
    // gives 112 + 12 = 124 and F24 gives 135.
    if (key >= SDLK_F13 && key <= SDLK_F24) return VirtualKey::F1 + 12 + uint32_t(key - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so 0 is left to the switch and 1 starts at 96 + 1 = 97.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VirtualKey::Numpad0 + 1 + uint32_t(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VirtualKey::Back;
    case SDLK_TAB: return VirtualKey::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VirtualKey::Return;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VirtualKey::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VirtualKey::Control;
    case SDLK_LALT:
    case SDLK_RALT: return VirtualKey::Alt;
    case SDLK_PAUSE: return VirtualKey::Pause;
    case SDLK_CAPSLOCK: return VirtualKey::CapsLock;
    case SDLK_ESCAPE: return VirtualKey::Escape;
    case SDLK_SPACE: return VirtualKey::Space;
    case SDLK_PAGEUP: return VirtualKey::PageUp;
    case SDLK_PAGEDOWN: return VirtualKey::PageDown;
    case SDLK_END: return VirtualKey::End;
    case SDLK_HOME: return VirtualKey::Home;
    case SDLK_LEFT: return VirtualKey::Left;
    case SDLK_UP: return VirtualKey::Up;
    case SDLK_RIGHT: return VirtualKey::Right;
    case SDLK_DOWN: return VirtualKey::Down;
    case SDLK_PRINTSCREEN: return VirtualKey::PrintScreen;
    case SDLK_INSERT: return VirtualKey::Insert;
    case SDLK_DELETE: return VirtualKey::Delete;
    case SDLK_KP_0: return VirtualKey::Numpad0;
    case SDLK_KP_MULTIPLY: return VirtualKey::Multiply;
    case SDLK_KP_PLUS: return VirtualKey::Add;
    case SDLK_KP_MINUS: return VirtualKey::Subtract;
    case SDLK_KP_PERIOD: return VirtualKey::Decimal;
    case SDLK_KP_DIVIDE: return VirtualKey::Divide;
    case SDLK_NUMLOCKCLEAR: return VirtualKey::NumLock;
    case SDLK_SCROLLLOCK: return VirtualKey::ScrollLock;
    case SDLK_SEMICOLON: return VirtualKey::Semicolon;
    case SDLK_EQUALS: return VirtualKey::Plus;
    case SDLK_COMMA: return VirtualKey::Comma;
    case SDLK_MINUS: return VirtualKey::Minus;
    case SDLK_PERIOD: return VirtualKey::Period;
    case SDLK_SLASH: return VirtualKey::Slash;
    case SDLK_BACKQUOTE: return VirtualKey::Grave;
    case SDLK_LEFTBRACKET: return VirtualKey::LeftBracket;
    case SDLK_BACKSLASH: return VirtualKey::Backslash;
    case SDLK_RIGHTBRACKET: return VirtualKey::RightBracket;
    case SDLK_QUOTE: return VirtualKey::Quote;
    default: return 0;
    }
}

// The record is overwritten even when the result is false, and may then be partly filled, so use
// it only on true.
bool TranslateSdlEvent(const SDL_Event& sdl, WindowEvent& event)
{
    // Callers may pass the same record again, so fields the new kind does not set must not keep
    // the last event's values.
    event = WindowEvent{};
    switch (sdl.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.key = SdlKeyToVirtualKey(sdl.key.keysym.sym);
        if (event.key == 0) return false;
        event.kind = sdl.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp;
        event.windowId = sdl.key.windowID;
        event.modifiers = Modifiers(sdl.key.keysym.mod);
        return true;
    case SDL_MOUSEMOTION:
        event.kind = WindowEventKind::MouseMove;
        event.windowId = sdl.motion.windowID;
        event.x = sdl.motion.x;
        event.y = sdl.motion.y;
        event.buttons = HeldButtons(sdl.motion.state);
        // Mouse events carry no modifiers, so this is SDL's key state now, which may differ from
        // the state when a queued event arose.
        event.modifiers = Modifiers(SDL_GetModState());
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.button = Button(sdl.button.button);
        if (event.button == 0) return false;
        event.kind = sdl.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::MouseButtonDown
                                                     : WindowEventKind::MouseButtonUp;
        event.windowId = sdl.button.windowID;
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        event.modifiers = Modifiers(SDL_GetModState());
        return true;
    case SDL_MOUSEWHEEL: {
        if (sdl.wheel.y == 0) return false;
        // A flipped wheel reports its turns with the sign reversed; negating brings them back to
        // positive for away from the user. A flipped -2 becomes 2 notches, a wheel value of 240.
        const int32_t notches = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
        event.kind = WindowEventKind::MouseWheel;
        event.windowId = sdl.wheel.windowID;
        event.wheel = notches * 120;
        event.x = sdl.wheel.mouseX;
        event.y = sdl.wheel.mouseY;
        event.modifiers = Modifiers(SDL_GetModState());
        return true;
    }
    case SDL_WINDOWEVENT:
        return TranslateWindowEvent(sdl.window, event);
    // value and windowId stay 0, so a quit coming from SDL carries exit code 0 and belongs to no
    // window.
    case SDL_QUIT:
        event.kind = WindowEventKind::Quit;
        return true;
    default:
        return false;
    }
}

} // namespace Tessarine::Platform
