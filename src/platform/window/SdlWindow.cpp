/*
 * Wraps one SDL window, which it owns from Create until the destructor. The engine's style bits
 * are kept in m_style and passed on to SDL where it has a matching setting, while bounds are read
 * back from SDL each time. Constructor and destructor keep a count of live windows, which
 * ShutdownWindowSystem checks before it stops SDL's video.
 */
#include "platform/window/SdlWindow.h"

#include <SDL.h>

namespace Tessarine::Platform {

namespace {
int g_liveCount = 0;
} // namespace

int SdlWindow::GetLiveCount() { return g_liveCount; }

SdlWindow* SdlWindow::Create(const NativeWindowDesc& desc)
{
    int x = desc.x, y = desc.y;
    if (desc.parent) {
        int32_t px, py, pw, ph;
        desc.parent->GetBounds(px, py, pw, ph);
        x += px;
        y += py;
    }
    // Starts hidden whatever the style says; Show below makes it visible when asked.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!(desc.style & kStyleCaption)) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.style & kStyleSizingBorder) flags |= SDL_WINDOW_RESIZABLE;
    // Width and height are raised to at least 1, so a description left at 0 by 0 still opens a
    // window.
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), x, y, desc.width > 0 ? desc.width : 1,
                                          desc.height > 0 ? desc.height : 1, flags);
    if (!window) return nullptr;
    // Taking SDL's own id lets NativeWindow::FromId find this window from the windowID in SDL's
    // events.
    auto* result = new SdlWindow(window, SDL_GetWindowID(window), desc.style);
    if (desc.style & kStyleVisible) result->Show();
    return result;
}

SdlWindow::SdlWindow(SDL_Window* window, uint32_t id, uint32_t style)
    : NativeWindow(id), m_window(window), m_style(style)
{
    ++g_liveCount;
}

SdlWindow::~SdlWindow()
{
    SDL_DestroyWindow(m_window);
    --g_liveCount;
}

void SdlWindow::Show()
{
    m_style |= kStyleVisible;
    SDL_ShowWindow(m_window);
}

void SdlWindow::SetStyle(uint32_t style)
{
    // All bits are kept for GetStyle, but only caption, sizing border and visible reach SDL here.
    m_style = style;
    SDL_SetWindowBordered(m_window, (style & kStyleCaption) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(m_window, (style & kStyleSizingBorder) ? SDL_TRUE : SDL_FALSE);
    if (style & kStyleVisible)
        SDL_ShowWindow(m_window);
    else
        SDL_HideWindow(m_window);
}

void SdlWindow::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SDL_SetWindowPosition(m_window, x, y);
    SDL_SetWindowSize(m_window, width > 0 ? width : 1, height > 0 ? height : 1);
}

void SdlWindow::GetBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    int px = 0, py = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &px, &py);
    SDL_GetWindowSize(m_window, &w, &h);
    x = px;
    y = py;
    width = w;
    height = h;
}

void SdlWindow::GetDisplayBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    SDL_Rect bounds{0, 0, 0, 0};
    int display = SDL_GetWindowDisplayIndex(m_window);
    // An unknown display falls back to the first one, and if that query fails too the rectangle is
    // empty, so callers can get a width and height of 0.
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
    x = bounds.x;
    y = bounds.y;
    width = bounds.w;
    height = bounds.h;
}

void SdlWindow::Focus()
{
    SDL_RaiseWindow(m_window);
}

} // namespace Tessarine::Platform
