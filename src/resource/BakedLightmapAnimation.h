#pragma once
// Animated baked lighting (".bla"): single-channel 8-bit light maps cut
// into 16 x 16 tiles, a tile stored again only when it changed noticeably,
// and rebuilt for any time with a one-frame cross-fade and a grain pattern.

#include <cstdint>
#include <vector>

namespace Tessarine::Core {
class Stream;
}

namespace Tessarine::TessarineResource {

class BakedLightmapAnimation {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kTileSize = 16;
    static constexpr uint32_t kBlockSize = kTileSize * kTileSize;
    static constexpr uint32_t kGrainSize = 16384;
    static constexpr int32_t kChangeThreshold = 128;
    static constexpr int32_t kPixelNoise = 6;
    static constexpr uint32_t kMaxImageSize = 16384;

    struct FrameRecord {
        float m_transform[16];
        int32_t m_frameIndex;
    };
    struct TileEntry {
        int32_t m_firstBlock;
        int32_t m_numBlocks;
    };

    BakedLightmapAnimation();

    void Init(uint32_t width, uint32_t height, int32_t frameRate);
    // image: width x height bytes; transform: 16 floats or null (identity).
    void AddFrame(const uint8_t* image, const float* transform);
    void Finalize();

    // False when the stream takes fewer bytes than written.
    bool Save(Core::Stream& stream) const;
    // False with a warning for another version, and for sizes, counts or
    // tile ranges the file cannot hold; a failed load leaves the animation
    // as it was.
    bool Load(Core::Stream& stream);

    // Writes the whole tiles of the image for the time into output (rows of
    // width bytes) and, when asked, the frame's transform. Times past the
    // last frame show the last frame. False without frames.
    bool Decode(float time, uint8_t* output, float* transform);

    uint32_t GetTilesAcross() const { return m_width / kTileSize; }
    uint32_t GetTilesDown() const { return m_height / kTileSize; }
    uint32_t GetNumTiles() const { return GetTilesAcross() * GetTilesDown(); }

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_frameRate = 0;
    int32_t m_numFrames = 0;
    int32_t m_numBlocks = 0;
    std::vector<FrameRecord> m_frames;
    std::vector<TileEntry> m_tiles;
    std::vector<int32_t> m_keyFrames;
    std::vector<uint8_t> m_pixelBlocks; // blocks x 256
    uint32_t m_grain[kGrainSize];
    uint32_t m_decodeCounter = 1;

    // While building.
    struct BlockReference {
        int32_t m_block;
        int32_t m_frame;
        int32_t m_previous; // the tile's reference before, -1 none
    };
    std::vector<uint8_t> m_pixelBlockList;
    std::vector<BlockReference> m_blockFrameList;
    std::vector<FrameRecord> m_frameList;
    std::vector<int32_t> m_latestReference; // per tile
    int32_t m_frameCounter = 0;
};

} // namespace Tessarine::TessarineResource
