// The vision operations that copy, composite, blend and remap images, and
// the shared objects they draw with: small images on the headless device
// against the CPU references, exact for copies and swizzles, within 1/255
// for blended 8-bit results.
#include "FwdTestSupport.h"

#include "support/VisionReferenceCopies.h"
#include "core/math/Colour.h"
#include "core/math/Matrix44.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/VisionProcessingUtils.h"
#include "support/gpu/ReadBack.h"
#include "scenegraph/editor/Region2DNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::VisionProcessingUtils;

namespace {

// Targets come from the device's render target cache and count as lent until UnlockRenderTarget
// gives them back. Whoever calls GetRenderTarget, BorrowHolding or an m_vision method that returns
// a target has to unlock the result. Several tests compare CountLent at the start and the end to
// show that the operations give back their own intermediate targets too.
class VisionCopiesGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // An RGBA8 texture of the image.
    Ref<D3D11::Texture> Upload(const VisionImage& image)
    {
        return MakeTexture(uint32_t(image.width), uint32_t(image.height), image.Bytes());
    }
    // An RGBA8 target of the cache holding the image.
    D3D11::RenderTarget* BorrowHolding(const VisionImage& image)
    {
        // The texture lives only for this call. Its pixels have been copied into the target by the
        // return, so the caller has just the target to look after and must unlock it.
        Ref<D3D11::Texture> texture = Upload(image);
        D3D11::RenderTarget* target =
            Cache().GetRenderTarget(image.width, image.height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        m_vision.CopyTarget(target, texture, m_context.get(), false, false);
        return target;
    }
    // An 8-bit target read back as floats.
    VisionImage Read(D3D11::RenderTarget* target)
    {
        // Each byte becomes k / 255, so 128 reads as 0.50196 and not 0.5. A comparison with zero
        // tolerance therefore needs an expected image that went through Quantised() or holds plain
        // 0s and 1s.
        const std::vector<Rgba> pixels = ReadPixels(target);
        VisionImage image(int(target->GetWidth()), int(target->GetHeight()));
        for (size_t i = 0; i < pixels.size(); ++i)
            image.texels[i] = {pixels[i].r / 255.0f, pixels[i].g / 255.0f, pixels[i].b / 255.0f,
                               pixels[i].a / 255.0f};
        return image;
    }
    // The four floats of a float target's first texel.
    VisionTexel ReadFloatTexel(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        VisionTexel t{};
        // A read-back too short for four floats leaves the zeros of the initialiser. The copy
        // reinterprets raw bytes, so the target must have a format of four 32-bit floats; a
        // half-float target would give meaningless values.
        if (bytes.size() >= sizeof(t)) std::memcpy(t.data(), bytes.data(), sizeof(t));
        return t;
    }
    // Every texel, or with a block size only the centres of the blocks.
    static void ExpectImagesNear(const VisionImage& actual, const VisionImage& expected, float tolerance,
                                 const char* what, int block = 1)
    {
        // A failed ASSERT returns from this helper alone. The calling test goes on, so the unlock
        // that follows the comparison still runs and later lent counts stay right.
        ASSERT_EQ(actual.width, expected.width) << what;
        ASSERT_EQ(actual.height, expected.height) << what;
        // With block 1 the start is 0 and every texel is compared. With block 3 the loop visits 1,
        // 4, 7 and so on, which in a 24-pixel row means 8 centres ending at 22.
        for (int y = block / 2; y < actual.height; y += block)
            for (int x = block / 2; x < actual.width; x += block)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(actual.at(x, y)[c], expected.at(x, y)[c], tolerance)
                        << what << " at (" << x << ", " << y << ") channel " << c;
    }
    // A 4 x 2 image of distinct texels.
    static VisionImage Distinct4x2()
    {
        VisionImage image(4, 2);
        // Blue is the texel's index over 8, from 0 at (0, 0) to 7/8 at (3, 1), so it alone tells
        // all eight texels apart and a wrong flip can't go unnoticed.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) image.at(x, y) = {x / 4.0f, y / 2.0f, (x + 4 * y) / 8.0f, 1.0f};
        return image.Quantised();
    }
    // A deterministic image of varied colours.
    static VisionImage Varied(int width, int height, int seed)
    {
        VisionImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // For x = 1, y = 0 and seed 1, k is 90, which gives the bytes 90, 118, 186 and 14.
                // Alpha varies like the colours, so a pass that drops or forces alpha shows up as
                // well.
                const int k = (x * 37 + y * 91 + seed * 53) % 256;
                image.at(x, y) = {k / 255.0f, ((k * 7) % 256) / 255.0f, ((k * 13 + 40) % 256) / 255.0f,
                                  ((k * 3) % 256) / 255.0f};
            }
        return image.Quantised();
    }

    // Varied colours in 3 x 3 blocks: a sampling pass reads the centre of a
    // block exactly even though the pixel centres sit a fraction of a pixel
    // off the texel centres.
    static VisionImage Blocks(int width, int height, int seed)
    {
        // Width and height must be multiples of 3. At 24 there are 8 cells and x = 23 reads cell
        // 7, but at 25 the last column would ask for cell 8, which is outside the cells image.
        const VisionImage cells = Varied(width / 3, height / 3, seed);
        VisionImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.at(x, y) = cells.at(x / 3, y / 3);
        return image;
    }

    // GoogleTest builds a new fixture for each test, so each test gets its own instance and it
    // goes away with the fixture.
    VisionProcessingUtils m_vision;
};

