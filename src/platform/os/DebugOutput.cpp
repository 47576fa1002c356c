/*
 * Sends text to the installed sink or, with none, to standard error, and keeps the minimum level
 * that writers of leveled lines ask about; OutputDebugString itself does not filter.
 */
#include "platform/os/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Tessarine::Platform {

namespace {
std::atomic<DebugOutputSink> g_sink{nullptr};
std::atomic<int> g_level{0};
}

void OutputDebugString(const char* text)
{
    if (!text) return;
    if (DebugOutputSink sink = g_sink.load()) {
        sink(text);
        return;
    }
    // One write call per line keeps lines from different threads whole.
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(2, text, length);
        if (written <= 0) return;
        // A write may accept only part of the text; the loop carries on with the rest.
        text += written;
        length -= size_t(written);
    }
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    return g_sink.exchange(sink);
}

void SetDebugOutputLevel(int minimumLevel)
{
    g_level.store(minimumLevel, std::memory_order_relaxed);
}

bool IsDebugOutputShown(int level)
{
    return level >= g_level.load(std::memory_order_relaxed);
}

} // namespace Tessarine::Platform
