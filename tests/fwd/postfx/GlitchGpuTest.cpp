// The row and column glitches, the line distortion and the slit scan on
// small float images. Bad digital and pixel sorting against their CPU
// models line by line (rows and columns, runs shorter and longer than the
// scratch array, a repeat length of 0), short runs against numpy's sort;
// the line count against the CPU selection; the slit scan over ten frames of flat colours: which
// frame each strip shows in each direction, gaps, blend amount 0, no strips
// and the history it holds and gives back.
#include "ImageWarpTestSupport.h"
#include "PostEffectTestSupport.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "fwd/postfx/DigitalBlockGlitchPostProcess.h"
#include "fwd/postfx/FrameDelayPostProcessNode.h"
#include "fwd/postfx/LineDistortPostProcess.h"
#include "fwd/postfx/LineGlitchPostProcess.h"
#include "fwd/postfx/MotionDataMoshPostProcess.h"
#include "fwd/postfx/SlitScanPostProcess.h"
#include "support/LineGlitchReference.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace TessTest;

namespace {

// A random image with some pixels far above and some far below 0.5.
std::vector<PostTexel> GlitchRandomImage(uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<PostTexel> texels(size_t(width) * height);
    for (PostTexel& t : texels) t = {unit(random), unit(random), unit(random), 1.0f};
    return texels;
}

// Line `index` of the image: a row, or a column.
std::vector<GlitchPixel> GlitchLine(const std::vector<PostTexel>& image, uint32_t width, uint32_t height,
                                    uint32_t index, bool columns)
{
    std::vector<GlitchPixel> line;
    const uint32_t length = columns ? height : width;
    for (uint32_t p = 0; p < length; ++p) line.push_back(columns ? image[p * width + index] : image[index * width + p]);
    return line;
}

class GlitchGpuTest : public PostEffectGpuFixture {
protected:
    // Every line of the output against the model's line.
    template <class Model>
    void ExpectLines(const std::vector<PostTexel>& input, const std::vector<PostTexel>& output, uint32_t width,
                     uint32_t height, bool columns, float tolerance, Model model, const std::string& what)
    {
        ASSERT_EQ(output.size(), input.size()) << what;
        const uint32_t lines = columns ? width : height;
        int mismatches = 0;
        for (uint32_t l = 0; l < lines && mismatches < 5; ++l) {
            const std::vector<GlitchPixel> expected = model(GlitchLine(input, width, height, l, columns), int(l));
            const std::vector<GlitchPixel> actual = GlitchLine(output, width, height, l, columns);
            for (size_t p = 0; p < expected.size(); ++p)
                for (size_t c = 0; c < 4; ++c)
                    if (std::fabs(actual[p][c] - expected[p][c]) > tolerance) {
                        ADD_FAILURE() << what << ": line " << l << " pixel " << p << " channel " << c << " is "
                                      << actual[p][c] << ", the model gives " << expected[p][c];
                        ++mismatches;
                        break;
                    }
        }
    }
    int Lent() { return CountLent(Cache()); }
};

TEST_F(GlitchGpuTest, BadDigitalBreaksEveryLineAsTheModel)
{
    constexpr uint32_t width = 48, height = 20;
    const std::vector<PostTexel> image = GlitchRandomImage(width, height, 7);
    struct Case {
        float threshold, minPos, maxPos, repeat;
        bool columns;
    } cases[] = {
            {0.3f, 0.25f, 0.75f, 0.25f, false}, // breaks inside a span of rows
            {0.3f, 0.1f, 0.9f, 0.5f, true},     // the fractions taken of the height
            {0.0f, 0.0f, 1.0f, 0.0f, false},    // repeat length 0: every break one pixel short
            {0.5f, 0.5f, 0.5f, 0.5f, false},    // empty span: the input
            {1.0f, 0.0f, 1.0f, 0.5f, true},     // nothing passes the threshold
    };
    for (const Case& c : cases) {
        Fwd::BadDigitalPostProcess node;
        node.m_breakThreshold.SetValue(c.threshold);
        node.m_breakPosMin.SetValue(c.minPos);
        node.m_breakPosMax.SetValue(c.maxPos);
        node.m_maxRepeatLength.SetValue(c.repeat);
        node.m_direction = c.columns ? 1 : 0;
        const uint32_t length = c.columns ? height : width;
        const int minPixel = int(float(length) * c.minPos), maxPixel = int(float(length) * c.maxPos);
        const int repeat = int(float(length) * c.repeat);
        const std::vector<PostTexel> out = RunFloat(node, image, width, height);
        const std::string what = "threshold " + std::to_string(c.threshold) + " repeat " + std::to_string(c.repeat) +
                                 (c.columns ? " columns" : " rows");
        // The blend at full amount rounds in the last bit: a misplaced
        // pixel of the random image is far off.
        ExpectLines(image, out, width, height, c.columns, 1e-6f,
                    [&](const std::vector<GlitchPixel>& line, int index) {
                        return BadDigitalReferenceLine(line, index, c.threshold, minPixel, maxPixel, repeat);
                    },
                    what);
        if (c.minPos == c.maxPos || c.threshold >= 1.0f) {
            EXPECT_EQ(out, image) << what;
        } else {
            EXPECT_NE(out, image) << what;
        }
    }
    EXPECT_EQ(Fwd::BadDigitalPostProcess::PixelsOf(0.25f, 1920), 480);
    EXPECT_EQ(Fwd::BadDigitalPostProcess::PixelsOf(0.25f, 1080), 270);
    EXPECT_EQ(Fwd::BadDigitalPostProcess::PixelsOf(0.999f, 10), 9) << "truncated";
}

TEST_F(GlitchGpuTest, PixelSortingSortsBrightRunsAsTheModel)
{
    // Rows of bright runs of 1 to 40 pixels between dark gaps, and rows
    // bright from end to end (one run, resampled to 32 entries).
    constexpr uint32_t width = 72, height = 12;
    std::vector<PostTexel> image = GlitchRandomImage(width, height, 11);
    std::mt19937 random(3);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t x = 0, run = 1 + y * 3;
        while (x < width) {
            for (uint32_t k = 0; k < run && x < width; ++k, ++x) {
                PostTexel& t = image[y * width + x];
                for (size_t c = 0; c < 3; ++c) t[c] = 0.55f + 0.45f * t[c];
            }
            if (y % 4 == 3) continue;
            for (uint32_t k = 0; k < 2 && x < width; ++k, ++x) {
                PostTexel& t = image[y * width + x];
                for (size_t c = 0; c < 3; ++c) t[c] *= 0.3f;
            }
            run = 1 + random() % 40;
        }
    }
    for (const bool columns : {false, true}) {
        for (const float threshold : {0.5f, 0.0f, 2.0f}) {
            Fwd::DataMoshPostProcess node;
            node.m_brightnessThreshold.SetValue(threshold);
            node.m_direction = columns ? 1 : 0;
            const std::vector<PostTexel> out = RunFloat(node, image, width, height);
            const std::string what = "threshold " + std::to_string(threshold) + (columns ? " columns" : " rows");
            ExpectLines(image, out, width, height, columns, 1e-5f,
                        [&](const std::vector<GlitchPixel>& line, int) { return DataMoshReferenceLine(line, threshold); },
                        what);
            if (threshold > 1.5f) {
                EXPECT_EQ(out, image) << "no pixel is bright enough";
            }
        }
    }
}

