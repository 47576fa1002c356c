// The colour-key, depth-key and mask operations of the vision set against
// their CPU references (tests/support/VisionReferenceKeys.h), on small
// images run through the shared effect on the headless device.
#include "FwdTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "scenegraph/editor/Region2DNode.h"
#include "support/VisionReferenceKeys.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace TessTest;
namespace KeysRef = TessTest::VisionKeys;

namespace {

// A row of test colours (alpha varied): greys, primaries, mixtures.
std::vector<KeysRef::Colour> KeysPalette()
{
    // The order matters: the first test reads entry 5, pure blue, by its index. Components must
    // stay within 0 to 1, as they are converted to bytes without clamping.
    return {{0, 0, 0, 1},          {1, 1, 1, 1},          {0.5f, 0.5f, 0.5f, 0.6f}, {1, 0, 0, 1},
            {0, 1, 0, 0.8f},       {0, 0, 1, 1},          {1, 0.5f, 0, 1},          {0.2f, 0.4f, 0.8f, 0.4f},
            {0.9f, 0.1f, 0.5f, 1}, {0.3f, 0.3f, 0.1f, 1}, {0.05f, 0.6f, 0.55f, 1},  {0.7f, 0.7f, 0.72f, 0.2f}};
}

// Rounds to the nearest byte, halves away from zero: 0.5 x 255 = 127.5 becomes 128. There is no
// clamp, so a component above 1 would wrap in the cast.
std::vector<uint8_t> KeysBytes(const std::vector<KeysRef::Colour>& colours)
{
    std::vector<uint8_t> bytes;
    for (const KeysRef::Colour& c : colours)
        for (float v : c) bytes.push_back(uint8_t(std::lround(v * 255.0f)));
    return bytes;
}

// The colours as the 8-bit texture holds them.
std::vector<KeysRef::Colour> KeysQuantised(const std::vector<KeysRef::Colour>& colours)
{
    // The references must start from what the shader samples. 0.5 is stored as 128 and read back
    // as 0.50196; a key with a steep scale would amplify that difference beyond the one step the
    // comparison allows. Quantising a second time changes nothing.
    std::vector<KeysRef::Colour> out;
    for (const KeysRef::Colour& c : colours) {
        KeysRef::Colour q;
        for (size_t i = 0; i < 4; ++i) q[i] = float(std::lround(c[i] * 255.0f)) / 255.0f;
        out.push_back(q);
    }
    return out;
}

// Tests pass raw pointers around, and the two Keep overloads hold what is behind them until
// TearDown: textures by reference, targets borrowed from the device's cache on a list to be
// unlocked. Targets that a test creates itself live in its own Ref and must not go through Keep.
class VisionKeysGpuTest : public FwdGpuFixture {
protected:
    // The order matters: the targets are unlocked through m_device, and the textures and the
    // utilities are released, before the base fixture takes down what they were made with. It also
    // runs after a failed assertion, so an early return leaves no target locked.
    void TearDown() override
    {
        for (D3D11::RenderTarget* target : m_borrowed) m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        m_borrowed.clear();
        m_textures.clear();
        m_utils.reset();
        FwdGpuFixture::TearDown();
    }
    // The stored reference keeps the texture alive after the caller's Ref has gone, so the
    // returned raw pointer is valid until TearDown.
    D3D11::Texture* Keep(Ref<D3D11::Texture> texture)
    {
        m_textures.push_back(texture);
        return texture;
    }
    // Null passes through unlisted: the test's own assertion reports it, and TearDown has no null
    // to unlock.
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* target)
    {
        if (target) m_borrowed.push_back(target);
        return target;
    }
    // A texture of one format from raw texel bytes.
    D3D11::Texture* Raw(uint32_t width, uint32_t height, Gpu::Format format, const void* data, uint32_t texelBytes)
    {
        // The rows in data must be tightly packed, because the row pitch passed on is width x
        // texelBytes: 8 texels of R16 take 16 bytes.
        Ref<D3D11::Texture> texture(new D3D11::Texture());
        EXPECT_TRUE(texture->Create(width, height, 1, format, false, data, width * texelBytes, Gpu::FORMAT_UNKNOWN,
                                    false, Gpu::FORMAT_UNKNOWN));
        return Keep(texture);
    }
    // One row with one texel per colour, so index i in the result of Read is the pixel made from
    // colour i.
    D3D11::Texture* Colours(const std::vector<KeysRef::Colour>& colours)
    {
        return Keep(MakeTexture(uint32_t(colours.size()), 1, KeysBytes(colours)));
    }
    // Turns 8-bit pixels into components from 0 to 1, row by row, so pixel (x, y) is at y x width
    // + x. The target stays locked; float and 16-bit targets are read with ReadTexture instead.
    std::vector<KeysRef::Colour> Read(D3D11::RenderTarget* target)
    {
        std::vector<KeysRef::Colour> out;
        for (const Rgba& p : ReadPixels(target))
            out.push_back({float(p.r) / 255.0f, float(p.g) / 255.0f, float(p.b) / 255.0f, float(p.a) / 255.0f});
        return out;
    }
    // Texels off the expected colours by more than one 8-bit step.
    static int Mismatches(const std::vector<KeysRef::Colour>& actual, const std::vector<KeysRef::Colour>& expected,
                          std::string* first = nullptr, float tolerance = 1.0f / 255.0f)
    {
        // A texel counts once however many channels are off, because the loop stops at its first
        // bad one. Expected values are saturated first, as an 8-bit target cannot hold anything
        // outside 0 to 1. The extra 1e-4 absorbs float rounding at exactly one step.
        int wrong = 0;
        for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
            for (size_t c = 0; c < 4; ++c)
                if (std::fabs(actual[i][c] - KeysRef::Saturate(expected[i][c])) > tolerance + 1e-4f) {
                    // Just the first mismatch is described; the string is left as it was when
                    // everything matches.
                    if (!wrong && first)
                        *first = "texel " + std::to_string(i) + "." + std::to_string(c) + ": "
                                 + std::to_string(actual[i][c]) + " vs " + std::to_string(expected[i][c]);
                    ++wrong;
                    break;
                }
        // A size difference counts as one more mismatch. Without it an empty read would compare
        // nothing and pass.
        return wrong + int(actual.size() != expected.size());
    }

