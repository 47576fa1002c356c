#pragma once
// Layout of the engine's own movie files: ".dxv" (LZF-compressed BC1 frames)
// and ".qdv" (LZF-compressed two-channel plane plus error blocks). All
// integers are 32-bit little-endian (read with Platform::ByteReader).

#include <cstdint>

namespace Tessarine::TessarineVideo {

inline void WriteLittleEndian32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

namespace DXVLayout {
constexpr uint32_t FirstFrameOffset = 4;
constexpr uint32_t Width = 24;
constexpr uint32_t Height = 28;
constexpr uint32_t BytesPerBlockRow = 36;
constexpr uint32_t BlockRows = 40;
constexpr uint32_t FrameCount = 44;
constexpr uint32_t FrameRate = 48;
constexpr uint32_t HeaderSize = 52;    // the frame-size table follows
constexpr uint32_t TableEntrySize = 4;
constexpr uint32_t FrameHeaderSize = 8; // before each frame's LZF data
} // namespace DXVLayout

namespace QDVLayout {
constexpr uint32_t Magic = 0;
constexpr uint32_t FirstFrameOffset = 4;
constexpr uint32_t Zero = 8;
constexpr uint32_t PixelCountPowerOfTwo = 12;
constexpr uint32_t Width = 16;
constexpr uint32_t Height = 20;
constexpr uint32_t DownsampledWidth = 24;
constexpr uint32_t DownsampledHeight = 28;
constexpr uint32_t BlockCount = 32;
constexpr uint32_t BlockSize = 36;
constexpr uint32_t FrameCount = 40;
constexpr uint32_t FrameRate = 44;
constexpr uint32_t HeaderSize = 48;    // the frame table follows
constexpr uint32_t TableEntrySize = 12; // stored size, plane size, block size
constexpr uint32_t TableRoomPerFps = 8192; // bytes the writer reserves per frame per second
} // namespace QDVLayout

// Limits on header-driven sizes: textures are at most 16384 texels on a side,
// and no decompression buffer is larger than this.
constexpr uint32_t MovieMaxDimension = 16384;
constexpr uint64_t MovieMaxBufferSize = 1ull << 30;

} // namespace Tessarine::TessarineVideo