TEST_F(VisionCopiesGpuTest, CopiesMirrorTexelForTexelByTheFlips)
{
    // The counts are taken as a baseline instead of being expected to be zero, so the test doesn't
    // depend on what the fixture or the device already holds.
    const int lent = CountLent(Cache());
    const uint32_t depth = m_device->GetRenderTargetStack().GetCount();
    const VisionImage image = Distinct4x2();
    Ref<D3D11::Texture> input = Upload(image);
    // Only the first element names std::pair. The list takes its element type from that one, and
    // the bare braces after it convert to the same type.
    for (const auto& [flipX, flipY] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(4, 2, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        m_vision.CopyTarget(target, input, m_context.get(), flipX, flipY);
        ExpectImagesNear(Read(target), VisionReferenceCopy(image, flipX, flipY), 0.0f,
                         flipX ? (flipY ? "XY" : "X") : (flipY ? "Y" : "none"));
        Cache().UnlockRenderTarget(target);
    }
    // Both flips put pixel (0, 0) at (3, 1).
    D3D11::RenderTarget* clone = m_vision.CloneTarget(input, m_context.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    ExpectImagesNear(Read(clone), image, 0.0f, "clone");
    Cache().UnlockRenderTarget(clone);
    // A null input yields no target, so there is nothing to unlock here; the lent count on the
    // next line would reveal one that was borrowed anyway.
    EXPECT_EQ(m_vision.CloneTarget(nullptr, m_context.get()), nullptr);
    EXPECT_EQ(CountLent(Cache()), lent);
    // The copies bind their own targets while drawing, and an equal stack depth shows that each
    // push was matched by a pop.
    EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), depth);
}

