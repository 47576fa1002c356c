/*
 * Builds, stores and plays back tiled 8-bit light maps. Building runs Init, then AddFrame once per
 * frame in time order, then Finalize, which sorts the collected blocks into the flat arrays that
 * Save and Decode read. Load fills those same arrays from a stream instead, so Decode works after
 * either route. Each tile owns one contiguous run of blocks, with the frame each block begins at
 * kept at the same index in m_keyFrames.
 */
#include "resource/BakedLightmapAnimation.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "resource/RecordIo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

const char* const kSource = "BakedLightmapAnimation";

// A fixed integer mix in wrapping 32-bit arithmetic: equal inputs give equal results, so each
// object builds the same grain table. Decode also uses it to pick where in that table a picture
// starts.
uint32_t Scramble(uint32_t h)
{
    uint32_t a = (h ^ 0xBC602Fu) * 0x9E3779B9u;
    a = (a ^ ((a << 6) | (a >> 26))) * 0x9E3779B9u;
    return a + ((a >> 12) ^ (a << 5));
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

BakedLightmapAnimation::BakedLightmapAnimation()
{
    // Values run from 191 to 254. Decode multiplies by them and divides by 256, so grain only
    // darkens, to between about 75% and 99%.
    for (uint32_t i = 0; i < kGrainSize; ++i) m_grain[i] = ((Scramble(i + 1) >> 2) & 63) + 191;
}

void BakedLightmapAnimation::Init(uint32_t width, uint32_t height, int32_t frameRate)
{
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    // -1 marks a tile without a stored block, which makes AddFrame store each tile of the first
    // frame without comparing.
    m_latestReference.assign(GetNumTiles(), -1);
    m_pixelBlockList.clear();
    m_blockFrameList.clear();
    m_frameList.clear();
    m_frameCounter = 0;
}

void BakedLightmapAnimation::AddFrame(const uint8_t* image, const float* transform)
{
    FrameRecord record;
    std::memcpy(record.m_transform, transform ? transform : kIdentity, sizeof(record.m_transform));
    record.m_frameIndex = m_frameCounter;
    // Recorded for each frame, even one in which no tile changes, because Decode takes the length
    // and the transforms from this list.
    m_frameList.push_back(record);

    uint8_t block[kBlockSize];
    for (uint32_t ty = 0, tile = 0; ty < GetTilesDown(); ++ty)
        for (uint32_t tx = 0; tx < GetTilesAcross(); ++tx, ++tile) {
            // Gathers the tile's rows into 256 consecutive bytes, the layout in which blocks are
            // compared and stored.
            for (uint32_t row = 0; row < kTileSize; ++row)
                std::memcpy(block + row * kTileSize, image + size_t(ty * kTileSize + row) * m_width + tx * kTileSize,
                            kTileSize);
            const int32_t latest = m_latestReference[tile];
            if (latest >= 0) {
                // The comparison is with the tile's last stored block, not with the previous
                // frame, so a slow fade cannot slip through. If all pixels brighten by 1 a frame,
                // a difference of 6 counts as 0, but at 7 the sum is 256, above kChangeThreshold,
                // and the tile is stored again.
                const uint8_t* old = &m_pixelBlockList[size_t(m_blockFrameList[size_t(latest)].m_block) * kBlockSize];
                int32_t change = 0;
                for (uint32_t p = 0; p < kBlockSize; ++p)
                    change += std::max(std::abs(int32_t(block[p]) - int32_t(old[p])) - kPixelNoise, 0);
                if (change <= kChangeThreshold) continue;
            }
            const int32_t index = int32_t(m_pixelBlockList.size() / kBlockSize);
            m_pixelBlockList.insert(m_pixelBlockList.end(), block, block + kBlockSize);
            // Links the new reference to the tile's former one, forming a chain from newest to
            // oldest that Finalize walks.
            m_blockFrameList.push_back({index, m_frameCounter, latest});
            m_latestReference[tile] = int32_t(m_blockFrameList.size()) - 1;
        }
    ++m_frameCounter;
}

// Rebuilds the flat arrays from the building lists, which stay as they are, so further frames may
// be added and Finalize called again.
void BakedLightmapAnimation::Finalize()
{
    m_numFrames = int32_t(m_frameList.size());
    m_numBlocks = int32_t(m_blockFrameList.size());
    m_tiles.assign(GetNumTiles(), TileEntry{0, 0});
    m_keyFrames.assign(size_t(m_numBlocks), 0);
    m_pixelBlocks.assign(size_t(m_numBlocks) * kBlockSize, 0);
    int32_t total = 0;
    for (uint32_t tile = 0; tile < GetNumTiles(); ++tile) {
        const int32_t latest = tile < m_latestReference.size() ? m_latestReference[tile] : -1;
        int32_t count = 0;
        for (int32_t r = latest; r >= 0; r = m_blockFrameList[size_t(r)].m_previous) ++count;
        m_tiles[tile] = {total, count};
        int32_t k = 0;
        for (int32_t r = latest; r >= 0; r = m_blockFrameList[size_t(r)].m_previous, ++k) {
            const BlockReference& ref = m_blockFrameList[size_t(r)];
            // The chain starts at the newest block, so the run is filled from its end: with total
            // 10 and count 3 the newest goes to 12 and the oldest to 10. Decode's key search needs
            // this ascending order.
            const size_t at = size_t(total + count - 1 - k);
            m_keyFrames[at] = ref.m_frame;
            std::memcpy(&m_pixelBlocks[at * kBlockSize], &m_pixelBlockList[size_t(ref.m_block) * kBlockSize],
                        kBlockSize);
        }
        total += count;
    }
    if (total != int32_t(m_blockFrameList.size())) TESS_LOG(2, kSource, "blockFrameIndex == m_blockFrameList.size()");
    if (size_t(total) * kBlockSize != m_pixelBlockList.size())
        TESS_LOG(2, kSource, "blockFrameIndex == m_pixelBlockList.size()");
    m_frames = m_frameList;
}

bool BakedLightmapAnimation::Save(Core::Stream& stream) const
{
    RecordWriter writer(stream);
    // The number of tiles is not stored; Load derives it from width and height. The order of the
    // arrays below must match the reads there.
    const int32_t header[6] = {kVersion,    int32_t(m_width),         int32_t(m_height),
                               m_frameRate, int32_t(m_frames.size()), int32_t(m_keyFrames.size())};
    writer.Write(header, sizeof(header));
    writer.Write(m_frames.data(), m_frames.size() * sizeof(FrameRecord));
    writer.Write(m_tiles.data(), m_tiles.size() * sizeof(TileEntry));
    writer.Write(m_keyFrames.data(), m_keyFrames.size() * 4);
    writer.Write(m_pixelBlocks.data(), m_pixelBlocks.size());
    return writer.IsGood();
}

bool BakedLightmapAnimation::Load(Core::Stream& stream)
{
    RecordReader reader(stream);
    int32_t header[6];
    if (!reader.Read(header, sizeof(header))) {
        TESS_LOG(1, kSource, "") << "Baked lightmap animation shorter than its header";
        return false;
    }
    if (header[0] != kVersion) {
        TESS_LOG(1, kSource, "") << "Bad baked lightmap animation version";
        return false;
    }
    // A negative size becomes a huge unsigned value here and so fails the kMaxImageSize test.
    const uint32_t width = uint32_t(header[1]), height = uint32_t(header[2]);
    const int32_t numFrames = header[4], numBlocks = header[5];
    const uint64_t tiles = uint64_t(width / kTileSize) * uint64_t(height / kTileSize);
    auto refuse = [](const char* what) {
        TESS_LOG(1, kSource, "") << "Baked lightmap animation refused: " << what;
        return false;
    };
    // Readers size their images from the header: no larger than a texture.
    if (width > kMaxImageSize || height > kMaxImageSize) return refuse("image size");
    if (numFrames < 0 || numBlocks < 0) return refuse("counts");
    // Summed in 64 bits before anything is allocated, so a false count is refused instead of
    // reserving memory for it. A 64 x 32 image has 8 tiles; with 1 frame and 8 blocks it needs 68
    // + 64 + 8 * 260 = 2212 bytes.
    const uint64_t bytes = uint64_t(numFrames) * sizeof(FrameRecord) + tiles * sizeof(TileEntry)
                           + uint64_t(numBlocks) * (4 + kBlockSize);
    if (!reader.CanHold(bytes, 1)) return refuse("file shorter than its sizes and counts");

    std::vector<FrameRecord> frames(static_cast<size_t>(numFrames));
    std::vector<TileEntry> tileTable(static_cast<size_t>(tiles));
    std::vector<int32_t> keyFrames(static_cast<size_t>(numBlocks));
    std::vector<uint8_t> blocks(size_t(numBlocks) * kBlockSize);
    if (!reader.Read(frames.data(), frames.size() * sizeof(FrameRecord))
        || !reader.Read(tileTable.data(), tileTable.size() * sizeof(TileEntry))
        || !reader.Read(keyFrames.data(), keyFrames.size() * 4) || !reader.Read(blocks.data(), blocks.size()))
        return refuse("short read");
    // Subtracting keeps the test free of overflow, which adding first and count would not. With 10
    // blocks, a run of 3 from block 8 fails, as 3 > 2. Decode indexes by these ranges without
    // testing them again.
    for (const TileEntry& tile : tileTable)
        if (tile.m_firstBlock < 0 || tile.m_numBlocks < 0 || tile.m_firstBlock > numBlocks
            || tile.m_numBlocks > numBlocks - tile.m_firstBlock)
            return refuse("tile range");

    // Members change only from here on, after the last check that can fail.
    m_width = width;
    m_height = height;
    m_frameRate = header[3];
    m_numFrames = numFrames;
    m_numBlocks = numBlocks;
    m_frames = std::move(frames);
    m_tiles = std::move(tileTable);
    m_keyFrames = std::move(keyFrames);
    m_pixelBlocks = std::move(blocks);
    return true;
}

bool BakedLightmapAnimation::Decode(float time, uint8_t* output, float* transform)
{
    // Nothing to show before Finalize or Load, or after an Init for another
    // size.
    if (m_numFrames <= 0 || size_t(m_numFrames) > m_frames.size() || m_tiles.size() != GetNumTiles()) return false;
    // The frame is compared as a double before the conversion, so a very large time cannot
    // overflow the integer. At 30 frames a second, 0.5 s is frame 15.
    const double scaled = double(m_frameRate) * double(std::max(time, 0.0f));
    // Past the last frame the last one shows (and its transform).
    const int32_t f = scaled < double(m_numFrames - 1) ? int32_t(std::max(scaled, 0.0)) : m_numFrames - 1;
    if (transform) std::memcpy(transform, m_frames[size_t(f)].m_transform, sizeof(float) * 16);

    // The counter moves on with each call, so the grain differs even when the same time is decoded
    // twice. The mask works because kGrainSize is a power of two.
    uint32_t g = Scramble(m_decodeCounter++) & (kGrainSize - 1);
    for (uint32_t ty = 0, tile = 0; ty < GetTilesDown(); ++ty)
        for (uint32_t tx = 0; tx < GetTilesAcross(); ++tx, ++tile) {
            const TileEntry& entry = m_tiles[tile];
            const int32_t n = entry.m_numBlocks;
            // The tile's area of output keeps whatever it held before.
            if (n <= 0) continue;
            const int32_t* keys = &m_keyFrames[size_t(entry.m_firstBlock)];
            // d counts the keys at or before f, so it points at the next block, and c at the
            // current one. If all keys lie after f, both end up 0 and the first block shows.
            int32_t d = 0;
            while (d < n && keys[d] <= f) ++d;
            const int32_t c = d > 0 ? d - 1 : 0;
            float u = 0.0f;
            // Key frames come from the file: in 64 bits a far-off key cannot
            // overflow, and the weight stays within [0, 1].
            if (d < n && keys[d] == f + 1 && d != c)
                u = std::clamp(float(int64_t(f) - keys[c]) / float(int64_t(keys[d]) - keys[c]), 0.0f, 1.0f);
            else d = c;
            // The blend happens only in the frame just before a key. With keys 0, 4, 9 and f = 8,
            // u is 4 / 5 and w is 204 of 256; at f = 7 the block of key 4 shows unmixed. w reaches
            // at most 256, so 256 - w cannot wrap.
            const uint32_t w = uint32_t(u * 256.0f);
            const uint8_t* blockC = &m_pixelBlocks[size_t(entry.m_firstBlock + c) * kBlockSize];
            const uint8_t* blockD = &m_pixelBlocks[size_t(entry.m_firstBlock + d) * kBlockSize];
            for (uint32_t row = 0; row < kTileSize; ++row) {
                uint8_t* out = output + size_t(ty * kTileSize + row) * m_width + tx * kTileSize;
                for (uint32_t x = 0; x < kTileSize; ++x) {
                    const uint32_t p = row * kTileSize + x;
                    const uint32_t blended = (blockD[p] * w + blockC[p] * (256 - w)) >> 8;
                    out[x] = uint8_t((blended * m_grain[g]) >> 8);
                    g = (g + 1) & (kGrainSize - 1);
                }
            }
        }
    return true;
}

} // namespace Tessarine::TessarineResource