class GlitchSortPeerGpuTest : public GlitchGpuTest {};

TEST_F(GlitchSortPeerGpuTest, PixelSortingOfShortRunsMatchesNumpy)
{
    // Runs of 1 to 30 pixels between one or two dark pixels. The pixels of
    // a row have distinct brightness levels, far enough apart that the
    // sort's two weights (0.3333 and 0.33333) cannot swap near-equal ones.
    constexpr uint32_t width = 96, height = 8;
    std::vector<PostTexel> image(width * height);
    std::mt19937 random(29);
    std::vector<float> levels(width);
    for (uint32_t i = 0; i < width; ++i) levels[i] = 0.55f + 0.004f * float(i);
    for (uint32_t y = 0; y < height; ++y) {
        std::shuffle(levels.begin(), levels.end(), random);
        for (uint32_t x = 0; x < width; ++x) {
            const float level = levels[x];
            image[y * width + x] = {level, 0.5f * level + 0.3f, 0.9f - 0.3f * level, 1.0f};
        }
        for (uint32_t x = 0; x < width;) {
            x += 1 + random() % 30;
            for (uint32_t k = 0, gap = 1 + random() % 2; k < gap && x < width; ++k, ++x)
                for (size_t c = 0; c < 3; ++c) image[y * width + x][c] *= 0.3f;
        }
    }
    Fwd::DataMoshPostProcess node;
    node.m_brightnessThreshold.SetValue(0.5f);
    const std::vector<PostTexel> out = RunFloat(node, image, width, height);
    ASSERT_EQ(out.size(), image.size());

    TempFolder folder;
    const std::string input = folder.Disk("image.txt");
    {
        std::ofstream file(input);
        file.precision(9);
        file << width << " " << height << " 0.5\n";
        for (const PostTexel& t : image) file << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << "\n";
    }
    std::istringstream peer(ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                        + "/tests/tools/pixel_sort_peer.py < " + ShellQuote(input)));
    uint32_t peerWidth = 0, peerHeight = 0;
    peer >> peerWidth >> peerHeight;
    ASSERT_EQ(peerWidth, width);
    ASSERT_EQ(peerHeight, height);
    int mismatches = 0;
    for (size_t i = 0; i < out.size() && mismatches < 5; ++i)
        for (size_t c = 0; c < 4; ++c) {
            float expected = -1.0f;
            peer >> expected;
            if (std::fabs(out[i][c] - expected) > 1e-5f) {
                ADD_FAILURE() << "texel " << i % width << ", " << i / width << " channel " << c << " is " << out[i][c]
                              << ", numpy gives " << expected;
                ++mismatches;
            }
        }
    EXPECT_NE(out, image) << "the runs are reordered";
}

