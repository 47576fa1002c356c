#pragma once
// Base64 (RFC 4648, standard alphabet "A-Z a-z 0-9 + /", "=" padding, no line breaks): the coder the log messages
// keep their field values in and the file container uses for embedded binary data.

#include "sdk/fbx/core/FbxText.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxBase64 {
public:
    // Characters of the encoded form of size bytes (a multiple of 4); -1 for a negative size or one whose encoded
    // form would not fit a text.
    static int64_t EncodedLength(int64_t size);
    // Bytes that decoding `length` characters may give at most (the exact count is known after decoding); -1 for a
    // negative length.
    static int64_t DecodedCapacity(int64_t length);

    // Replaces `out` with the encoded form of the bytes; false (out emptied) for null bytes with a size above 0,
    // a negative size or an encoded form too long for a text.
    static bool Encode(FbxText& out, const void* bytes, int64_t size);

    // Decodes `length` characters of `text` (-1: up to its NUL) into the buffer; answers the number of bytes
    // written. -1 for invalid input (a length that is not a multiple of 4, a character outside the alphabet,
    // padding anywhere but in the last two places of the last group) or when the buffer is too small; nothing
    // is promised about the buffer then. A null text decodes as the empty text.
    static int64_t Decode(void* buffer, int64_t capacity, const char* text, int64_t length = -1);
};

} // namespace Tessarine::fbx
