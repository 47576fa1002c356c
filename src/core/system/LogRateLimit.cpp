/*
 * Sorts repeated faults into records to write and occurrences to count, under one mutex, and
 * formats the text that goes with them. Admit and TakeQuiet share the quiet count and the time of
 * the last written record, so whichever succeeds empties the count and starts a new period for
 * both.
 */
#include "core/system/LogRateLimit.h"

#include <cstdio>

namespace Tessarine::Core {

bool LogRateLimit::Admit(Clock::time_point now, uint64_t& quiet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    quiet = 0;
    // With the defaults, ten pass at once; an eleventh 0.2 s after the tenth is kept quiet, and a
    // twelfth 1 s after the tenth passes with quiet = 1.
    if (m_written >= m_saidFirst && now - m_lastWritten < m_period) {
        ++m_quiet;
        return false;
    }
    quiet = m_quiet;
    m_quiet = 0;
    ++m_written;
    m_lastWritten = now;
    return true;
}

bool LogRateLimit::TakeQuiet(Clock::time_point now, uint64_t& quiet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Filled in even when the answer is false, so the caller must go by the return value.
    quiet = m_quiet;
    if (m_quiet == 0 || now - m_lastWritten < m_period) return false;
    m_quiet = 0;
    ++m_written;
    m_lastWritten = now;
    return true;
}

void LogRateLimit::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = m_written = m_quiet = 0;
    m_lastWritten = {};
}

uint64_t LogRateLimit::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

uint64_t LogRateLimit::GetWritten() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

std::string LogRateLimit::QuietText(uint64_t quiet)
{
    if (quiet == 0) return {};
    return " (and " + std::to_string(quiet) + " more since the last record)";
}

std::string QuotePeerText(std::string_view text, size_t prefix)
{
    std::string quoted = "\"";
    const size_t shown = text.size() > prefix ? prefix : text.size();
    for (size_t i = 0; i < shown; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as more than two
        // hex digits.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7F || byte == '"') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(byte));
            quoted += escaped;
        } else {
            quoted += char(byte);
        }
    }
    if (shown < text.size()) quoted += "...\" (" + std::to_string(text.size()) + " bytes)";
    else quoted += '"';
    return quoted;
}

} // namespace Tessarine::Core