    // Held by pointer so that TearDown can destroy it ahead of the base fixture.
    std::unique_ptr<Fwd::VisionProcessingUtils> m_utils = std::make_unique<Fwd::VisionProcessingUtils>();
    std::vector<Ref<D3D11::Texture>> m_textures;
    // Targets on loan from the cache. Each must be listed once, as TearDown unlocks every entry.
    std::vector<D3D11::RenderTarget*> m_borrowed;
};

// Each case runs the shader on the whole palette in one call and the CPU reference colour by
// colour, with the same parameters.
TEST_F(VisionKeysGpuTest, ColourKeysInRgbAndHsvMatchTheirReferences)
{
    const std::vector<KeysRef::Colour> colours = KeysQuantised(KeysPalette());
    D3D11::Texture* input = Colours(colours);
    // softness is used by the RGB form and tolerance by the HSV form; the other one is ignored in
    // each case.
    struct Case {
        const char* name;
        bool hsv;
        float threshold, softness;
        std::array<float, 3> tolerance;
        KeysRef::Colour key, replacement;
        bool mask;
        float blend;
    } cases[] = {
            {"key black, hard", false, 10.0f, 0.05f, {}, {0, 0, 0, 1}, {0, 1, 0, 0.5f}, false, 1.0f},
            {"key orange, soft, mask", false, 2.0f, 0.1f, {}, {1, 0.5f, 0, 1}, {0, 0, 0, 0}, true, 1.0f},
            {"key blue, half blended", false, 4.0f, 0.0f, {}, {0, 0, 1, 1}, {1, 1, 1, 1}, false, 0.5f},
            {"hsv, red key", true, 5.0f, 0, {0.05f, 0.2f, 0.2f}, {1, 0, 0, 1}, {0, 0, 1, 1}, false, 1.0f},
            {"hsv, grey key has hue 0",
             true,
             3.0f,
             0,
             {0.1f, 0.1f, 0.1f},
             {0.5f, 0.5f, 0.5f, 1},
             {1, 0, 1, 1},
             true,
             1.0f},
    };
    for (const Case& c : cases) {
        // Both forms return a borrowed target, so one Keep around the choice covers either.
        D3D11::RenderTarget* out =
                Keep(c.hsv ? m_utils->ColourKeyHSV(input, m_context.get(), c.threshold, c.tolerance.data(),
                                                   c.key.data(), c.replacement.data(), c.mask, c.blend)
                           : m_utils->ColourKey(input, m_context.get(), c.threshold, c.softness, c.key.data(),
                                                c.replacement.data(), c.mask, c.blend));
        ASSERT_NE(out, nullptr) << c.name;
        std::vector<KeysRef::Colour> expected;
        for (const KeysRef::Colour& p : colours)
            expected.push_back(
                    c.hsv ? KeysRef::ColourKeyHSV(p, c.threshold, c.tolerance, c.key, c.replacement, c.mask, c.blend)
                          : KeysRef::ColourKey(p, c.threshold, c.softness, c.key, c.replacement, c.mask, c.blend));
        std::string first;
        EXPECT_EQ(Mismatches(Read(out), expected, &first), 0) << c.name << ": " << first;
    }
    // The key colour itself with softness 0 takes the replacement.
    const float key[4] = {0, 0, 1, 1}, replacement[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const auto keyed =
            Read(Keep(m_utils->ColourKey(input, m_context.get(), 5.0f, 0.0f, key, replacement, false, 1.0f)));
    // Entry 5 of the palette is the blue key. The replacement's components fall on whole bytes
    // (51, 102, 153, 204), so storage adds no rounding of its own.
    EXPECT_EQ(Mismatches({keyed[5]}, {{0.2f, 0.4f, 0.6f, 0.8f}}), 0);
}

// The plain masks are checked over the palette, the confidence pass on an image with an area of
// its own, since that pass looks at neighbours and a one-row palette has next to none.
TEST_F(VisionKeysGpuTest, ColourKeyMasksMatchTheReferenceAndTheConfidencePassFillsUnsurePixels)
{
    const std::vector<KeysRef::Colour> colours = KeysQuantised(KeysPalette());
    D3D11::Texture* input = Colours(colours);
    const KeysRef::Colour key = {0, 1, 0, 1};
    struct Case {
        float threshold, scale;
        int useAlpha, invert;
    } cases[] = {{0.2f, 2.0f, 0, 0}, {0.0f, 1.0f, 1, 0}, {0.5f, 4.0f, 0, 1}, {0.1f, 10.0f, 1, 1}};
    for (const Case& c : cases) {
        // The false before the context leaves the confidence pass off; the last part of this test
        // turns it on.
        D3D11::RenderTarget* out = Keep(m_utils->ApplyColourKeyMask(c.threshold, input, key.data(), c.scale, c.useAlpha,
                                                                    c.invert, false, m_context.get()));
        ASSERT_NE(out, nullptr);
        std::vector<KeysRef::Colour> expected;
        for (const KeysRef::Colour& p : colours)
            expected.push_back(KeysRef::ColourKeyMask(p, c.threshold, key, c.scale, c.useAlpha, c.invert));
        std::string first;
        EXPECT_EQ(Mismatches(Read(out), expected, &first), 0) << c.threshold << "/" << c.useAlpha << ": " << first;
    }

    // The HSV form: the largest excess of hue, saturation and value over
    // the tolerance, scaled.
    const std::array<float, 3> tolerance = {0.05f, 0.3f, 0.3f};
    D3D11::RenderTarget* hsv = Keep(m_utils->ApplyColourKeyMaskHSV(0.0f, input, key.data(), tolerance.data(), 4.0f, 0,
                                                                   0, false, m_context.get()));
    ASSERT_NE(hsv, nullptr);
    std::vector<KeysRef::Colour> expectedHsv;
    for (const KeysRef::Colour& p : colours) {
        // The expected value is built here from the distance alone, as the threshold passed is 0.
        // A distance of 0.1 gives k = 0.4 and alpha 0.6; from 0.25 on, alpha is 0. The colour
        // stays as it was.
        const float k = KeysRef::Saturate(4.0f * KeysRef::HSVDistance(p, KeysRef::HSV(key), tolerance));
        expectedHsv.push_back({p[0], p[1], p[2], 1.0f - k});
    }
    std::string firstHsv;
    EXPECT_EQ(Mismatches(Read(hsv), expectedHsv, &firstHsv), 0) << firstHsv;

    // Confidence: a 20 x 20 image of a green key with a grey square. The
    // key and the square's core are sure; a mid-way pixel between them with
    // no sure, solid neighbour of its colour keeps its colour and gets
    // alpha 0.0005, inverted to nearly 1 (invert off).
    constexpr int kS = 20;
    std::vector<KeysRef::Colour> image(size_t(kS) * kS, {0, 1, 0, 1});
    // The square covers 6 to 13 in both directions, so (0, 0) is well clear of it and (10, 10) has
    // grey on every side.
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 14; ++x) image[size_t(y) * kS + x] = {0.5f, 0.5f, 0.5f, 1};
    std::vector<uint8_t> bytes = KeysBytes(image);
    D3D11::Texture* square = Keep(MakeTexture(kS, kS, bytes));
    // Threshold 0 and scale 1 make k the plain colour distance, which the numbers below rely on.
    D3D11::RenderTarget* refined =
            Keep(m_utils->ApplyColourKeyMask(0.0f, square, key.data(), 1.0f, 0, 0, true, m_context.get()));
    ASSERT_NE(refined, nullptr);
    const std::vector<KeysRef::Colour> result = Read(refined);
    // Far from the square: sure key pixels (k = 0) keep alpha 0, inverted to 1.
    EXPECT_NEAR(result[0][3], 1.0f, 1.0f / 255.0f);
    // The key's green is kept: the mask changes alpha and leaves the colour alone.
    EXPECT_NEAR(result[0][1], 1.0f, 1.0f / 255.0f);
    // The square's centre: k = |grey - green| = 0.866, unsure (|0.866 - 0.5| x 2 < 0.8).
    const KeysRef::Colour centre = result[size_t(10) * kS + 10];
    // 0.5 is stored as 128, half a step above the value compared with, so the tolerance is two
    // steps here.
    EXPECT_NEAR(centre[0], 0.5f, 2.0f / 255.0f);
    // 1 - 0.0005 = 0.9995 is stored as 255. A plain inversion of k = 0.866 would show about 0.134,
    // so this does tell whether the pass ran.
    EXPECT_NEAR(centre[3], 1.0f, 1.0f / 255.0f) << "alpha 0.0005 before the inversion";
}

