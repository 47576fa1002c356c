/*
 * Fills the shared table gl by asking the context for each listed name, and reports whether the
 * set is whole.
 */
#include "platform/gpu/gl/GlFunctions.h"

#include "platform/gpu/GpuLog.h"
#include "platform/gpu/gl/GlContext.h"

namespace Tessarine::Platform::Gpu {

GlFunctions gl;

bool GlFunctions::Load(GlContext& context)
{
    // Cleared at the first missing name, which stops further log lines but not the loading: later
    // pointers are still filled.
    bool complete = true;
#define TESS_GL_LOAD(name)                                                              \
    name = reinterpret_cast<decltype(name)>(context.GetProcAddress("gl" #name));         \
    if (!name && complete) {                                                             \
        GpuLog(2, "OpenGL entry point gl" #name " is missing");                          \
        complete = false;                                                                \
    }
    TESS_GL_FUNCTIONS(TESS_GL_LOAD)
#undef TESS_GL_LOAD
    return complete;
}

} // namespace Tessarine::Platform::Gpu