TEST_F(VisionCopiesGpuTest, HapQTexelsTurnIntoRgbAndMatricesAndFloatClonesReadTheRightTexels)
{
    // Scaled YCoCg (Co, Cg, scale, Y) to RGB: s = 1 / (scale x 31.875 + 1).
    VisionImage hap(2, 2);
    // The third texel exercises the scale: 8 / 255 x 31.875 is 1, so s is 1/2 and both chroma
    // offsets are halved. The first has neutral chroma and gives a grey. The second reaches about
    // 1.03 in red, which tests the upper clamp.
    hap.texels = {{128 / 255.0f, 128 / 255.0f, 0, 0.5f}, {200 / 255.0f, 90 / 255.0f, 0, 0.6f},
                  {150 / 255.0f, 170 / 255.0f, 8 / 255.0f, 0.4f}, {100 / 255.0f, 140 / 255.0f, 0, 0.3f}};
    // Quantising comes before the reference is worked out, so that the expected colours start from
    // the values the 8-bit texture really stores.
    hap = hap.Quantised();
    VisionImage rgb(2, 2);
    for (size_t i = 0; i < hap.texels.size(); ++i) {
        const VisionTexel& t = hap.texels[i];
        const float scale = 1.0f / (t[2] * 31.875f + 1.0f);
        const float co = (t[0] - 128.0f / 255) * scale, cg = (t[1] - 128.0f / 255) * scale;
        rgb.texels[i] = {std::clamp(t[3] + co - cg, 0.0f, 1.0f), std::clamp(t[3] + cg, 0.0f, 1.0f),
                         std::clamp(t[3] - co - cg, 0.0f, 1.0f), 1.0f};
    }
    Ref<D3D11::Texture> hapTexture = Upload(hap);
    for (const auto& [flipX, flipY] : {std::pair{false, false}, {true, true}}) {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(2, 2, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        EXPECT_TRUE(m_vision.CopyFromHAPQ(target, hapTexture, m_context.get(), flipX, flipY));
        // The tolerance is one 8-bit step, and the 1e-4 on top keeps a difference of exactly one
        // step from failing through float rounding.
        ExpectImagesNear(Read(target), VisionReferenceCopy(rgb, flipX, flipY), 1.0f / 255 + 1e-4f, "HAP Q");
        Cache().UnlockRenderTarget(target);
    }

    // A matrix mirroring u about the centre: texture coordinates (u, v) to
    // (1 - u, v), as row vectors.
    const VisionImage image = Blocks(24, 6, 6);
    Ref<D3D11::Texture> input = Upload(image);
    // Only the u row and its translation are set below, so the test relies on a default matrix
    // being the identity to pass v through unchanged. As a row vector, (u, v, 0, 1) gives u' = -u
    // + 1, so 0.25 becomes 0.75.
    Tessarine::Core::Matrix44 mirror;
    mirror.m[0][0] = -1.0f;
    mirror.m[3][0] = 1.0f;
    D3D11::RenderTarget* mirrored = m_vision.TransformVideoMatrix(input, m_context.get(), mirror);
    ASSERT_NE(mirrored, nullptr);
    // The transform samples at computed coordinates, so only block centres are compared; there a
    // small offset still lands inside one colour.
    ExpectImagesNear(Read(mirrored), VisionReferenceCopy(image, true, false), 1.0f / 255, "matrix", 3);
    Cache().UnlockRenderTarget(mirrored);

    // A half-float image cloned into 8 bits keeps its values.
    D3D11::RenderTarget* wide = Cache().GetRenderTarget(4, 4, Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    wide->Clear(0.25f, 0.5f, 1.0f, 0.75f);
    D3D11::RenderTarget* narrow = m_vision.CloneTargetRGBA8(wide->GetTexture(), m_context.get());
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->GetFormat(), Gpu::FORMAT_R8G8B8A8_UNORM);
    // The cleared floats times 255 are 63.75, 127.5, 255 and 191.25, which round to the bytes
    // given here. The last argument of Pixel is the row width of the 4 x 4 target.
    EXPECT_PRED2(Near, Pixel(ReadPixels(narrow), 2, 2, 4), (Rgba{64, 128, 255, 191}));
    Cache().UnlockRenderTarget(narrow);
    Cache().UnlockRenderTarget(wide);
}

TEST_F(VisionCopiesGpuTest, CropsBlankOutsideAndGreyscaleAndRegionCopiesReadTheRightTexels)
{
    const VisionImage image = Varied(8, 4, 1);
    Ref<D3D11::Texture> input = Upload(image);

    // Crop (0.25, 0.75, 0, 1) blanks the left and right quarters.
    const float crop[4] = {0.25f, 0.75f, 0.0f, 1.0f};
    // The first two numbers bound u and the last two bound v. Of the 8 columns, 2 to 5 stay: the
    // centre of column 1 is at 0.1875, below 0.25, and that of column 6 is at 0.8125, above 0.75.
    D3D11::RenderTarget* cropped = m_vision.CloneTargetAndCrop(input, m_context.get(), crop);
    ASSERT_NE(cropped, nullptr);
    VisionImage expected = image;
    for (int y = 0; y < 4; ++y)
        for (int x : {0, 1, 6, 7}) expected.at(x, y) = {0, 0, 0, 0};
    // Outside the crop alpha must be zero as well as the colours, and the texels inside must come
    // through exactly.
    ExpectImagesNear(Read(cropped), expected, 0.0f, "crop");
    Cache().UnlockRenderTarget(cropped);

    D3D11::RenderTarget* grey = Cache().GetRenderTarget(8, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    m_vision.CopyTargetFromR8Greyscale(grey, input, m_context.get());
    for (VisionTexel& t : expected.texels) t = {0, 0, 0, 1};
    // The input has four varied channels, yet only its red counts: it fills all three colours, and
    // alpha becomes 1 whatever the input's alpha was.
    for (size_t i = 0; i < image.texels.size(); ++i)
        expected.texels[i] = {image.texels[i][0], image.texels[i][0], image.texels[i][0], 1};
    ExpectImagesNear(Read(grey), expected, 0.0f, "greyscale");

    // The rectangle (2, 1)-(6, 3) of the input onto the same-sized
    // rectangle (4, 2)-(8, 4) of the target; the rest stays.
    grey->Clear(0, 0, 0, 0);
    // Both rectangles are left, top, right, bottom, with right and bottom exclusive: 4 to 8 covers
    // columns 4 to 7.
    const int32_t destination[4] = {4, 2, 8, 4};
    const int32_t source[4] = {2, 1, 6, 3};
    const uint32_t depth = m_device->GetRenderTargetStack().GetCount();
    m_vision.CopyRegion(grey, input, destination, source, m_context.get());
    // CopyRegion has to leave the caller's bound target as it found it, just as the full copies
    // do.
    EXPECT_EQ(m_device->GetRenderTargetStack().GetCount(), depth);
    const VisionImage region = Read(grey);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && y >= 2;
            // The offset is destination minus source, (4 - 2, 2 - 1) = (2, 1). Pixel (4, 2)
            // therefore reads input (2, 1), and the last one, (7, 3), reads (5, 2).
            const VisionTexel want = inside ? image.at(x - 2, y - 1) : VisionTexel{0, 0, 0, 0};
            for (int c = 0; c < 4; ++c) ASSERT_NEAR(region.at(x, y)[c], want[c], 1.0f / 255) << x << "," << y;
        }
    Cache().UnlockRenderTarget(grey);
}

TEST_F(VisionCopiesGpuTest, TheTenBlendFormulasMatchTheReferenceAndOtherModesLeaveTheTarget)
{
    const int lent = CountLent(Cache());
    const VisionImage source = Blocks(24, 24, 2), base = Blocks(24, 24, 3);
    Ref<D3D11::Texture> input = Upload(source);
    const VisionTexel colour = {0.9f, 0.6f, 1.0f, 0.75f};
    for (int mode = 0; mode < VisionProcessingUtils::kBlendModes; ++mode) {
        D3D11::RenderTarget* target = BorrowHolding(base);
        // BlendWithMode takes the pointer by reference and may swap in another target. The old
        // pointer is kept for the comparison alone: the unlock must go through the updated one,
        // and the lent count at the end shows that the replaced target went back to the cache.
        D3D11::RenderTarget* before = target;
        m_vision.BlendWithMode(target, input, m_context.get(), mode, colour.data());
        EXPECT_NE(target, before) << "mode " << mode; // a new target replaced it
        VisionImage expected = VisionReferenceBlendWithMode(mode, source, base, colour);
        // A formula can leave the range 0 to 1, but an 8-bit target can't store that, so the
        // reference is clamped the way the target would be.
        for (VisionTexel& t : expected.texels)
            for (float& c : t) c = std::clamp(c, 0.0f, 1.0f);
        // The temporary string lives until the end of this full expression, so its c_str() stays
        // valid throughout the call.
        ExpectImagesNear(Read(target), expected, 1.0f / 255 + 1e-4f, ("mode " + std::to_string(mode)).c_str(), 3);
        Cache().UnlockRenderTarget(target);
    }
    // Colour alpha 0 reproduces the target with alpha 1.
    {
        D3D11::RenderTarget* target = BorrowHolding(base);
        const float clear[4] = {1, 1, 1, 0};
        m_vision.BlendWithMode(target, input, m_context.get(), 3, clear);
        VisionImage expected = base;
        // Only alpha differs from the base: the blended result is written with alpha 1 even where
        // the base had less.
        for (VisionTexel& t : expected.texels) t[3] = 1;
        // This compares every texel and not just block centres. With a weight of 0 the input adds
        // nothing, so the target's own colours must come back exactly.
        ExpectImagesNear(Read(target), expected, 0.0f, "alpha 0");
        Cache().UnlockRenderTarget(target);
    }
    // A mode without a formula keeps the target and its pixels.
    for (int mode : {-1, 10, 99}) {
        D3D11::RenderTarget* target = BorrowHolding(base);
        D3D11::RenderTarget* before = target;
        m_vision.BlendWithMode(target, input, m_context.get(), mode, colour.data());
        // An unchanged pointer means no second target was borrowed, so the single unlock below is
        // enough. Mode 10 is the first value past the ten formulas and checks the upper limit.
        EXPECT_EQ(target, before) << "mode " << mode;
        ExpectImagesNear(Read(target), base, 0.0f, "unknown mode");
        Cache().UnlockRenderTarget(target);
    }
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VisionCopiesGpuTest, BlendTargetUsesTheEngineBlendStatesWithModesAboveTenClamped)
{
    VisionImage source(4, 4), base(4, 4);
    // An alpha of 0 makes a wrong use of the input's alpha visible: an additive blend weighted by
    // it would leave red at 0.4 instead of raising it to 0.5.
    for (VisionTexel& t : source.texels) t = {0.2f, 0.4f, 0.6f, 0.0f};
    for (VisionTexel& t : base.texels) t = {0.4f, 0.2f, 0.2f, 1.0f};
    source = source.Quantised();
    base = base.Quantised();
    Ref<D3D11::Texture> input = Upload(source);
    const float colour[4] = {1, 1, 1, 0.5f};
    // Additive (2): source x alpha added; linear (1): a half mix. The
    // input's own alpha (0) is not used: alpha is 1 x colour alpha.
    struct Case {
        int mode;
        VisionTexel rgb;
    };
    // With weight 0.5, additive red is 0.4 + 0.2 x 0.5 = 0.5 and blue is 0.2 + 0.6 x 0.5 = 0.5.
    // The half mix gives red (0.2 + 0.4) / 2 = 0.3 and blue (0.6 + 0.2) / 2 = 0.4. The fourth
    // element stays 0 and isn't compared.
    const Case cases[] = {{2, {0.5f, 0.4f, 0.5f}}, {1, {0.3f, 0.3f, 0.4f}}};
    for (const Case& c : cases) {
        D3D11::RenderTarget* target = BorrowHolding(base);
        m_vision.BlendTarget(target, input, m_context.get(), c.mode, colour);
        const VisionTexel got = Read(target).at(1, 1);
        // Results such as 0.5 and 0.3 fall between two bytes, at 127.5 and 76.5, so the read-back
        // is half a step off whichever way it rounds. The tolerance leaves one more step for the
        // blending itself.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.rgb[k], 1.5f / 255) << "mode " << c.mode << " channel " << k;
        Cache().UnlockRenderTarget(target);
    }
    // Modes above 10 draw as 10.
    D3D11::RenderTarget* ten = BorrowHolding(base);
    D3D11::RenderTarget* beyond = BorrowHolding(base);
    m_vision.BlendTarget(ten, input, m_context.get(), 10, colour);
    m_vision.BlendTarget(beyond, input, m_context.get(), 42, colour);
    // Both targets start from the same base and draw the same input, so clamping mode 42 to 10
    // must give identical bytes, whatever mode 10 looks like.
    ExpectImagesNear(Read(beyond), Read(ten), 0.0f, "mode 42");
    Cache().UnlockRenderTarget(ten);
    Cache().UnlockRenderTarget(beyond);
}

TEST_F(VisionCopiesGpuTest, CompositesMixByTheMaskAlphaOrTheFixedWeight)
{
    VisionImage image(4, 4), mask(4, 4);
    for (VisionTexel& t : image.texels) t = {0.8f, 0.4f, 0.2f, 1.0f};
    for (VisionTexel& t : mask.texels) t = {0.0f, 1.0f, 0.4f, 0.5f};
    image = image.Quantised();
    mask = mask.Quantised();
    Ref<D3D11::Texture> input = Upload(image), maskTexture = Upload(mask);
    const float colour0[4] = {1, 1, 0.5f, 1}, colour1[4] = {1, 0.5f, 1, 1};
    struct Case {
        bool useAlpha;
        float alpha;
    };
    // The cases cover a weight scaled by the mask's alpha, a fixed weight that ignores it, and a
    // weight of 0, which must give the tinted image alone.
    for (const Case& c : {Case{true, 0.8f}, Case{false, 0.25f}, Case{false, 0.0f}}) {
        D3D11::RenderTarget* target = Cache().GetRenderTarget(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        m_vision.CopyComposite(target, input, maskTexture, m_context.get(), c.alpha, c.useAlpha, colour0, colour1);
        // s is a fresh copy in each case because the loop below multiplies it in place by colour0.
        VisionTexel e, s = image.texels[0];
        for (int k = 0; k < 4; ++k) {
            e[k] = mask.texels[0][k] * colour1[k];
            s[k] *= colour0[k];
        }
        // In the first case the mask's alpha 0.5 times 0.8 gives a weight of 0.4. Red then mixes
        // from 0.8 towards 0 and ends at 0.48.
        const float a = c.useAlpha ? e[3] * c.alpha : c.alpha;
        // The weight also replaces the mask's alpha before the mix, so the result's alpha moves
        // towards the weight: 1 + 0.4 x (0.4 - 1) = 0.76 in the first case.
        e[3] = a;
        const VisionTexel got = Read(target).at(2, 2);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], s[k] + a * (e[k] - s[k]), 1.0f / 255 + 1e-4f) << "alpha " << c.alpha << " channel " << k;
        Cache().UnlockRenderTarget(target);
    }
}

