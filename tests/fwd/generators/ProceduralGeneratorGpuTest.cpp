// The plasma, tiles, cells and reaction-diffusion generators on the headless
// device against their CPU references (ProceduralGeneratorReference.h) on tiny
// targets: the settings that shape each pattern, the node's transform, the
// output rule for the blend mode and the colour ramp, and the volume emits.
//
// Tolerances: the outputs are half floats (11 significant bits), so values
// in 0..1 are compared within 2e-3 and larger ones relative to their size;
// formulas through sin add llvmpipe's sine error, which stays far below that
// at the arguments the plasma uses. The integer hashes of tiles and cells
// agree bit for bit.
#include "FwdTestSupport.h"
#include "ProceduralGeneratorReference.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/generators/CellsGeneratorNode.h"
#include "fwd/generators/PlasmaGeneratorNode.h"
#include "fwd/generators/ReactionDiffusionGeneratorNode.h"
#include "fwd/generators/TilesGeneratorNode.h"
#include "fwd/shading/ColourRampNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Pat = TessTest::ProceduralGeneratorReference;
using Tessarine::Core::Matrix44;

namespace {

using ProcTexel = std::array<float, 4>;

// The shader's output for a pattern value (before blending), with the
// colour ramp's texel pair sampled linearly when a ramp is given.
ProcTexel ProcShaped(float value, const float colour[4], float amount, bool usesAlpha,
                           const Fwd::ColourRampNode* ramp, float rampAt, bool wrapRamp)
{
    // A ramp replaces the pattern colour altogether: in this branch colour and usesAlpha are not
    // read, value plays no part beyond the rampAt the caller derived from it, and amount reaches
    // the alpha alone.
    if (ramp) {
        // Texel centres lie at (i + 0.5) / 512, hence the half texel taken off. At rampAt 0.25 x
        // is 127.5, so left is 127, the weight 0.5, and the result is the mean of texels 127 and
        // 128.
        const float x = (wrapRamp ? rampAt - std::floor(rampAt) : std::min(std::max(rampAt, 0.0f), 1.0f)) * 512.0f -
                        0.5f;
        const float left = std::floor(x), weight = x - left;
        auto texel = [&](float at, int c) {
            int32_t i = int32_t(at);
            // Left is -1 for a position within half a texel of 0, and left + 1 is 512 at the other
            // end. C++ keeps the sign of the dividend in %, so 512 is added before the second
            // remainder: -1 becomes 511. Without wrapping the end texels repeat instead.
            i = wrapRamp ? (i % 512 + 512) % 512 : std::min(std::max(i, 0), 511);
            uint8_t rgba[4];
            ramp->RampTexel(uint32_t(i), rgba);
            return float(rgba[c]) / 255.0f;
        };
        ProcTexel t;
        for (int c = 0; c < 4; ++c) t[c] = texel(left, c) * (1.0f - weight) + texel(left + 1.0f, c) * weight;
        // Done after the filtering, so the amount scales the blended alpha once and leaves the
        // ramp's red, green and blue as they are.
        t[3] *= amount;
        return t;
    }
    // The value and the amount go to one place, never to both: into the alpha for a blend mode
    // that uses it, otherwise into the colour with the alpha passed on unchanged. With value 0.5,
    // amount 0.8 and alpha 0.75 the alpha becomes 0.3 in the first case and stays 0.75 in the
    // second.
    if (usesAlpha) return {colour[0], colour[1], colour[2], colour[3] * value * amount};
    return {colour[0] * value * amount, colour[1] * value * amount, colour[2] * value * amount, colour[3]};
}

// A shaped output blended over the cleared (transparent black) output.
ProcTexel ProcOverBlack(const ProcTexel& src, int32_t blendMode)
{
    // Mode 0 writes the source as it is, alpha included, which is why many tests choose it to read
    // pattern values straight from the output.
    if (blendMode == 0) return src;
    // The target starts at zero, so its own term drops out and the source times its alpha remains.
    // The alpha channel is multiplied by itself too: a source alpha of 0.5 is stored as 0.25.
    if (blendMode == 1) return {src[0] * src[3], src[1] * src[3], src[2] * src[3], src[3] * src[3]};
    return {src[0] * src[3], src[1] * src[3], src[2] * src[3], src[3]}; // additive
}

// Shared base of the GPU tests here. A test sets up a node, calls Draw to get its texels on the
// CPU, and passes them to CountMismatches with a function that computes the expected texel.
class ProceduralGeneratorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the next lines already use the context.
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // A fixed frame step makes all accumulated times predictable: one emit moves a palette of
        // rate 2.5 by 0.1, and two emits bring the generation time to 0.08.
        m_context->m_deltaTime = 0.04f;
    }

    // Draws the generator's output anew at w x h and reads it.
    std::vector<ProcTexel> Draw(Fwd::BaseGeneratorNode& generator, int32_t w, int32_t h)
    {
        // The end time lies far beyond the few hundredths of a second a test runs for, so the node
        // stays within its time span.
        generator.m_endTime = 1000;
        generator.m_width = w;
        generator.m_height = h;
        // Set on each call so that a second Draw of the same node produces a new image; the
        // reaction-diffusion tests rely on this to get one simulation step per call.
        generator.m_parametersChanged = true;
        generator.Generate(m_context.get());
        D3D11::RenderTarget* output = generator.GetOutputTarget();
        // An empty result stands for a missing output. CountMismatches and the size assertions in
        // the tests turn it into a failure, so callers must check the size before they index.
        if (!output) return {};
        return HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), output->GetTexture()->GetTexture()), 4);
    }

    // Every texel of a w x h output against the expectation: the count of
    // texels that differ by more than the tolerance (relative above 1), and
    // the first few of them.
    struct Mismatches {
        // Counts texels, not channels: a texel wrong in all four channels adds one.
        int count = 0;
        std::string firstFew;
    };
    // Expected is called once for each texel with x and y counted from the first texel read back,
    // row by row. The tolerance is absolute up to a magnitude of 1 and grows with the expected
    // value beyond it: 2e-3 allows 0.04 at an expected value of 20.
    static Mismatches CountMismatches(const std::vector<ProcTexel>& actual, uint32_t w, uint32_t h,
                                      const std::function<ProcTexel(uint32_t, uint32_t)>& expected,
                                      float tolerance)
    {
        Mismatches found;
        // A wrong size counts as a failure of the whole image and returns before the loop, which
        // would otherwise read past the end of a shorter vector.
        if (actual.size() != size_t(w) * h) {
            found.count = int(w * h);
            found.firstFew = "the output has " + std::to_string(actual.size()) + " texels";
            return found;
        }
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const ProcTexel e = expected(x, y), a = actual[size_t(y) * w + x];
                // The comparison is written as not (difference <= limit) so that a NaN from either
                // side, for which any comparison is false, counts as a mismatch. Written with > it
                // would pass.
                for (int c = 0; c < 4; ++c)
                    if (!(std::fabs(a[c] - e[c]) <= tolerance * std::max(1.0f, std::fabs(e[c])))) {
                        // The count goes on past four while the text stops there, so a wholly
                        // wrong image still gives a short message.
                        if (++found.count <= 4)
                            found.firstFew += "\n  texel (" + std::to_string(x) + ", " + std::to_string(y) +
                                              ") channel " + std::to_string(c) + " is " + std::to_string(a[c]) +
                                              ", expected " + std::to_string(e[c]);
                        // Leaves the channel loop, which is what keeps the count to one per texel;
                        // the message therefore names the first bad channel of a texel.
                        break;
                    }
            }
        return found;
    }

    // The shift is in clip units, where the target is 2 wide: 0.3 on a target of 32 pixels is 0.3
    // x 16 = 4.8 pixels.
    static Matrix44 Translation(float x, float y, float z = 0.0f)
    {
        Matrix44 m;
        m.SetTranslation(x, y, z);
        return m;
    }
};

