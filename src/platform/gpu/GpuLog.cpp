/*
 * Formats a message once, then hands it to the installed hook or, without one, to the debugger
 * output if its level is shown.
 */
#include "platform/gpu/GpuLog.h"

#include "platform/os/DebugOutput.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace Tessarine::Platform::Gpu {

namespace {
std::atomic<GpuLogHook> g_hook{nullptr};
}

GpuLogHook SetGpuLogHook(GpuLogHook hook)
{
    return g_hook.exchange(hook);
}

void GpuLog(int level, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Loaded once, so a hook removed by another thread meanwhile is not called as null.
    if (GpuLogHook hook = g_hook.load()) {
        hook(level, text);
        return;
    }
    if (!IsDebugOutputShown(level))
        return;
    static const char* const kPrefix[] = {"Gpu: ", "Gpu: WARNING: ", "Gpu: ERROR: "};
    char line[1100];
    // Clamping keeps the index inside kPrefix: level 7 gets the error prefix.
    std::snprintf(line, sizeof(line), "%s%s\n", kPrefix[level < 0 ? 0 : level > 2 ? 2 : level], text);
    OutputDebugString(line);
}

} // namespace Tessarine::Platform::Gpu