// The flat colour of frame t.
PostTexel SlitColour(int t) { return {0.05f * float(t), 1.0f - 0.07f * float(t), 0.5f, 1.0f}; }

TEST_F(GlitchGpuTest, SlitScanStripsShowEarlierFramesInEachDirection)
{
    // Five strips of 6 pixels across 30: strip 0 the current frame, strip
    // 1 its copy in the ring, strip i frame t - i + 1; early on a strip
    // without a held frame repeats the one before it.
    constexpr uint32_t side = 30, strip = 6;
    struct Case {
        int32_t direction;
        float gap, blend;
    } cases[] = {{0, 0.0f, 1.0f}, {1, 0.0f, 1.0f}, {2, 0.5f, 1.0f}, {3, -1.0f, 1.0f}, {0, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        const int before = Lent();
        Fwd::SlitScanPostProcess node;
        node.m_delayRange.SetValue(4.2f);
        node.m_gapWidth.SetValue(c.gap);
        node.m_blendAmount.SetValue(c.blend);
        node.m_direction = c.direction;
        for (int t = 0; t < 10; ++t) {
            const std::vector<PostTexel> out =
                    RunFloat(node, std::vector<PostTexel>(side * side, SlitColour(t)), side, side);
            ASSERT_EQ(out.size(), size_t(side * side));
            const std::string what = "direction " + std::to_string(c.direction) + " gap " + std::to_string(c.gap) +
                                     " blend " + std::to_string(c.blend) + " frame " + std::to_string(t);
            for (uint32_t i = 0; i < 5; ++i) {
                // Where strip i lies along its axis: +x left to right, +y
                // bottom to top (rows counted from the top), mirrored for
                // -x and -y.
                for (uint32_t k = 0; k < strip; ++k) {
                    const uint32_t along = i * strip + k;
                    uint32_t x = side / 2, y = side / 2;
                    if (c.direction == 0) x = along;
                    if (c.direction == 1) y = side - 1 - along;
                    if (c.direction == 2) x = side - 1 - along;
                    if (c.direction == 3) y = along;
                    const bool inGap = c.gap > 0.0f && k >= uint32_t(float(strip) * (1.0f - c.gap));
                    const int frame = std::max(0, t - std::max(0, int(i) - 1));
                    const PostTexel expected =
                            inGap ? PostTexel{0, 0, 0, 0} : (c.blend > 0.0f ? SlitColour(frame) : SlitColour(t));
                    const PostTexel& got = out[y * side + x];
                    for (size_t ch = 0; ch < 4; ++ch)
                        ASSERT_NEAR(got[ch], expected[ch], 1e-5f)
                                << what << " strip " << i << " texel " << k << " channel " << ch;
                }
            }
        }
        EXPECT_EQ(node.GetHeldFrameCount(), 5u);
        node.ReleaseFrameResources();
        EXPECT_EQ(node.GetHeldFrameCount(), 0u);
        EXPECT_EQ(Lent(), before);
    }
}

TEST_F(GlitchGpuTest, SlitScanThroughALinkedFrameDelayShowsItsFrames)
{
    // Five strips of 6 pixels over ten flat frames: strip i shows the
    // delay's frame i (i frames back), strips past the frames it holds the
    // oldest one; the slit scan keeps no ring of its own.
    constexpr uint32_t side = 30, strip = 6;
    struct Case {
        float delayFrames;
        int32_t direction;
        int oldest; // the most frames back the delay holds
    } cases[] = {{3.0f, 0, 2}, {6.0f, 0, 4}, {6.0f, 3, 4}};
    for (const Case& c : cases) {
        const int before = Lent();
        Fwd::FrameDelayPostProcessNode frameDelay;
        frameDelay.m_numDelayFrames.SetValue(c.delayFrames);
        Fwd::SlitScanPostProcess node;
        node.m_delayRange.SetValue(4.2f);
        node.m_direction = c.direction;
        node.m_frameDelayNode.AddLink(&frameDelay);
        for (int t = 0; t < 10; ++t) {
            const std::vector<PostTexel> image(side * side, SlitColour(t));
            RunFloat(frameDelay, image, side, side);
            const std::vector<PostTexel> out = RunFloat(node, image, side, side);
            ASSERT_EQ(out.size(), size_t(side * side));
            for (uint32_t i = 0; i < 5; ++i) {
                const uint32_t along = i * strip + strip / 2;
                const uint32_t x = c.direction == 0 ? along : side / 2, y = c.direction == 3 ? along : side / 2;
                const PostTexel expected = SlitColour(t - std::min({int(i), t, c.oldest}));
                for (size_t ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(out[y * side + x][ch], expected[ch], 1e-5f)
                            << "delay " << c.delayFrames << " direction " << c.direction << " frame " << t
                            << " strip " << i << " channel " << ch;
            }
            EXPECT_EQ(node.GetHeldFrameCount(), 0u);
        }
        node.m_frameDelayNode.RemoveLink(&frameDelay);
        node.ReleaseFrameResources();
        frameDelay.ReleaseFrameResources();
        EXPECT_EQ(Lent(), before);
    }
}

TEST_F(GlitchGpuTest, SlitScanStripCountAndHistory)
{
    struct Count {
        float range;
        uint32_t strips;
    } counts[] = {{0.0f, 0}, {-0.5f, 0}, {0.005f, 0}, {0.02f, 1}, {2.01f, 3}, {3.0f, 3}, {45.0f, 45}};
    for (const Count& c : counts) EXPECT_EQ(Fwd::SlitScanPostProcess::StripCount(c.range), c.strips) << c.range;

    constexpr uint32_t side = 16;
    const int before = Lent();
    Fwd::SlitScanPostProcess node;
    node.m_delayRange.SetValue(45.0f);
    const std::vector<PostTexel> flat(side * side, SlitColour(1));
    for (int t = 0; t < 32; ++t) RunFloat(node, flat, side, side);
    EXPECT_EQ(node.GetHeldFrameCount(), 30u) << "at most 30 frames";
    // Without strips the history goes and the input passes unchanged.
    node.m_delayRange.SetValue(0.005f);
    const std::vector<PostTexel> image = GlitchRandomImage(side, side, 5);
    EXPECT_EQ(RunFloat(node, image, side, side), image);
    EXPECT_EQ(node.GetHeldFrameCount(), 0u);
    EXPECT_EQ(Lent(), before);
}

} // namespace

namespace {

class LineDistortGpuTest : public PostEffectGpuFixture {
protected:
    uint32_t LineCount(Fwd::LineDistortPostProcess& node)
    {
        if (!node.GetDrawArguments()) return ~0u;
        const std::vector<uint32_t> words = TessTest::ReadBuffer<uint32_t>(
                D3D11::RenderDevice::GetGpuDevice(), D3D11::RenderDevice::GetGpuContext(),
                node.GetDrawArguments()->GetArgumentBuffer());
        return words.empty() ? ~0u : words[0];
    }
};

TEST_F(LineDistortGpuTest, TheLineCountIsTheCpuSelection)
{
    // 72 x 40: only the first 64 x 32 block region is visited.
    constexpr uint32_t width = 72, height = 40;
    const std::vector<PostTexel> image = GlitchRandomImage(width, height, 19);
    struct Case {
        float sparseness, threshold;
    } cases[] = {{1.0f, 0.0f}, {0.5f, 0.4f}, {2.0f, 0.0f}, {1.0f, 0.6f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        Fwd::LineDistortPostProcess node;
        node.m_amount.SetValue(0.2f);
        node.m_sparseness.SetValue(c.sparseness);
        node.m_threshold.SetValue(c.threshold);
        node.m_lineWidth.SetValue(2.0f);
        const std::vector<PostTexel> out = RunFloat(node, image, width, height);
        ASSERT_EQ(out.size(), image.size());
        int uncertain = 0;
        const int expected = LineDistortReferenceCount(image, width, height, c.sparseness, c.threshold, uncertain);
        const std::string what = "sparseness " + std::to_string(c.sparseness) + " threshold " +
                                 std::to_string(c.threshold);
        EXPECT_NEAR(double(LineCount(node)), double(expected), double(uncertain)) << what;
        float alpha = 0.0f;
        for (const PostTexel& t : out) alpha = std::max(alpha, t[3]);
        if (c.threshold >= 1.0f) {
            EXPECT_EQ(expected, 0) << what;
            EXPECT_EQ(out, std::vector<PostTexel>(image.size(), PostTexel{0, 0, 0, 0})) << "no lines: transparent black";
        } else {
            EXPECT_GT(expected, 10) << what;
            EXPECT_GT(alpha, 0.05f) << what << ": strokes are drawn";
        }
    }
}

} // namespace

namespace {

struct BlockGlitchRecord {
    uint32_t blockX, blockY, length, value;
    float life;
    bool operator<(const BlockGlitchRecord& o) const
    {
        return std::tie(blockX, blockY, length, value) < std::tie(o.blockX, o.blockY, o.length, o.value);
    }
};

class BlockGlitchGpuTest : public PostEffectGpuFixture {
protected:
    std::vector<PostTexel> Frame(Fwd::BasePostProcessNode& node, const std::vector<PostTexel>& image, uint32_t width,
                                 uint32_t height, float time, float step)
    {
        m_context->m_time = time;
        m_context->m_deltaTime = step;
        return RunFloat(node, image, width, height);
    }
};

TEST_F(BlockGlitchGpuTest, ARefreshAppendsTheSeededGlitchesOfTheCpuGenerator)
{
    constexpr uint32_t width = 64, height = 40;
    const std::vector<PostTexel> image = GlitchRandomImage(width, height, 31);
    Fwd::DigitalColourBlocksPostProcess node;
    node.m_blockSize.SetValue(8.0f);
    node.m_breakupAmount.SetValue(0.5f);
    node.m_breakupFrameAmount.SetValue(1.0f);
    node.m_breakupSize.SetValue(0.002f);
    node.m_glitchDuration.SetValue(1.0f);
    const float time = 1.23f;
    const std::vector<PostTexel> out = Frame(node, image, width, height, time, 0.04f);
    ASSERT_EQ(out.size(), image.size());
    const uint32_t seed = Fwd::DigitalBlockGlitchPostProcess::SeedOffset(time);
    EXPECT_EQ(seed, 123u * 1337u);
    const uint32_t count = node.NewGlitchCount(seed);
    ASSERT_GT(count, 10u);
    ASSERT_NE(node.GetGlitchList(), nullptr);

    // The CPU generator: 8-pixel blocks on a 8 x 5 grid, runs below
    // trunc(12500 x 0.002) = 25 blocks.
    std::vector<BlockGlitchRecord> expected;
    for (uint32_t t = 0; t < count; ++t) {
        const uint32_t k = t + seed;
        expected.push_back({BadDigitalReferenceHash(1337u * k + 131u) % 8u, BadDigitalReferenceHash(921u * k + 773u) % 5u,
                            BadDigitalReferenceHash(69u * k + 17u) % 25u, BadDigitalReferenceHash(13u * k + 7u),
                            (0.3f + 0.7f * float(BadDigitalReferenceHash(k)) / 2147483648.0f) * 0.2f});
    }
    const std::vector<BlockGlitchRecord> all = ReadBack<BlockGlitchRecord>(node.GetGlitchList());
    ASSERT_GE(all.size(), size_t(count));
    std::vector<BlockGlitchRecord> appended(all.begin(), all.begin() + count);
    EXPECT_EQ(all[count].life, 0.0f) << "nothing past the new glitches";
    std::sort(expected.begin(), expected.end());
    std::sort(appended.begin(), appended.end());
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(appended[i].blockX, expected[i].blockX) << i;
        EXPECT_EQ(appended[i].blockY, expected[i].blockY) << i;
        EXPECT_EQ(appended[i].length, expected[i].length) << i;
        EXPECT_EQ(appended[i].value, expected[i].value) << i;
        EXPECT_NEAR(appended[i].life, expected[i].life, 1e-5f) << i;
    }
    EXPECT_NE(out, image) << "glitched blocks change the image";
}

// A record whose value is the float's bits (chroma glitch displacements).
BlockGlitchRecord BlockGlitchShift(uint32_t x, uint32_t y, uint32_t length, float shift)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &shift, sizeof bits);
    return {x, y, length, bits, 1.0f};
}