// ---- plasma

// llvmpipe's sine and cosine stray by up to about 4e-3 at the arguments of
// modes 5 and 6 (around 12), on top of the half float's 5e-4.
constexpr float kPlasmaTolerance = 6e-3f;

// Draws each case with a node of its own and compares the whole image with the CPU pattern, passed
// through the same two stages as on the GPU: shaping by colour or ramp, then blending over black.
TEST_F(ProceduralGeneratorGpuTest, PlasmaFollowsItsModeParametersTransformAndOutputRule)
{
    Fwd::ColourRampNode ramp;
    ramp.SetEndTime(100000);
    ramp.m_numColours = 2;
    // The two ramp colours differ in alpha as well as hue, so a ramp whose alpha is lost or scaled
    // wrongly shows up in the fourth channel.
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
    std::copy(red, red + 4, ramp.m_colours[0]);
    std::copy(blue, blue + 4, ramp.m_colours[1]);

    Matrix44 turned;
    turned.SetRotationZ(0.6f);
    turned.m[3][0] = 0.5f;
    turned.m[3][2] = 1.5f; // the depth offset enters mode 0 as z
    Matrix44 scaled;
    // Unequal factors on x and y: an exchange of the axes, or the matrix used in place of its
    // inverse, changes the image.
    scaled.SetScale(0.5f, 2.0f, 1.0f);
    const Matrix44 identity;
    // Settings hold the mode, then parameters 0 and 1. Some targets are wide and others tall, so
    // the aspect correction is tested on both axes, and the blend modes 0, 1 and 2 all occur.
    const struct {
        const char* what;
        Pat::PlasmaSettings settings;
        const Matrix44* world;
        int32_t blendMode;
        uint32_t w, h;
        bool ramp;
        float paletteRate;
    } cases[] = {
        {"mode 0, turned and lifted", {0, 3, 5}, &turned, 0, 16, 16, false, 0},
        {"mode 1, radial", {1, 0.7f, 0.2f}, &identity, 1, 32, 16, false, 0},
        {"mode 1, Param 0 at 0 is constant", {1, 0.0f, 0.3f}, &identity, 0, 16, 16, false, 0},
        {"mode 2", {2, 1.3f, 0.1f}, &scaled, 0, 16, 32, false, 0},
        {"mode 3", {3, 0.9f, 0.4f}, &identity, 2, 16, 16, false, 0},
        {"mode 4", {4, 0.5f, 0.25f}, &turned, 1, 16, 16, false, 0},
        {"mode 5", {5, 0.8f, 0}, &identity, 0, 32, 16, false, 0},
        {"mode 6", {6, 0.3f, 1.1f}, &scaled, 0, 16, 16, false, 0},
        {"mode 7", {7, 2.0f, 0}, &identity, 1, 16, 16, false, 0},
        {"mode 9 draws value 0", {9, 1, 1}, &identity, 0, 16, 16, false, 0},
        {"mode 1 through the ramp, shifted by the palette", {1, 0.7f, 0.2f}, &identity, 0, 16, 16, true, 2.5f},
    };
    // Four different channel values, none of them 0, so that swapped channels or a misplaced alpha
    // cannot cancel out.
    const float colour[4] = {0.25f, 0.5f, 1.0f, 0.75f};
    for (const auto& c : cases) {
        // A new node for each case starts its palette time at zero, so the single draw below
        // accounts for all of the palette movement.
        Fwd::PlasmaGeneratorNode plasma;
        plasma.m_mode = c.settings.mode;
        plasma.m_param0.SetValue(c.settings.param0);
        plasma.m_param1.SetValue(c.settings.param1);
        plasma.m_paletteAnimationRate.SetValue(c.paletteRate);
        plasma.m_blendMode = c.blendMode;
        plasma.m_blendAmount.SetValue(0.8f);
        std::copy(colour, colour + 4, plasma.m_baseColour);
        plasma.m_worldMatrix = *c.world;
        if (c.ramp) plasma.m_colourRamp.AddLink(&ramp);
        const std::vector<ProcTexel> texels = Draw(plasma, int32_t(c.w), int32_t(c.h));
        // One emit at 0.04 s: the palette has moved by rate x 0.04.
        const float palette = float(double(c.paletteRate) * 0.04);
        EXPECT_FLOAT_EQ(float(plasma.GetPaletteTime()), palette) << c.what;
        // The reference goes from the pixel back into the pattern's space and thus needs the
        // inverse of the node's matrix, not the matrix itself.
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, *c.world);
        const bool usesAlpha = Fwd::BaseGeneratorNode::BlendModeUsesAlpha(c.blendMode) != 0;
        const Mismatches bad = CountMismatches(
            texels, c.w, c.h,
            [&](uint32_t x, uint32_t y) {
                // The palette shift is added to the ramp position and not to the value. The ramp
                // wraps, so a value of 0.95 with the shift of 0.1 reads the ramp at 0.05; cases
                // without a ramp ignore that argument.
                const float value = Pat::Plasma2D(c.settings, inverse, c.w, c.h, x, y);
                return ProcOverBlack(
                    ProcShaped(value, colour, 0.8f, usesAlpha, c.ramp ? &ramp : nullptr, value + palette, true),
                    c.blendMode);
            },
            c.ramp ? 8e-3f : kPlasmaTolerance);
        EXPECT_EQ(bad.count, 0) << c.what << bad.firstFew;
    }
}

