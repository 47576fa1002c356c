// The pattern generators in a played document: "Gradient", "Grid", "Fractal
// Noise" and "Noise" side by side, one of them previewed over the 64 x 36
// view at a time (their images are 64 x 36, texel for pixel). The frame is compared pixel by pixel with the generators'
// CPU twins (8-bit frame: within 2 of 255); the cell noise, which hashes
// through sin, is checked by its share of lit pixels and their brightness.
#include "PlayerTestSupport.h"

#include "fwd/generators/PatternGeneratorReference.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace Tessarine;
using namespace TessTest;
namespace PatternRef = TessTest::PatternReference;

namespace {

// The document with the named generator previewed. The document stores no
// preview switch: loading a preview property of any value switches the
// previews of the layer's other nodes off, so only the previewed node may
// carry one.
std::string PatternPreviewOnly(const std::string& document, const std::string& name)
{
    const std::string group = "<GRP name=\"Attributes\">";
    const size_t effect = document.find("name=\"" + name + "\" guid=");
    const size_t at = effect == std::string::npos ? effect : document.find(group, effect);
    if (at == std::string::npos) return "";
    return std::string(document).insert(
        at + group.size(), "<PRP name=\"Preview In Viewport\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>");
}

constexpr int kPatternWidth = 64, kPatternHeight = 36;
const PatternRef::Float3 kPatternAspect = Fwd::PatternAspect2D(kPatternWidth, kPatternHeight);

int PatternByte(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

class PlayerPatternGeneratorPeerGpuTest : public ::testing::Test {
protected:
    // Plays the document with the generator previewed; every pixel of the
    // frame against expected(u, v) (texture coordinates of the pixel's
    // centre, v downwards) as a grey level scaled by the colour
    // (1, 0.5, 0.25). At most `allowed` pixels may be further than 2 off.
    void ExpectFrame(const std::string& name, const std::function<float(float, float)>& value, size_t allowed)
    {
        const std::string document = PatternPreviewOnly(ReadPlayerData("generators/pattern-generators.script"), name);
        ASSERT_FALSE(document.empty()) << name;
        std::string output;
        const std::string png = PlayToFrame(m_folder, "pattern", document, 3, output);
        ASSERT_FALSE(png.empty()) << name << "\n" << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << name << "\n" << output;
        const std::vector<FramePixel> pixels = ReadFramePixels(png);
        ASSERT_EQ(pixels.size(), size_t(kPatternWidth * kPatternHeight)) << name;
        size_t off = 0;
        std::string first;
        for (const FramePixel& p : pixels) {
            const float v = value((float(p.x) + 0.5f) / kPatternWidth, (float(p.y) + 0.5f) / kPatternHeight);
            const Rgb expected{PatternByte(v), PatternByte(v * 0.5f), PatternByte(v * 0.25f)};
            if (RgbNear(p.colour, expected, 2)) continue;
            if (off++ == 0) {
                std::ostringstream text;
                text << p.x << ", " << p.y << " is " << p.colour << ", expected " << expected;
                first = text.str();
            }
        }
        EXPECT_LE(off, allowed) << name << ": " << off << " pixels differ, first " << first;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerPatternGeneratorPeerGpuTest, APreviewedGradientShowsItsRamp)
{
    // Radial, inner 0.2, outer 0.9, power 1.5.
    const PatternRef::GradientSettings s{1, false, 0.2f, 0.9f, 1.5f};
    ExpectFrame("Gradient", [&](float u, float v) { return PatternRef::GradientValue(s, {2 * u * kPatternAspect[0] - 1, 2 * v * kPatternAspect[1] - 1, 0}); }, 0);
}

TEST_F(PlayerPatternGeneratorPeerGpuTest, APreviewedGridShowsItsLines)
{
    // Two axes, width 0.3, contrast 0.8, hardness 0.5: soft lines, so the
    // rasterizer's 1/256-pixel placement moves no pixel past the tolerance.
    const PatternRef::GridSettings s{0.3f, 0.8f, 0.5f, 2};
    ExpectFrame("Grid", [&](float u, float v) { return PatternRef::GridValue(s, {20 * u * kPatternAspect[0] - 1, 20 * v * kPatternAspect[1] - 1, 0}, false); }, 0);
}

TEST_F(PlayerPatternGeneratorPeerGpuTest, APreviewedFractalNoiseShowsTheOctaveSum)
{
    // Scale 4, three octaves, standing still (speed 0).
    const PatternRef::ImprovedNoise noise;
    PatternRef::FractalSettings s;
    s.scale = 4, s.octaves = 3;
    Core::Matrix44 identity;
    identity.SetIdentity();
    ExpectFrame("Fractal Noise", [&](float u, float v) {
        return PatternRef::FractalValue2D(noise, s, kPatternAspect, identity, u, 1.0f - v);
    }, 0);
}

TEST_F(PlayerPatternGeneratorPeerGpuTest, APreviewedNoiseLightsHalfItsCells)
{
    const std::string document =
        PatternPreviewOnly(ReadPlayerData("generators/pattern-generators.script"), "Noise");
    ASSERT_FALSE(document.empty());
    std::string output;
    const std::string png = PlayToFrame(m_folder, "noise", document, 3, output);
    ASSERT_FALSE(png.empty()) << output;
    const std::vector<FramePixel> pixels = ReadFramePixels(png);
    ASSERT_EQ(pixels.size(), size_t(kPatternWidth * kPatternHeight));
    size_t lit = 0;
    for (const FramePixel& p : pixels) {
        // Dark within the frame's tolerance of 2: the preview copy samples
        // the image linearly, and the rasterizer's 1/256-pixel placement
        // mixes a trace of a lit neighbour into a dark pixel (red 1).
        if (p.colour.r <= 2) continue;
        ++lit;
        // Lit: 0.1 to 1 of the colour (1, 0.5, 0.25).
        EXPECT_GE(p.colour.r, 25 - 2) << p.x << ", " << p.y;
        EXPECT_NEAR(p.colour.g, p.colour.r / 2.0, 1.5) << p.x << ", " << p.y;
    }
    // "Amount" 0.5 over one-pixel cells: within four standard deviations.
    const double cells = double(pixels.size());
    EXPECT_NEAR(double(lit) / cells, 0.5, 4.0 * std::sqrt(0.25 / cells));
}

} // namespace
