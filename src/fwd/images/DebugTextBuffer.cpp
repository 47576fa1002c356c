/*
 * Collects log messages from several threads into one string behind a mutex and hands out copies.
 * Append fills the text, TakeText copies it and may empty it, and SplitLines cuts such a copy
 * without needing the lock.
 */
#include "fwd/images/DebugTextBuffer.h"

#include <algorithm>

namespace Tessarine::Fwd {

DebugTextBuffer::DebugTextBuffer() { m_text.reserve(kReservedBytes); }

void DebugTextBuffer::Append(std::string_view message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_messageCount;
    // Both limits are tested before the append: message 1,000 can be kept and 1,001 is dropped,
    // while a text of exactly 4,096 bytes still takes one more message of whatever length.
    if (m_messageCount > kMaxMessages || m_text.size() > kMaxBytes) return;
    m_text.append(message.data(), message.size());
    m_text.push_back('\n');
}

std::string DebugTextBuffer::TakeText(bool clear)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string copy = m_text;
    if (clear) {
        m_text.clear();
        m_messageCount = 0;
    }
    return copy;
}

void DebugTextBuffer::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_text.clear();
    m_messageCount = 0;
}

size_t DebugTextBuffer::GetLength() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_text.size();
}

uint32_t DebugTextBuffer::GetMessageCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messageCount;
}

void DebugTextBuffer::SplitLines(std::string_view text, std::vector<std::string>& lines)
{
    constexpr size_t kPiece = kLineBuffer - 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // A line of 5,000 characters gives pieces of 4,095 and 905; an empty line has start equal
        // to end and adds nothing.
        for (size_t piece = start; piece < end; piece += kPiece)
            lines.emplace_back(text.substr(piece, std::min(kPiece, end - piece)));
        start = end + 1;
    }
}

} // namespace Tessarine::Fwd
