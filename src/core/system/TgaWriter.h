#pragma once
// TGA output into any stream: 24-bit uncompressed (rows bottom first, each
// pixel blue, green, red) and 32-bit run-length (rows written from the last
// in memory to the first, origin lower left). Each returns false, with a log
// record, when the picture cannot be written or a write falls short.

#include <cstdint>

namespace Tessarine::Core {

class Stream;

bool WriteTga24(const void* pixels, uint32_t width, uint32_t height, Stream* stream);
// Pixels blue, green, red, alpha; pitch in bytes between rows.
bool WriteTgaRle32(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                   Stream* stream);
// The same for pixels red, green, blue, alpha.
bool WriteTgaRle32FromRgba(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                           Stream* stream);

} // namespace Tessarine::Core
