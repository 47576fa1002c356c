// "Streaks", "Cross Hatch" and "Halftone" on the GPU. Streaks: the whole
// chain against a CPU model (half-size threshold, twelve blurs per
// direction, sum, composite), the directions the angle settings give.
// Cross Hatch: flat hatch tiles make the result a function of the tile
// level alone, checked against a CPU model of the darkness and its value
// noise, HDR whites included. Halftone: the light the dots add per cell
// against the ink coverage, black without dots, white with the key screen
// only, a colour ramp replacing the first separation colours, and the
// composite pass under a partial blend.
#include "PostEffectTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/CrossHatchPostProcess.h"
#include "fwd/postfx/HalftonePostProcess.h"
#include "fwd/postfx/StreaksPostProcessNode.h"
#include "fwd/shading/ColourRampNode.h"
#include "support/StreakHatchReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Core::Ref;

namespace {

using Fwd::CrossHatchPostProcess;
using Fwd::HalftonePostProcess;
using Fwd::StreaksPostProcessNode;

class StreakHatchHalftoneGpuTest : public PostEffectGpuFixture {};

TEST(StreakHatchDirectionTest, AngleSettingsGiveTheDirections)
{
    StreaksPostProcessNode node;
    struct Case {
        float count;
        int32_t expected;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{1.0f, 1}, Case{1.9f, 1}, Case{-3.0f, 1}, Case{3.0f, 3}, Case{3.7f, 3}}) {
        node.m_numStreakAngles.SetValue(c.count);
        EXPECT_EQ(node.GetDirectionCount(), c.expected) << c.count;
    }
    // Three directions from 45 degrees in steps of 90, length 2, on a
    // 20 x 10 half-size target.
    node.m_streakLength.SetValue(2.0f);
    node.m_angleOffset.SetValue(45.0f);
    node.m_angleStep.SetValue(90.0f);
    const float r = std::sqrt(0.5f);
    const float expected[3][2] = {{r, r}, {-r, r}, {-r, -r}};
    for (int k = 0; k < 3; ++k) {
        float d[2];
        node.GetDirection(k, 20, 10, d);
        EXPECT_NEAR(d[0], 2.0f * expected[k][0] / 20.0f, 1e-6f) << k;
        EXPECT_NEAR(d[1], 2.0f * expected[k][1] / 10.0f, 1e-6f) << k;
    }
}

TEST_F(StreakHatchHalftoneGpuTest, StreaksMatchTheCpuChain)
{
    constexpr int kW = 32, kH = 24;
    // A few bright spots of different colours on a dim ground.
    StreakImage input{kW, kH, std::vector<StreakTexel>(size_t(kW * kH), StreakTexel{0.2f, 0.3f, 0.1f, 1.0f})};
    input.texels[size_t(6 * kW + 8)] = {1.6f, 1.2f, 0.9f, 1.0f};
    input.texels[size_t(6 * kW + 9)] = {1.6f, 1.2f, 0.9f, 1.0f};
    input.texels[size_t(15 * kW + 20)] = {0.8f, 1.4f, 2.0f, 1.0f};
    input.texels[size_t(16 * kW + 21)] = {1.0f, 1.0f, 1.0f, 1.0f};

    struct Case {
        const char* what;
        float length, count, offset, step, threshold, intensity;
        int blendMode;
    };
    const Case cases[] = {
            {"one direction, replacing", 1.5f, 1.0f, 0.0f, 90.0f, 0.5f, 0.05f, 1},
            {"three directions, added", 1.0f, 3.0f, 45.0f, 90.0f, 0.6f, 0.03f, 2},
            {"no tap spacing", 0.0f, 1.0f, 30.0f, 0.0f, 0.5f, 0.02f, 1},
    };
    for (const Case& c : cases) {
        StreaksPostProcessNode node;
        node.m_streakLength.SetValue(c.length);
        node.m_numStreakAngles.SetValue(c.count);
        node.m_angleOffset.SetValue(c.offset);
        node.m_angleStep.SetValue(c.step);
        node.m_threshold.SetValue(c.threshold);
        node.m_intensity.SetValue(c.intensity);
        node.m_blendModeColour = c.blendMode;
        node.m_blendModeAlpha = c.blendMode;
        bool replaced = false;
        const std::vector<PostTexel> out = RunFloat(node, input.texels, kW, kH, &replaced);
        ASSERT_TRUE(replaced) << c.what;
        ASSERT_EQ(out.size(), input.texels.size()) << c.what;

        std::vector<std::array<float, 2>> directions;
        for (int k = 0; k < node.GetDirectionCount(); ++k) {
            float d[2];
            node.GetDirection(k, kW / 2, kH / 2, d);
            directions.push_back({d[0], d[1]});
        }
        const StreakImage sum = StreakReferenceSum(input, c.threshold, directions);
        float peak = 0.0f;
        for (const StreakTexel& t : sum.texels) peak = std::max({peak, t[0] * c.intensity, t[1] * c.intensity, t[2] * c.intensity});
        float worst = 0.0f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const StreakTexel s =
                        StreakSample(sum, (float(x) + 0.5f) / float(kW), (float(y) + 0.5f) / float(kH));
                const StreakTexel& in = input.texels[size_t(y * kW + x)];
                for (size_t k = 0; k < 3; ++k) {
                    const float r = s[k] * c.intensity;
                    const float expected = std::max(c.blendMode == 2 ? in[k] + r : r, 0.0f);
                    // Bilinear weights carry 8 bits on the GPU: each of the
                    // twelve chained passes may lean 1/256 towards a
                    // neighbour, a few per cent of the streak's peak.
                    const float allowed = 1.5f / 255.0f + 0.06f * peak;
                    worst = std::max(worst, std::fabs(out[size_t(y * kW + x)][k] - expected) - allowed);
                }
            }
        EXPECT_LE(worst, 0.0f) << c.what;
    }
}

