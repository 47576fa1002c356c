#pragma once
// The engine's CRC-32 of byte strings: polynomial 0x04C11DB7, most
// significant bit first, no initial or final inversion ("abc" gives
// 0x2C17398C, an empty input 0). Not the ZIP checksum.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tessarine::Core {

uint32_t Crc32(const void* bytes, size_t length);
uint32_t Crc32(std::string_view text);

} // namespace Tessarine::Core
