#pragma once
// Internal: little-endian file bytes, read and written.

#include "platform/os/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tessarine::Platform::Gpu {

// Reading goes through the engine's one bounds-checked reader.
using Platform::ByteReader;

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void U8(uint32_t v) { m_out.push_back(uint8_t(v)); }
    void U16(uint32_t v) { U8(v); U8(v >> 8); }
    void U32(uint32_t v) { U16(v); U16(v >> 16); }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + size);
    }
    void Zeros(size_t count) { m_out.insert(m_out.end(), count, 0); }

private:
    std::vector<uint8_t>& m_out;
};

} // namespace Tessarine::Platform::Gpu
