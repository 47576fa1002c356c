// The stylising post effects on float images against CPU models: ordered
// and error-diffusion dithering (the GPU's block order and integer
// arithmetic, widths that are not multiples of 4, palettes, RGB565),
// pixellation with its ordered dither and zero settings, the unsharp mask
// clamped at the edges, the scanline factor and the dot matrix's scaling.
#include "PostEffectTestSupport.h"

#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwd/postfx/DitherPostProcessNode.h"
#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwd/postfx/StylisePostProcessNodes.h"
#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/shading/ColourRampNode.h"
#include "support/StyliseReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Fwd::DitherPostProcessNode;

// The product is widened to size_t before multiplying, so the texel count is not formed in 32
// bits.
std::vector<PostTexel> StyliseFlat(uint32_t w, uint32_t h, PostTexel value)
{
    return std::vector<PostTexel>(size_t(w) * h, value);
}

// Grey levels (k + 0.5) / 255 in a fixed scramble, so the integer level
// of each pixel is k whatever the rounding of the luminance sum.
std::vector<PostTexel> StyliseGreyLevels(uint32_t w, uint32_t h, std::vector<int>& levels)
{
    // Fills the image and, in levels, the integer grey behind each pixel, in the same row-major
    // order. The caller can then feed the floats to the GPU and the integers to the CPU model
    // without converting one into the other.
    std::vector<PostTexel> texels(size_t(w) * h);
    levels.resize(texels.size());
    for (size_t i = 0; i < texels.size(); ++i) {
        // 37 is odd, so stepping by it modulo 256 repeats no level within 256 neighbours of a row.
        // The second term adds 11 per row: at width 70, pixel 70 gets 2590 + 11 = 2601, which is
        // level 41.
        const int k = int((i * 37u + (i / w) * 11u) % 256u);
        // Scaling back by 255 gives k + 0.5, half a level away from either integer, so a small
        // rounding error cannot change the truncated result. Level 255 becomes about 1.002,
        // slightly above 1, which a float image can hold.
        const float v = (float(k) + 0.5f) / 255.0f;
        texels[i] = {v, v, v, 1.0f};
        levels[i] = k;
    }
    return texels;
}

// Wraps a copy of the texels for the CPU models. The assignment replaces whatever the constructor
// put there, so w * h has to equal texels.size(); nothing here checks it.
StyliseImage StyliseImageOf(const std::vector<PostTexel>& texels, int w, int h)
{
    StyliseImage image(w, h);
    image.texels = texels;
    return image;
}

class StyliseGpuTest : public PostEffectGpuFixture {
protected:
    // The effect with the device's viewport on the image, as a layer of
    // that size has it (the cell grids and blur steps read it).
    std::vector<PostTexel> RunOnViewport(Fwd::BasePostProcessNode& node, const std::vector<PostTexel>& texels,
                                         uint32_t width, uint32_t height)
    {
        // This has to come before the run, because the effect reads the viewport while it draws.
        // It is not put back afterwards, so each call sets the size it needs.
        m_device->SetViewportRect(0, 0, width, height);
        return RunFloat(node, texels, width, height);
    }
};

