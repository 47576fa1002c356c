/*
 * Reverses the bytes of 32-bit words with unsigned shifts: 0x11223344 becomes 0x44332211, while a
 * null array or a count below 1 changes nothing.
 */
#include "sdk/c4dfile/GeVector.h"

namespace Tessarine::c4dfile {

std::int32_t* SwapInt32Array(std::int32_t* words, std::int32_t count)
{
    if (!words) return words;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto w = static_cast<std::uint32_t>(words[i]);
        words[i] = static_cast<std::int32_t>((w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24));
    }
    return count > 0 ? words + count : words;
}

} // namespace Tessarine::c4dfile
