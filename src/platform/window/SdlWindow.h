#pragma once
// A native window on SDL2, made for OpenGL so that the GPU layer can make
// its context on it and present to it. Without a caption it is borderless;
// the sizing-border style makes it resizable.

#include "platform/window/NativeWindow.h"

struct SDL_Window;

namespace Tessarine::Platform {

class SdlWindow final : public NativeWindow {
public:
    // Null when SDL refuses the window (SDL_GetError tells why). The video
    // system must be running (InitWindowSystem).
    static SdlWindow* Create(const NativeWindowDesc& desc);
    ~SdlWindow() override;

    bool IsNull() const override { return false; }
    void Show() override;
    void SetStyle(uint32_t style) override;
    uint32_t GetStyle() const override { return m_style; }
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GetBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void GetDisplayBounds(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override;
    void Focus() override;
    void* GetSdlWindow() const override { return m_window; }

    // How many SDL windows exist.
    static int GetLiveCount();

private:
    SdlWindow(SDL_Window* window, uint32_t id, uint32_t style);

    SDL_Window* m_window;
    uint32_t m_style;
};

} // namespace Tessarine::Platform