TEST_F(VisionCopiesGpuTest, SwizzlesAndRangeRemapsFollowTheirTables)
{
    const VisionImage image = Varied(4, 4, 4);
    Ref<D3D11::Texture> input = Upload(image);
    // Selector 4, the mean, appears only in first place, and the tolerance below looks only there.
    // A new set with a 4 in another place needs that condition widened. The values 5, 6 and -1
    // check selectors that aren't channel indices.
    const std::array<int, 4> selectorSets[] = {{2, 1, 0, 3}, {3, 3, 3, 5}, {4, 0, 6, -1}, {5, 5, 5, 5}};
    for (const std::array<int, 4>& selectors : selectorSets) {
        D3D11::RenderTarget* target = m_vision.Swizzle(input, m_context.get(), selectors.data());
        ASSERT_NE(target, nullptr);
        VisionImage expected(4, 4);
        for (size_t i = 0; i < image.texels.size(); ++i)
            expected.texels[i] = VisionReferenceSwizzle(image.texels[i], selectors);
        // The mean of three 8-bit channels rounds; the others are exact.
        ExpectImagesNear(Read(target), expected, selectors[0] == 4 ? 1.0f / 255 : 0.0f, "swizzle");
        Cache().UnlockRenderTarget(target);
    }

    // 0.4 in 0.2..0.6 is the middle of the output range; outside values
    // stay unsaturated unless clamped.
    VisionImage levels(4, 1);
    // The values lie inside, on the edges of and outside the input range. Unclamped, 0.1 maps to
    // 0.125 and 1.0 to 1.25, which the target stores as 1; clamped, they end at 0.25 and 0.75.
    levels.texels = {{0.4f, 0.4f, 0.4f, 0.4f}, {0.0f, 0.2f, 0.6f, 1.0f}, {0.3f, 0.5f, 0.1f, 0.9f}, {0, 0, 0, 0}};
    levels = levels.Quantised();
    Ref<D3D11::Texture> levelTexture = Upload(levels);
    struct Case {
        bool clamp;
        float blend;
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, 1.0f}, Case{true, 0.5f}}) {
        // The arguments are not in a natural order: the lower input limit comes before the
        // texture, while the upper one follows the context, ahead of the two output limits.
        D3D11::RenderTarget* target = m_vision.RangeRemap(0.2f, levelTexture, m_context.get(), 0.6f, 0.25f, 0.75f,
                                                          c.clamp, c.blend);
        ASSERT_NE(target, nullptr);
        VisionImage expected = levels;
        for (VisionTexel& t : expected.texels)
            for (float& v : t)
                v = std::clamp(VisionReferenceRangeRemap(v, 0.2f, 0.6f, 0.25f, 0.75f, c.clamp, c.blend), 0.0f, 1.0f);
        // This checks the reference itself against a hand-worked value, so an error shared by
        // reference and shader can't pass. At blend 0.5 the result is halfway between the input
        // 0.4 and the remapped 0.5, which is 0.45.
        EXPECT_NEAR(expected.at(0, 0)[0], c.blend == 1.0f ? 0.5f : 0.45f, 1.0f / 255);
        ExpectImagesNear(Read(target), expected, 1.0f / 255 + 1e-4f, "range remap");
        Cache().UnlockRenderTarget(target);
    }
}

