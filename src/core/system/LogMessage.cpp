#include "core/system/LogMessage.h"

#include "core/system/LogCallbackOrder.h"
#include "platform/os/DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace Tessarine::Core {

namespace {

constexpr unsigned kMaxCallbacks = 256;

struct CallbackTable {
    unsigned count;
    LogCallback entries[kMaxCallbacks];
};

// Any thread may log while another changes the table, so the table is read
// and changed only under g_logCallbacksLock. A record copies the table and
// calls the copy with the lock released: a callback may log, or change the
// table, without deadlocking, and a slow callback holds up no other thread.
// The price is that a record emitted just before an unregistration on
// another thread may still reach the callback after the unregistration
// returned, so a callback must stay callable (the engine's are plain
// functions guarding their own state).
// Both are constant-initialised and need no destruction, so records logged
// during static construction or destruction still find them.
std::mutex g_logCallbacksLock;
CallbackTable g_logCallbacks; // zero-initialised before any code runs

// Removes every entry equal to the callback, keeping the order of the rest.
// The caller holds g_logCallbacksLock.
void RemoveEntriesLocked(LogCallback callback)
{
    unsigned kept = 0;
    for (unsigned i = 0; i < g_logCallbacks.count; ++i) {
        if (g_logCallbacks.entries[i] != callback)
            g_logCallbacks.entries[kept++] = g_logCallbacks.entries[i];
    }
    for (unsigned i = kept; i < g_logCallbacks.count; ++i) g_logCallbacks.entries[i] = nullptr;
    g_logCallbacks.count = kept;
}

// Appends the callback while there is room. The caller holds g_logCallbacksLock.
void AppendEntryLocked(LogCallback callback)
{
    if (g_logCallbacks.count >= kMaxCallbacks) return;
    g_logCallbacks.entries[g_logCallbacks.count++] = callback;
}

} // namespace

LogStream& LogStream::AppendSigned(long long v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%lld", v);
    m_text += buffer;
    return *this;
}

LogStream& LogStream::AppendUnsigned(unsigned long long v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%llu", v);
    m_text += buffer;
    return *this;
}

LogStream& LogStream::AppendFloat(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", v);
    m_text += buffer;
    return *this;
}

LogStream& LogStream::operator<<(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%p", p);
    m_text += buffer;
    return *this;
}

LogMessage::LogMessage(int level, const std::string& file, int line, const std::string& condition)
    : m_level(level), m_file(file), m_condition(condition), m_line(line)
{
}

LogMessage::~LogMessage()
{
    LogCallback callbacks[kMaxCallbacks];
    unsigned count = 0;
    {
        std::lock_guard<std::mutex> guard(g_logCallbacksLock);
        count = g_logCallbacks.count;
        for (unsigned i = 0; i < count; ++i) callbacks[i] = g_logCallbacks.entries[i];
    }
    bool taken = false;
    for (unsigned i = 0; i < count && !taken; ++i) {
        LogCallback callback = callbacks[i];
        if (!callback) continue;
        const std::string text = m_message.str();
        taken = callback(m_level, m_file, m_line, m_condition, text);
    }
    // The debugger output shows the levels it was set to (every level
    // unless the program chose otherwise).
    if (taken || !Platform::IsDebugOutputShown(m_level)) return;

    const std::string& text = m_message.str();
    std::string line;
    switch (m_level) {
    case 0:
        line = text + "\n";
        break;
    case 1:
        line = m_file + "(" + std::to_string(m_line) + "): WARNING: " + text + "\n";
        break;
    case 2:
        line = m_file + "(" + std::to_string(m_line) + "): ASSERT: " + text + "\n";
        break;
    default:
        return;
    }
    Platform::OutputDebugString(line.c_str());
}

void RegisterLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> guard(g_logCallbacksLock);
    AppendEntryLocked(callback);
}

void UnregisterLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> guard(g_logCallbacksLock);
    RemoveEntriesLocked(callback);
}

void SetLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> guard(g_logCallbacksLock);
    for (unsigned i = 0; i < g_logCallbacks.count; ++i) g_logCallbacks.entries[i] = nullptr;
    g_logCallbacks.entries[0] = callback;
    g_logCallbacks.count = 1;
}

void MoveLogCallbackToEnd(LogCallback callback)
{
    std::lock_guard<std::mutex> guard(g_logCallbacksLock);
    RemoveEntriesLocked(callback);
    AppendEntryLocked(callback);
}

} // namespace Tessarine::Core