// A strip of six flat tiles, 64 texels each (wider than the sampling margin
// of the tile edges), greys getting darker.
Ref<D3D11::Texture> HatchFlatTiles(std::vector<float>& greys)
{
    constexpr uint32_t kTileWidth = 64, kTiles = 6, kHeight = 2;
    const uint8_t bytes[kTiles] = {255, 204, 153, 102, 51, 20};
    greys.clear();
    std::vector<uint8_t> rgba(size_t(kTileWidth * kTiles * kHeight) * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kTileWidth * kTiles; ++x)
            for (uint32_t c = 0; c < 4; ++c)
                rgba[(size_t(y) * kTileWidth * kTiles + x) * 4 + c] = c == 3 ? 255 : bytes[x / kTileWidth];
    for (uint8_t b : bytes) greys.push_back(float(b) / 255.0f);
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    EXPECT_TRUE(texture->Create(kTileWidth * kTiles, kHeight, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba.data(),
                                kTileWidth * kTiles * 4, Gpu::Format(0), false, Gpu::Format(0)));
    return texture;
}

TEST_F(StreakHatchHalftoneGpuTest, CrossHatchMixesTheTilesTheDarknessPicks)
{
    std::vector<float> greys;
    Ref<D3D11::Texture> tiles = HatchFlatTiles(greys);
    constexpr int kW = 48, kH = 32;
    // Greys from black to an HDR 1.6 along x, a little colour along y.
    std::vector<PostTexel> input(size_t(kW * kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float g = 1.6f * float(x) / float(kW - 1);
            input[size_t(y * kW + x)] = {g, g * (0.7f + 0.01f * float(y)), g * 0.9f, 0.75f};
        }
    struct Case {
        const char* what;
        float time, rate;
        bool texture;
    };
    const Case cases[] = {
            {"standing still", 0.0f, 0.0f, true},
            {"animated", 0.37f, 1.3f, true},
            {"no hatch texture", 0.37f, 1.3f, false},
    };
    for (const Case& c : cases) {
        CrossHatchPostProcess node;
        node.m_hatchTextureScale.SetValue(3.0f);
        node.m_animationRate.SetValue(c.rate);
        node.SetHatchTexture(c.texture ? tiles.Get() : nullptr);
        m_context->m_time = c.time;
        const std::vector<PostTexel> out = RunFloat(node, input, kW, kH);
        ASSERT_EQ(out.size(), input.size()) << c.what;
        const std::vector<float> black(greys.size(), 0.0f);
        float worst = 0.0f;
        int lighter = 0, darker = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const PostTexel& in = input[size_t(y * kW + x)];
                const float level = HatchReferenceLevel(in, (float(x) + 0.5f) / float(kW),
                                                        (float(y) + 0.5f) / float(kH), c.time * c.rate, 6);
                if (level < 0.0f) ++lighter;
                if (level >= 6.0f) ++darker;
                const float expected = HatchReferenceFlatTiles(level, c.texture ? greys : black);
                const PostTexel& o = out[size_t(y * kW + x)];
                for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(o[k] - expected));
                EXPECT_FLOAT_EQ(o[3], in[3]) << c.what;
            }
        EXPECT_LT(worst, 1.5f / 255.0f) << c.what;
        // The ramp reaches beyond both ends of the strip.
        EXPECT_GT(lighter, 0) << c.what;
        EXPECT_GT(darker, 0) << c.what;
    }
    m_context->m_time = 0.0f;
}