TEST_F(VisionCopiesGpuTest, TransformsMoveTheImageWithTheirWrapModesAndMirrorsFoldTheRightHalf)
{
    // Two colour halves: left red, right blue, 8 x 8.
    VisionImage halves(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) halves.at(x, y) = x < 4 ? VisionTexel{1, 0, 0, 1} : VisionTexel{0, 0, 1, 1};
    Ref<D3D11::Texture> input = Upload(halves);
    struct Case {
        float offsetX;
        int wrapX;
        VisionTexel atLeft, atRight; // pixels (1, 4) and (6, 4)
    };
    // Offset 1 moves the image right by half its width.
    const Case cases[] = {
        {0.0f, 0, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {1.0f, 1, {0, 0, 1, 1}, {1, 0, 0, 1}}, // repeat: the right half comes round
        {1.0f, 2, {0, 0, 0, 0}, {1, 0, 0, 1}}, // clip: nothing came from left of the image
        {1.0f, 0, {1, 0, 0, 1}, {1, 0, 0, 1}}, // clamp: the left edge stretches
    };
    // An offset of 1 is 4 pixels here, so pixel 1 looks for column -3. Repeat turns that into
    // column 5, blue; clip gives zero; clamp takes column 0, red. Pixel 6 reads column 2, red, in
    // all three.
    for (const Case& c : cases) {
        D3D11::RenderTarget* target =
            m_vision.TransformVideo(input, m_context.get(), c.offsetX, 0.0f, 0.0f, 1.0f, 1.0f, c.wrapX, 0);
        ASSERT_NE(target, nullptr);
        // The two probed pixels stay clear of the seam between columns 3 and 4, where filtering
        // could mix red and blue.
        const VisionImage got = Read(target);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got.at(1, 4)[k], c.atLeft[k], 1.0f / 255) << "wrap " << c.wrapX << " channel " << k;
            EXPECT_NEAR(got.at(6, 4)[k], c.atRight[k], 1.0f / 255) << "wrap " << c.wrapX << " channel " << k;
        }
        Cache().UnlockRenderTarget(target);
    }
    // Half a turn about the centre swaps the halves.
    D3D11::RenderTarget* turned =
        m_vision.TransformVideo(input, m_context.get(), 0.0f, 0.0f, 3.14159265f, 1.0f, 1.0f, 0, 0);
    // The turn takes pixel (1, 4) to input (6, 3), which is in the blue half, so the blue channel
    // is the one to test.
    EXPECT_NEAR(Read(turned).at(1, 4)[2], 1.0f, 1.0f / 255);
    Cache().UnlockRenderTarget(turned);

    // The mirror about the default axis shows the left half twice.
    const VisionImage image = Varied(8, 8, 5);
    Ref<D3D11::Texture> varied = Upload(image);
    D3D11::RenderTarget* mirrored = m_vision.MirrorVideo(0.0f, varied, m_context.get(), 0.0f, 0.0f);
    ASSERT_NE(mirrored, nullptr);
    VisionImage expected = image;
    // The fold runs between columns 3 and 4: column 4 shows column 3 and column 7 shows column 0,
    // while columns 0 to 3 stay as they were.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) expected.at(x, y) = image.at(7 - x, y);
    ExpectImagesNear(Read(mirrored), expected, 1.0f / 255, "mirror");
    Cache().UnlockRenderTarget(mirrored);
}

