#include "platform/window/WindowSystem.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/NullWindow.h"
#include "platform/window/SdlEventTranslation.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/WindowEvent.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>

namespace Tessarine::Platform {

namespace {

bool g_videoStarted = false;

std::deque<WindowEvent>& Posted()
{
    static std::deque<WindowEvent> queue;
    return queue;
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

bool InitWindowSystem()
{
    if (g_videoStarted || !HasDisplay()) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    g_videoStarted = true;
    return true;
}

void ShutdownWindowSystem()
{
    if (!g_videoStarted || SdlWindow::GetLiveCount() > 0) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoStarted = false;
}

std::string GetWindowSystemError() { return SDL_GetError(); }

NativeWindow* CreateNativeWindow(const NativeWindowDesc& desc)
{
    if (!HasDisplay()) return new NullWindow(desc);
    if (!g_videoStarted) return nullptr;
    return SdlWindow::Create(desc);
}

bool PollWindowEvent(WindowEvent& event)
{
    auto& posted = Posted();
    if (!posted.empty()) {
        event = posted.front();
        posted.pop_front();
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl))
        if (TranslateSdlEvent(sdl, event)) return true;
    return false;
}

bool WaitWindowEvent(WindowEvent& event, uint32_t milliseconds)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (PollWindowEvent(event)) return true;
        uint32_t slice = 10;
        if (milliseconds != kWaitInfinite) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
            if (waited >= milliseconds) return false;
            if (milliseconds - waited < slice) slice = uint32_t(milliseconds - waited);
        }
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_WaitEventTimeout(nullptr, int(slice));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }
}

int32_t DispatchWindowEvent(const WindowEvent& event)
{
    NativeWindow* window = NativeWindow::FromId(event.windowId);
    return window ? window->Dispatch(event) : 0;
}

void PostWindowEvent(const WindowEvent& event) { Posted().push_back(event); }

void PostQuitMessage(int32_t exitCode)
{
    WindowEvent event;
    event.kind = WindowEventKind::Quit;
    event.value = exitCode;
    PostWindowEvent(event);
}

} // namespace Tessarine::Platform
