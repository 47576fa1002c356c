#pragma once
// The window system as the engine sees it: starting and stopping it,
// making windows, and the event queue of the main thread.
//
// With a display (DISPLAY or WAYLAND_DISPLAY set) windows are SDL2 windows;
// without one they are null windows and the queue holds only what was
// posted. Everything here runs on the main thread.

#include <cstdint>
#include <string>

namespace Tessarine::Platform {

class NativeWindow;
struct NativeWindowDesc;
struct WindowEvent;

constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;

// True when DISPLAY or WAYLAND_DISPLAY names a display.
bool HasDisplay();

// Starts the window system once per process (later calls return true);
// false when a display is named but SDL's video cannot start on it, or
// could start only on a headless driver nobody asked for (SDL_VIDEODRIVER).
bool InitWindowSystem();
// Stops the window system when no SDL window is left (otherwise it does
// nothing); the next InitWindowSystem starts it again.
void ShutdownWindowSystem();
// SDL's last error, for log records.
std::string GetWindowSystemError();

// An SDL window with a display, a null window without; null when the window
// system refuses it.
NativeWindow* CreateNativeWindow(const NativeWindowDesc& desc);

// Takes the next event: first those posted, then the window system's.
// False when none is waiting.
bool PollWindowEvent(WindowEvent& event);
// Like PollWindowEvent, waiting up to the time (kWaitInfinite: no limit)
// for an event to arrive.
bool WaitWindowEvent(WindowEvent& event, uint32_t milliseconds = kWaitInfinite);
// Hands the event to the sink of the window it is for: the sink's result,
// 0 when no such window exists (quit events are for no window).
int32_t DispatchWindowEvent(const WindowEvent& event);

// Shows or hides the mouse cursor over the program's windows. Remembered
// without a display and applied when the window system starts.
void SetCursorVisible(bool visible);
bool IsCursorVisible();

// Appends an event to the queue.
void PostWindowEvent(const WindowEvent& event);
// Appends a quit event carrying the exit code.
void PostQuitMessage(int32_t exitCode);

} // namespace Tessarine::Platform
