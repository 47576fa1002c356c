#pragma once

// The CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, register
// starting all ones, result complemented), as zlib computes it.

#include <cstddef>
#include <cstdint>

namespace Tessarine::c4dfile
{

class Crc32
{
public:
    Crc32() = default;
    virtual ~Crc32() = default;

    virtual void Reset() { m_register = 0xFFFFFFFFu; }
    virtual void Update(const void* bytes, int64_t length);
    // One step for one byte; the new register.
    virtual uint32_t UpdateByte(uint8_t byte);
    // The checksum of the bytes fed since the last reset.
    virtual uint32_t Value() const { return ~m_register; }
    uint32_t GetValue() const { return Value(); }

private:
    uint32_t m_register = 0xFFFFFFFFu;
};

} // namespace Tessarine::c4dfile