TEST_F(BlockGlitchGpuTest, OverlappingGlitchesCombineAndEqualOnesCancel)
{
    // The list of a refresh replaced by our own records (the rest covering
    // no block); the next frame, still inside the refresh period, draws
    // them. Each list must give the image of its equivalent one: the
    // overlap of equal colour-block values cancels, chroma displacements
    // add up. An empty equivalent is the input itself.
    constexpr uint32_t width = 64, height = 40; // 8-pixel blocks: 8 x 5
    const std::vector<PostTexel> image = GlitchRandomImage(width, height, 47);
    const uint32_t v = 0x0001F3D6u;
    struct Case {
        const char* name;
        bool chroma;
        std::vector<BlockGlitchRecord> records, equivalent;
    } cases[] = {
            {"equal runs", false, {{0, 2, 8, v, 1}, {0, 2, 8, v, 1}}, {}},
            {"shifted runs", false, {{1, 1, 3, v, 1}, {2, 1, 3, v, 1}}, {{1, 1, 1, v, 1}, {4, 1, 1, v, 1}}},
            {"across a row end", false, {{6, 0, 4, v, 1}, {0, 1, 2, v, 1}}, {{6, 0, 2, v, 1}}},
            {"three equal", false, {{3, 3, 2, v, 1}, {3, 3, 2, v, 1}, {3, 3, 2, v, 1}}, {{3, 3, 2, v, 1}}},
            {"opposite shifts", true, {BlockGlitchShift(0, 2, 8, 0.25f), BlockGlitchShift(0, 2, 8, -0.25f)}, {}},
            {"added shifts", true, {BlockGlitchShift(1, 1, 3, 0.25f), BlockGlitchShift(2, 1, 3, 0.25f)},
             {BlockGlitchShift(1, 1, 1, 0.25f), BlockGlitchShift(2, 1, 2, 0.5f), BlockGlitchShift(4, 1, 1, 0.25f)}},
    };
    const auto run = [&](bool chroma, const std::vector<BlockGlitchRecord>& records) {
        std::unique_ptr<Fwd::DigitalBlockGlitchPostProcess> node;
        if (chroma) node = std::make_unique<Fwd::DigitalChromaGlitchPostProcess>();
        else node = std::make_unique<Fwd::DigitalColourBlocksPostProcess>();
        node->m_blockSize.SetValue(8.0f);
        node->m_glitchRate.SetValue(1.0f);
        Frame(*node, image, width, height, 2.0f, 0.04f);
        const uint32_t count = node->NewGlitchCount(Fwd::DigitalBlockGlitchPostProcess::SeedOffset(2.0f));
        EXPECT_GE(count, uint32_t(records.size()));
        std::vector<BlockGlitchRecord> list(Fwd::DigitalBlockGlitchPostProcess::kMaxGlitches,
                                            BlockGlitchRecord{0, 0, 0, 0, 1.0f});
        std::copy(records.begin(), records.end(), list.begin());
        EXPECT_NE(node->GetGlitchList(), nullptr);
        if (!node->GetGlitchList()) return std::vector<PostTexel>{};
        D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(node->GetGlitchList()->GetBuffer(), 0, nullptr,
                                                                list.data(), 0, 0);
        return Frame(*node, image, width, height, 2.04f, 0.04f);
    };
    static_assert(sizeof(BlockGlitchRecord) == Fwd::DigitalBlockGlitchPostProcess::kGlitchRecordBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PostTexel> out = run(c.chroma, c.records);
        const std::vector<PostTexel> expected = c.equivalent.empty() ? image : run(c.chroma, c.equivalent);
        ASSERT_EQ(out.size(), expected.size());
        int mismatches = 0;
        for (size_t i = 0; i < out.size() && mismatches < 3; ++i)
            for (size_t ch = 0; ch < 4; ++ch)
                if (std::fabs(out[i][ch] - expected[i][ch]) > 1e-6f) {
                    ADD_FAILURE() << "texel " << i % width << ", " << i / width << " channel " << ch << " is "
                                  << out[i][ch] << ", expected " << expected[i][ch];
                    ++mismatches;
                    break;
                }
        EXPECT_NE(out, c.equivalent.empty() ? run(c.chroma, {c.records[0]}) : image) << "the records glitch";
    }
}

