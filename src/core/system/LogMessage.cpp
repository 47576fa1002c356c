#include "core/system/LogMessage.h"

#include "platform/os/DebugOutput.h"

#include <cstdio>

namespace Tessarine::Core {

namespace {

constexpr unsigned kMaxCallbacks = 256;

struct CallbackTable {
    unsigned count;
    LogCallback entries[kMaxCallbacks];
};
CallbackTable g_logCallbacks; // zero-initialised before any code runs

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
    bool taken = false;
    for (unsigned i = 0; i < g_logCallbacks.count && !taken; ++i) {
        LogCallback callback = g_logCallbacks.entries[i];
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
    if (g_logCallbacks.count >= kMaxCallbacks) return;
    g_logCallbacks.entries[g_logCallbacks.count++] = callback;
}

void UnregisterLogCallback(LogCallback callback)
{
    unsigned kept = 0;
    for (unsigned i = 0; i < g_logCallbacks.count; ++i) {
        if (g_logCallbacks.entries[i] != callback)
            g_logCallbacks.entries[kept++] = g_logCallbacks.entries[i];
    }
    for (unsigned i = kept; i < g_logCallbacks.count; ++i) g_logCallbacks.entries[i] = nullptr;
    g_logCallbacks.count = kept;
}

void SetLogCallback(LogCallback callback)
{
    for (unsigned i = 0; i < g_logCallbacks.count; ++i) g_logCallbacks.entries[i] = nullptr;
    g_logCallbacks.entries[0] = callback;
    g_logCallbacks.count = 1;
}

} // namespace Tessarine::Core
