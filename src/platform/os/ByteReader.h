#pragma once
// Bounds-checked reading of bytes from files and blobs: little-endian
// integers and floats (big-endian where a format says so), read in sequence
// or at an offset. A read that does not fit leaves the position where it
// was, yields zero and sets the failure flag, which stays set; callers read
// a whole record and check Ok() once.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tessarine::Platform {

class ByteReader {
public:
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0)
    {
    }

    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    size_t Size() const { return m_size; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Here() const { return m_data + m_pos; }
    bool Seek(size_t position)
    {
        if (position > m_size) return m_ok = false;
        m_pos = position;
        return true;
    }
    bool Skip(size_t count) { return Fits(m_pos, count) ? (m_pos += count, true) : false; }
    // The next `count` bytes, or null when fewer remain.
    const uint8_t* Take(size_t count)
    {
        if (!Fits(m_pos, count)) return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

    uint8_t U8() { return uint8_t(Next(1)); }
    uint16_t U16() { return uint16_t(Next(2)); }
    uint32_t U32() { return uint32_t(Next(4)); }
    uint64_t U64() { return Next(8); }
    int32_t I32() { return int32_t(U32()); }
    float F32() { return Float(U32()); }
    uint16_t U16BE() { return uint16_t(Next(2, true)); }
    uint32_t U32BE() { return uint32_t(Next(4, true)); }

    // At a byte offset from the start; the position does not move.
    uint8_t U8At(size_t offset) { return uint8_t(At(offset, 1)); }
    uint16_t U16At(size_t offset) { return uint16_t(At(offset, 2)); }
    uint32_t U32At(size_t offset) { return uint32_t(At(offset, 4)); }
    uint64_t U64At(size_t offset) { return At(offset, 8); }
    int32_t I32At(size_t offset) { return int32_t(U32At(offset)); }
    float F32At(size_t offset) { return Float(U32At(offset)); }
    uint32_t U32BEAt(size_t offset) { return uint32_t(At(offset, 4, true)); }

private:
    bool Fits(size_t offset, size_t count)
    {
        if (offset > m_size || count > m_size - offset) return m_ok = false;
        return true;
    }
    uint64_t Load(size_t offset, size_t count, bool bigEndian) const
    {
        uint64_t v = 0;
        for (size_t i = 0; i < count; ++i) {
            uint64_t byte = m_data[offset + i];
            v |= byte << (8 * (bigEndian ? count - 1 - i : i));
        }
        return v;
    }
    uint64_t Next(size_t count, bool bigEndian = false)
    {
        if (!Fits(m_pos, count)) return 0;
        uint64_t v = Load(m_pos, count, bigEndian);
        m_pos += count;
        return v;
    }
    uint64_t At(size_t offset, size_t count, bool bigEndian = false)
    {
        return Fits(offset, count) ? Load(offset, count, bigEndian) : 0;
    }
    static float Float(uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace Tessarine::Platform