// Compares each colour channel with the CPU formula for the same pixel position. The node is given
// only the mode; steps goes to the model alone, so it must agree with the level count the node
// uses by itself in that mode.
TEST_F(StyliseGpuTest, OrderedDitherMatchesTheBayerPattern)
{
    struct Case {
        const char* name;
        int32_t mode;
        float steps;
        std::vector<PostTexel> input;
    } cases[] = {
            {"0.625 splits into 0.5 and 0.75", DitherPostProcessNode::kModeOrdered, 4.0f,
             StyliseFlat(16, 16, {0.625f, 0.625f, 0.625f, 0.3f})},
            {"0.5 stays", DitherPostProcessNode::kModeOrdered, 4.0f, StyliseFlat(16, 16, {0.5f, 0.5f, 0.5f, 1.0f})},
            {"a ramp to 4 steps", DitherPostProcessNode::kModeOrdered, 4.0f, {}},
            {"a ramp to 8 bits", DitherPostProcessNode::kModeOrdered8Bit, 256.0f, {}},
    };
    for (Case& c : cases) {
        // An empty input marks the two ramp cases, which are filled here. Red climbs from 0 to
        // 0.9, green falls from 1 to 0.15, and blue cycles through seven values from 0.33 to about
        // 0.39, so the channels meet the thresholds at different pixels.
        if (c.input.empty()) {
            c.input.resize(16 * 16);
            for (int i = 0; i < 256; ++i)
                c.input[size_t(i)] = {float(i) / 255.0f * 0.9f, 1.0f - float(i) / 300.0f, 0.33f + float(i % 7) / 97.0f, 1};
        }
        DitherPostProcessNode node;
        node.m_mode = c.mode;
        const std::vector<PostTexel> out = RunFloat(node, c.input, 16, 16);
        ASSERT_EQ(out.size(), c.input.size()) << c.name;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const PostTexel& got = out[size_t(y) * 16 + size_t(x)];
                for (int k = 0; k < 3; ++k) {
                    const float v = c.input[size_t(y) * 16 + size_t(x)][k];
                    // Close to a threshold the GPU and the CPU may round to different sides, and
                    // the results would then differ by a whole step, 0.25 at four steps. Such
                    // values are left out, which lets the others be compared almost bit for bit.
                    if (StyliseNearDitherTie(v, x, y, c.steps)) continue;
                    ASSERT_FLOAT_EQ(got[k], StyliseOrderedDither(v, x, y, c.steps)) << c.name << " " << x << "," << y;
                }
                // The first case goes in with alpha 0.3, so this also shows that the pass writes
                // alpha 1 instead of passing the input's on.
                ASSERT_FLOAT_EQ(got[3], 1.0f) << c.name;
            }
        // 0.625 is exact in binary, so the comparison picks out the first case reliably. Times
        // four steps it is 2.5, midway between levels 2 and 3: eight pixels of the 4 x 4 block go
        // down to 0.5, eight go up to 0.75, and their mean is 0.625 again.
        if (c.input[0][0] == 0.625f) {
            // Entries 1 to 8 of the matrix give 0.5, 9 to 16 give 0.75.
            for (int i = 0; i < 16; ++i)
                EXPECT_FLOAT_EQ(out[size_t(i / 4) * 16 + size_t(i % 4)][0], kStyliseBayer4[i] <= 8 ? 0.5f : 0.75f);
        }
    }
}

// The error of a pixel is handed on to others, so a single differing decision could spread over
// the image. An exact match per pixel therefore needs the same integer levels and the same
// visiting order on both sides.
TEST_F(StyliseGpuTest, BlackAndWhiteErrorDiffusionMatchesTheBlockOrderModel)
{
    // Sizes past one thread group, not multiples of 4 (the diffusion must
    // neither skip columns nor write outside the image).
    for (const auto& size : {std::pair<uint32_t, uint32_t>{70, 37}, {13, 9}}) {
        const uint32_t w = size.first, h = size.second;
        std::vector<int> levels;
        const std::vector<PostTexel> input = StyliseGreyLevels(w, h, levels);
        // The model takes the integer levels, not the floats, and its results are on the 0 to 255
        // scale, hence the division by 255 when they are compared.
        const std::vector<int> expected = StyliseAtkinsonBlackWhite(levels, int(w), int(h));
        DitherPostProcessNode node;
        node.m_mode = DitherPostProcessNode::kModeErrorDiffusion;
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, input, w, h, &replaced);
        ASSERT_TRUE(replaced);
        ASSERT_EQ(out.size(), input.size());
        int white = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_FLOAT_EQ(out[i][0], float(expected[i]) / 255.0f) << w << "x" << h << " pixel " << i;
            ASSERT_FLOAT_EQ(out[i][2], out[i][0]);
            white += expected[i] == 255;
        }
        // The model itself: about as much white as the mean level.
        double mean = 0;
        // Guards against the model and the shader agreeing on a wrong picture: the share of white
        // pixels must lie within 0.06 of the mean grey. For 13 x 9 that is about 7 of 117 pixels,
        // for 70 x 37 about 155 of 2590.
        for (int l : levels) mean += l / 255.0;
        EXPECT_NEAR(double(white) / double(out.size()), mean / double(out.size()), 0.06) << w << "x" << h;
    }
}

