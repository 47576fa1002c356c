// OpenGL 4.5 core context of an SDL2 window. Further windows of the same
// device share it: the context is made current on whichever window presents.
#include "platform/gpu/gl/DriverWorkarounds.h"
#include "platform/gpu/gl/GlContext.h"

#include "platform/gpu/GpuLog.h"

#include <SDL.h>

namespace Tessarine::Platform::Gpu {

namespace {

// Keeps plain pointers to the window and the context and deletes only the context, so the window
// must still exist whenever MakeCurrent is called.
class SdlContext final : public GlContext {
public:
    SdlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    ~SdlContext() override
    {
        // The context is taken off the thread before it is deleted, so it is not deleted while
        // current here.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
    bool IsWindowed() const override { return true; }
    bool MakeCurrentOnWindow(void* window) override
    {
        // m_window stays as it was, so a later MakeCurrent goes back to the first window.
        return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), m_context) == 0;
    }
    bool SwapWindow(void* window, int interval) override
    {
        // SDL sets the interval on the current context, so one must be current here. The value is
        // remembered even when refused: a steady interval is then asked for and logged once, not
        // at each swap.
        if (interval != m_interval) {
            if (SDL_GL_SetSwapInterval(interval) != 0 && interval != 0)
                GpuLog(1, "swap interval %d refused: %s", interval, SDL_GetError());
            m_interval = interval;
        }
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
        return true;
    }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    // None of the intervals SDL defines (-1, 0 and 1), so the first SwapWindow sets its own.
    int m_interval = -2;
};

} // namespace

GlContext* GlContext::CreateForWindow(void* sdlWindow)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        GpuLog(2, "the window was not made for OpenGL (SDL_WINDOW_OPENGL)");
        return nullptr;
    }
    // SDL reads these attributes as it creates a context, so they must be set before the call, and
    // they stay set for contexts made later.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context && DriverWorkarounds::kRetryContextWithoutRobustness) {
        // The second try gives up robust access and reset notification only; the version and the
        // core profile asked for above still hold.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        context = SDL_GL_CreateContext(window);
    }
    if (!context) {
        GpuLog(2, "SDL could not create an OpenGL 4.5 core context: %s", SDL_GetError());
        return nullptr;
    }
    auto* result = new SdlContext(window, context);
    // The error is logged before the delete, as the destructor makes SDL calls that could replace
    // the error text.
    if (!result->MakeCurrent()) {
        GpuLog(2, "SDL could not make the OpenGL context current: %s", SDL_GetError());
        delete result;
        return nullptr;
    }
    return result;
}

} // namespace Tessarine::Platform::Gpu
