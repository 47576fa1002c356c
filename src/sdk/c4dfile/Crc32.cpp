#include "sdk/c4dfile/Crc32.h"

#include <array>

namespace Tessarine::c4dfile
{

namespace
{

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

void Crc32::Update(const void* bytes, int64_t length)
{
    if (bytes == nullptr || length <= 0) return;
    const auto* data = static_cast<const uint8_t*>(bytes);
    uint32_t crc = m_register;
    for (int64_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrcTable[(data[i] ^ crc) & 0xFFu];
    m_register = crc;
}

uint32_t Crc32::UpdateByte(uint8_t byte)
{
    m_register = (m_register >> 8) ^ kCrcTable[(byte ^ m_register) & 0xFFu];
    return m_register;
}

} // namespace Tessarine::c4dfile
