#include "core/system/Stream.h"

#include "core/system/LogMessage.h"
#include "core/system/MemFill.h"
#include "platform/os/DeferredRelease.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tessarine::Core {

namespace {
const char* const kMemSource = "System\\MemStream";
}

bool Stream::IsEndOfStream()
{
    return Tell() >= GetSize();
}

void Stream::ReadLine(std::string& out, bool keepLineBreaks)
{
    out.clear();
    const uint64_t size = GetSize();
    if (Tell() >= size) return;
    do {
        uint8_t c = 0;
        if (Read(&c, 1) != 1) return;
        if (c == 13) {
            if (keepLineBreaks) continue;
            uint8_t next = 0;
            if (Read(&next, 1) != 1 || next == 10) return;
            Seek(int64_t(Tell() - 1), SeekSet);
            return;
        }
        if (c == 10) {
            if (!keepLineBreaks) return;
            out += '\n';
            continue;
        }
        if (c == 0) return;
        out += char(c);
    } while (Tell() < size);
}

void Stream::WriteString(const std::string& text, bool writeTerminator)
{
    // Expanded into one block: the same bytes as writing each byte on its
    // own, in one transfer.
    std::string expanded;
    expanded.reserve(text.size() + text.size() / 16 + 1);
    for (char c : text) {
        if (c == '\n') expanded += '\r';
        expanded += c;
    }
    if (writeTerminator) expanded += '\0';
    if (!expanded.empty()) Write(expanded.data(), expanded.size());
}

void Stream::Printf(const char* format, ...)
{
    char scratch[32768];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(scratch, sizeof(scratch), format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    if (size_t(length) < sizeof(scratch)) {
        va_end(copy);
        WriteString(std::string(scratch, size_t(length)), false);
        return;
    }
    std::vector<char> large(size_t(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, copy);
    va_end(copy);
    WriteString(std::string(large.data(), size_t(length)), false);
}

MemStream::~MemStream()
{
    Close();
}

bool MemStream::Open(void* data, uint64_t size, bool owned)
{
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
    m_capacity = size;
    m_position = 0;
    m_owned = owned ? 1 : 0;
    return true;
}

void MemStream::Close()
{
    if (m_fill) m_fill->Cancel();
    m_fill.reset();
    if (m_owned) {
        // A large block (an archive entry, a whole model) is freed on the
        // releasing thread: the reader that closes it goes on at once.
        if (m_data && m_capacity >= Platform::kDeferredReleaseSize)
            Platform::ReleaseLater(m_data, [](void* block) { delete[] static_cast<uint8_t*>(block); });
        else
            delete[] m_data;
        m_data = nullptr;
    }
    m_size = 0;
    m_position = 0;
    m_capacity = 0;
}

uint64_t MemStream::Read(void* buffer, uint64_t size)
{
    if (!m_data || size == 0 || !buffer) {
        TESS_LOG(2, kMemSource, "false") << "invalid param";
        return 0;
    }
    if (m_position + size > m_size || m_position + size < m_position) size = m_size - m_position;
    if (size == 0) return 0;
    if (m_fill && !m_fill->WaitFor(m_position + size)) return 0;
    std::memcpy(buffer, m_data + m_position, size_t(size));
    Seek(int64_t(size), SeekCurrent);
    return size;
}

uint64_t MemStream::Write(const void* data, uint64_t size)
{
    if (size == 0 || !data) {
        TESS_LOG(2, kMemSource, "false") << "invalid param";
        return 0;
    }
    if (m_fill && !m_fill->WaitWhole()) return 0;
    const uint64_t end = m_position + size;
    if (end < m_position) {
        TESS_LOG(2, kMemSource, "false") << "invalid param";
        return 0;
    }
    if (end > m_capacity) {
        uint64_t capacity;
        if (end < 16384) capacity = end + 16384;
        else if (end < (uint64_t(1) << 20)) capacity = 2 * end;
        else capacity = end + end / 2;
        uint8_t* block = new uint8_t[capacity];
        if (m_data && m_size) std::memcpy(block, m_data, size_t(m_size));
        // A borrowed block belongs to its owner: it is left alone, and the
        // grown block is ours to free.
        if (m_owned) delete[] m_data;
        m_data = block;
        m_capacity = capacity;
        m_owned = 1;
    }
    // A write inside the contents overwrites them and keeps what follows:
    // writers seek back to fill in a header once the body is written.
    if (end > m_size) m_size = end;
    std::memcpy(m_data + m_position, data, size_t(size));
    Seek(int64_t(size), SeekCurrent);
    return size;
}

uint64_t MemStream::Seek(int64_t offset, int32_t origin)
{
    uint64_t target;
    switch (origin) {
    case SeekSet: target = uint64_t(offset); break;
    case SeekCurrent: target = m_position + uint64_t(offset); break;
    case SeekEnd: target = m_size + uint64_t(offset); break;
    default: return m_position;
    }
    if (target > m_size) target = m_size;
    m_position = target;
    return m_position;
}

} // namespace Tessarine::Core