// Each depth is one texel of a row, and its expected grey comes from the reference with the same
// sliders.
TEST_F(VisionKeysGpuTest, DepthToLuminanceMatchesTheReference)
{
    const std::vector<float> depths = {0.0f, 0.1f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 1.0f};
    D3D11::Texture* depth = Raw(uint32_t(depths.size()), 1, Gpu::FORMAT_R32_FLOAT, depths.data(), 4);
    // The colour image is black, so any brightness in the result must come from the depth.
    D3D11::Texture* input = Colours(std::vector<KeysRef::Colour>(depths.size(), {0, 0, 0, 1}));
    struct Case {
        float nearSlider, farSlider, exponent;
        bool invert;
    } cases[] = {{0.0f, 1.0f, 1.0f, false}, {0.1f, 0.6f, 2.0f, false}, {0.2f, 0.5f, 0.5f, true}};
    for (const Case& c : cases) {
        D3D11::RenderTarget* out = Keep(m_utils->DepthToLuminance(input, depth, m_context.get(), c.nearSlider,
                                                                  c.farSlider, c.exponent, c.invert));
        ASSERT_NE(out, nullptr);
        // Read decodes four 8-bit channels, so the format has to hold before the comparison means
        // anything.
        EXPECT_EQ(out->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
        std::vector<KeysRef::Colour> expected;
        for (float d : depths) {
            const float l = KeysRef::DepthToLuminance(d, c.nearSlider, c.farSlider, c.exponent, c.invert);
            expected.push_back({l, l, l, 1});
        }
        std::string first;
        EXPECT_EQ(Mismatches(Read(out), expected, &first), 0) << c.nearSlider << ".." << c.farSlider << ": " << first;
    }
}

// One depth image with four holes serves both the filling and the copies. The targets are created
// by the test and passed in, so they are released by their Ref and not by the cache.
TEST_F(VisionKeysGpuTest, RawDepthHolesFillFromTheirNeighboursAndShowWhiteInTheFirstGenerationCopy)
{
    constexpr int kW = 8, kH = 6;
    std::vector<uint16_t> raw(size_t(kW) * kH);
    // The values run from 1000 to 2739, all different and none 0, so the texels cleared next are
    // the sole holes and a fill from the wrong neighbour shows.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint16_t(1000 + 37 * i);
    // The holes lie at (1, 1), (2, 1), (4, 2) and (1, 4); the first two touch, so each has a
    // neighbour that cannot help to fill it.
    for (int p : {9, 10, 20, 33}) raw[size_t(p)] = 0;
    D3D11::Texture* depth = Raw(kW, kH, Gpu::FORMAT_R16_UINT, raw.data(), 2);
    Ref<D3D11::RenderTarget> filled(new D3D11::RenderTarget());
    ASSERT_TRUE(filled->Create(kW, kH, Gpu::FORMAT_R16_UINT, 1));
    m_utils->FillHolesKinect(filled, depth, m_context.get());
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), filled->GetTexture()->GetTexture());
    // This guards the copy below: 48 texels of two bytes must give exactly 96 bytes, or memcpy
    // would run past the end of actual.
    ASSERT_EQ(bytes.size(), raw.size() * 2);
    std::vector<uint16_t> actual(raw.size());
    std::memcpy(actual.data(), bytes.data(), bytes.size());
    // Compares the whole image, so a texel that already had a depth must also come through
    // unchanged.
    EXPECT_EQ(actual, KeysRef::FillHoles(raw, kW, kH));

    // Zeros surrounded only by zeros stay 0.
    std::vector<uint16_t> empty(size_t(kW) * kH, 0);
    // A single depth in the corner (0, 0); everything else is a hole.
    empty[0] = 500;
    Ref<D3D11::RenderTarget> none(new D3D11::RenderTarget());
    ASSERT_TRUE(none->Create(kW, kH, Gpu::FORMAT_R16_UINT, 1));
    m_utils->FillHolesKinect(none, Raw(kW, kH, Gpu::FORMAT_R16_UINT, empty.data(), 2), m_context.get());
    std::vector<uint16_t> stayed(empty.size());
    const std::vector<uint8_t> emptyBytes =
            ReadTexture(m_device->GetDevice(), Context(), none->GetTexture()->GetTexture());
    // Copies no more than both buffers hold. After a short read the remaining texels stay 0, and
    // the check for 500 then fails if its texel was not delivered.
    std::memcpy(stayed.data(), emptyBytes.data(), std::min(emptyBytes.size(), stayed.size() * 2));
    EXPECT_EQ(stayed[size_t(1) * kW + 1], 500u) << "within reach of the one depth";
    EXPECT_EQ(stayed[size_t(5) * kW + 7], 0u) << "no depth in reach";

    // Copies: the second generation shows each depth; the first blends four
    // and shows white wherever one of them is 0.
    for (bool second : {true, false}) {
        Ref<D3D11::RenderTarget> copy(new D3D11::RenderTarget());
        ASSERT_TRUE(copy->Create(kW, kH, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_utils->CopyKinectDepth(copy, depth, second, 8.0f, m_context.get());
        const std::vector<KeysRef::Colour> shown = Read(copy);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                float expected;
                if (second) {
                    // A hole is not special here: it is shown as whatever the normalisation gives
                    // for 0.
                    expected = KeysRef::NormalisedDepth(raw[size_t(y) * kW + x], 8.0f);
                } else {
                    // The right and lower neighbours are clamped to the image, so the last column
                    // and row pair with themselves.
                    const int x1 = std::min(x + 1, kW - 1), y1 = std::min(y + 1, kH - 1);
                    const uint16_t four[4] = {raw[size_t(y) * kW + x], raw[size_t(y) * kW + x1],
                                              raw[size_t(y1) * kW + x], raw[size_t(y1) * kW + x1]};
                    const bool hole = !four[0] || !four[1] || !four[2] || !four[3];
                    // One hole whitens up to four texels: the one at (1, 1) makes (0, 0), (1, 0),
                    // (0, 1) and itself white. Without a hole the texel's own depth is expected,
                    // not an average of the four.
                    expected = hole ? 1.0f : KeysRef::NormalisedDepth(four[0], 8.0f);
                }
                EXPECT_NEAR(shown[size_t(y) * kW + x][0], expected, 1.0f / 255.0f + 1e-4f)
                        << (second ? "second" : "first") << " generation at " << x << "," << y;
                // Exact equality is fine for alpha, since a stored 255 divides to exactly 1.
                EXPECT_EQ(shown[size_t(y) * kW + x][3], 1.0f);
            }
    }
}

