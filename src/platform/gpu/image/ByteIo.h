#pragma once
// Internal: bounds-checked little/big-endian reading of file bytes, and a
// growing writer. A read past the end sets the failure flag and yields zeros.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tessarine::Platform::Gpu {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Here() const { return m_data + m_pos; }
    bool Seek(size_t position)
    {
        if (position > m_size) return m_ok = false;
        m_pos = position;
        return true;
    }
    bool Skip(size_t count) { return Count(count) ? (m_pos += count, true) : false; }
    const uint8_t* Take(size_t count)
    {
        if (!Count(count)) return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }
    uint8_t U8() { const uint8_t* p = Take(1); return p ? p[0] : 0; }
    uint16_t U16() { const uint8_t* p = Take(2); return p ? uint16_t(p[0] | p[1] << 8) : 0; }
    uint32_t U32()
    {
        const uint8_t* p = Take(4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    int32_t I32() { return int32_t(U32()); }

private:
    bool Count(size_t count)
    {
        if (count > m_size - m_pos) return m_ok = false;
        return true;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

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