TEST_F(StyliseGpuTest, ErrorDiffusionToAPaletteAndToRGB565)
{
    // A two-colour ramp: every pixel takes one of its colours, alpha 1.
    Fwd::ColourRampNode ramp;
    ramp.m_numColours = 2;
    const float a[4] = {0.9f, 0.1f, 0.2f, 1.0f}, b[4] = {0.1f, 0.3f, 0.8f, 1.0f};
    std::copy(a, a + 4, ramp.m_colours[0]);
    std::copy(b, b + 4, ramp.m_colours[1]);
    // The colours were written straight into the array, so the flag is raised by hand.
    ramp.m_texturesDirty = true;
    DitherPostProcessNode palette;
    palette.m_mode = DitherPostProcessNode::kModeErrorDiffusion;
    // The link refers to a ramp on the stack; it is removed again once the palette part is done.
    palette.m_colourSource.AddLink(&ramp);
    std::vector<PostTexel> input(24 * 20);
    for (size_t i = 0; i < input.size(); ++i) {
        // t is 0 in column 0 and 1 in column 23, so each row runs in a straight line from colour a
        // to colour b. Alpha 0.5 goes in to show that 1 comes out.
        const float t = float(i % 24) / 23.0f;
        input[i] = {0.9f + (0.1f - 0.9f) * t, 0.1f + 0.2f * t, 0.2f + 0.6f * t, 0.5f};
    }
    const std::vector<PostTexel> out = RunFloat(palette, input, 24, 20);
    ASSERT_EQ(out.size(), input.size());
    int first = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // Palette colours are expected truncated to 8 bits, not rounded: 0.9 * 255 = 229.5 becomes
        // 229 / 255, about 0.898. Red and blue are enough to tell the two colours apart, so green
        // is not compared.
        const bool isA = std::fabs(out[i][0] - std::floor(a[0] * 255) / 255) < 1e-5f &&
                         std::fabs(out[i][2] - std::floor(a[2] * 255) / 255) < 1e-5f;
        const bool isB = std::fabs(out[i][0] - std::floor(b[0] * 255) / 255) < 1e-5f &&
                         std::fabs(out[i][2] - std::floor(b[2] * 255) / 255) < 1e-5f;
        ASSERT_TRUE(isA || isB) << "pixel " << i << " " << out[i][0] << " " << out[i][2];
        ASSERT_FLOAT_EQ(out[i][3], 1.0f);
        first += isA;
        // The left edge is colour a, the right edge colour b.
        if (i % 24 == 0) {
            ASSERT_TRUE(isA) << i;
        }
        if (i % 24 == 23) {
            ASSERT_TRUE(isB) << i;
        }
    }
    // An even ramp should use both colours about equally. Of the 480 pixels, more than 120 and
    // fewer than 360 must take colour a.
    EXPECT_GT(first, int(out.size()) / 4);
    EXPECT_LT(first, int(out.size()) * 3 / 4);
    palette.m_colourSource.ClearLinks();

    // RGB565 white is (1, 1, 1, 1) whatever the blend settings.
    DitherPostProcessNode rgb565;
    // The blend settings below would mix in the input if they were honoured, and alpha 0.2 would
    // then show in the result. White is the top level of 5-bit and 6-bit channels alike, so exact
    // equality can be asked for.
    rgb565.m_mode = DitherPostProcessNode::kModeRGB565;
    rgb565.m_blendModeColour = 0;
    rgb565.m_blendAmount.SetValue(0.3f);
    for (const PostTexel& t : RunFloat(rgb565, StyliseFlat(9, 7, {1, 1, 1, 0.2f}), 9, 7))
        ASSERT_EQ(t, (PostTexel{1, 1, 1, 1}));
    // RGB888 keeps an 8-bit value exactly.
    DitherPostProcessNode rgb888;
    // 64, 128 and 255 are whole 8-bit levels, so quantising must return the very same floats.
    rgb888.m_mode = DitherPostProcessNode::kModeRGB888;
    for (const PostTexel& t : RunFloat(rgb888, StyliseFlat(9, 7, {64 / 255.0f, 128 / 255.0f, 1, 1}), 9, 7))
        ASSERT_EQ(t, (PostTexel{64 / 255.0f, 128 / 255.0f, 1, 1}));
}