// Two functions share one region: the plain mask with its blend modes, then the eroding mask
// without and with the region.
TEST_F(VisionKeysGpuTest, RegionMasksFollowThePolygonsAndTheBlendModes)
{
    constexpr int kS = 16;
    std::vector<KeysRef::Colour> image(size_t(kS) * kS);
    // The periods 7 and 5 repeat together every 35 texels, so neighbouring rows differ and a
    // shifted result would not match.
    for (size_t i = 0; i < image.size(); ++i) image[i] = {float(i % 7) / 7.0f, 0.5f, float(i % 5) / 5.0f, 0.6f};
    image = KeysQuantised(image);
    D3D11::Texture* input = Keep(MakeTexture(kS, kS, KeysBytes(image)));
    // A square region over the left half of the image (x -1..0, y -1..1),
    // wound so that its interior is on the inner side of every edge.
    Tessarine::Scenegraph::Region2DNode region;
    // The outer corners lie at 1.01, just beyond the image's range of -1 to 1, so no texel falls
    // on those edges. The edge at x = 0 is the one that divides the image. The order of the points
    // sets the winding and must be kept.
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{-1.01f, -1.01f}, {-1.01f, 1.01f}, {0.0f, 1.01f}, {0.0f, -1.01f}})
        region.AddPoint(x, y);
    // The array points at a local object, which must outlive every call below. The count passed
    // with it says how many entries apply, and 0 means that none does.
    Tessarine::Scenegraph::Region2DNode* regions[1] = {&region};

    // A texel is judged by its left edge. For x = 8 that is 2 x 8 / 16 - 1 = 0, which still counts
    // as inside, so columns 0 to 8 are in and 9 to 15 out. The row is ignored because the region
    // spans the full height.
    auto inside = [&](int x, int) { return 2.0f * float(x) / kS - 1.0f <= 0.0f; };
    struct Case {
        int count;
        bool invert;
        int useAlpha;
        uint32_t blend;
    } cases[] = {{0, false, 0, 0}, {1, false, 0, 0}, {1, true, 0, 0},  {1, false, 1, 0}, {1, false, 0, 1},
                 {1, false, 0, 2}, {1, false, 0, 3}, {1, false, 0, 4}, {1, false, 0, 7}};
    for (const Case& c : cases) {
        D3D11::RenderTarget* out =
                Keep(m_utils->ApplyRegionMask(input, regions, c.count, c.invert, c.useAlpha, c.blend, m_context.get()));
        ASSERT_NE(out, nullptr);
        std::vector<KeysRef::Colour> expected;
        for (int y = 0; y < kS; ++y)
            for (int x = 0; x < kS; ++x) {
                // With no regions the whole image counts as inside; the inversion is applied after
                // that, before the blend.
                float m = (c.count == 0 || inside(x, y)) ? 1.0f : 0.0f;
                if (c.invert) m = 1.0f - m;
                expected.push_back(KeysRef::MaskOutput(image[size_t(y) * kS + x], m, c.useAlpha, c.blend));
            }
        std::string first;
        EXPECT_EQ(Mismatches(Read(out), expected, &first), 0)
                << c.count << " regions, invert " << c.invert << ", alpha " << c.useAlpha << ", mode " << c.blend
                << ": " << first;
    }

    // Without records the eroding mask keys every pixel with s = 0.
    const float key[4] = {0, 0.5f, 0, 1}, far[4] = {5, 5, 5, 1};
    // The second colour, 5 in each of red, green and blue, is beyond anything an 8-bit texel can
    // hold, and the expected values depend on the key alone.
    D3D11::RenderTarget* eroded = Keep(
            m_utils->ApplyRegionMaskErode(input, regions, 0, 1, 0.1f, 0.2f, key, far, 0, 0, 3.0f, m_context.get()));
    ASSERT_NE(eroded, nullptr);
    std::vector<KeysRef::Colour> expected;
    for (const KeysRef::Colour& p : image) {
        // A colour at distance 0.4 from the key gives (0.4 - 0.2) x 3 = 0.6, and one within 0.2
        // gives 0. The value is written to all four channels, alpha too.
        const float k = KeysRef::Saturate((KeysRef::Distance(p, {0, 0.5f, 0, 1}) - 0.2f) * 3.0f);
        expected.push_back({k, k, k, k});
    }
    std::string first;
    EXPECT_EQ(Mismatches(Read(eroded), expected, &first), 0) << first;

    // With the region: inside, the key's threshold rises with the distance
    // to the nearest edge (smoothstep over the edge width 0.5); outside 0.
    D3D11::RenderTarget* inRegion = Keep(
            m_utils->ApplyRegionMaskErode(input, regions, 1, 1, 0.5f, 0.2f, key, far, 0, 0, 3.0f, m_context.get()));
    ASSERT_NE(inRegion, nullptr);
    // The list is used again, so it must be emptied or the sizes would differ.
    expected.clear();
    for (int y = 0; y < kS; ++y)
        for (int x = 0; x < kS; ++x) {
            // Converts texels to the region's coordinates. The vertical axis is flipped: row 0 is
            // at py = 1 and row 8 at 0.
            const float px = 2.0f * float(x) / kS - 1.0f, py = 1.0f - 2.0f * float(y) / kS;
            float m = 0.0f;
            if (inside(x, y)) {
                // The distance to the nearest of the four edges: left, right, bottom, top. Texel
                // (4, 8) is at (-0.5, 0), so the smallest is 0.5, to the right edge.
                const float s = std::min({px + 1.01f, -px, py + 1.01f, 1.01f - py});
                const float t = KeysRef::Saturate(s / 0.5f);
                const KeysRef::Colour& p = image[size_t(y) * kS + x];
                // The smoothstep term is added to the colour distance. At an edge t is 0 and m =
                // (distance - 0.2) x 3. At texel (4, 8) t is 1 and the term is 0.4, so even the
                // key colour itself gives (0 + 0.4 - 0.2) x 3 = 0.6.
                m = KeysRef::Saturate(
                        (KeysRef::Distance(p, {0, 0.5f, 0, 1}) + 2.0f * 0.2f * t * t * (3.0f - 2.0f * t) - 0.2f)
                        * 3.0f);
            }
            expected.push_back({m, m, m, m});
        }
    EXPECT_EQ(Mismatches(Read(inRegion), expected, &first), 0) << first;
}

