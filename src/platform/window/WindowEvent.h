#pragma once
// The engine's window event: what the platform's window system reports to
// the engine, one record per event, whatever the system underneath (SDL2, or
// events posted to a null window when there is no display).
//
//   kind             fields that carry data
//   ---------------  ---------------------------------------------------------
//   KeyDown, KeyUp   key (a Windows virtual-key code, see VirtualKey below;
//                    letters upper-case, Escape 27), modifiers
//   MouseMove        x, y (client pixels), buttons (held), modifiers
//   MouseButtonDown, x, y, button (the one that changed), modifiers
//   MouseButtonUp
//   MouseWheel       x, y, wheel (+120 per notch away from the user,
//                    -120 towards), modifiers
//   Size             sizeType; x, y = the new client width and height
//                    (0, 0 when minimised)
//   Activate         value: 1 the window gained the input focus, 0 lost it
//   Destroy          the window is being closed (the user asked to close it)
//   Quit             value: the exit code of PostQuitMessage; windowId 0
//
// Events come from PollWindowEvent or WaitWindowEvent (WindowSystem.h) and
// reach the window's listeners through DispatchWindowEvent.

#include <cstdint>

namespace Tessarine::Platform {

enum class WindowEventKind : uint8_t {
    None = 0,
    KeyDown,
    KeyUp,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    Size,
    Activate,
    Destroy,
    Quit,
};

// Numbered as the engine's window code has always numbered them.
enum class SizeType : uint8_t {
    Restored = 0,  // resized or restored, neither minimised nor maximised
    Minimised = 1,
    Maximised = 2,
    Hidden = 4,    // hidden without being minimised
};

// Mouse buttons (button, and bits of buttons).
constexpr uint8_t kMouseLeft = 1;
constexpr uint8_t kMouseRight = 2;
constexpr uint8_t kMouseMiddle = 4;

// Modifier keys held (bits of modifiers).
constexpr uint32_t kModifierShift = 1;
constexpr uint32_t kModifierControl = 2;
constexpr uint32_t kModifierAlt = 4;

// Windows virtual-key codes of the keys the engine reports. Letters are
// 'A'..'Z' (65-90) and digits '0'..'9' (48-57).
namespace VirtualKey {
constexpr uint32_t Back = 8;
constexpr uint32_t Tab = 9;
constexpr uint32_t Return = 13;
constexpr uint32_t Shift = 16;
constexpr uint32_t Control = 17;
constexpr uint32_t Alt = 18;
constexpr uint32_t Pause = 19;
constexpr uint32_t CapsLock = 20;
constexpr uint32_t Escape = 27;
constexpr uint32_t Space = 32;
constexpr uint32_t PageUp = 33;
constexpr uint32_t PageDown = 34;
constexpr uint32_t End = 35;
constexpr uint32_t Home = 36;
constexpr uint32_t Left = 37;
constexpr uint32_t Up = 38;
constexpr uint32_t Right = 39;
constexpr uint32_t Down = 40;
constexpr uint32_t PrintScreen = 44;
constexpr uint32_t Insert = 45;
constexpr uint32_t Delete = 46;
constexpr uint32_t Numpad0 = 96; // Numpad0..Numpad9 are 96-105
constexpr uint32_t Multiply = 106;
constexpr uint32_t Add = 107;
constexpr uint32_t Subtract = 109;
constexpr uint32_t Decimal = 110;
constexpr uint32_t Divide = 111;
constexpr uint32_t F1 = 112; // F1..F24 are 112-135
constexpr uint32_t NumLock = 144;
constexpr uint32_t ScrollLock = 145;
constexpr uint32_t Semicolon = 186; // ';'
constexpr uint32_t Plus = 187;      // '='
constexpr uint32_t Comma = 188;
constexpr uint32_t Minus = 189;
constexpr uint32_t Period = 190;
constexpr uint32_t Slash = 191;     // '/'
constexpr uint32_t Grave = 192;     // '`'
constexpr uint32_t LeftBracket = 219;
constexpr uint32_t Backslash = 220;
constexpr uint32_t RightBracket = 221;
constexpr uint32_t Quote = 222;
} // namespace VirtualKey

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::None;
    SizeType sizeType = SizeType::Restored;
    uint8_t button = 0;
    uint8_t buttons = 0;
    uint32_t windowId = 0; // NativeWindow::GetId of the window it is for
    uint32_t key = 0;
    uint32_t modifiers = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheel = 0;
    int32_t value = 0;
};

} // namespace Tessarine::Platform
