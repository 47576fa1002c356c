// EGL surfaceless context: OpenGL 4.5 core with no display, for tests, CI and
// machines without a screen.
#include "platform/gpu/gl/DriverWorkarounds.h"
#include "platform/gpu/gl/GlContext.h"

#include "platform/gpu/GpuLog.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace Tessarine::Platform::Gpu {

namespace {

// Both the first context and the shared ones are made here. When both attempts fail it returns
// EGL_NO_CONTEXT and logs nothing, so the caller can still read the last attempt's error from
// eglGetError.
EGLContext EglCoreContext(EGLDisplay display, EGLContext share)
{
    const EGLint robust[] = {
        EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET,
        EGL_NONE};
    const EGLint plain[] = {
        EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, robust);
    // EGL refuses to share between contexts whose reset strategies differ, so if the first context
    // had to be made plain, the robust attempt for a shared one fails too and this retry makes one
    // that matches.
    if (context == EGL_NO_CONTEXT && DriverWorkarounds::kRetryContextWithoutRobustness)
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, plain);
    return context;
}

// Owns its EGLContext but only borrows the display, which every context made from it goes on
// using.
class EglContext final : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context, bool shared = false)
        : m_display(display), m_context(context), m_shared(shared)
    {
    }
    ~EglContext() override
    {
        // A shared context was released by its own thread: releasing here
        // would take the calling thread's context away.
        if (!m_shared) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // EGL puts off destroying a context that is still current on some thread, so the release
        // has to come first.
        eglDestroyContext(m_display, m_context);
        // The display stays initialised: EGL displays are shared per process
        // and terminating it would pull it from under other contexts.
    }
    bool MakeCurrent() override
    {
        // With no surface bound there is no default framebuffer: drawing has to go to framebuffer
        // objects.
        return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
    }
    void* GetProcAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
    bool IsWindowed() const override { return false; }
    GlContext* CreateShared() override
    {
        // eglCreateContext makes a context of the API bound on the calling thread, so this must
        // run on a thread where OpenGL was bound, such as the one that ran CreateSurfaceless.
        EGLContext context = EglCoreContext(m_display, m_context);
        if (context == EGL_NO_CONTEXT) {
            GpuLog(1, "EGL could not create a second OpenGL context sharing the device's objects (error 0x%x)",
                   eglGetError());
            return nullptr;
        }
        return new EglContext(m_display, context, true);
    }
    void ReleaseCurrent() override { eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

private:
    EGLDisplay m_display;
    EGLContext m_context;
    bool m_shared;
};

} // namespace

GlContext* GlContext::CreateSurfaceless()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        GpuLog(2, "EGL has no eglGetPlatformDisplayEXT: no headless OpenGL context");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        GpuLog(2, "EGL surfaceless platform unavailable (error 0x%x)", eglGetError());
        return nullptr;
    }
    // Must come before the context is created: a thread's bound API starts out as OpenGL ES, for
    // which the core profile attributes mean nothing.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        GpuLog(2, "EGL cannot bind the OpenGL API");
        return nullptr;
    }
    EGLContext context = EglCoreContext(display, EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT) {
        GpuLog(2, "EGL could not create an OpenGL 4.5 core context (error 0x%x)", eglGetError());
        return nullptr;
    }
    auto* result = new EglContext(display, context);
    // The caller gets the context already current on this thread. On failure the log line comes
    // before the delete, because the destructor's own EGL calls would replace the error code.
    if (!result->MakeCurrent()) {
        GpuLog(2, "EGL could not make the OpenGL context current (error 0x%x)", eglGetError());
        delete result;
        return nullptr;
    }
    return result;
}

} // namespace Tessarine::Platform::Gpu