TEST_F(VisionCopiesGpuTest, ColourBoundsFindTheKeyIncludingAnOddLastColumnAndFitToBoundsFramesIt)
{
    const int lent = CountLent(Cache());
    // The background differs from the key by far more than the 0.01 tolerance, and 0 and 1 are
    // exact in 8 bits, so rounding on upload can't change which texels match.
    const VisionTexel key = {0, 1, 0, 1};
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> keyed;
    };
    const Case cases[] = {
        {8, 8, {{2, 3}, {5, 6}}},
        {5, 3, {{4, 2}}}, // only the odd last column and row hold the key
        {7, 1, {{6, 0}}},
        {6, 6, {}},       // no key: empty bounds
    };
    for (const Case& c : cases) {
        VisionImage image(c.width, c.height);
        for (VisionTexel& t : image.texels) t = {0.5f, 0.2f, 0.1f, 1};
        for (const auto& [x, y] : c.keyed) image.at(x, y) = key;
        Ref<D3D11::Texture> input = Upload(image);
        D3D11::RenderTarget* bounds = m_vision.GenerateColourBounds(0.01f, input, key.data(), m_context.get());
        ASSERT_NE(bounds, nullptr);
        EXPECT_EQ(bounds->GetWidth(), 1u);
        EXPECT_EQ(bounds->GetHeight(), 1u);
        // ReadFloatTexel copies four 32-bit floats, so the values read below mean something only
        // in this format.
        EXPECT_EQ(bounds->GetFormat(), Gpu::FORMAT_R32G32B32A32_FLOAT);
        const VisionTexel got = ReadFloatTexel(bounds), want = VisionReferenceColourBounds(image, key, 0.01f);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[k], want[k]) << c.width << " x " << c.height << " " << k;

        if (c.keyed.empty()) {
            // Empty bounds: the fitted image is all zero.
            D3D11::RenderTarget* fitted = m_vision.FitToBounds(input, bounds->GetTexture(), m_context.get());
            ASSERT_NE(fitted, nullptr);
            // The image returned by Read lasts for the whole loop because the range binds directly
            // to a member of the temporary. An accessor function returning a reference would not
            // extend its life.
            for (const VisionTexel& t : Read(fitted).texels)
                for (float v : t) ASSERT_EQ(v, 0.0f);
            Cache().UnlockRenderTarget(fitted);
        }
        // The bounds are unlocked last because FitToBounds reads their texture; giving them back
        // earlier would let the cache lend them out again.
        Cache().UnlockRenderTarget(bounds);
    }

    // A keyed square in the top-left quarter.
    VisionImage square(16, 16);
    for (VisionTexel& t : square.texels) t = {0, 0, 1, 1};
    // The square covers texels 2 to 6 inclusive. The bounds come from texel indices over the size,
    // 2 / 16 and 6 / 16, not from texel centres or outer edges.
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 6; ++x) square.at(x, y) = key;
    Ref<D3D11::Texture> input = Upload(square);
    D3D11::RenderTarget* bounds = m_vision.GenerateColourBounds(0.01f, input, key.data(), m_context.get());
    D3D11::RenderTarget* fitted = m_vision.FitToBounds(input, bounds->GetTexture(), m_context.get());
    // The whole image shrinks into the bounds (u and v 0.125 to 0.375):
    // output (3, 3) reads input 6 (the key), (5, 5) reads 14 (blue) and
    // outside the bounds the edges stretch.
    const VisionImage got = Read(fitted);
    // Output pixel 3 has its centre at 3.5 / 16 = 0.21875, and (0.21875 - 0.125) / 0.25 = 0.375,
    // which is position 6 of 16. Texels 5 and 6 on either side are both key-coloured, so filtering
    // can't change the result.
    EXPECT_NEAR(got.at(3, 3)[1], 1.0f, 1.0f / 255);
    EXPECT_NEAR(got.at(5, 5)[2], 1.0f, 1.0f / 255);
    // Pixel 12 works out at 2.625, far past the image's end, and so shows the blue last texel.
    EXPECT_NEAR(got.at(12, 12)[2], 1.0f, 1.0f / 255);
    Cache().UnlockRenderTarget(fitted);
    Cache().UnlockRenderTarget(bounds);
    EXPECT_EQ(CountLent(Cache()), lent);
}

