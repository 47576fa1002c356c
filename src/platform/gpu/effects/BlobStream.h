#pragma once
// Little-endian writing and bounds-checked reading of the effect layer's
// binary forms. A reader that runs out of data stays failed: every later
// read returns false.

#include "platform/os/ByteReader.h"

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

    BlobReader(const void* data, size_t size) : m_bytes(data, size) {}

    bool U32(uint32_t& v)
    {
        if (!m_bytes.Ok()) return false;
        uint32_t u = m_bytes.U32();
        if (!m_bytes.Ok()) return false;
        v = u;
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
        if (!U32(u) || u > 1) return Fail();
        b = u != 0;
        return true;
    }
    // An enumeration stored as a u32, accepted when at most `last`.
    template <class E>
    bool Enum(E& e, uint32_t first, uint32_t last)
    {
        uint32_t u = 0;
        if (!U32(u) || u < first || u > last) return Fail();
        e = E(u);
        return true;
    }
    bool Bytes(std::vector<uint8_t>& bytes)
    {
        const uint8_t* p = Run();
        if (!p) return false;
        bytes.assign(p, m_bytes.Here());
        return true;
    }
    bool String(std::string& s)
    {
        const uint8_t* p = Run();
        if (!p) return false;
        s.assign(reinterpret_cast<const char*>(p), size_t(m_bytes.Here() - p));
        return true;
    }
    // A list count, refused when the rest of the data cannot hold that many
    // items of at least `minItemSize` bytes.
    bool Count(uint32_t& count, size_t minItemSize)
    {
        if (!U32(count) || (minItemSize && count > m_bytes.Remaining() / minItemSize)) return Fail();
        return true;
    }
    bool Ok() const { return m_bytes.Ok(); }
    bool AtEnd() const { return m_bytes.Ok() && m_bytes.Remaining() == 0; }
    bool Fail()
    {
        m_bytes.Fail();
        return false;
    }

private:
    // A length-prefixed run of bytes: its start, with the reader moved past it.
    const uint8_t* Run()
    {
        uint32_t length = 0;
        if (!U32(length) || length > kMaxLength) return Fail(), nullptr;
        const uint8_t* p = m_bytes.Take(length);
        return p ? p : (Fail(), nullptr);
    }

    Platform::ByteReader m_bytes;
};

} // namespace Tessarine::Platform::Gpu
