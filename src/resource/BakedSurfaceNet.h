#pragma once
// A baked surface-net animation (".mba"): for every frame, the grid cells
// the surface passes through, each packed with the mask of its inside
// corners, and an optional grey shade per cell.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BakedSurfaceNet {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kMaxGridSize = 256; // cell coordinates are bytes

    struct FrameRange {
        int32_t m_firstCell;
        int32_t m_numCells;
    };

    // Packed cell: x in bits 0-7, y 8-15, z 16-23, corner mask 24-31.
    static uint32_t PackCell(uint32_t x, uint32_t y, uint32_t z, uint32_t mask)
    {
        return x | (y << 8) | (z << 16) | (mask << 24);
    }
    // Over a grid of corner masks, x fastest: the cells the surface crosses
    // (masks other than 0 and 255).
    static int32_t CountCells(const uint8_t* grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
    static int32_t PackCells(uint32_t* out, const uint8_t* grid, int32_t sizeX, int32_t sizeY, int32_t sizeZ);

    // False with a warning for another version, and for a file whose
    // counts, ranges or cells do not fit its grid and size; a failed load
    // leaves the net as it was.
    bool Load(Core::Stream& stream);
    // False when the stream takes fewer bytes than written.
    bool Save(Core::Stream& stream) const;

    // The frame shown at a time: frame rate x time, clamped to the frames.
    int32_t GetFrameAtTime(float time) const;

    std::vector<FrameRange> m_frames;
    std::vector<uint32_t> m_cells;
    int32_t m_numFrames = 0;
    int32_t m_largestFrame = 0;
    int32_t m_frameRate = 0;
    int32_t m_gridSize[3] = {0, 0, 0};
    std::vector<uint8_t> m_shades; // one per cell; 255 when the file has none
    bool m_hasShades = false;
};

} // namespace Tessarine::TessarineResource
