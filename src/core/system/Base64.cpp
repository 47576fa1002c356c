/*
 * Converts between bytes and text through 24-bit groups: three bytes on one side, four 6-bit
 * characters on the other. Neither direction reports an error; null or unusable input gives an
 * empty string.
 */
#include "core/system/Base64.h"

namespace Tessarine::Core {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string Base64Encode(const uint8_t* bytes, size_t length)
{
    std::string out;
    if (!bytes || length == 0)
        return out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t n = length - i < 3 ? length - i : 3;
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (n > 1) group |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // A lone byte 0x4D gives sextets 19 and 16, then two pads: "TQ==".
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        const int sextet = Sextet(c);
        if (sextet < 0)
            break;
        group = group << 6 | uint32_t(sextet);
        if (++count == 4) {
            out += char(group >> 16);
            out += char(group >> 8);
            out += char(group);
            group = 0;
            count = 0;
        }
    }
    if (count >= 2) {
        // Moves a partial group to where a full one has its bits. Two characters hold 12 bits,
        // shift by 12 and give one byte; three shift by 6 and give two.
        group <<= 6 * (4 - count);
        out += char(group >> 16);
        if (count == 3) out += char(group >> 8);
    }
    return out;
}

} // namespace Tessarine::Core
