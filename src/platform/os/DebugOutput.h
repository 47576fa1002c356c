#pragma once
// The debugger output of the engine. On Linux it is standard error; tests can
// redirect it to capture what would have been written.

namespace Tessarine::Platform {

using DebugOutputSink = void (*)(const char* text);

// Writes the text as it stands (no line break is added).
void OutputDebugString(const char* text);

// Replaces the sink (null restores standard error). Returns the previous sink.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

} // namespace Tessarine::Platform
