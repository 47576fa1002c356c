#pragma once
// Internal: one OpenGL 4.5 core context, made either on EGL's surfaceless
// platform (no display needed) or on an SDL2 window.

#include <string>

namespace Tessarine::Platform::Gpu {

class GlContext {
public:
    virtual ~GlContext() = default;

    // Makes the context current with no window (EGL) or on its first window.
    virtual bool MakeCurrent() = 0;
    virtual void* GetProcAddress(const char* name) = 0;
    virtual bool IsWindowed() const = 0;

    // Window contexts: make current on another SDL window of the same pixel
    // format, swap it, set the swap interval. Headless contexts refuse.
    virtual bool MakeCurrentOnWindow(void* window) { (void)window; return false; }
    virtual bool SwapWindow(void* window, int interval) { (void)window; (void)interval; return false; }

    // A context sharing this one's buffers, textures, samplers, programs and
    // syncs, current nowhere yet: for one other thread, which makes it
    // current, and releases it (ReleaseCurrent) before it is deleted. Null
    // when the platform cannot make one (window contexts do not).
    virtual GlContext* CreateShared() { return nullptr; }
    // Leaves no context current on the calling thread.
    virtual void ReleaseCurrent() {}

    // Null with a log line when no context can be made.
    static GlContext* CreateSurfaceless();
    static GlContext* CreateForWindow(void* sdlWindow);
};

// The renderer name of the last device made in this process (empty before).
std::string& RendererNameCache();

// Whether this process can make a device: true once any device has been
// made (it set the renderer name above); before that, one headless device is
// made and dropped to find out. The context current before the call is
// current after it.
bool DeviceProbeSucceeded();

} // namespace Tessarine::Platform::Gpu
