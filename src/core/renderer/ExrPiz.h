#pragma once
// OpenEXR's PIZ scheme (range bitmap, Huffman coding, Haar wavelet) for one
// block, decoding into 16-bit words laid out line by line and channel by
// channel within each line, like the uncompressed block.

#include <cstdint>

namespace Tessarine::Core {

struct ExrPizChannel {
    int32_t width;         // samples per line
    int32_t wordsPerSample; // 1 for HALF, 2 for FLOAT and UINT
};

// False for data that does not decode into exactly the block's words.
bool DecodePizBlock(const uint8_t* data, uint64_t size, const ExrPizChannel* channels, int32_t channelCount,
                    int32_t lines, uint16_t* out, uint64_t outWords);

} // namespace Tessarine::Core
