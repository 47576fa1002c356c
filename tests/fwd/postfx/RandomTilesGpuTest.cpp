// "Randomise Tiles" against the CPU tile shuffle: the grid from sizes or
// counts (a tile wider than the image still wraps over one whole tile),
// exact moves from float randomisation images (relative, absolute, with
// the GPU's unsigned wrap of negative moves), fractional gaps, the blend,
// a linked source image, missing images moving nothing, show-offsets and
// "Active" below a tenth; delays from the own history and from a linked
// "Frame Delay" (a tile of delay k shows frame t-k), with no more passes
// than frames that differ, and the history given back to the cache.
#include "ImageWarpTestSupport.h"

#include "ImagePostProcessReference.h"
#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/postfx/RandomTilePostProcess.h"
#include "support/MirrorTileReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace TileRef = TessTest::MirrorTileReference;

namespace {

// 36 is not a multiple of the 8-pixel tiles used below: it gives four whole columns and a fifth of
// 4 pixels, which brings in the partial tile. 24 gives three whole rows.
constexpr uint32_t kTilesW = 36, kTilesH = 24;

// A distinct value in every pixel of every frame.
VisionImage TilesFrame(int frame)
{
    // Red and green name the source pixel in 64ths, which floats hold exactly, and alpha names the
    // frame: 0.5 for frame 0, 0.8 for frame 3. A wrong texel or frame therefore shows in the
    // values themselves.
    return MakeVisionImage(int(kTilesW), int(kTilesH), [frame](int x, int y) {
        return VisionTexel{float(x) / 64.0f, float(y) / 64.0f, float((x * 7 + y * 3 + frame * 5) % 17) / 17.0f,
                           0.5f + 0.1f * float(frame)};
    });
}

// A per-tile image: f(tile x, tile y) in every texel of the tile's cell.
VisionImage TilesPerTile(int across, int down, const std::function<VisionTexel(int, int)>& f)
{
    return MakeVisionImage(across, down, f);
}

class RandomTilesGpuTest : public PostEffectGpuFixture {
protected:
    static std::unique_ptr<WarpImageSource> Source(const VisionImage& image)
    {
        // The caller owns the source while a node's link gets the bare pointer, so the tests
        // create their sources before the nodes that use them.
        auto source = std::make_unique<WarpImageSource>();
        EXPECT_TRUE(source->Fill(image.width, image.height, image.texels));
        return source;
    }

    // The node's grid as the CPU reference reads it.
    static TileRef::TileSettings Settings(const Fwd::RandomTilePostProcess& node, uint32_t width, uint32_t height)
    {
        // The grid comes from the node itself, so an error in it would move both sides alike; the
        // RandomTilesGrid test holds it against fixed numbers. Call this after the node's last
        // setting, as the values are copied.
        const Fwd::RandomTilePostProcess::TileGrid grid = node.ComputeTileGrid(width, height);
        TileRef::TileSettings s;
        s.tileSizeX = grid.m_tileSizeX;
        s.tileSizeY = grid.m_tileSizeY;
        s.numTilesX = grid.m_numTilesX;
        s.numTilesY = grid.m_numTilesY;
        s.wholeTilesX = grid.m_wholeTilesX;
        s.wholeTilesY = grid.m_wholeTilesY;
        s.rangeX = node.m_randomisationXRange.GetValue();
        s.rangeY = node.m_randomisationYRange.GetValue();
        s.delayRange = node.m_delayRange.GetValue();
        // The reference takes a negative gap as none.
        s.gapWidth = std::max(node.m_gapWidth.GetValue(), 0.0f);
        s.absolute = node.m_useAsAbsolutePositions;
        s.showOffsets = node.m_showOffsets;
        return s;
    }