TEST_F(VisionCopiesGpuTest, GutterPassesGrowCoveredTexelsByOneEachWeightedByAlpha)
{
    const int lent = CountLent(Cache());
    VisionImage image(16, 1);
    image.at(0, 0) = {1, 0, 0, 1};
    image.at(1, 0) = {0, 0, 1, 0.2f};
    image = image.Quantised();
    Ref<D3D11::Texture> input = Upload(image);
    // Zero passes return null and not a copy of the input, so a caller has to expect that and keep
    // using its own texture.
    EXPECT_EQ(m_vision.SpreadGutterPixels(input, 0, m_context.get()), nullptr);
    D3D11::RenderTarget* spread = m_vision.SpreadGutterPixels(input, 3, m_context.get());
    ASSERT_NE(spread, nullptr);
    // The expected blue is 1 although texel 1 has alpha 0.2, because the weighted sum is divided
    // by the sum of the weights: 0.2 x 1 / 0.2.
    const VisionImage got = Read(spread);
    // Pass 1: texel 2 takes texel 1 alone; each later pass one more.
    for (int x = 2; x <= 4; ++x) EXPECT_NEAR(got.at(x, 0)[2], 1.0f, 1.0f / 255) << x;
    // Three passes reach texel 4 and no further, so texel 5 must still be empty.
    EXPECT_EQ(got.at(5, 0)[3], 0.0f);
    Cache().UnlockRenderTarget(spread);
    EXPECT_EQ(CountLent(Cache()), lent);

    // An empty texel between a weight-1 red and a weight-0.2 blue neighbour.
    VisionImage between(3, 1);
    between.at(0, 0) = {1, 0, 0, 1};
    between.at(2, 0) = {0, 0, 1, 0.2f};
    between = between.Quantised();
    Ref<D3D11::Texture> betweenTexture = Upload(between);
    // One pass already fills the only empty texel. Asking for 100 shows that covered texels keep
    // their colour and aren't averaged again with their neighbours.
    spread = m_vision.SpreadGutterPixels(betweenTexture, 100, m_context.get());
    const float a = between.at(2, 0)[3];
    const VisionTexel mid = Read(spread).at(1, 0);
    // With a = 0.2 the middle is 1 / 1.2 = 0.833 red and 0.2 / 1.2 = 0.167 blue. The weight is
    // read back from the quantised image to match what the texture holds.
    EXPECT_NEAR(mid[0], 1.0f / (1.0f + a), 1.0f / 255);
    EXPECT_NEAR(mid[2], a / (1.0f + a), 1.0f / 255);
    Cache().UnlockRenderTarget(spread);
}

TEST_F(VisionCopiesGpuTest, EffectsAreSharedByEveryHolderAndMadeAgainAfterTheLast)
{
    // Heap instances let the test choose when each holder ends. The reference counts below also
    // need the fixture's m_vision to hold no reference, so this test must not draw with it.
    auto first = std::make_unique<VisionProcessingUtils>();
    auto second = std::make_unique<VisionProcessingUtils>();
    // This plain pointer owns nothing and is valid only while some holder lives; it must not be
    // used once the second holder is reset.
    Tessarine::Fwd::BaseShader* effect = first->GetMainEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(second->GetMainEffect(), effect);
    // Every effect of the set compiles; the frames hold no technique yet.
    for (Tessarine::Fwd::BaseShader* other :
         {first->GetMatchingEffect(), first->GetBlockMatchEffect(), first->GetStereoEffect()})
        EXPECT_NE(other, nullptr);
    EXPECT_NE(first->GetRegionConstantBuffer(), nullptr);
    EXPECT_NE(first->GetIndirectArguments(), nullptr);
    EXPECT_NE(first->GetDrawCallGenerator(), nullptr);
    EXPECT_NE(first->GetFullScreenTriangle(), nullptr);
    EXPECT_EQ(second->GetFullScreenTriangle(), first->GetFullScreenTriangle());
    // Destroyed in either order, the effect lives while one holder does.
    first.reset();
    EXPECT_EQ(second->GetMainEffect(), effect);
    EXPECT_NE(effect->GetTechnique("CopyTarget"), nullptr);
    // AddRef followed by Release leaves the count as it was, and the value Release returns is the
    // number of references left.
    effect->AddRef();
    EXPECT_EQ(effect->Release(), 1); // the second holder's reference alone
    second.reset();
    // After the last holder the next one makes the effect again.
    auto third = std::make_unique<VisionProcessingUtils>();
    Tessarine::Fwd::BaseShader* again = third->GetMainEffect();
    // The new pointer isn't compared with the old one: the allocator may reuse the address, so
    // neither equality nor difference would prove anything. A working technique and a count of 1
    // are checked instead.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetTechnique("CopyTarget"), nullptr);
    again->AddRef();
    EXPECT_EQ(again->Release(), 1);
}

