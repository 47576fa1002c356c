// Baked light-map animations (".bla"): tiles stored only when they change,
// decoding with the one-frame cross-fade and the grain, whole tiles only,
// the file and its damaged variants.

#include "resource/BakedLightmapAnimation.h"

#include "core/system/Stream.h"

#include "StreamBytes.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::BakedLightmapAnimation;

std::vector<uint8_t> Image(uint32_t width, uint32_t height, uint8_t value)
{
    return std::vector<uint8_t>(size_t(width) * height, value);
}

// A one-tile animation whose only tile takes the values given, one per
// frame.
BakedLightmapAnimation OneTile(const std::vector<uint8_t>& values)
{
    BakedLightmapAnimation anim;
    anim.Init(16, 16, 10);
    for (uint8_t value : values) anim.AddFrame(Image(16, 16, value).data(), nullptr);
    anim.Finalize();
    return anim;
}

TEST(BakedLightmapAnimationTest, TilesAreStoredOnlyWhenTheyChange)
{
    BakedLightmapAnimation anim;
    anim.Init(40, 24, 10); // 2 x 1 whole tiles
    std::vector<uint8_t> image = Image(40, 24, 100);
    anim.AddFrame(image.data(), nullptr);
    EXPECT_EQ(anim.m_blockFrameList.size(), 2u);
    anim.AddFrame(image.data(), nullptr); // identical
    // Every pixel of the left tile 6 brighter, many times: never stored.
    for (int k = 0; k < 5; ++k) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image[y * 40 + x] = 106;
        anim.AddFrame(image.data(), nullptr);
    }
    EXPECT_EQ(anim.m_blockFrameList.size(), 2u);
    // Pixels outside the whole tiles do not count.
    for (int y = 16; y < 24; ++y)
        for (int x = 0; x < 40; ++x) image[y * 40 + x] = 0;
    anim.AddFrame(image.data(), nullptr);
    EXPECT_EQ(anim.m_blockFrameList.size(), 2u);
    // 129 pixels of the right tile 7 brighter: a change of 129 > 128.
    for (int p = 0; p < 129; ++p) image[(p / 16) * 40 + 16 + p % 16] = 107;
    anim.AddFrame(image.data(), nullptr);
    ASSERT_EQ(anim.m_blockFrameList.size(), 3u);
    EXPECT_EQ(anim.m_blockFrameList[2].m_frame, 8);
    EXPECT_EQ(anim.m_blockFrameList[2].m_previous, 1);
    anim.Finalize();
    EXPECT_EQ(anim.m_numFrames, 9);
    ASSERT_EQ(anim.m_tiles.size(), 2u);
    EXPECT_EQ(anim.m_tiles[1].m_firstBlock, 1);
    EXPECT_EQ(anim.m_tiles[1].m_numBlocks, 2);
    EXPECT_EQ(anim.m_keyFrames, (std::vector<int32_t>{0, 0, 8}));
    EXPECT_EQ(anim.m_pixelBlocks[2 * 256], 107); // capture order within the tile

    // Only whole tiles are written.
    std::vector<uint8_t> out = Image(40, 24, 7);
    ASSERT_TRUE(anim.Decode(0.0f, out.data(), nullptr));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inTile = y < 16 && x < 32;
            EXPECT_EQ(out[y * 40 + x] == 7, !inTile) << x << "," << y;
        }
}

// Captures at frames 0, 5 and 10: which blocks show, and the cross-fade in
// the frame before a capture, compared with a one-block animation holding
// the expected values decoded with the same grain.
TEST(BakedLightmapAnimationTest, CrossFadeBeforeEachCapture)
{
    const uint8_t a = 40, b = 250, c = 90;
    BakedLightmapAnimation anim = OneTile({a, a, a, a, a, b, b, b, b, b, c, c});
    ASSERT_EQ(anim.m_keyFrames, (std::vector<int32_t>{0, 5, 10}));
    auto blend = [](int from, int to, float u) {
        const int w = int(u * 256.0f);
        return uint8_t((to * w + from * (256 - w)) >> 8);
    };
    struct Case {
        int frame;
        uint8_t expected;
    } cases[] = {
            {0, a}, {3, a}, {4, blend(a, b, 0.8f)}, {5, b}, {8, b}, {9, blend(b, c, 0.8f)}, {10, c}, {11, c}, {40, c},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.frame);
        BakedLightmapAnimation reference = OneTile({test.expected});
        anim.m_decodeCounter = reference.m_decodeCounter = 77;
        uint8_t got[256], want[256];
        ASSERT_TRUE(anim.Decode(test.frame / 10.0f + 0.001f, got, nullptr));
        ASSERT_TRUE(reference.Decode(0.0f, want, nullptr));
        EXPECT_EQ(0, std::memcmp(got, want, 256));
    }
}