TEST(StreakHatchOffsetTest, PatternOffsetJumpsWithTimeAndRestsAtRateZero)
{
    EXPECT_EQ(CrossHatchPostProcess::PatternOffset(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(CrossHatchPostProcess::PatternOffset(0.0f, 3.0f), 0.0f);
    float previous = 2.0f;
    for (float t : {0.1f, 0.2f, 0.3f, 7.5f}) {
        const float o = CrossHatchPostProcess::PatternOffset(t, 1.0f);
        EXPECT_GT(o, -1.0f);
        EXPECT_LT(o, 1.0f);
        EXPECT_NE(o, previous) << t;
        previous = o;
    }
    // The remainder keeps the sign of the scaled sine.
    EXPECT_LT(CrossHatchPostProcess::PatternOffset(-0.1f, 1.0f), 0.0f);
}

// The mean of a channel over the image.
float HalftoneMean(const std::vector<PostTexel>& image, size_t channel)
{
    double sum = 0;
    for (const PostTexel& t : image) sum += t[channel];
    return float(sum / double(image.size()));
}

TEST_F(StreakHatchHalftoneGpuTest, HalftoneDotsAddLightByTheInkCoverage)
{
    constexpr int kS = 128;
    // A disc of radius R, solid to 3R/4 and fading to R, holds 2.4216 R^2
    // of light; with R = 1.15 s (spacing / 2) that is 0.8007 s^2 = 0.8007 v
    // of each cell while the dots do not touch (s below 0.87). A white dot
    // texture fills the whole quad: 4 R^2, 1.3225 v of each cell (greys
    // whose squares are whole pixels wide, 2 R = 18.4 s on this screen, so
    // the raster covers them exactly; apart on the 45-degree screen).
    auto halftoneSquareGrey = [](float side) { return (side / 18.4f) * (side / 18.4f) / 0.999f; };
    const double discShare = 2.0 * 3.14159265358979 * (0.28125 + 4.0 * (0.21875 - 0.578125 / 3.0)) * 1.15 * 1.15 / 4.0;
    const double squareShare = 1.15 * 1.15;
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    Ref<D3D11::Texture> dotTexture(new D3D11::Texture());
    ASSERT_TRUE(dotTexture->Create(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, white.data(), 16, Gpu::Format(0), false,
                                   Gpu::Format(0)));
    struct Screen {
        float grey;
        bool textured;
    };
    for (const Screen& screen : {Screen{0.1f, false}, Screen{0.3f, false}, Screen{0.5f, false},
                                 Screen{halftoneSquareGrey(8.0f), true}, Screen{halftoneSquareGrey(10.0f), true}}) {
        const float grey = screen.grey;
        HalftonePostProcess node;
        node.m_maxPointSize.SetValue(8.0f);
        node.m_pointScale.SetValue(1.0f);
        node.m_greyscale = 1;
        node.m_halftoneTexture = screen.textured ? dotTexture.Get() : nullptr;
        const std::vector<PostTexel> input(size_t(kS * kS), PostTexel{grey, grey, grey, 1.0f});
        const std::vector<PostTexel> out = RunFloat(node, input, kS, kS);
        ASSERT_EQ(out.size(), input.size());
        const double coverage = 3.0 * grey * 0.333;
        const double expected = (screen.textured ? squareShare : discShare) * coverage;
        EXPECT_NEAR(HalftoneMean(out, 0), expected, 0.05 * expected) << grey << (screen.textured ? " textured" : "");
        EXPECT_NEAR(HalftoneMean(out, 2), HalftoneMean(out, 0), 1e-6) << grey;
    }

    struct Case {
        const char* what;
        float value;
        float amount;
    };
    const float background[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (const Case& c : {Case{"black", 0.0f, 1.0f}, Case{"black, half blended", 0.0f, 0.5f},
                          Case{"white", 1.0f, 1.0f}}) {
        HalftonePostProcess node;
        node.m_maxPointSize.SetValue(8.0f);
        node.m_pointScale.SetValue(1.0f);
        node.m_blendAmount.SetValue(c.amount);
        for (int k = 0; k < 4; ++k) node.m_backgroundColour[k] = c.value > 0.0f ? 0.0f : background[k];
        EXPECT_EQ(node.NeedsComposite(), c.amount != 1.0f) << c.what;
        const std::vector<PostTexel> input(size_t(kS * kS), PostTexel{c.value, c.value, c.value, 1.0f});
        const std::vector<PostTexel> out = RunFloat(node, input, kS, kS);
        ASSERT_EQ(out.size(), input.size()) << c.what;
        if (c.value == 0.0f) {
            // No ink coverage but the key's: no dots, the paper remains
            // (blended half way with the black input).
            for (const PostTexel& t : out)
                for (size_t k = 0; k < 3; ++k) ASSERT_NEAR(t[k], background[k] * c.amount, 1e-5f) << c.what;
        } else {
            // Only the key screen draws: white dots, grey wherever they overlap.
            float brightest = 0.0f;
            for (const PostTexel& t : out) {
                ASSERT_NEAR(t[0], t[1], 1e-5f);
                ASSERT_NEAR(t[0], t[2], 1e-5f);
                brightest = std::max(brightest, t[0]);
            }
            EXPECT_GT(brightest, 0.99f);
        }
    }
}

TEST_F(StreakHatchHalftoneGpuTest, AColourRampReplacesTheFirstSeparationColours)
{
    // Cyan input: the key screen (full dots) and the cyan screen draw.
    // Without a ramp they are white and cyan; a red, green ramp replaces
    // both, so no blue remains.
    constexpr int kS = 64;
    const std::vector<PostTexel> input(size_t(kS * kS), PostTexel{0.0f, 1.0f, 1.0f, 1.0f});
    Fwd::ColourRampNode ramp;
    ramp.m_numColours = 2;
    const float colours[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c) ramp.m_colours[k][c] = colours[k][c];
    for (bool linked : {false, true}) {
        HalftonePostProcess node;
        node.m_maxPointSize.SetValue(8.0f);
        node.m_pointScale.SetValue(1.0f);
        if (linked) node.m_colourController.AddLink(&ramp);
        const std::vector<PostTexel> out = RunFloat(node, input, kS, kS);
        ASSERT_EQ(out.size(), input.size());
        float most[3] = {};
        for (const PostTexel& t : out)
            for (int c = 0; c < 3; ++c) most[c] = std::max(most[c], t[size_t(c)]);
        EXPECT_GT(most[0], 0.99f) << linked;
        EXPECT_GT(most[1], 0.99f) << linked;
        if (linked) EXPECT_LT(most[2], 1e-6f);
        else EXPECT_GT(most[2], 0.99f);
        node.m_colourController.ClearLinks();
    }
}

TEST(StreakHatchHalftoneGridTest, CellSizeAndSeparationColours)
{
    HalftonePostProcess node;
    struct Case {
        float size;
        int32_t cell;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{-5.0f, 1}, Case{8.7f, 8}, Case{1e9f, 10000}}) {
        node.m_maxPointSize.SetValue(c.size);
        EXPECT_EQ(node.GetCellSize(), c.cell) << c.size;
    }
    EXPECT_EQ(HalftonePostProcess::GridSize(1920, 1), 1921u);
    EXPECT_EQ(HalftonePostProcess::GridSize(64, 8), 8u);
    float colour[3];
    HalftonePostProcess::SeparationColour(1, false, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 1.0f);
    // Inverted: each component k becomes max(1 - 2k, 0).
    HalftonePostProcess::SeparationColour(1, true, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    HalftonePostProcess::SeparationColour(0, true, colour);
    EXPECT_EQ(colour[2], 0.0f);
}

} // namespace
