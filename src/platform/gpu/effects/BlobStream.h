#pragma once
// Little-endian writing and bounds-checked reading of the effect layer's
// binary forms. A reader that runs out of data stays failed: every later
// read returns false.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Tessarine::Platform::Gpu {

class BlobWriter {
public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) m_out.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Bool(bool b) { U32(b ? 1 : 0); }
    void Bytes(const std::vector<uint8_t>& bytes)
    {
        U32(uint32_t(bytes.size()));
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }
    void String(const std::string& s)
    {
        U32(uint32_t(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
    }
    std::vector<uint8_t>& Data() { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

class BlobReader {
public:
    static constexpr uint32_t kMaxLength = 64u << 20;

    BlobReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

    bool U32(uint32_t& v)
    {
        if (!m_ok || m_size - m_pos < 4) return m_ok = false;
        v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16 |
            uint32_t(m_data[m_pos + 3]) << 24;
        m_pos += 4;
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u = 0;
        if (!U32(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool F32(float& f)
    {
        uint32_t u = 0;
        if (!U32(u)) return false;
        std::memcpy(&f, &u, 4);
        return true;
    }
    bool Bool(bool& b)
    {
        uint32_t u = 0;
        if (!U32(u) || u > 1) return m_ok = false;
        b = u != 0;
        return true;
    }
    // An enumeration stored as a u32, accepted when at most `last`.
    template <class E>
    bool Enum(E& e, uint32_t first, uint32_t last)
    {
        uint32_t u = 0;
        if (!U32(u) || u < first || u > last) return m_ok = false;
        e = E(u);
        return true;
    }
    bool Bytes(std::vector<uint8_t>& bytes)
    {
        uint32_t length = 0;
        if (!U32(length) || length > kMaxLength || m_size - m_pos < length) return m_ok = false;
        bytes.assign(m_data + m_pos, m_data + m_pos + length);
        m_pos += length;
        return true;
    }
    bool String(std::string& s)
    {
        uint32_t length = 0;
        if (!U32(length) || length > kMaxLength || m_size - m_pos < length) return m_ok = false;
        s.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return true;
    }
    // A list count, refused when the rest of the data cannot hold that many
    // items of at least `minItemSize` bytes.
    bool Count(uint32_t& count, size_t minItemSize)
    {
        if (!U32(count) || (minItemSize && count > (m_size - m_pos) / minItemSize)) return m_ok = false;
        return true;
    }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_pos == m_size; }
    void Fail() { m_ok = false; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace Tessarine::Platform::Gpu