    static void ExpectTexels(const std::vector<PostTexel>& got, const std::function<VisionTexel(int, int)>& expected,
                             const std::string& what)
    {
        ASSERT_EQ(got.size(), size_t(kTilesW * kTilesH)) << what;
        int misses = 0;
        for (uint32_t y = 0; y < kTilesH; ++y)
            for (uint32_t x = 0; x < kTilesW; ++x) {
                const VisionTexel want = expected(int(x), int(y));
                const PostTexel& have = got[y * kTilesW + x];
                bool near = true;
                // The tolerance leaves room for rounding alone. With a less-than test, a NaN in
                // the output also counts as a miss, since the comparison is false.
                for (size_t c = 0; c < 4; ++c) near = near && std::fabs(have[c] - want[c]) < 1e-5f;
                // The count goes on after the third message, so an image that is wrong throughout
                // does not flood the log and the total at the end is still right.
                if (!near && ++misses <= 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " (" << have[0] << ", " << have[1] << ", "
                                  << have[2] << ", " << have[3] << ") expected (" << want[0] << ", " << want[1]
                                  << ", " << want[2] << ", " << want[3] << ")";
            }
        EXPECT_EQ(misses, 0) << what;
    }
};

TEST(RandomTilesGrid, SizesCountsAndDelaysFromTheEnvelopes)
{
    // Sizes round up to at least one pixel, and a partial tile counts in tiles but not in
    // wholeTiles: size 2.5 over 10 pixels gives size 3, 4 tiles and 3 whole ones. Counts divide
    // downwards instead: 1000 / 16 gives 62, and 100 tiles over 36 pixels give size 1 with 36
    // whole tiles. A count of 0 becomes one tile over the whole length.
    struct GridCase {
        const char* name;
        bool useCount;
        float x;
        uint32_t width;
        uint32_t tileSize, tiles, wholeTiles;
    } grids[] = {
            {"16-pixel tiles over 1920", false, 16, 1920, 16, 120, 120},
            {"16-pixel tiles over 1000: the last partly outside", false, 16, 1000, 16, 63, 62},
            {"size 0", false, 0, 64, 1, 64, 64},
            {"size 0.4", false, 0.4f, 64, 1, 64, 64},
            {"size 2.5 rounds up", false, 2.5f, 10, 3, 4, 3},
            {"negative size", false, -7, 8, 1, 8, 8},
            {"a tile wider than the image still has one whole tile", false, 50, 36, 50, 1, 1},
            {"16 tiles over 1000", true, 16, 1000, 62, 16, 16},
            {"more tiles than pixels", true, 100, 36, 1, 100, 36},
            {"no tiles", true, 0, 36, 36, 1, 1},
    };
    for (const GridCase& c : grids) {
        SCOPED_TRACE(c.name);
        Fwd::RandomTilePostProcess node;
        node.m_useTileCount = c.useCount;
        (c.useCount ? node.m_numTilesX : node.m_tileSizeX).SetValue(c.x);
        (c.useCount ? node.m_numTilesY : node.m_tileSizeY).SetValue(c.x);
        // Both axes get the same value and the same length, so the Y results must equal the X
        // ones.
        const Fwd::RandomTilePostProcess::TileGrid grid = node.ComputeTileGrid(c.width, c.width);
        EXPECT_EQ(grid.m_tileSizeX, c.tileSize);
        EXPECT_EQ(grid.m_numTilesX, c.tiles);
        EXPECT_EQ(grid.m_wholeTilesX, c.wholeTiles);
        EXPECT_EQ(grid.m_tileSizeY, c.tileSize);
        EXPECT_EQ(grid.m_wholeTilesY, c.wholeTiles);
    }
    // The two fractional ranges are carried up, so 0.5 already means one frame. NaN and negative
    // ranges give 0, and 1e20 stops at 2^30; converting such floats straight to an unsigned
    // integer is undefined in C++.
    struct DelayCase {
        float range;
        uint32_t count;
    } delays[] = {{0, 0}, {0.5f, 1}, {1.5f, 2}, {45, 45}, {-3, 0}, {std::nanf(""), 0}, {1e20f, 1u << 30}};
    for (const DelayCase& c : delays) EXPECT_EQ(Fwd::RandomTilePostProcess::DelayCountOf(c.range), c.count) << c.range;

    Fwd::RandomTilePostProcess node;
    Tessarine::Scenegraph::NodeInputList inputs;
    // Fatal on failure, since the loop below indexes the first five inputs. Their order is checked
    // along with their names.
    ASSERT_GE(node.GetNodeInputs(inputs), 5);
    const char* names[] = {"Randomisation X Image", "Randomisation Y Image", "Delay Offset Image", "Image Sources",
                           "Frame Delay Node"};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_STREQ(inputs[i]->GetName(), names[i]);
}

TEST_F(RandomTilesGpuTest, OnePassMovesWholeTilesAsTheCpuShuffleDoes)
{
    // 8-pixel tiles over 36 x 24: five tiles across (the last one partial),
    // four whole ones; three down.
    const VisionImage frame = TilesFrame(0);
    // Quarters times the range of 4 are whole numbers: the first row gives 0, 1, 2, -1 and 3, and
    // the rows below start one further on. moveY does the same with halves and a range of 2,
    // giving -1, 0 and 1, so the expected moves do not hang on rounding.
    const VisionImage moveX = TilesPerTile(5, 3, [](int tx, int ty) {
        const float moves[] = {0.0f, 0.25f, 0.5f, -0.25f, 0.75f};
        return VisionTexel{moves[(tx + ty) % 5], 0, 0, 1};
    });
    const VisionImage moveY = TilesPerTile(5, 3, [](int tx, int ty) {
        return VisionTexel{0, float((tx * 2 + ty) % 3) * 0.5f - 0.5f, 0, 1};
    });
    const VisionImage source = TilesFrame(3);
    struct Case {
        const char* name;
        float rangeX, rangeY, gap, blend, tileSize;
        bool images, absolute, showOffsets, linkedSource;
    } cases[] = {
            {"no moves: whole tiles stay, the partial ones repeat the first", 0, 0, 0, 1, 8, true, false, false, false},
            {"relative moves, negative ones wrapped as unsigned", 4, 2, 0, 1, 8, true, false, false, false},
            {"absolute positions", 4, 2, 0, 1, 8, true, true, false, false},
            {"a gap of 2.5 and half the blend", 4, 2, 2.5f, 0.5f, 8, true, false, false, false},
            {"a tile wider than the image", 4, 2, 0, 1, 50, true, false, false, false},
            {"no images move nothing", 4, 2, 0, 1, 8, false, false, false, false},
            {"show offsets", 4, 2, 0, 1, 8, true, false, true, false},
            {"a linked source image", 4, 2, 0, 1, 8, true, false, false, true},
    };
    const std::unique_ptr<WarpImageSource> xSource = Source(moveX), ySource = Source(moveY);
    const std::unique_ptr<WarpImageSource> imageSource = Source(source);
    for (const Case& c : cases) {
        Fwd::RandomTilePostProcess node;
        node.m_tileSizeX.SetValue(c.tileSize);
        node.m_tileSizeY.SetValue(c.tileSize);
        node.m_randomisationXRange.SetValue(c.rangeX);
        node.m_randomisationYRange.SetValue(c.rangeY);
        node.m_gapWidth.SetValue(c.gap);
        node.m_blendAmount.SetValue(c.blend);
        node.m_delayRange.SetValue(3.0f); // no delay image: one pass
        node.m_useAsAbsolutePositions = c.absolute;
        node.m_showOffsets = c.showOffsets;
        if (c.images) {
            node.m_randomisationXImage.AddLink(xSource.get());
            node.m_randomisationYImage.AddLink(ySource.get());
        }
        if (c.linkedSource) node.m_imageSources.AddLink(imageSource.get());
        // A linked image replaces the frame as the base of the blend as well as the source of the
        // tiles.
        const VisionImage& from = c.linkedSource ? source : frame;
        // Below a tenth of "Active" the image stays.
        node.m_active.SetValue(0.05f);
        // Starts as true, so that the false expected below has to come from the run.
        bool replaced = true;
        RunFloat(node, frame.texels, kTilesW, kTilesH, &replaced);
        EXPECT_FALSE(replaced) << c.name;
        // The same node then runs at 0.1, the boundary itself, where the pass must be drawn.
        node.m_active.SetValue(0.1f);
        const TileRef::TileSettings settings = Settings(node, kTilesW, kTilesH);
        const std::vector<PostTexel> out = RunFloat(node, frame.texels, kTilesW, kTilesH);
        EXPECT_EQ(node.GetLastPassCount(), 1u) << c.name;
        ExpectTexels(
                out,
                [&](int x, int y) {
                    // Null images stand for unlinked ones, which move nothing. The delay image is
                    // null in each case, as this test links none.
                    const TileRef::TileSample t = TileRef::TileAt(settings, from, c.images ? &moveX : nullptr,
                                                                  c.images ? &moveY : nullptr, nullptr, uint32_t(x),
                                                                  uint32_t(y));
                    // Offsets are expected as they are, without the blend.
                    if (c.showOffsets) return t.offsets;
                    VisionTexel blended;
                    // The colour channels use blend mode 1 and alpha uses mode 0, with the unmoved
                    // image first and the shuffled tile second.
                    for (size_t ch = 0; ch < 4; ++ch)
                        blended[ch] = ImagePostReference::BlendModeChannel(from.at(x, y)[ch], t.result[ch], c.blend,
                                                                           ch < 3 ? 1 : 0);
                    return blended;
                },
                c.name);
    }
}

TEST_F(RandomTilesGpuTest, DelayedTilesShowOlderFramesFromTheHistoryOrALinkedFrameDelay)
{
    // Tile delays 0 to 4 across, through "Delay Range" 4 (five passes).
    const VisionImage delays = TilesPerTile(5, 3, [](int tx, int) { return VisionTexel{0.25f * float(tx), 0, 0, 1}; });
    const std::unique_ptr<WarpImageSource> delaySource = Source(delays);
    std::vector<VisionImage> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(TilesFrame(i));
    const int lentBefore = CountLent(Cache());

    struct Case {
        const char* name;
        bool frameDelay;
        int framesAgo[5]; // the frame each delay shows, counted back from the last
        uint32_t passes, history;
    } cases[] = {
            // Own history: delay 1 is the copy of this frame's image.
            {"own history", false, {0, 0, 1, 2, 3}, 5, 4},
            // Three frames held: delays 3 and 4 reuse the oldest, in one pass.
            {"linked frame delay", true, {0, 1, 2, 2, 2}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::FrameDelayPostProcessNode frameDelay;
        frameDelay.m_numDelayFrames.SetValue(3.0f);
        Fwd::RandomTilePostProcess node;
        node.m_tileSizeX.SetValue(8);
        node.m_tileSizeY.SetValue(8);
        node.m_delayRange.SetValue(4.0f);
        node.m_delayOffsetImage.AddLink(delaySource.get());
        if (c.frameDelay) node.m_frameDelayNode.AddLink(&frameDelay);
        std::vector<PostTexel> out;
        for (const VisionImage& f : frames) {
            // The frame delay takes in the frame first, so that the tile effect finds the current
            // one already held. In the other order its frames would lag by one.
            if (c.frameDelay) RunFloat(frameDelay, f.texels, kTilesW, kTilesH);
            out = RunFloat(node, f.texels, kTilesW, kTilesH);
        }
        EXPECT_EQ(node.GetLastPassCount(), c.passes);
        // With a linked frame delay the node needs no history of its own and holds 0 frames;
        // without one it holds the four that were run.
        EXPECT_EQ(node.GetHistoryCount(), c.history);
        // No moves: each tile shows its own place (the partial column the
        // first) in the frame of its delay.
        const TileRef::TileSettings settings = Settings(node, kTilesW, kTilesH);
        ExpectTexels(
                out,
                [&](int x, int y) {
                    // x / 8 is the tile column and 3 the index of the last frame. With the own
                    // history, pixel 20 lies in column 2, whose delay of 2 reaches one frame back
                    // and shows frame 2.
                    const VisionImage& shown = frames[size_t(3 - c.framesAgo[x / 8])];
                    return TileRef::TileAt(settings, shown, nullptr, nullptr, nullptr, uint32_t(x), uint32_t(y)).result;
                },
                c.name);

        // "Show Offsets" draws once, with the delay as blue.
        node.m_showOffsets = true;
        out = RunFloat(node, frames[0].texels, kTilesW, kTilesH);
        EXPECT_EQ(node.GetLastPassCount(), 1u);
        ASSERT_EQ(out.size(), size_t(kTilesW * kTilesH));
        // Pixel 20 of the top row lies in column 2, whose delay texel is 0.5. Blue shows that
        // fraction, not the two frames it comes to with the range of 4.
        EXPECT_FLOAT_EQ(out[20][2], 0.5f);

        // Histories stay borrowed between runs, so both nodes have to release theirs before the
        // lent count can return to its start.
        node.ReleaseFrameResources();
        EXPECT_EQ(node.GetHistoryCount(), 0u);
        frameDelay.ReleaseFrameResources();
        EXPECT_EQ(CountLent(Cache()), lentBefore);
    }
}

TEST_F(RandomTilesGpuTest, LongDelaysDrawNoMorePassesThanFramesThatDiffer)
{
    // Every tile at the longest delay: without older frames each shows the
    // oldest one held, and the passes stop at the history's length.
    const VisionImage longest = TilesPerTile(1, 1, [](int, int) { return VisionTexel{1, 0, 0, 1}; });
    const std::unique_ptr<WarpImageSource> delaySource = Source(longest);
    Fwd::RandomTilePostProcess node;
    node.m_tileSizeX.SetValue(8);
    node.m_tileSizeY.SetValue(8);
    node.m_delayRange.SetValue(45.0f);
    node.m_delayOffsetImage.AddLink(delaySource.get());
    const VisionImage first = TilesFrame(0), second = TilesFrame(1);
    const TileRef::TileSettings settings = Settings(node, kTilesW, kTilesH);
    auto firstShown = [&](int x, int y) {
        return TileRef::TileAt(settings, first, nullptr, nullptr, nullptr, uint32_t(x), uint32_t(y)).result;
    };
    RunFloat(node, first.texels, kTilesW, kTilesH);
    const std::vector<PostTexel> out = RunFloat(node, second.texels, kTilesW, kTilesH);
    // The bound is the constant, not the two frames held so far: one pass for the current image
    // and one for each place the history can have.
    EXPECT_EQ(node.GetLastPassCount(), Fwd::RandomTilePostProcess::kOwnDelayFrames + 1);
    EXPECT_EQ(node.GetHistoryCount(), 2u);
    ExpectTexels(out, firstShown, "the oldest frame held");

    Fwd::FrameDelayPostProcessNode frameDelay;
    frameDelay.m_numDelayFrames.SetValue(2.0f);
    // The link is added when the node already holds two frames of its own; the next run must drop
    // them, which the count of 0 checks.
    node.m_frameDelayNode.AddLink(&frameDelay);
    // Both frames are fed again because the frame delay took no part in the earlier runs. Its
    // oldest frame is then the first one.
    RunFloat(frameDelay, first.texels, kTilesW, kTilesH);
    RunFloat(frameDelay, second.texels, kTilesW, kTilesH);
    const std::vector<PostTexel> linked = RunFloat(node, second.texels, kTilesW, kTilesH);
    // One more than the two frames set above, just as three frames gave four passes in the
    // previous test.
    EXPECT_EQ(node.GetLastPassCount(), 3u);
    EXPECT_EQ(node.GetHistoryCount(), 0u);
    ExpectTexels(linked, firstShown, "the frame delay's oldest frame");
    frameDelay.ReleaseFrameResources();
}

} // namespace
