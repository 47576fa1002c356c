#pragma once
// The lines a debug text node draws: log messages, each followed by a line
// feed, collected until the buffer holds 1,000 messages or more than 4,096
// bytes (later messages are dropped without notice). Log records arrive on
// whatever thread emits them while the main thread draws, so every access
// goes through the buffer's lock; the drawing side takes a copy of the text
// (and, for the per-frame buffer, empties it in the same step).

#include "core/system/RefCounter.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Tessarine::Fwd {

class DebugTextBuffer : public Core::RefCounter {
public:
    static constexpr uint32_t kMaxMessages = 1000;
    // Messages are taken while the text holds at most this many bytes.
    static constexpr size_t kMaxBytes = 4096;
    static constexpr size_t kReservedBytes = 262144;
    // The drawing side's line buffer, terminator included: a longer line is
    // drawn as several lines of at most kLineBuffer - 1 characters.
    static constexpr size_t kLineBuffer = 4096;

    DebugTextBuffer();

    // The message and a line feed, unless the buffer is full; the message
    // counts either way.
    void Append(std::string_view message);
    // A copy of the text; with clear the text and the count start again.
    std::string TakeText(bool clear);
    void Clear();
    size_t GetLength() const;
    uint32_t GetMessageCount() const;

    // The non-empty lines of a text (split at line feeds; a line longer
    // than the line buffer is split into pieces that fit it; a last line
    // without a line feed counts too).
    static void SplitLines(std::string_view text, std::vector<std::string>& lines);

private:
    ~DebugTextBuffer() override = default;

    mutable std::mutex m_lock;
    std::string m_text;
    uint32_t m_messageCount = 0;
};

} // namespace Tessarine::Fwd