// Feeds NaN and both infinities into the parameters and expects the very image that zeros give. A
// NaN that reached the shader and its output would fail the comparison, since CountMismatches
// counts NaN as different.
TEST_F(ProceduralGeneratorGpuTest, PlasmaParametersThatAreNotNumbersCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Matrix44 identity;
    const float colour[4] = {1, 1, 1, 1};
    for (int32_t mode : {0, 1, 4}) {
        Fwd::PlasmaGeneratorNode plasma;
        plasma.m_mode = mode;
        plasma.m_param0.SetValue(nan);
        plasma.m_param1.SetValue(inf);
        plasma.m_param2.SetValue(-inf);
        plasma.m_paletteAnimationRate.SetValue(nan);
        plasma.m_blendMode = 0;
        plasma.m_blendAmount.SetValue(1.0f);
        std::copy(colour, colour + 4, plasma.m_baseColour);
        const std::vector<ProcTexel> texels = Draw(plasma, 16, 16);
        // Exactly zero, not merely close: a palette time that took in one NaN step would remain
        // NaN for every later frame, as a sum with NaN is NaN.
        EXPECT_EQ(plasma.GetPaletteTime(), 0.0);
        const Mismatches bad = CountMismatches(
            texels, 16, 16,
            [&](uint32_t x, uint32_t y) {
                const float value = Pat::Plasma2D({mode, 0, 0}, identity, 16, 16, x, y);
                return ProcOverBlack(ProcShaped(value, colour, 1.0f, false, nullptr, value, true), 0);
            },
            kPlasmaTolerance);
        EXPECT_EQ(bad.count, 0) << "mode " << mode << bad.firstFew;
    }
}

// Checks Emit3D against PlasmaValue at each voxel. The node keeps its default colour and amount,
// and the test reads red as the bare pattern value and alpha as 1, so a change of those defaults
// breaks it.
TEST_F(ProceduralGeneratorGpuTest, PlasmaFillsAVolumeSliceBySlice)
{
    Fwd::PlasmaGeneratorNode plasma;
    plasma.m_mode = 4;
    plasma.m_param0.SetValue(0.6f);
    plasma.m_param1.SetValue(0.3f);
    plasma.m_blendMode = 0;
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                Gpu::FORMAT_R16G16B16A16_FLOAT));
    // Emit3D takes the address of a pointer to the target, so the volume is handed over through a
    // local slot. The Ref above keeps ownership and must outlive the call and the readback.
    D3D11::VolumeTexture* slot = volume.Get();
    plasma.Emit3D(m_context.get(), &slot);
    const std::vector<ProcTexel> texels =
        HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0), 4);
    // Must stop the test on failure, because the loops below index the vector without further
    // checks.
    ASSERT_EQ(texels.size(), size_t(8 * 8 * 4));
    const Matrix44 identity;
    int bad = 0;
    for (uint32_t slice = 0; slice < 4; ++slice)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // Slice i samples at w = i / depth; the aspect is (1, 1, 0.5).
                const float u = (float(x) + 0.5f) / 8.0f, v = (float(y) + 0.5f) / 8.0f, w = float(slice) * 0.25f;
                // The plasma spans -10 to 10 across the image. Column 0 has u = 0.0625 and lands
                // at -8.75; in depth the aspect of 0.5 halves w first, so slices 0 to 3 land at
                // -10, -7.5, -5 and -2.5.
                const float value = Pat::PlasmaValue({4, 0.6f, 0.3f}, identity, 10.0f * (2.0f * u - 1.0f),
                                                     10.0f * (2.0f * v - 1.0f), 10.0f * (2.0f * (w * 0.5f) - 1.0f));
                // The readback holds the slices one after another, each as 8 rows of 8 texels:
                // slice 1, row 2, column 3 is texel (8 + 2) x 8 + 3 = 83.
                const ProcTexel& t = texels[(slice * 8 + y) * 8 + x];
                if (std::fabs(t[0] - value) > kPlasmaTolerance || std::fabs(t[3] - 1.0f) > 1e-3f)
                    if (++bad <= 4)
                        ADD_FAILURE() << "slice " << slice << " texel (" << x << ", " << y << "): " << t[0] << " vs "
                                      << value;
            }
    EXPECT_EQ(bad, 0);
}

// ---- tiles

TEST(ProceduralGeneratorLayout, TheTileLayoutRoundsSizesAndCounts)
{
    // Whole tiles are those that fit completely, while the tile count includes one cut off at the
    // border: 256 / 100 gives 2 whole and 3 in all. With a given count the size is rounded down,
    // so 3 tiles across 256 are 85 wide and one pixel is left over.
    const struct {
        const char* what;
        uint32_t w, h;
        float size[2], count[2];
        bool useCount;
        uint32_t tileSize[2], tileCount[2], whole[2];
    } cases[] = {
        {"tiles of 16", 256, 256, {16, 16}, {0, 0}, false, {16, 16}, {16, 16}, {16, 16}},
        {"tiles of 100: 3 x 3, the last cut off", 256, 256, {100, 100}, {0, 0}, false, {100, 100}, {3, 3}, {2, 2}},
        {"3 tiles across 256: 85 pixels", 256, 64, {0, 0}, {3, 2}, true, {85, 32}, {3, 2}, {3, 2}},
        {"size 0.4 rounds to 0, raised to 1", 16, 8, {0.4f, 2.5f}, {0, 0}, false, {1, 3}, {16, 3}, {16, 2}},
        {"negative sizes and counts are 1", 16, 8, {-7, -0.2f}, {-3, 0}, false, {1, 1}, {16, 8}, {16, 8}},
        {"NaN sizes are 1", 16, 8, {NAN, NAN}, {0, 0}, false, {1, 1}, {16, 8}, {16, 8}},
        {"NaN counts are 1", 16, 8, {0, 0}, {NAN, -NAN}, true, {16, 8}, {1, 1}, {1, 1}},
        {"more tiles than pixels: tiles of 1", 16, 8, {0, 0}, {40, 8}, true, {1, 1}, {40, 8}, {16, 8}},
        {"a huge size is one tile", 16, 8, {1e20f, 9}, {0, 0}, false, {1u << 24, 9}, {1, 1}, {0, 0}},
    };
    for (const auto& c : cases) {
        // ComputeLayout is called without a node, so this test needs neither the fixture nor a
        // device.
        const auto layout = Fwd::TilesGeneratorNode::ComputeLayout(c.w, c.h, c.size[0], c.size[1], c.count[0],
                                                                   c.count[1], c.useCount);
        for (int a = 0; a < 2; ++a) {
            EXPECT_EQ(layout.tileSize[a], c.tileSize[a]) << c.what << " axis " << a;
            EXPECT_EQ(layout.tileCount[a], c.tileCount[a]) << c.what << " axis " << a;
            EXPECT_EQ(layout.wholeTiles[a], c.whole[a]) << c.what << " axis " << a;
        }
    }
}