// Nothing is drawn here; only the settings the embedded dithers have straight after construction
// are read.
TEST_F(StyliseGpuTest, TheCompressionFormsHoldAnUnusedDither)
{
    Fwd::DXTCompressionPostProcess dxt;
    Fwd::QDTCompressionPostProcess qdt;
    EXPECT_EQ(dxt.GetDither().m_mode, DitherPostProcessNode::kModeOrdered);
    EXPECT_EQ(qdt.GetDither().m_levelCount, 4);
}

// Each case is drawn twice, by the pass chosen for its settings and by the general one. The first
// result is held against the CPU model, the second against the first.
TEST_F(StyliseGpuTest, PixellateMatchesTheCpuModel)
{
    const uint32_t w = 32, h = 16;
    std::vector<PostTexel> input(w * h);
    for (uint32_t i = 0; i < w * h; ++i)
        input[i] = {float(i % w) / float(w), float(i / w) / float(h), 1.2f, 1.0f}; // blue above 1
    struct Case {
        const char* name;
        float resolution, steps;
        int32_t mode;
        // The values the model is given. They equal the node's except in the zero case, where the
        // node gets 0 and the model 1, so the node's own lower limit is what is tested.
        float modelResolution, modelSteps;
        int32_t crt;
    } cases[] = {
            {"plain mosaic", 4, 32, 0, 4, 32, 0},
            {"steps", 8, 3, 1, 8, 3, 0},
            {"one step with the ordered dither", 8, 1, 2, 8, 1, 0},
            {"resolution and steps 0 count as 1", 0, 0, 1, 1, 1, 0},
            {"the CRT mask", 4, 8, 1, 4, 8, 1},
    };
    for (const Case& c : cases) {
        Fwd::PixellatePostProcess node;
        node.m_resolution.SetValue(c.resolution);
        node.m_quantisationSteps.SetValue(c.steps);
        node.m_quantisationMode = c.mode;
        node.m_crtEmulation = c.crt;
        const std::vector<PostTexel> out = RunOnViewport(node, input, w, h);
        const StyliseImage expected =
                StylisePixellate(StyliseImageOf(input, int(w), int(h)), c.modelResolution, c.mode, c.modelSteps,
                                 Fwd::PixellatePostProcess::kDitherTable, c.crt != 0);
        ASSERT_EQ(out.size(), input.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(out[i][k], expected.texels[i][k], 1e-4f) << c.name << " " << i;
        // The pass made for the setting gives the very pixels of the pass
        // that reads every setting.
        node.m_passPerSetting = false;
        const std::vector<PostTexel> general = RunOnViewport(node, input, w, h);
        // The sizes must agree before the byte comparison, which reads out.size() texels from both
        // buffers.
        ASSERT_EQ(general.size(), out.size()) << c.name;
        // Comparing bytes is stricter than comparing floats: even 0 and -0 would count as
        // different.
        EXPECT_EQ(std::memcmp(general.data(), out.data(), out.size() * sizeof(PostTexel)), 0) << c.name;
    }
}

// Runs the unsharp mask on an image whose first and last columns are extremes, so any sample taken
// from the opposite side would shift the result far beyond the tolerance.
TEST_F(StyliseGpuTest, SharpenClampsItsBlurAtTheEdges)
{
    // A bright left column and a dark right one: wrapping would sharpen
    // each against the other.
    const uint32_t w = 16, h = 8;
    std::vector<PostTexel> input(w * h);
    for (uint32_t i = 0; i < w * h; ++i) {
        const uint32_t x = i % w;
        // The inner columns rise gently from 0.32 to 0.58 between the extremes 1 and 0. Blue runs
        // against red, from 0.5 on the left to 1 on the right, and green is flat, so sharpening
        // has nothing to add there.
        const float v = x == 0 ? 1.0f : x == w - 1 ? 0.0f : 0.3f + 0.02f * float(x);
        input[i] = {v, 0.5f, 1.0f - v * 0.5f, 0.7f};
    }
    struct Case {
        float amount, radius;
    } cases[] = {{1.0f, 1.0f}, {2.5f, 2.0f}, {-0.5f, 1.0f}, {3.0f, 0.0f}};
    // The cases include a negative amount, which turns the sharpening into a softening, and radius
    // 0 together with the largest amount.
    for (const Case& c : cases) {
        Fwd::SharpenPostProcess node;
        node.m_amount.SetValue(c.amount);
        node.m_radius.SetValue(c.radius);
        const std::vector<PostTexel> out = RunOnViewport(node, input, w, h);
        // The model takes a whole-pixel radius; the cases use whole numbers only, so the cast
        // loses nothing.
        const StyliseImage expected =
                StyliseSharpen(StyliseImageOf(input, int(w), int(h)), c.amount, int(c.radius), 2);
        ASSERT_EQ(out.size(), input.size());
        for (size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(out[i][k], expected.texels[i][k], 1e-4f) << c.amount << "/" << c.radius << " " << i;
    }
}

// The expected gain depends on the pixel position and the settings, not on the colour or the image
// size, which is why the viewport is not set for these runs.
TEST_F(StyliseGpuTest, ScanlinesFollowTheCellDistance)
{
    const uint32_t w = 16, h = 16;
    std::vector<PostTexel> input(w * h);
    // Green repeats every 13 pixels in an image 16 wide, so the pattern shifts from row to row and
    // does not line up with the scanline cells.
    for (uint32_t i = 0; i < w * h; ++i) input[i] = {0.4f, 0.2f + 0.03f * float(i % 13), 0.1f, 0.6f};
    struct Case {
        float amount, scaleX, scaleY, intensity;
    } cases[] = {{1, 0.5f, 0.5f, 1.5f}, {1, 0, 0, 1}, {3, 2, 4, 0.5f}, {0, 0.25f, 0.25f, 1}, {2, 0.25f, 1, 0.7f}};
    for (const Case& c : cases) {
        Fwd::VHSScanlinePostProcess node;
        node.m_amount.SetValue(c.amount);
        node.m_scaleX.SetValue(c.scaleX);
        node.m_scaleY.SetValue(c.scaleY);
        node.m_intensity.SetValue(c.intensity);
        const std::vector<PostTexel> out = RunFloat(node, input, w, h);
        ASSERT_EQ(out.size(), input.size());
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // One gain is shared by the three colour channels, while alpha must keep its input
                // value. Zero scales and a zero amount are among the cases, so the gain has to
                // stay finite there too.
                const float g = StyliseScanlineGain(int(x), int(y), c.amount, c.scaleX, c.scaleY, c.intensity);
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(out[y * w + x][k], input[y * w + x][k] * g, 1e-4f) << c.amount << " " << x << "," << y;
                ASSERT_FLOAT_EQ(out[y * w + x][3], 0.6f);
            }
    }
}

// Draws the dots without a tile texture in all four modes and compares every channel with the CPU
// model.
TEST_F(StyliseGpuTest, DotMatrixScalesAndTintsProceduralDots)
{
    // Left half black, right half white: in "Scale" mode black cells lose
    // their dot, white ones keep the full disc.
    const uint32_t w = 32, h = 16;
    std::vector<PostTexel> input(w * h);
    // Cells are 8 pixels wide at this size and resolution, so the edge at x = 16 falls between two
    // cells and none mixes black with white. The bright half has three different channel values,
    // so a swapped channel would show.
    for (uint32_t i = 0; i < w * h; ++i) input[i] = (i % w) < 16 ? PostTexel{0, 0, 0, 1} : PostTexel{1, 0.8f, 0.6f, 1};
    for (int32_t mode : {0, 1, 2, 3}) {
        Fwd::DotMatrixPostProcess node;
        node.m_resolution.SetValue(2.0f);
        node.m_mode = mode;
        const std::vector<PostTexel> out = RunOnViewport(node, input, w, h);
        const StyliseImage image = StyliseImageOf(input, int(w), int(h));
        ASSERT_EQ(out.size(), input.size());
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const std::array<float, 4> e = StyliseDotMatrixProcedural(image, int(x), int(y), 2.0f, mode);
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(out[y * w + x][k], e[k], 2e-3f) << "mode " << mode << " " << x << "," << y;
            }
        // Bit 1 of the mode turns on scaling, so this applies to modes 2 and 3. Pixel (4, 4) lies
        // at the middle of the first cell, in the black half, where a dot would be most visible.
        if (mode & 2) {
            EXPECT_NEAR(out[4 * w + 4][0], 0.0f, 1e-5f) << "a black cell's dot vanishes";
        }
    }
}

