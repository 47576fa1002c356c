/*
 * Moves numbers and text between memory and a stream. Each read reports its own failure, while
 * writes gather theirs in one flag that the caller asks for through IsGood.
 */
#include "resource/RecordIo.h"

#include "core/system/Stream.h"

#include <cstring>

namespace Tessarine::TessarineResource {

bool RecordReader::Read(void* out, uint64_t size)
{
    if (size == 0) return true;
    return m_stream.Read(out, size) == size;
}

bool RecordReader::ReadString(std::string& out)
{
    out.clear();
    uint8_t c = 0;
    while (m_stream.Read(&c, 1) == 1) {
        if (c == 0) return true;
        // Drops each CR, with or without a line feed after it.
        if (c != '\r') out.push_back(char(c));
    }
    // The text read so far stays in out.
    return false;
}

bool RecordReader::CanHold(uint64_t count, uint64_t size)
{
    const uint64_t total = m_stream.GetSize();
    const uint64_t position = m_stream.Tell();
    const uint64_t left = position < total ? total - position : 0;
    if (size == 0) return true;
    // Dividing avoids count * size, which could wrap: 100 bytes left hold 2 records of 36.
    return count <= left / size;
}

void RecordWriter::Write(const void* data, uint64_t size)
{
    // A failure sticks: later successful writes do not clear it.
    if (size && m_stream.Write(data, size) != size) m_good = false;
}

void RecordWriter::WriteString(const std::string& text)
{
    std::string stored;
    stored.reserve(text.size() + 1);
    for (char c : text) {
        if (c == '\n') stored.push_back('\r');
        stored.push_back(c);
    }
    stored.push_back('\0');
    Write(stored.data(), stored.size());
}

void CopyTextField(char* field, uint32_t size, const std::string& text)
{
    std::memset(field, 0, size);
    if (size == 0) return;
    // The last byte keeps its zero from the memset.
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), length);
}

std::string ReadTextField(const char* field, uint32_t size)
{
    const void* end = std::memchr(field, 0, size);
    return std::string(field, end ? size_t(static_cast<const char*>(end) - field) : size_t(size));
}

} // namespace Tessarine::TessarineResource
