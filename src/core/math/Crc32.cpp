/*
 * Folds the input into a 32-bit register one byte at a time, using a 256-entry table built at
 * compile time.
 */
#include "core/math/Crc32.h"

#include <array>

namespace Tessarine::Core {

namespace {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> g_crcTable = MakeTable();

} // namespace

uint32_t Crc32(const void* bytes, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    // From a zero start, leading zero bytes leave h at 0 and do not affect the result.
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = (h << 8) ^ g_crcTable[((h >> 24) ^ p[i]) & 255u];
    return h;
}

uint32_t Crc32(std::string_view text)
{
    return Crc32(text.data(), text.size());
}

} // namespace Tessarine::Core