// Compares whole images first, over sizes, gaps, shading modes, shifts and blend modes, and then
// measures the width of the tiles on a shifted chessboard without the CPU pattern, so an error
// shared by shader and reference would still show there.
TEST_F(ProceduralGeneratorGpuTest, TilesShadeGapAndContinueLeftOfTheOrigin)
{
    Fwd::ColourRampNode ramp;
    ramp.SetEndTime(100000);
    ramp.m_numColours = 2;
    // The ramp runs between black and white, both opaque, so the colour read from it shows
    // directly where the value fell on the ramp.
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    std::copy(black, black + 4, ramp.m_colours[0]);
    std::copy(white, white + 4, ramp.m_colours[1]);

    const struct {
        const char* what;
        uint32_t w, h;
        float size[2], count[2];
        bool useCount;
        float gap;
        int shading;
        float speed;
        float shift[2]; // the node's translation, in clip units
        int32_t blendMode;
        bool ramp;
    } cases[] = {
        {"random tiles of 4 x 3", 32, 16, {4, 3}, {0, 0}, false, 0, 0, 0, {0, 0}, 0, false},
        {"random tiles flickering at 0.5", 32, 16, {4, 3}, {0, 0}, false, 0, 0, 0.5f, {0, 0}, 1, false},
        {"tiles of 100 px, 3 across 256", 256, 8, {100, 100}, {0, 0}, false, 0, 1, 0, {0, 0}, 0, false},
        {"3 tiles across 256 px: 85 each", 256, 8, {0, 0}, {3, 1}, true, 1, 0, 0, {0, 0}, 0, false},
        {"gap 1 on a chessboard", 32, 16, {5, 4}, {0, 0}, false, 1, 1, 0, {0, 0}, 1, false},
        {"soft gap 1.5, plain tiles", 32, 16, {6, 6}, {0, 0}, false, 1.5f, 2, 0, {0, 0}, 0, false},
        {"shifted right and down: tiles continue past the origin", 32, 16, {5, 3}, {0, 0}, false, 1, 1, 0,
         {0.3f, -0.45f}, 0, false},
        {"shifted random tiles", 32, 16, {3, 5}, {0, 0}, false, 0, 0, 0, {0.55f, -0.2f}, 1, false},
        {"through a clamped ramp", 32, 16, {4, 4}, {0, 0}, false, 1, 0, 0, {0, 0}, 1, true},
    };
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f}, second[4] = {0.0f, 0.25f, 1.0f, 0.5f};
    // Fixes the clock for the flickering tiles. The reference settings below repeat the same 0.33,
    // so the two numbers must change together.
    m_context->m_time = 0.33f;
    for (const auto& c : cases) {
        Fwd::TilesGeneratorNode tiles;
        tiles.m_tileSizeX.SetValue(c.size[0]);
        tiles.m_tileSizeY.SetValue(c.size[1]);
        tiles.m_numTilesX.SetValue(c.count[0]);
        tiles.m_numTilesY.SetValue(c.count[1]);
        tiles.m_useTileCount = c.useCount ? 1 : 0;
        tiles.m_gapWidth.SetValue(c.gap);
        tiles.m_tileShadingMode = c.shading;
        tiles.m_animationSpeed.SetValue(c.speed);
        tiles.m_blendMode = c.blendMode;
        tiles.m_blendAmount.SetValue(0.9f);
        std::copy(colour, colour + 4, tiles.m_baseColour);
        std::copy(second, second + 4, tiles.m_secondColour);
        // A positive x moves the image right and a negative y moves it down, so pixels at the left
        // and top then show tiles of negative index. At 0.3 and -0.45 on 32 x 16 pixels the shift
        // is 4.8 and 3.6 pixels.
        tiles.m_worldMatrix = Translation(c.shift[0], c.shift[1]);
        if (c.ramp) tiles.m_colourRamp.AddLink(&ramp);
        const std::vector<ProcTexel> texels = Draw(tiles, int32_t(c.w), int32_t(c.h));

        // The expected image takes its layout from the node's own function. This test thus checks
        // the drawing for a given layout; whether the layout is right is the business of
        // TheTileLayoutRoundsSizesAndCounts.
        const auto layout = Fwd::TilesGeneratorNode::ComputeLayout(c.w, c.h, c.size[0], c.size[1], c.count[0],
                                                                   c.count[1], c.useCount);
        const Pat::TilesSettings settings{{int32_t(layout.tileSize[0]), int32_t(layout.tileSize[1])},
                                          int32_t(layout.wholeTiles[0]),
                                          c.gap,
                                          c.shading,
                                          c.speed,
                                          0.33f};
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, tiles.m_worldMatrix);
        const bool usesAlpha = Fwd::BaseGeneratorNode::BlendModeUsesAlpha(c.blendMode) != 0;
        const Mismatches bad = CountMismatches(
            texels, c.w, c.h,
            [&](uint32_t x, uint32_t y) {
                const float value = Pat::Tiles2D(settings, inverse, c.w, c.h, x, y);
                ProcTexel shaped;
                if (c.ramp) {
                    // Tiles clamp the ramp where plasma and cells wrap it. At value 1 the position
                    // is 511.5, and clamping reads texel 511 twice; wrapping would mix in half of
                    // texel 0, turning white into grey.
                    shaped = ProcShaped(value, colour, 0.9f, true, &ramp, value, false);
                } else {
                    // The value blends from the second colour at 0 to the base colour at 1, alpha
                    // included. At 0.25 the red is 0.25 and the alpha 0.5 + 0.25 x 0.5 = 0.625.
                    for (int k = 0; k < 4; ++k) shaped[k] = second[k] + value * (colour[k] - second[k]);
                    // The amount has to enter the alpha before the next line, which multiplies the
                    // colour by that alpha: 0.625 x 0.9 = 0.5625 turns a red of 0.25 into about
                    // 0.14.
                    shaped[3] *= 0.9f;
                    if (!usesAlpha) shaped = {shaped[0] * shaped[3], shaped[1] * shaped[3], shaped[2] * shaped[3], 1};
                }
                return ProcOverBlack(shaped, c.blendMode);
            },
            c.ramp ? 8e-3f : 2e-3f);
        EXPECT_EQ(bad.count, 0) << c.what << bad.firstFew;
    }

    // What the table's cases mean on the image itself: with a chessboard of
    // tiles 5 wide shifted right by 0.3 (4.8 pixels, so that the first five
    // columns show pixels -5 to -1), every run of equal shades along a row
    // is 5 pixels, the tile left of the origin too.
    Fwd::TilesGeneratorNode board;
    board.m_tileSizeX.SetValue(5);
    board.m_tileSizeY.SetValue(5);
    board.m_tileShadingMode = 1;
    board.m_blendMode = 0;
    board.m_worldMatrix = Translation(0.3f, 0.0f);
    // At 32 pixels wide, the centre of pixel 0 falls at 0.5 - 4.8 = -4.3, in tile pixel -5, and
    // that of pixel 4 at -0.3, in tile pixel -1. Pixel 5 at 0.7 starts the tile at the origin.
    const std::vector<ProcTexel> row = Draw(board, 32, 4);
    ASSERT_EQ(row.size(), size_t(32 * 4));
    std::vector<int> runs;
    int run = 1;
    for (int x = 1; x < 32; ++x) {
        // Compares neighbours in the red channel of the first row; a step larger than the small
        // margin for rounding ends the run.
        if (std::fabs(row[size_t(x)][0] - row[size_t(x - 1)][0]) < 1e-3f) {
            ++run;
            continue;
        }
        // A run is stored when the next shade begins, so the last one, cut off by the right
        // border, is left out: 32 pixels give six runs of 5 and a remainder of 2.
        runs.push_back(run);
        run = 1;
    }
    // Guards the loop below, which would pass on an empty list if the row were of a single shade.
    ASSERT_GE(runs.size(), 5u);
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 5) << "run " << i;
}

