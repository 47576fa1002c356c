/*
 * Moves image bytes between a codec and memory: a cursor walks the caller's block, and a growing
 * vector takes the output.
 */
#include "sdk/c4dfile/ImageStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tessarine::c4dfile {

int64_t MemoryImageReader::Read(uint8_t* buffer, int64_t size)
{
    if (!buffer || size <= 0) return 0;
    const int64_t n = std::min(size, m_size - m_position);
    if (n <= 0) return 0;
    std::memcpy(buffer, m_data + m_position, size_t(n));
    m_position += n;
    return n;
}

bool MemoryImageWriter::Write(const uint8_t* bytes, int64_t size)
{
    if (m_failed || size < 0 || (size > 0 && !bytes)) {
        // The flag is sticky: after one bad call or failed allocation every later write returns
        // false.
        m_failed = true;
        return false;
    }
    try {
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        m_failed = true;
    }
    return !m_failed;
}

} // namespace Tessarine::c4dfile