TEST_F(BlockGlitchGpuTest, RefreshTimingHoldAndNoBreakup)
{
    constexpr uint32_t side = 32;
    const auto flat = [](float v) { return std::vector<PostTexel>(side * side, PostTexel{v, 0.5f, 0.25f, 1.0f}); };
    struct Case {
        float rate;
        std::vector<int> refreshFrames; // frames (1/8 s apart) at which the hold is renewed
    } cases[] = {{2.0f, {0, 4}}, {0.0f, {0, 1, 2, 3, 4, 5, 6}}};
    for (const Case& c : cases) {
        Fwd::DigitalChromaGlitchPostProcess node;
        node.m_glitchRate.SetValue(c.rate);
        node.m_breakupFrameAmount.SetValue(0.0f);
        node.m_hold = 1;
        int held = -1;
        for (int f = 0; f < 7; ++f) {
            const std::vector<PostTexel> image = flat(0.1f * float(f));
            const std::vector<PostTexel> out = Frame(node, image, side, side, 0.125f * float(f), 0.125f);
            EXPECT_EQ(out, image) << "no breakup: the input, frame " << f;
            if (std::find(c.refreshFrames.begin(), c.refreshFrames.end(), f) != c.refreshFrames.end()) held = f;
            ASSERT_NE(node.GetHoldTarget(), nullptr);
            const std::vector<PostTexel> hold = ReadFloat(node.GetHoldTarget());
            ASSERT_FALSE(hold.empty());
            EXPECT_NEAR(hold[0][0], 0.1f * float(held), 1e-6f) << "rate " << c.rate << " frame " << f;
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(node.GetHoldTarget(), nullptr);
        EXPECT_EQ(node.GetGlitchList(), nullptr);
    }
    struct Edge {
        float size;
        uint32_t edge;
    } edges[] = {{0.5f, 1}, {16.0f, 16}, {500.0f, 128}};
    for (const Edge& e : edges) EXPECT_EQ(Fwd::DigitalBlockGlitchPostProcess::BlockEdge(e.size), e.edge) << e.size;
}

} // namespace

