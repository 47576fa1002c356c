/*
 * Builds percent-encoded text byte by byte, without regard to character encoding, so a multi-byte
 * character comes out as several escapes.
 */
#include "core/system/UrlEncode.h"

namespace Tessarine::Core {

std::string HexByte(uint8_t byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string UrlEncode(const std::string& text)
{
    std::string out;
    // The worst case is three characters for every byte, so the loop never reallocates.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += HexByte(c);
        }
    }
    return out;
}

} // namespace Tessarine::Core