// Uses one texture both as a single tile and as a sheet of two, and tells from the colours at
// chosen pixels which part of it landed in which cell.
TEST_F(StyliseGpuTest, DotMatrixDrawsTilesAndSheetTiles)
{
    // A 16 x 8 sheet of two tiles: red (left) and blue (right), alpha 1.
    std::vector<uint8_t> sheet(16 * 8 * 4);
    // Green is never written and stays at the vector's initial 0.
    for (uint32_t i = 0; i < 16 * 8; ++i) {
        const bool left = (i % 16) < 8;
        sheet[i * 4 + 0] = left ? 255 : 0;
        sheet[i * 4 + 2] = left ? 0 : 255;
        sheet[i * 4 + 3] = 255;
    }
    Tessarine::Core::Ref<D3D11::Texture> tile(new D3D11::Texture());
    ASSERT_TRUE(tile->Create(16, 8, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, sheet.data(), 16 * 4, Gpu::FORMAT_UNKNOWN,
                             false, Gpu::FORMAT_UNKNOWN));
    // Left half black, right half white; cells of 8 pixels.
    const uint32_t w = 32, h = 16;
    std::vector<PostTexel> input(w * h);
    for (uint32_t i = 0; i < w * h; ++i) input[i] = (i % w) < 16 ? PostTexel{0, 0, 0, 1} : PostTexel{1, 1, 1, 1};
    struct Case {
        const char* name;
        int32_t mode, sheet, across, layout;
        // Expected red and blue at the centres of cells 0 to 3 of row 0.
        float red[4], blue[4];
    } cases[] = {
            {"the whole tile, flat", 0, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
            {"like the sheet: tiles alternate", 0, 1, 2, 2, {1, 0, 1, 0}, {0, 1, 0, 1}},
            {"scaled: black cells lose their tile", 2, 1, 2, 2, {0, 0, 1, 0}, {0, 0, 0, 1}},
            {"a 1 x 1 sheet is the single tile", 0, 1, 1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Fwd::DotMatrixPostProcess node;
        node.m_resolution.SetValue(2.0f);
        node.m_mode = c.mode;
        node.m_tileSheet = c.sheet;
        node.m_tilesAcross = c.across;
        node.m_tilesDown = 1;
        node.m_tileLayout = c.layout;
        // The node gets a plain pointer; the reference held by the test outlives each node.
        node.SetTileTexture(tile.Get());
        // The technique follows the sheet switch alone: a 1 x 1 sheet still selects the sheet
        // version, though its picture must equal the single tile's.
        EXPECT_STREQ(node.SelectTechnique(true), c.sheet ? "ApplyDotMatrixImageSheet" : "ApplyDotMatrixImage");
        const std::vector<PostTexel> out = RunOnViewport(node, input, w, h);
        ASSERT_EQ(out.size(), input.size()) << c.name;
        for (uint32_t cell = 0; cell < 4; ++cell) {
            // Row 4, column cell * 8 + 4: for cell 2 that is pixel (20, 4), the first cell of the
            // white half.
            const PostTexel& centre = out[4 * w + cell * 8 + 4];
            // With the whole texture squeezed into 8 pixels, columns 0 to 3 are red and 4 to 7
            // blue. Offsets 1 and 6 keep clear of the seam in the middle, where filtering may
            // blend the two. Cells 0 and 1 are checked as well, so in mode 0 a black cell still
            // shows its tile at full colour.
            if (c.across == 0 || c.across == 1) {
                // The whole sheet over the cell: red on its left, blue on its right.
                EXPECT_NEAR(out[4 * w + cell * 8 + 1][0], 1.0f, 0.02f) << c.name << " cell " << cell;
                EXPECT_NEAR(out[4 * w + cell * 8 + 6][2], 1.0f, 0.02f) << c.name << " cell " << cell;
            } else {
                // When tiles alternate, even cells show the red tile and odd cells the blue one.
                // With scaling on, cells 0 and 1 are black and lose theirs, which leaves red in
                // cell 2 and blue in cell 3.
                EXPECT_NEAR(centre[0], c.red[cell], 0.02f) << c.name << " cell " << cell;
                EXPECT_NEAR(centre[2], c.blue[cell], 0.02f) << c.name << " cell " << cell;
            }
        }
    }
}

} // namespace