namespace {

class MotionDataMoshGpuTest : public PostEffectGpuFixture {
protected:
    // Frame 0 refreshes from `first`; frames 1 to 3 (hold 1 s, 1/4 s apart,
    // a flat other colour as input) show it moved by (dx, dy) per frame.
    void ExpectHeldFrameMoves(Fwd::MotionDataMoshPostProcess& node, const std::vector<PostTexel>& first, int side,
                              int dx, int dy, const std::string& label);
};

TEST_F(MotionDataMoshGpuTest, PixelsAreHeldUntilTheirHoldRunsOutOrIsReset)
{
    // Flat frames of colour f / 10, 1/4 s apart: which frame each output
    // shows with a hold of 1 s, no hold, and a reset at frame 2.
    constexpr uint32_t side = 16;
    struct Case {
        float holdTime;
        int resetFrame; // -1: none
        std::vector<int> shown;
    } cases[] = {
            {1.0f, -1, {0, 0, 0, 0, 4, 4, 4, 4, 8}},
            {0.0f, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
            {1.0f, 2, {0, 0, 2, 2, 2, 2, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        Fwd::MotionDataMoshPostProcess node;
        node.m_holdTime.SetValue(c.holdTime);
        for (int f = 0; f < int(c.shown.size()); ++f) {
            node.m_resetHold.SetValue(f == c.resetFrame ? 0.002f : 0.0f);
            m_context->m_deltaTime = 0.25f;
            const std::vector<PostTexel> image(side * side, PostTexel{0.1f * float(f), 0.5f, 0.25f, 1.0f});
            const std::vector<PostTexel> out = RunFloat(node, image, side, side);
            ASSERT_EQ(out.size(), image.size());
            EXPECT_NEAR(out[side * side / 2][0], 0.1f * float(c.shown[size_t(f)]), 1e-5f)
                    << "hold " << c.holdTime << " reset " << c.resetFrame << " frame " << f;
            EXPECT_NEAR(out[0][0], out[side * side - 1][0], 1e-5f) << "flat";
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(node.GetOutputHistory(), nullptr);
        EXPECT_EQ(node.GetHoldHistory(), nullptr);
    }
}

// The held image moved by whole pixels per frame, edges clamped.
std::vector<PostTexel> MoshShifted(const std::vector<PostTexel>& image, int side, int dx, int dy)
{
    std::vector<PostTexel> out(image.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out[size_t(y * side + x)] =
                    image[size_t(std::clamp(y - dy, 0, side - 1) * side + std::clamp(x - dx, 0, side - 1))];
    return out;
}

void MotionDataMoshGpuTest::ExpectHeldFrameMoves(Fwd::MotionDataMoshPostProcess& node,
                                                 const std::vector<PostTexel>& first, int side, int dx, int dy,
                                                 const std::string& label)
{
    node.m_holdTime.SetValue(1.0f);
    m_context->m_deltaTime = 0.25f;
    std::vector<PostTexel> expected = first;
    for (int f = 0; f < 4; ++f) {
        const std::vector<PostTexel> image =
                f == 0 ? first : std::vector<PostTexel>(size_t(side * side), PostTexel{0.9f, 0.1f, 0.2f, 1.0f});
        const std::vector<PostTexel> out = RunFloat(node, image, uint32_t(side), uint32_t(side));
        ASSERT_EQ(out.size(), image.size());
        if (f > 0) expected = MoshShifted(expected, side, dx, dy);
        int mismatches = 0;
        for (size_t i = 0; i < out.size() && mismatches < 3; ++i)
            for (size_t ch = 0; ch < 4; ++ch)
                if (std::fabs(out[i][ch] - expected[i][ch]) > 1e-4f) {
                    ADD_FAILURE() << label << " frame " << f << " texel " << i % size_t(side) << ", "
                                  << i / size_t(side) << " channel " << ch << " is " << out[i][ch] << ", expected "
                                  << expected[i][ch];
                    ++mismatches;
                    break;
                }
    }
}

TEST_F(MotionDataMoshGpuTest, ALinkedVelocityImageMovesTheHeldFrame)
{
    // The first frame is refreshed from a random image; the next three are
    // held (hold 1 s, 1/4 s apart) and pushed along a flat velocity image,
    // in pixels of the velocity image, y down, times "Velocity Scale".
    constexpr int side = 16;
    const std::vector<PostTexel> first = GlitchRandomImage(side, side, 41);
    struct Case {
        int velocitySide;
        float vx, vy, scale;
        int dx, dy; // the move per frame in pixels of the frame
    } cases[] = {
            {16, 2.0f, 1.0f, 1.0f, 2, 1},
            {16, -3.0f, 2.0f, 1.0f, -3, 2},
            {16, 4.0f, -2.0f, 0.5f, 2, -1},
            {8, 1.0f, -1.0f, 1.0f, 2, -2}, // a half-size image: its pixels are twice as large
            {16, 3.0f, 3.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        WarpImageSource source;
        ASSERT_TRUE(source.Fill(c.velocitySide, c.velocitySide,
                                std::vector<std::array<float, 4>>(size_t(c.velocitySide * c.velocitySide),
                                                                  {c.vx, c.vy, 0.0f, 1.0f})));
        Fwd::MotionDataMoshPostProcess node;
        node.m_velocityImage.AddLink(&source);
        node.m_velocityScale.SetValue(c.scale);
        std::ostringstream label;
        label << "velocity (" << c.vx << ", " << c.vy << ") on " << c.velocitySide << " scale " << c.scale;
        ExpectHeldFrameMoves(node, first, side, c.dx, c.dy, label.str());
        node.m_velocityImage.RemoveLink(&source);
    }
}

TEST_F(MotionDataMoshGpuTest, SceneMotionVectorsMoveTheHeldFrameWhenAsked)
{
    // The first render layer's velocity target, flat, in (u, v) units with
    // y up: the held frame moves by velocity x "Velocity Scale" x the frame
    // size per frame, y flipped, and no flow of its own is computed.
    // Without the flag, or without a layer velocity target, the node falls
    // back on its own flow.
    constexpr int side = 16;
    const std::vector<PostTexel> first = GlitchRandomImage(side, side, 43);
    struct Case {
        bool flag, target;
        float vx, vy, scale;
        int dx, dy;
    } cases[] = {
            {true, true, 2.0f / side, 1.0f / side, 1.0f, 2, -1},
            {true, true, -1.0f / side, -3.0f / side, 1.0f, -1, 3},
            {true, true, 4.0f / side, 2.0f / side, 0.5f, 2, -1},
            {false, true, 2.0f / side, 1.0f / side, 1.0f, 0, 0},
            {true, false, 2.0f / side, 1.0f / side, 1.0f, 0, 0},
    };
    const std::vector<PostTexel> still(side * side, PostTexel{0.9f, 0.1f, 0.2f, 1.0f});
    m_layer = std::make_unique<Fwd::RenderLayer>();
    m_manager->AddRenderLayer(m_layer.get());
    m_context->m_renderManager = m_manager;
    for (const Case& c : cases) {
        m_layer->m_motionTarget =
                c.target ? UploadFloat(std::vector<PostTexel>(side * side, PostTexel{c.vx, c.vy, 0.0f, 0.0f}), side,
                                       side)
                         : nullptr;
        Fwd::MotionDataMoshPostProcess node;
        node.m_useSceneMotionVectors = c.flag ? 1 : 0;
        node.m_velocityScale.SetValue(c.scale);
        std::ostringstream label;
        label << "flag " << c.flag << " target " << c.target << " velocity (" << c.vx << ", " << c.vy << ")";
        if (c.flag && c.target) {
            ExpectHeldFrameMoves(node, first, side, c.dx, c.dy, label.str());
        } else {
            RunFloat(node, still, side, side);
            RunFloat(node, still, side, side);
        }
        EXPECT_EQ(node.GetFlow() != nullptr, !(c.flag && c.target)) << label.str();
        node.ReleaseFrameResources();
        if (m_layer->m_motionTarget) Cache().UnlockRenderTarget(m_layer->m_motionTarget);
        m_layer->m_motionTarget = nullptr;
    }
}

// A smooth texture, x wrapping, moved right by `shift` pixels.
std::vector<PostTexel> MoshTexture(int side, int shift)
{
    std::vector<PostTexel> out(size_t(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double u = 2.0 * M_PI * double(x - shift) / side, v = 2.0 * M_PI * double(y) / side;
            const float g = float(0.5 + 0.2 * std::sin(2.0 * u + 1.0) * std::cos(v) + 0.15 * std::sin(3.0 * v + u) +
                                  0.1 * std::cos(u - 2.0 * v));
            out[size_t(y * side + x)] = PostTexel{g, g, g, 1.0f};
        }
    return out;
}

// The shift in x (within +-limit) that best lines the image up with the
// texture, over the middle rows and columns.
int MoshBestShift(const std::vector<PostTexel>& image, int side, int limit)
{
    int best = 0;
    double bestError = 1e30;
    for (int s = -limit; s <= limit; ++s) {
        const std::vector<PostTexel> t = MoshTexture(side, s);
        double error = 0.0;
        for (int y = side / 4; y < 3 * side / 4; ++y)
            for (int x = side / 4; x < 3 * side / 4; ++x) {
                const double d = image[size_t(y * side + x)][0] - t[size_t(y * side + x)][0];
                error += d * d;
            }
        if (error < bestError) {
            bestError = error;
            best = s;
        }
    }
    return best;
}

TEST_F(MotionDataMoshGpuTest, WithoutOtherMotionItsOwnFlowMovesTheHeldFrame)
{
    // A texture moving right 4 pixels a frame, 1/4 s apart, the flow
    // recomputed every frame ("Velocity Update Rate" 0): the held first
    // frame follows it, twice as far with "Velocity Scale" 2, until its
    // hold runs out and the pixel shows the input again.
    constexpr int side = 64;
    struct Case {
        float holdTime, scale;
        int shownShift[3]; // frames 1 to 3; -1: the input itself
    } cases[] = {
            {1.0f, 1.0f, {4, 8, 12}},
            {1.0f, 2.0f, {8, 16, 24}},
            {0.3f, 2.0f, {8, -1, 16}},
    };
    for (const Case& c : cases) {
        Fwd::MotionDataMoshPostProcess node;
        node.m_holdTime.SetValue(c.holdTime);
        node.m_velocityScale.SetValue(c.scale);
        node.m_velocityUpdateRate.SetValue(0.0f);
        m_context->m_deltaTime = 0.25f;
        for (int f = 0; f < 4; ++f) {
            const std::vector<PostTexel> out = RunFloat(node, MoshTexture(side, 4 * f), side, side);
            ASSERT_EQ(out.size(), size_t(side * side));
            if (f == 0) {
                EXPECT_EQ(node.GetFlow(), nullptr) << "no flow from a single frame";
                ASSERT_NE(node.GetPreviousSmallFrame(), nullptr);
                EXPECT_EQ(node.GetPreviousSmallFrame()->GetWidth(), uint32_t(side / 4));
                continue;
            }
            ASSERT_NE(node.GetFlow(), nullptr) << "frame " << f;
            EXPECT_EQ(node.GetFlow()->GetWidth(), uint32_t(side / 4));
            const int expected = c.shownShift[f - 1] < 0 ? 4 * f : c.shownShift[f - 1];
            EXPECT_NEAR(MoshBestShift(out, side, 30), expected, 2 + expected / 8)
                    << "hold " << c.holdTime << " scale " << c.scale << " frame " << f;
        }
        node.ReleaseFrameResources();
        EXPECT_EQ(node.GetFlow(), nullptr);
        EXPECT_EQ(node.GetPreviousSmallFrame(), nullptr);
    }
}

} // namespace