// The edge values sit on, just below and just above the limits 0.3 and 0.7, where a wrong
// comparison would pick another band.
TEST_F(VisionKeysGpuTest, DepthAndLumaMasksCombineByTheEdgeBands)
{
    const std::vector<float> edges = {0.0f, 0.1f, 0.29f, 0.3f, 0.5f, 0.7f, 0.71f, 1.0f};
    std::vector<KeysRef::Colour> edgeColours, maskColours;
    for (size_t i = 0; i < edges.size(); ++i) {
        edgeColours.push_back({edges[i], 0, 0, 1});
        // Each texel gets its own mask value, from 0 to 0.875, so a result taken from the wrong
        // texel would show.
        maskColours.push_back({float(i) / 8.0f, 0, 0, 1});
    }
    // Rounding matters near the limits: 0.3 is stored as 77, which reads back as 0.302. The
    // reference must choose its band from that value, not from 0.3.
    edgeColours = KeysQuantised(edgeColours);
    maskColours = KeysQuantised(maskColours);
    D3D11::Texture* edgeImage = Colours(edgeColours);
    D3D11::Texture* depthMask = Colours(maskColours);
    // The same mask is given as the first and the third argument, so the expected result needs one
    // mask value per texel.
    D3D11::RenderTarget* out =
            Keep(m_utils->CombineDepthAndLumaMasks(depthMask, edgeImage, depthMask, 0.3f, 0.7f, m_context.get()));
    ASSERT_NE(out, nullptr);
    std::vector<KeysRef::Colour> expected;
    for (size_t i = 0; i < edges.size(); ++i)
        expected.push_back(KeysRef::CombineDepthAndLumaMasks(edgeColours[i][0], maskColours[i][0], 0.3f, 0.7f));
    std::string first;
    EXPECT_EQ(Mismatches(Read(out), expected, &first), 0) << first;
}

