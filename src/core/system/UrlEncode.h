#pragma once
// Percent-encoding (RFC 3986): letters, digits and "-", ".", "_", "~" stay,
// every other byte becomes "%" and two upper-case hexadecimal digits.

#include <cstdint>
#include <string>

namespace Tessarine::Core {

std::string UrlEncode(const std::string& text);
// The byte as two upper-case hexadecimal digits.
std::string HexByte(uint8_t byte);

} // namespace Tessarine::Core
