#pragma once
// The debugger output of the engine. On Linux it is standard error; tests can
// redirect it to capture what would have been written.

namespace Tessarine::Platform {

using DebugOutputSink = void (*)(const char* text);

// Writes the text as it stands (no line break is added).
void OutputDebugString(const char* text);

// Replaces the sink (null restores standard error). Returns the previous sink.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// The lowest level of line the writers show (the log's levels: 0
// information, 1 warning, 2 error). 0, the default, shows every line; a
// program that keeps its terminal for warnings and errors sets 1. Writers
// of leveled lines ask IsDebugOutputShown before writing.
void SetDebugOutputLevel(int minimumLevel);
bool IsDebugOutputShown(int level);

} // namespace Tessarine::Platform
