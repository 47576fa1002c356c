#pragma once
// Failures of the GPU layer are returned as result codes; each is also
// written as one log line here. The platform layer sits below the engine's
// log, so the engine installs a hook that forwards these lines into it; the
// default writes them to the debugger output.

namespace Tessarine::Platform::Gpu {

// level: 0 information, 1 warning, 2 error.
using GpuLogHook = void (*)(int level, const char* message);

// Installs the hook (null restores the default). Returns the previous one.
GpuLogHook SetGpuLogHook(GpuLogHook hook);

// printf-style; the message carries no line break.
void GpuLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Tessarine::Platform::Gpu
