#pragma once
// Base64 of the standard alphabet (RFC 4648), padded with "=", without line
// breaks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarine::Core {

std::string Base64Encode(const uint8_t* bytes, size_t length);
// The bytes of the text up to its first "=" or first character outside the
// alphabet; a lone character left over gives nothing.
std::string Base64Decode(const std::string& text);

} // namespace Tessarine::Core