// Tests the two ways of giving Emit2D no target, a null list and a list with a null entry, and
// then uses the same node to fill a volume.
TEST_F(ProceduralGeneratorGpuTest, TilesNeedATargetToMeasureAndFillAVolume)
{
    // Into whatever is bound there is nothing to measure: nothing is drawn
    // and nothing fails.
    Fwd::TilesGeneratorNode tiles;
    tiles.m_endTime = 1000;
    // Tile sizes are in pixels, so the layout cannot be worked out without a target. Both calls
    // must return without drawing, yet each still counts as a frame of 0.04 s, which the time
    // check after them confirms.
    tiles.Emit2D(m_context.get(), nullptr);
    D3D11::RenderTarget* empty = nullptr;
    tiles.Emit2D(m_context.get(), &empty);
    EXPECT_NEAR(tiles.GetGenerationTime(), 0.08, 1e-6);

    // A chessboard of 2-pixel tiles in every slice of a volume.
    tiles.m_tileSizeX.SetValue(2);
    tiles.m_tileSizeY.SetValue(2);
    tiles.m_tileShadingMode = 1;
    tiles.m_blendMode = 0;
    // With green and blue at 0 the base colour is red. Both tile colours then have red at 1, and
    // green alone tells them apart.
    tiles.m_baseColour[1] = tiles.m_baseColour[2] = 0;
    tiles.m_secondColour[3] = 1; // opaque second colour (white)
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                Gpu::FORMAT_R16G16B16A16_FLOAT));
    D3D11::VolumeTexture* slot = volume.Get();
    tiles.Emit3D(m_context.get(), &slot);
    const std::vector<ProcTexel> texels =
        HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0), 4);
    ASSERT_EQ(texels.size(), size_t(8 * 8 * 4));
    for (uint32_t slice = 0; slice < 4; ++slice)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                // The lowest bit of the two tile numbers combined by exclusive or gives the
                // chessboard: (0, 0) is white, (2, 0) is 1 ^ 0 and red, (2, 2) is 1 ^ 1 and white
                // again. The slice does not enter, so every slice must look the same.
                const bool red = ((x / 2) ^ (y / 2)) & 1;
                const ProcTexel& t = texels[(slice * 8 + y) * 8 + x];
                ASSERT_NEAR(t[1], red ? 0.0f : 1.0f, 1e-3f) << "slice " << slice << " (" << x << ", " << y << ")";
                ASSERT_NEAR(t[0], 1.0f, 1e-3f);
            }
}

// ---- cells