TEST_F(VisionCopiesGpuTest, RegionConstantsSkipRegionsThatDoNotFitAndStopAtSixtyFourRecords)
{
    auto region = [](int points) {
        auto node = std::make_unique<Tessarine::Scenegraph::Region2DNode>();
        for (int i = 0; i < points; ++i) node->AddPoint(0.01f * float(i), -0.02f * float(i));
        return node;
    };
    // The nodes are owned here, and the vector of plain pointers below only refers to them, so
    // this one must outlive the calls to SetRegionConstants.
    std::vector<std::unique_ptr<Tessarine::Scenegraph::Region2DNode>> owned;
    // Seven full regions (224 points), then 20 fits, 20 does not, 12 does.
    for (int i = 0; i < 7; ++i) owned.push_back(region(32));
    // After 224 points the first 20 make 244. The next 20 would make 264, over the limit of 256,
    // and are skipped. Then 12 fill it exactly to 256, and the last single point no longer fits.
    // That leaves 7 + 2 = 9 records.
    for (int points : {20, 20, 12, 1}) owned.push_back(region(points));
    std::vector<Tessarine::Scenegraph::Region2DNode*> regions;
    for (auto& node : owned) regions.push_back(node.get());

    // The two unused integers bring a record to 16 bytes, the stride of an array element in a
    // constant buffer; without them the copied records would be read from the wrong offsets.
    struct Record {
        int32_t first, count, unused[2];
    };
    auto readBack = [&](std::vector<float>& points, std::vector<Record>& records, int32_t& count) {
        const std::vector<uint8_t> bytes = ReadBuffer(m_vision.GetRegionConstantBuffer()->GetBuffer());
        // The size check guards the three raw copies below, which read points, records and count
        // at fixed offsets in the buffer.
        ASSERT_GE(bytes.size(), size_t(VisionProcessingUtils::kRegionConstantBufferSize));
        points.resize(4 * VisionProcessingUtils::kRegionPoints);
        records.resize(VisionProcessingUtils::kRegionRecords);
        std::memcpy(points.data(), bytes.data(), points.size() * sizeof(float));
        std::memcpy(records.data(), bytes.data() + VisionProcessingUtils::kRegionRecordsOffset,
                    records.size() * sizeof(Record));
        std::memcpy(&count, bytes.data() + VisionProcessingUtils::kRegionCountOffset, sizeof(count));
    };

    EXPECT_EQ(m_vision.SetRegionConstants(regions.data(), int32_t(regions.size())), 9);
    std::vector<float> points;
    std::vector<Record> records;
    int32_t count = 0;
    readBack(points, records, count);
    EXPECT_EQ(count, 9);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(records[size_t(i)].first, 32 * i);
        EXPECT_EQ(records[size_t(i)].count, 32);
    }
    EXPECT_EQ(records[7].first, 224);
    EXPECT_EQ(records[7].count, 20);
    EXPECT_EQ(records[8].first, 244); // the second 20 was skipped
    EXPECT_EQ(records[8].count, 12);
    // The points as the regions store them, then 0, 0.
    EXPECT_FLOAT_EQ(points[4 * 245 + 0], 0.01f);
    // Slot 245 is the second point of the 12-point region, whose points start at 244, so it holds
    // the values for i = 1. Had the skipped region left points behind, this slot would belong to
    // the wrong region.
    EXPECT_FLOAT_EQ(points[4 * 245 + 1], -0.02f);
    EXPECT_FLOAT_EQ(points[4 * 245 + 2], 0.0f);

    // Seventy regions of no points all fit; only 64 records are written.
    std::vector<std::unique_ptr<Tessarine::Scenegraph::Region2DNode>> empty;
    std::vector<Tessarine::Scenegraph::Region2DNode*> emptyRegions;
    // Regions without points use up none of the point budget, so this reaches the limit on records
    // alone.
    for (int i = 0; i < 70; ++i) {
        empty.push_back(region(0));
        emptyRegions.push_back(empty.back().get());
    }
    EXPECT_EQ(m_vision.SetRegionConstants(emptyRegions.data(), 70), 64);
    readBack(points, records, count);
    EXPECT_EQ(count, 64);
    // With a count of 0 the array is not needed, so a null pointer is valid and the result is 0.
    EXPECT_EQ(m_vision.SetRegionConstants(nullptr, 0), 0);
}

// RGBToHSV is static and works on plain values, so this test uses no fixture and needs no device.
TEST(VisionColourTest, RGBToHSVGivesHueSaturationAndValueWithGreysAtHueZero)
{
    struct Case {
        Tessarine::Core::Colour rgb;
        float h, s, v;
    };
    // Hue is a fraction of a full turn: (1, 0.5, 0) gives 0.5 / 6 = 1/12. For (1, 0, 0.2) the raw
    // hue is -0.2 / 6 and wraps round to just below 1. Saturation is the maximum minus the
    // minimum, so (0.2, 0.6, 0.2) gives 0.4.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 1.0f / 12.0f, 1.0f, 1.0f},
        {{0.0f, 0.0f, 1.0f, 0.5f}, 2.0f / 3.0f, 1.0f, 1.0f},
        {{1.0f, 0.0f, 1.0f, 1.0f}, 5.0f / 6.0f, 1.0f, 1.0f},
        {{0.2f, 0.6f, 0.2f, 1.0f}, 1.0f / 3.0f, 0.4f, 0.6f}, // saturation not divided by the maximum
        {{1.0f, 0.0f, 0.2f, 1.0f}, 1.0f - 0.2f / 6.0f, 1.0f, 1.0f},
        {{0.5f, 0.5f, 0.5f, 1.0f}, 0.0f, 0.0f, 0.5f}, // grey: no division by zero
        {{0.0f, 0.0f, 0.0f, 0.25f}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Tessarine::Core::Colour hsv = VisionProcessingUtils::RGBToHSV(c.rgb);
        EXPECT_NEAR(hsv.r, c.h, 1e-6f) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
        EXPECT_NEAR(hsv.g, c.s, 1e-6f);
        EXPECT_NEAR(hsv.b, c.v, 1e-6f);
        // Alpha takes no part in the conversion and must come through unchanged, hence the exact
        // comparison.
        EXPECT_EQ(hsv.a, c.rgb.a);
    }
}

} // namespace
