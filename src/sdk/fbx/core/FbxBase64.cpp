#include "sdk/fbx/core/FbxBase64.h"

#include <climits>
#include <cstring>

namespace Tessarine::fbx {

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Pad = '=';

// The 6-bit value of an alphabet character, -1 for any other character.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

int64_t FbxBase64::EncodedLength(int64_t size)
{
    if (size < 0 || size / 3 >= INT_MAX / 4) return -1;
    return (size + 2) / 3 * 4;
}

int64_t FbxBase64::DecodedCapacity(int64_t length)
{
    if (length < 0) return -1;
    return (length + 3) / 4 * 3;
}

bool FbxBase64::Encode(FbxText& out, const void* bytes, int64_t size)
{
    out.Clear();
    const int64_t length = EncodedLength(size);
    if (length < 0 || (!bytes && size > 0)) return false;
    if (length == 0) return true;
    if (!out.AllocateLength(static_cast<int>(length))) return false;
    char* target = out.GetBuffer();
    const auto* source = static_cast<const unsigned char*>(bytes);
    int64_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = (uint32_t(source[i]) << 16) | (uint32_t(source[i + 1]) << 8) | source[i + 2];
        *target++ = kBase64Alphabet[(group >> 18) & 63];
        *target++ = kBase64Alphabet[(group >> 12) & 63];
        *target++ = kBase64Alphabet[(group >> 6) & 63];
        *target++ = kBase64Alphabet[group & 63];
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const uint32_t group = (uint32_t(source[i]) << 16) | (two ? uint32_t(source[i + 1]) << 8 : 0u);
        *target++ = kBase64Alphabet[(group >> 18) & 63];
        *target++ = kBase64Alphabet[(group >> 12) & 63];
        *target++ = two ? kBase64Alphabet[(group >> 6) & 63] : kBase64Pad;
        *target++ = kBase64Pad;
    }
    *target = '\0';
    return true;
}

int64_t FbxBase64::Decode(void* buffer, int64_t capacity, const char* text, int64_t length)
{
    if (!text) text = "";
    if (length < 0) length = static_cast<int64_t>(std::strlen(text));
    if (length % 4 != 0 || capacity < 0) return -1;
    if (length > 0 && !buffer) return -1;
    auto* target = static_cast<unsigned char*>(buffer);
    int64_t written = 0;
    for (int64_t i = 0; i < length; i += 4) {
        const bool last = i + 4 == length;
        int values[4];
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c == kBase64Pad) {
                // Padding only closes the last group, in its last one or two places.
                if (!last || k < 2) return -1;
                ++pads;
                values[k] = 0;
                continue;
            }
            if (pads > 0) return -1;
            values[k] = Base64Value(c);
            if (values[k] < 0) return -1;
        }
        const uint32_t group = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) | (uint32_t(values[2]) << 6)
                               | uint32_t(values[3]);
        const int count = 3 - pads;
        if (written + count > capacity) return -1;
        target[written++] = static_cast<unsigned char>(group >> 16);
        if (count > 1) target[written++] = static_cast<unsigned char>(group >> 8);
        if (count > 2) target[written++] = static_cast<unsigned char>(group);
    }
    return written;
}

} // namespace Tessarine::fbx