TEST(ProceduralGeneratorLayout, TheCellsHardnessIsClamped)
{
    // The effect gets ten times the document value, held between 0.001 and 80: 0.5 gives 5, while
    // 20 would give 200 and ends at 80. Zero, negative values and NaN all end at the lower limit.
    const struct {
        float hardness, k;
    } cases[] = {{0, 0.001f}, {-3, 0.001f}, {0.5f, 5}, {1, 10}, {8, 80}, {20, 80}, {NAN, 0.001f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Fwd::CellsGeneratorNode::EffectHardness(c.hardness), c.k) << c.hardness;
}

// Compares the cells with the reference over point counts, hardness, wrapping, transforms and
// blend modes. The two cases of hardness 20 and the one of hardness 0 sit at the limits, where the
// exponential terms become tiny or nearly equal.
TEST_F(ProceduralGeneratorGpuTest, CellsFollowTheirScaleHardnessTransformAndOutputRule)
{
    Fwd::ColourRampNode ramp;
    ramp.SetEndTime(100000);
    ramp.m_numColours = 2;
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
    std::copy(red, red + 4, ramp.m_colours[0]);
    std::copy(blue, blue + 4, ramp.m_colours[1]);
    Matrix44 turned;
    turned.SetRotationZ(-0.4f);
    turned.m[3][0] = -0.3f;
    turned.m[3][1] = 0.7f;
    const Matrix44 identity;
    // Moves the pixel (16, 16) of a 32 x 32 target to s = (6.97, -1.16) at
    // 10 points a unit, 1.12 away from every feature point: at k = 80 each
    // term exp(-k d) is below the smallest float. (32 pixels, not 16: the
    // GPU layer shifts the viewport by 1/256 pixel, which at 20 cells over
    // 16 pixels moves the pattern by up to 4e-3.)
    const Matrix44 far = Translation(0.03125f - 0.696875f, 0.03125f + 0.115625f);
    // The hardness in the table is the node's setting; the reference is given EffectHardness of
    // it, so the shader and the reference work with the same clamped number.
    const struct {
        const char* what;
        float scale[2];
        float hardness; // the document value
        bool wrap;
        const Matrix44* world;
        uint32_t w, h;
        int32_t blendMode;
        bool ramp;
    } cases[] = {
        {"10 x 10 points: 20 cells across", {10, 10}, 1, false, &identity, 32, 32, 0, false},
        {"3 x 2 points, soft", {3, 2}, 0.3f, false, &identity, 64, 32, 1, false},
        {"hardness 20 is 80: finite everywhere", {4, 4}, 20, false, &identity, 32, 16, 0, false},
        {"hardness 20 far from every feature point", {10, 10}, 20, false, &far, 32, 32, 0, false},
        {"hardness 0 is 0.001: far below 0", {2, 2}, 0, false, &identity, 16, 16, 0, false},
        {"turned and moved", {5, 3}, 0.8f, false, &turned, 16, 32, 2, false},
        {"wrapped", {4, 3}, 0.25f, true, &identity, 32, 32, 0, false},
        {"wrapped and turned", {3, 3}, 0.25f, true, &turned, 32, 32, 0, false},
        {"wrapped on a wide target", {3, 2}, 0.6f, true, &identity, 64, 36, 0, false},
        {"through the wrapping ramp", {4, 4}, 1, false, &identity, 16, 16, 0, true},
    };
    const float colour[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    for (const auto& c : cases) {
        Fwd::CellsGeneratorNode cells;
        cells.m_numPointsX.SetValue(c.scale[0]);
        cells.m_numPointsY.SetValue(c.scale[1]);
        cells.m_hardness.SetValue(c.hardness);
        cells.m_wrapMode = c.wrap ? 1 : 0;
        cells.m_blendMode = c.blendMode;
        // The palette moves in the ramp case alone: rate 1 over one frame of 0.04 s gives the
        // shift of 0.04 that the expectation adds to the ramp position.
        cells.m_paletteAnimationRate.SetValue(c.ramp ? 1.0f : 0.0f);
        std::copy(colour, colour + 4, cells.m_baseColour);
        cells.m_worldMatrix = *c.world;
        if (c.ramp) cells.m_colourRamp.AddLink(&ramp);
        const std::vector<ProcTexel> texels = Draw(cells, int32_t(c.w), int32_t(c.h));
        const Pat::CellsSettings settings{{c.scale[0], c.scale[1]},
                                          Fwd::CellsGeneratorNode::EffectHardness(c.hardness), c.wrap};
        const Matrix44 inverse = Tessarine::Core::MatrixInverse(nullptr, *c.world);
        const bool usesAlpha = Fwd::BaseGeneratorNode::BlendModeUsesAlpha(c.blendMode) != 0;
        const float palette = c.ramp ? 0.04f : 0.0f;
        // Checked for all texels before any comparison, so that an infinite or undefined value
        // stops the test with the case's name instead of spreading into the tolerance count.
        for (const ProcTexel& t : texels) ASSERT_TRUE(std::isfinite(t[0]) && std::isfinite(t[3])) << c.what;
        const Mismatches bad = CountMismatches(
            texels, c.w, c.h,
            [&](uint32_t x, uint32_t y) {
                const float value = Pat::Cells2D(settings, inverse, c.w, c.h, x, y);
                return ProcOverBlack(
                    ProcShaped(value, colour, 1.0f, usesAlpha, c.ramp ? &ramp : nullptr, value + palette, true),
                    c.blendMode);
            },
            c.ramp ? 8e-3f : 3e-3f);
        // A pixel within a rounding error of a cell border may take the cell
        // on either side, and the 5 x 5 window of the two differs a little
        // in the far terms: allow one texel in 256 that way.
        EXPECT_LE(bad.count, int(c.w * c.h / 256)) << c.what << bad.firstFew;
    }
}

// Runs the 3D cells plain and wrapped in the same volume, with different point counts in x and y
// so that exchanged axes would be noticed.
TEST_F(ProceduralGeneratorGpuTest, CellsFillAVolumeSliceBySlice)
{
    for (const bool wrap : {false, true}) {
        Fwd::CellsGeneratorNode cells;
        cells.m_numPointsX.SetValue(2);
        cells.m_numPointsY.SetValue(3);
        cells.m_numPointsZ.SetValue(2);
        cells.m_hardness.SetValue(0.5f);
        cells.m_wrapMode = wrap ? 1 : 0;
        cells.m_blendMode = 0;
        Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                    Gpu::FORMAT_R16G16B16A16_FLOAT));
        D3D11::VolumeTexture* slot = volume.Get();
        cells.Emit3D(m_context.get(), &slot);
        const std::vector<ProcTexel> texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0), 4);
        ASSERT_EQ(texels.size(), size_t(8 * 8 * 4));
        // Must repeat the three point counts set on the node above; the 5.0 passed to the
        // reference is likewise the hardness of 0.5 after its factor of ten.
        const float scale[3] = {2, 3, 2};
        int bad = 0;
        for (uint32_t slice = 0; slice < 4; ++slice)
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    // Slice i samples at w = i / depth; the aspect is (1, 1, 0.5).
                    const float u = (float(x) + 0.5f) / 8.0f, v = (float(y) + 0.5f) / 8.0f,
                                w = float(slice) * 0.25f;
                    // The reference takes points in -1 to 1 instead of texture coordinates. In
                    // depth w is halved by the aspect first, so slice 2 with w = 0.5 lies at -0.5
                    // and slice 0 at -1.
                    const float value = Pat::CellsAt3D(scale, 5.0f, wrap, 2.0f * u - 1.0f, 2.0f * v - 1.0f,
                                                       2.0f * (w * 0.5f) - 1.0f);
                    const float got = texels[(slice * 8 + y) * 8 + x][0];
                    // The increment stands behind the && and runs for mismatches alone. All of
                    // them are counted, but at most four are reported.
                    if (std::fabs(got - value) > 3e-3f * std::max(1.0f, std::fabs(value)) && ++bad <= 4)
                        ADD_FAILURE() << (wrap ? "wrapped " : "") << "slice " << slice << " (" << x << ", " << y
                                      << "): " << got << " vs " << value;
                }
        EXPECT_EQ(bad, 0) << (wrap ? "wrapped" : "plain");
    }
}