// The function has two modes by the kind of its colour image: a depth image gives one target of
// grown depths, a colour image a keyed colour and a keyed depth.
TEST_F(VisionKeysGpuTest, DepthKeyOfADepthImageReturnsTheGrownDepthAndNoDepthTarget)
{
    // A depth image as the colour image: each pixel takes the nearest depth
    // its rays reach (8 steps, stopped by edges).
    constexpr int kW = 12, kH = 1;
    std::vector<float> depths(kW, 0.9f);
    // One near depth among far ones, so every other texel that shows 0.3 must have taken it from
    // here.
    depths[2] = 0.3f;
    D3D11::Texture* depth = Raw(kW, kH, Gpu::FORMAT_R32_FLOAT, depths.data(), 4);
    D3D11::Texture* noEdges = Colours(std::vector<KeysRef::Colour>(kW, {0, 0, 0, 1}));
    // Starts as a pointer that is not null, so the null found afterwards proves that the call
    // wrote it. It is never dereferenced.
    D3D11::RenderTarget* outDepth = reinterpret_cast<D3D11::RenderTarget*>(this);
    // The depth texture is passed both as the image and as the depth, which is what selects the
    // first mode.
    D3D11::RenderTarget* grown =
            Keep(m_utils->KinectColourKey(outDepth, depth, depth, noEdges, 0.1f, 0.9f, 0, false, m_context.get()));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(outDepth, nullptr);
    // The target holds floats, which Read would take for 8-bit colours, so the bytes are copied
    // into floats unchanged.
    const std::vector<float> texels = [&] {
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), grown->GetTexture()->GetTexture());
        std::vector<float> v(bytes.size() / 4);
        std::memcpy(v.data(), bytes.data(), v.size() * 4);
        return v;
    }();
    ASSERT_EQ(texels.size(), size_t(kW));
    EXPECT_FLOAT_EQ(texels[2], 0.3f);
    // Texel 9 is 7 texels from the near depth at 2, within the 8 steps; texel 11 is 9 away.
    EXPECT_FLOAT_EQ(texels[9], 0.3f) << "seven steps away along the row";
    EXPECT_FLOAT_EQ(texels[11], 0.9f) << "beyond the rays' reach";

    // A colour image keys by the depth window into two targets.
    std::vector<float> window = {0.05f, 0.2f, 0.5f, 0.8f, 0.95f};
    D3D11::Texture* windowDepth = Raw(uint32_t(window.size()), 1, Gpu::FORMAT_R32_FLOAT, window.data(), 4);
    const std::vector<KeysRef::Colour> colours(window.size(), {0.2f, 0.4f, 0.6f, 1});
    // Null before the call, so the assertion below shows that the call set it.
    D3D11::RenderTarget* keyedDepth = nullptr;
    D3D11::RenderTarget* keyed = Keep(m_utils->KinectColourKey(
            keyedDepth, Colours(colours), windowDepth,
            Colours(std::vector<KeysRef::Colour>(window.size(), {1, 1, 1, 1})), 0.0f, 0.5f, 1, false, m_context.get()));
    // The second target is borrowed as well. It is listed before the assertions, so TearDown
    // unlocks it even if one of them ends the test.
    Keep(keyedDepth);
    ASSERT_NE(keyed, nullptr);
    ASSERT_NE(keyedDepth, nullptr);
    EXPECT_EQ(keyedDepth->GetFormat(), Gpu::FORMAT_R32_FLOAT);
    // Window (0 x 32000 + 3200) / 32768 = 0.098 to 0.586: mode 1 shows the mask.
    const std::vector<KeysRef::Colour> mask = Read(keyed);
    // 0.05 is below the window's start of 0.098, 0.2 and 0.5 are inside, and 0.8 and 0.95 are past
    // its end of 0.586.
    const float expectedMask[5] = {0, 1, 1, 0, 0};
    for (size_t i = 0; i < window.size(); ++i) EXPECT_EQ(mask[i][0], expectedMask[i]) << i;
}

