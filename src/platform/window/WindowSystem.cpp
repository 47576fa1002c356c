#include "platform/window/WindowSystem.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/NullWindow.h"
#include "platform/window/SdlEventTranslation.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/WindowEvent.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define TESS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESS_ASAN 1
#endif
#endif
#ifdef TESS_ASAN
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#include <vector>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

namespace Tessarine::Platform {

namespace {

bool g_videoStarted = false;
bool g_cursorVisible = true;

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

// SDL's drivers that draw into memory only.
bool IsHeadlessDriver(const char* name)
{
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

#ifdef TESS_ASAN
// Sanitizer builds only. Leaving SDL's video unloads the GL library and with
// it Mesa's *_dri.so driver before LeakSanitizer's check at exit: blocks the
// driver still holds then show as leaks from an "<unknown module>" (112 bytes
// after a window presented through llvmpipe), which no suppression by the
// driver's name can match. Taking one more reference with RTLD_NODELETE keeps
// every loaded driver mapped until the process ends; its data then still
// reaches those blocks and the check stays clean.
void PinGlDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void PinGlDrivers() {}
#endif

} // namespace

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

bool InitWindowSystem()
{
    if (g_videoStarted || !HasDisplay()) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // When the display named cannot be reached SDL moves on to its headless
    // drivers: windows would then open where nobody sees them, and a dialog
    // would wait for an answer for ever. Only a driver asked for by name
    // may be one of those.
    if (!IsSet("SDL_VIDEODRIVER") && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::string named;
        for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
            if (!IsSet(variable)) continue;
            if (!named.empty()) named += ", ";
            named += std::string(variable) + "=" + std::getenv(variable);
        }
        SDL_SetError("unable to open the display (%s)", named.c_str());
        return false;
    }
    g_videoStarted = true;
    if (!g_cursorVisible) SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void ShutdownWindowSystem()
{
    if (!g_videoStarted || SdlWindow::GetLiveCount() > 0) return;
    PinGlDrivers();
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

void SetCursorVisible(bool visible)
{
    g_cursorVisible = visible;
    if (g_videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool IsCursorVisible() { return g_cursorVisible; }

void PostWindowEvent(const WindowEvent& event) { Posted().push_back(event); }

void PostQuitMessage(int32_t exitCode)
{
    WindowEvent event;
    event.kind = WindowEventKind::Quit;
    event.value = exitCode;
    PostWindowEvent(event);
}

} // namespace Tessarine::Platform