// Tests the wrapping without relying on the reference for the first part, by comparing images of
// the node with one another, and then joins the right edge to the left with a computed value.
TEST_F(ProceduralGeneratorGpuTest, WrappedCellsRepeatEveryTwoUnitsSoTheEdgesMatch)
{
    // With whole point counts the image (p from -1 to 1) is one period: the
    // node moved by a whole period draws the same image, and the column just
    // right of the image continues into its first column.
    auto draw = [&](const Matrix44& world) {
        Fwd::CellsGeneratorNode cells;
        cells.m_numPointsX.SetValue(3);
        cells.m_numPointsY.SetValue(4);
        cells.m_hardness.SetValue(0.2f);
        cells.m_wrapMode = 1;
        cells.m_blendMode = 0;
        cells.m_worldMatrix = world;
        return Draw(cells, 32, 32);
    };
    const std::vector<ProcTexel> home = draw(Matrix44());
    ASSERT_EQ(home.size(), size_t(32 * 32));
    // The shifts are one period left, one period along y, and two and one periods at once. They
    // are multiples of 2 because the image from -1 to 1 is 2 units wide.
    for (const auto& shift : {std::array<float, 2>{-2, 0}, {0, 2}, {4, -2}}) {
        const std::vector<ProcTexel> moved = draw(Translation(shift[0], shift[1]));
        ASSERT_EQ(moved.size(), home.size());
        int bad = 0;
        for (size_t i = 0; i < home.size(); ++i)
            if (std::fabs(home[i][0] - moved[i][0]) > 3e-3f * std::max(1.0f, std::fabs(home[i][0])) && ++bad <= 4)
                ADD_FAILURE() << "shift (" << shift[0] << ", " << shift[1] << "): texel " << i % 32 << ", " << i / 32
                              << ": " << moved[i][0] << " vs " << home[i][0];
        EXPECT_EQ(bad, 0);
    }
    // One pixel beyond the right edge (x = 32) is the first column again.
    const Pat::CellsSettings settings{{3, 4}, Fwd::CellsGeneratorNode::EffectHardness(0.2f), true};
    // Every fifth row from 0 to 30 is enough here: seven rows spread over the image.
    for (uint32_t y = 0; y < 32; y += 5) {
        const float py = 2.0f * ((float(y) + 0.5f) / 32.0f) - 1.0f;
        // The centre of column 32 lies at 2 x 32.5 / 32 - 1 = 1.03125, exactly 2 more than the
        // centre of column 0 at -0.96875, so a period of 2 makes the two values equal.
        const float beyond = Pat::CellsAt(settings, 2.0f * (32.5f / 32.0f) - 1.0f, py);
        EXPECT_NEAR(home[size_t(y) * 32][0], beyond, 3e-3f * std::max(1.0f, std::fabs(beyond))) << "row " << y;
    }
}

// ---- reaction-diffusion

class ReactionDiffusionGpuTest : public ProceduralGeneratorGpuTest {
protected:
    // The simulation state as (A, B) texels.
    Pat::RdState ReadState(const Fwd::ReactionDiffusionGeneratorNode& node)
    {
        Pat::RdState state;
        D3D11::RenderTarget* target = node.GetStateTarget();
        // A node that has not drawn yet, or was released, has no state target; the returned state
        // then has empty lists, which the size checks of the callers reject.
        if (!target) return state;
        state.w = target->GetWidth();
        state.h = target->GetHeight();
        // The state has two channels per texel, hence the 2: A is the first and B the second.
        const std::vector<ProcTexel> texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()), 2);
        for (const ProcTexel& t : texels) {
            state.a.push_back(t[0]);
            state.b.push_back(t[1]);
        }
        return state;
    }

    // Texels of two states that differ by more than the tolerance.
    static int CountStateMismatches(const Pat::RdState& actual, const Pat::RdState& expected, float tolerance,
                                    const std::string& what)
    {
        EXPECT_EQ(actual.a.size(), expected.a.size()) << what;
        // Returning -1 makes the caller's comparison with 0 fail as well, and it keeps the loop
        // from reading past the end of the shorter list.
        if (actual.a.size() != expected.a.size()) return -1;
        int bad = 0;
        // A texel is bad if either of its two values is off. With a tolerance of 0 the test
        // demands equality, as the static image test does.
        for (size_t i = 0; i < actual.a.size(); ++i)
            if (std::fabs(actual.a[i] - expected.a[i]) > tolerance ||
                std::fabs(actual.b[i] - expected.b[i]) > tolerance)
                if (++bad <= 4)
                    ADD_FAILURE() << what << ": texel (" << i % actual.w << ", " << i / actual.w << ") is ("
                                  << actual.a[i] << ", " << actual.b[i] << "), expected (" << expected.a[i] << ", "
                                  << expected.b[i] << ")";
        return bad;
    }

    void SetUp() override
    {
        // The device and the context have to exist before the node; TearDown undoes the two in the
        // opposite order.
        ProceduralGeneratorGpuTest::SetUp();
        m_node = std::make_unique<Fwd::ReactionDiffusionGeneratorNode>();
        // Mode 0 writes the output unblended, so the tests can read it as 1 - A without undoing an
        // alpha.
        m_node->m_blendMode = 0;
    }
    void TearDown() override
    {
        // The node lets go of its GPU resources while the fixture is still whole, before the base
        // class takes it down.
        m_node.reset();
        ProceduralGeneratorGpuTest::TearDown();
    }

    std::unique_ptr<Fwd::ReactionDiffusionGeneratorNode> m_node;
};

TEST(ProceduralGeneratorLayout, TheReactionDiffusionStateSideIsKeptTo128To4096)
{
    // Sides between the limits are kept as they are, 300 included, without rounding to a power of
    // two. A side of -1 ends at the upper limit and not the lower, as a negative number does when
    // it is read as unsigned.
    const struct {
        int32_t side;
        uint32_t state;
    } cases[] = {{100, 128}, {0, 128}, {256, 256}, {300, 300}, {4096, 4096}, {5000, 4096}, {-1, 4096}};
    for (const auto& c : cases) EXPECT_EQ(Fwd::ReactionDiffusionGeneratorNode::StateSide(c.side), c.state) << c.side;
}