TEST(BakedLightmapAnimationTest, GrainChangesEveryDecodeWithinItsRange)
{
    BakedLightmapAnimation anim = OneTile({200});
    for (uint32_t g : anim.m_grain) {
        ASSERT_GE(g, 191u);
        ASSERT_LE(g, 254u);
    }
    uint8_t first[256], second[256];
    ASSERT_TRUE(anim.Decode(0.0f, first, nullptr));
    ASSERT_TRUE(anim.Decode(0.0f, second, nullptr));
    EXPECT_NE(0, std::memcmp(first, second, 256));
    for (int p = 0; p < 256; ++p) {
        EXPECT_GE(first[p], 200 * 191 / 256);
        EXPECT_LE(first[p], 200 * 254 / 256);
    }
}

TEST(BakedLightmapAnimationTest, FileRoundTripsAndTransformsClampToTheLastFrame)
{
    BakedLightmapAnimation anim;
    anim.Init(32, 16, 10);
    float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    anim.AddFrame(Image(32, 16, 10).data(), nullptr);
    anim.AddFrame(Image(32, 16, 90).data(), moved);
    anim.Finalize();
    const std::string bytes = SavedBytes(anim);
    ASSERT_EQ(bytes.size(), 24u + 2 * 68 + 2 * 8 + 4 * 4 + 4 * 256);
    BakedLightmapAnimation back;
    ASSERT_TRUE(LoadBytes(back, bytes, &BakedLightmapAnimation::Load));
    EXPECT_EQ(SavedBytes(back), bytes);

    float transform[16];
    std::vector<uint8_t> out(32 * 16);
    ASSERT_TRUE(back.Decode(0.0f, out.data(), transform));
    EXPECT_EQ(transform[12], 0.0f);
    // Far past the last frame: the last frame's transform and blocks.
    ASSERT_TRUE(back.Decode(1000.0f, out.data(), transform));
    EXPECT_EQ(0, std::memcmp(transform, moved, sizeof(moved)));
    EXPECT_GT(out[0], 60);

    // A negative frame rate shows the first frame.
    back.m_frameRate = -1000000;
    ASSERT_TRUE(back.Decode(1000.0f, out.data(), transform));
    EXPECT_EQ(transform[12], 0.0f);
    back.m_frameRate = 10;

    // Started again for a larger image: nothing decodes until finalized.
    anim.Init(64, 64, 10);
    std::vector<uint8_t> larger(64 * 64);
    EXPECT_FALSE(anim.Decode(0.0f, larger.data(), nullptr));

    BakedLightmapAnimation empty;
    EXPECT_FALSE(empty.Decode(0.0f, out.data(), transform));

    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
            {"version 0", Words({0, 16, 16, 10, 0, 0}), "Bad baked lightmap animation version"},
            {"version 2", Words({2, 16, 16, 10, 0, 0}), "Bad baked lightmap animation version"},
            {"short header", Words({1, 16}), "shorter than its header"},
            {"negative frames", Words({1, 16, 16, 10, -1, 0}), "counts"},
            {"huge size", Words({1, -16, -16, 10, 0, 0}), "image size"},
            {"wide without tiles", Words({1, 0x40000000, 15, 10, 0, 0}), "image size"},
            {"many tiles", Words({1, 16384, 16384, 10, 0, 0}), "shorter than its sizes"},
            {"huge block count", Words({1, 16, 16, 10, 0, 0x7FFFFFFF, 0, 1}), "shorter than its sizes"},
            {"truncated", bytes.substr(0, bytes.size() - 1), "shorter than its sizes"},
            {"tile range past the blocks", Words({1, 16, 16, 10, 0, 1, 0, 2, 0}, 256), "tile range"},
            {"negative tile range", Words({1, 16, 16, 10, 0, 1, -1, 1, 0}, 256), "tile range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(LoadBytes(back, c.bytes, &BakedLightmapAnimation::Load));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(back.m_numFrames, 2); // what was loaded stays
    }
}

} // namespace