// Covers three ways to get a window: from sliders in either generation, with raw 16-bit depth, and
// given directly with float depth.
TEST_F(VisionKeysGpuTest, DepthCameraCopiesKeyTheColourByTheDepthWindow)
{
    constexpr int kW = 8, kH = 6;
    std::vector<uint16_t> raw(size_t(kW) * kH);
    // The step spreads the depths over 0 to 31999 in a scattered order, so texels fall before, in
    // and after each window.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint16_t((i * 2731) % 32000);
    std::vector<KeysRef::Colour> colours(raw.size());
    // Every fourth texel has alpha 0.6, so a weight that is or is not multiplied by the colour's
    // alpha gives different results.
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {float(i % 5) / 4.0f, float(i % 3) / 2.0f, float(i % 7) / 6.0f, i % 4 ? 1.0f : 0.6f};
    colours = KeysQuantised(colours);
    D3D11::Texture* depth = Raw(kW, kH, Gpu::FORMAT_R16_UINT, raw.data(), 2);
    D3D11::Texture* colour = Keep(MakeTexture(kW, kH, KeysBytes(colours)));
    const float offset[2] = {0, 0};
    // Two ramps multiplied: 0 outside the window, rising to 1 at a distance of 1 / scale inside
    // either end. With a window of 0.3 to 0.7 and scale 10, a depth of 0.35 gives 0.5 x 1 = 0.5.
    auto weight = [](float d, float n, float f, float scale) {
        return KeysRef::Saturate((d - n) * scale) * KeysRef::Saturate((f - d) * scale);
    };
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
        ASSERT_TRUE(target->Create(kW, kH, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_utils->CopyKinect(target, colour, depth, 0.1f, 0.9f, second, 0.1f, 1.0f, offset, nullptr, m_context.get());
        const std::vector<KeysRef::Colour> shown = Read(target);
        // The sliders' window by generation, the scale times 500.
        const float n = second ? 0.1f * 8000 / 32767 : (0.1f * 32000 + 3200) / 32767;
        // With the sliders at 0.1 and 0.9 the first generation's window runs from 0.195 to 0.977,
        // the second's from 0.024 to 0.220.
        const float f = second ? 0.9f * 8000 / 32767 : (0.9f * 32000 + 3200) / 32767;
        std::vector<KeysRef::Colour> expected, actual;
        // The last row and column are left out of both lists, which keeps them in step. A reported
        // texel number therefore counts in rows of 7: texel 7 is x = 0, y = 1.
        for (int y = 0; y < kH - 1; ++y)
            for (int x = 0; x < kW - 1; ++x) {
                const size_t i = size_t(y) * kW + x;
                const KeysRef::Colour& c = colours[i];
                const float k = weight(KeysRef::NormalisedDepth(raw[i], 1.0f), n, f, 50.0f);
                // Both keep the colour as stored; the second generation
                // multiplies the weight by the colour's alpha.
                expected.push_back({c[0], c[1], c[2], second ? k * c[3] : k});
                actual.push_back(shown[i]);
            }
        std::string first;
        EXPECT_EQ(Mismatches(actual, expected, &first), 0) << first;
    }

    // Normalised depth, window given as it is.
    std::vector<float> floats(raw.size());
    // Depths from 0 to 47/48, so both ramps of the window and both sides beyond it are met.
    for (size_t i = 0; i < raw.size(); ++i) floats[i] = float(i) / float(raw.size());
    D3D11::Texture* depthFloat = Raw(kW, kH, Gpu::FORMAT_R32_FLOAT, floats.data(), 4);
    Ref<D3D11::RenderTarget> keyed(new D3D11::RenderTarget());
    ASSERT_TRUE(keyed->Create(kW, kH, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    // The softness 0.02 times 500 is the scale of 10 in the expected weight, as 0.1 gave 50 above.
    // The window is used without the slider conversion.
    m_utils->DepthColourKey(keyed, colour, depthFloat, 0.3f, 0.7f, 0.02f, offset, m_context.get());
    std::vector<KeysRef::Colour> expected;
    for (size_t i = 0; i < raw.size(); ++i)
        expected.push_back(
                {colours[i][0], colours[i][1], colours[i][2], colours[i][3] * weight(floats[i], 0.3f, 0.7f, 10.0f)});
    // Linear sampling's weights (8-bit on llvmpipe) between rows of a
    // height of 6, amplified by the steep window: within 3 steps.
    std::string first;
    EXPECT_EQ(Mismatches(Read(keyed), expected, &first, 3.0f / 255.0f), 0) << first;
}

// Every texel has the same depth, so a single one near the middle, with neighbours on all sides,
// stands for the wall.
TEST_F(VisionKeysGpuTest, SurfaceMaskOfAFlatWallFacesTheCameraAndClearsInsideTheBox)
{
    constexpr int kS = 8;
    const std::vector<float> wall(size_t(kS) * kS, 0.02f);
    D3D11::Texture* depth = Raw(kS, kS, Gpu::FORMAT_R32_FLOAT, wall.data(), 4);
    D3D11::Texture* colour = Keep(
            MakeTexture(kS, kS, KeysBytes(std::vector<KeysRef::Colour>(size_t(kS) * kS, {0.2f, 0.4f, 0.6f, 0.8f}))));
    const float towards[3] = {0, 0, 1};
    Tessarine::Core::Matrix44 box, tiny;
    tiny.SetScale(0.01f, 0.01f, 0.01f);
    // One pass per matrix: the first must clear the alpha at the centre, the one scaled to 0.01
    // must leave the colour's own 0.8. The rest of the input is the same in both, so the matrix
    // alone makes the difference.
    for (const auto& [matrix, alpha] : {std::pair{box, 0.0f}, std::pair{tiny, 0.8f}}) {
        Ref<D3D11::RenderTarget> target(new D3D11::RenderTarget());
        ASSERT_TRUE(target->Create(kS, kS, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_utils->KinectSurfaceMask(target, colour, depth, matrix, towards, 2.0f, m_context.get());
        // The wall's normal points back at the camera (0, 0, -1): fully
        // along the direction, cleared inside the box.
        const KeysRef::Colour centre = Read(target)[size_t(4) * kS + 4];
        // The colour is replaced by the normal, mapped from -1..1 to 0..1: (0, 0, -1) becomes
        // (0.5, 0.5, 0). 0.5 falls between the bytes 127 and 128, and the tolerance accepts
        // either.
        EXPECT_NEAR(centre[0], 0.5f, 1.0f / 255.0f);
        EXPECT_NEAR(centre[1], 0.5f, 1.0f / 255.0f);
        EXPECT_NEAR(centre[2], 0.0f, 1.0f / 255.0f);
        EXPECT_NEAR(centre[3], alpha, 1.0f / 255.0f);
    }
}

} // namespace