TEST_F(ReactionDiffusionGpuTest, TheFirstFrameShowsTheSeedItself)
{
    // One draw on a new node has to seed the state and show it without taking a step, so the state
    // read afterwards is the seed itself.
    const std::vector<ProcTexel> output = Draw(*m_node, 128, 128);
    const Pat::RdState seed = ReadState(*m_node);
    ASSERT_EQ(seed.w, 128u);
    ASSERT_EQ(seed.h, 128u);
    ASSERT_EQ(output.size(), size_t(128 * 128));
    // A = fract(2^21 s) and B = fract(2^18 s) of one sine s, so A = fract(8 B)
    // exactly wherever B fits a half float (|s| from 1/64 up). An update
    // step anywhere would break that.
    int checked = 0, sameSine = 0;
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            const size_t i = size_t(y) * 128 + x;
            const float s = Pat::RdSeedSine(128, 128, x, y);
            ASSERT_GE(seed.a[i], 0.0f);
            // Strictly below 1: half floats just under 1 are 1/2048 apart, so a fraction very
            // close to 1 would become 1.0 if it were rounded up when stored.
            ASSERT_LT(seed.a[i], 1.0f);
            ASSERT_GE(seed.b[i], 0.0f);
            ASSERT_LT(seed.b[i], 1.0f);
            // The output shows 1 - A, sampled at the texel centres (the
            // sampler's fixed-point weights may lean 1/256 towards a
            // neighbour).
            ASSERT_NEAR(output[i][0], 1.0f - seed.a[i], 5e-3f) << x << ", " << y;
            // Leaves out sines near 0, with a margin of two over the 1/64 where the exact relation
            // begins: for smaller ones B can need more bits than a half float holds.
            if (std::fabs(s) < 1.0f / 32.0f) continue;
            ++checked;
            // Both sides are exact, so equality is right here: B = 0.3125 gives 8 B = 2.5 and A =
            // 0.5. The relation needs no knowledge of the sine that the device computed.
            ASSERT_EQ(seed.a[i], Pat::Fract(8.0f * seed.b[i])) << "texel (" << x << ", " << y << ")";
            sameSine += seed.b[i] == Pat::Half(Pat::Fract(262144.0f * s));
        }
    // Makes sure that the skipped texels stay few: more than 14745 of the 16384 must have gone
    // through the exact check, or it would prove little.
    EXPECT_GT(checked, 128 * 128 * 9 / 10);
    // B magnifies the sine's last bits; llvmpipe's sine is not libm's, so
    // only a share of the texels agrees with the CPU's bit for bit.
    EXPECT_GT(sameSine, checked / 4) << sameSine << " of " << checked;
}

// Steps the GPU and the CPU side by side and compares after each frame, then tests what survives a
// time reset and what a release throws away.
TEST_F(ReactionDiffusionGpuTest, EveryLaterFrameIsOneStepOfTheSimulation)
{
    // The first draw seeds without stepping, so the state read next is the common starting point
    // for both sides.
    Draw(*m_node, 128, 128);
    Pat::RdState expected = ReadState(*m_node);
    ASSERT_EQ(expected.w, 128u);
    for (int step = 1; step <= 4; ++step) {
        // The steps run with 0.01 to 0.04 s, and RdStep gets no time at all; a simulation that
        // scaled its step by the frame time would drift from the reference.
        m_context->m_deltaTime = 0.01f * float(step); // the frame's time does not enter
        const std::vector<ProcTexel> output = Draw(*m_node, 128, 128);
        expected = Pat::RdStep(expected);
        const Pat::RdState actual = ReadState(*m_node);
        // One half-float step apart at most: the GPU may fuse multiply-adds.
        EXPECT_EQ(CountStateMismatches(actual, expected, 2e-3f, "step " + std::to_string(step)), 0);
        ASSERT_EQ(output.size(), size_t(128 * 128));
        // One texel, column 9 of row 6, is enough to show that the output was drawn from the state
        // after the step and not from the one before it.
        EXPECT_NEAR(output[777][0], 1.0f - actual.a[777], 5e-3f);
        expected = actual; // each step from the GPU's own state
    }

    // The time restarts but the simulation runs on; released, it seeds anew.
    m_node->ResetTime();
    EXPECT_EQ(m_node->GetGenerationTime(), 0.0);
    // Expected still holds the state after the fourth step, so this draw must give the fifth step
    // and not a new seed.
    Draw(*m_node, 128, 128);
    EXPECT_EQ(CountStateMismatches(ReadState(*m_node), Pat::RdStep(expected), 2e-3f, "after a reset"), 0);
    // Releasing drops the state texture, which the null target confirms; the next draw has no old
    // state to go on from.
    m_node->ReleaseFrameResources();
    EXPECT_EQ(m_node->GetStateTarget(), nullptr);
    Draw(*m_node, 128, 128);
    const Pat::RdState reseeded = ReadState(*m_node);
    // The stride of 97 shares no factor with the width of 128, so the samples move through the
    // columns instead of staying in a few. The test is the exact seed relation, which one update
    // step would break.
    for (size_t i = 0; i < reseeded.a.size(); i += 97) {
        if (std::fabs(Pat::RdSeedSine(128, 128, uint32_t(i % 128), uint32_t(i / 128))) < 1.0f / 32.0f) continue;
        ASSERT_EQ(reseeded.a[i], Pat::Fract(8.0f * reseeded.b[i])) << i;
    }
}

TEST_F(ReactionDiffusionGpuTest, AWidthOf300WrapsItsNeighboursAroundTheBorder)
{
    // 300 is no power of two: the neighbours of column 299 are columns 298
    // and 0, and those of every inner column its own.
    Draw(*m_node, 300, 100);
    const Pat::RdState seed = ReadState(*m_node);
    // The width of 300 is kept while the height of 100 is raised to 128, so the state is not the
    // size of the output and the index arithmetic must use the state's own sides.
    ASSERT_EQ(seed.w, 300u);
    ASSERT_EQ(seed.h, 128u);
    // The second draw takes exactly one step from the seed read above, so any difference comes
    // from that step's neighbour look-ups or arithmetic.
    Draw(*m_node, 300, 100);
    const Pat::RdState stepped = ReadState(*m_node);
    EXPECT_EQ(CountStateMismatches(stepped, Pat::RdStep(seed), 2e-3f, "300 x 128"), 0);
}

// Covers two cases without a running simulation: a static image, which keeps its first state, and
// a volume, which gets one uniform colour.
TEST_F(ReactionDiffusionGpuTest, AStaticImageKeepsTheSeedAndAVolumeIsUniform)
{
    m_node->m_staticImage = 1;
    Draw(*m_node, 128, 128);
    const Pat::RdState seed = ReadState(*m_node);
    // Generate is called directly because Draw would mark the parameters as changed and so ask for
    // a new image.
    m_node->Generate(m_context.get());
    EXPECT_FALSE(m_node->m_generatedThisFrame);
    // Tolerance 0, since the state must be the same texels untouched and not merely similar ones.
    EXPECT_EQ(CountStateMismatches(ReadState(*m_node), seed, 0.0f, "static"), 0);

    // Into a volume: the output rule at value 0, here (0, 0, 0, colour alpha).
    m_node->m_baseColour[3] = 0.5f;
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(8, 8, 4, 1, Gpu::FORMAT_R16G16B16A16_FLOAT,
                                                Gpu::FORMAT_R16G16B16A16_FLOAT));
    D3D11::VolumeTexture* slot = volume.Get();
    m_node->Emit3D(m_context.get(), &slot);
    for (const ProcTexel& t :
         HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0), 4)) {
        // Exact comparisons are possible because 0 and 0.5 are stored in a half float without
        // rounding. A value of 0 clears the colour, while the alpha of 0.5 passes through
        // unscaled.
        ASSERT_EQ(t[0], 0.0f);
        ASSERT_EQ(t[3], 0.5f);
    }
}

} // namespace
