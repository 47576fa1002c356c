// The field image affector on the headless device against its CPU reference
// (FieldAffectorReference.h): the five document blend modes, a mode above
// the table, the luminance gradient, the affector's scale spreading the
// image, the later of two linked images and a missing image.
//
// The image is 6 x 6 RGBA8 with red = column / 5 and green = row / 5
// (exact in 8 bits), so bilinear sampling gives the linear function exactly
// wherever it lands; with clamping the texel coordinate stops at 0 and 5.
#include "support/FieldAffectorReference.h"
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/fields/FieldImageAffectorNode.h"
#include "fwd/images/ImagePlaneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;
namespace FieldRef = TessTest::FieldAffectorReference;

namespace {

// The field has two cells per image texel, so cell centres fall between texel centres. Column i
// reads texel coordinate i / 2 - 0.25: column 1 lands on 0.25 and expects red 0.25 / 5 = 0.05,
// while column 0 lands on -0.25 and clamps to 0.
constexpr int kImageAffectorSide = 6;
constexpr int kImageAffectorField = 12;
// Blue and alpha are the bytes 128 and 204 written in SetUp; the two places have to change
// together.
constexpr float kImageAffectorBlue = 128.0f / 255.0f;
constexpr float kImageAffectorAlpha = 204.0f / 255.0f;

// Red and green of the image at texture coordinate (u, v), clamped.
std::array<float, 2> ImageAffectorAt(float u, float v)
{
    // Texel centres sit at half steps, hence the - 0.5: t = 0.5 gives 2.5 / 5 = 0.5. The divisor 5
    // is the side less one, and the step of 51 in SetUp is 255 / 5, so both depend on
    // kImageAffectorSide being 6.
    auto axis = [](float t) { return std::min(std::max(t * kImageAffectorSide - 0.5f, 0.0f), float(kImageAffectorSide - 1)) / 5.0f; };
    return {axis(u), axis(v)};
}

class FieldImageAffectorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = 0.04f;
        std::vector<uint8_t> rgba;
        for (int j = 0; j < kImageAffectorSide; ++j)
            for (int i = 0; i < kImageAffectorSide; ++i)
                rgba.insert(rgba.end(), {uint8_t(51 * i), uint8_t(51 * j), 128, 204});
        m_image = MakeTexture(kImageAffectorSide, kImageAffectorSide, rgba);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_image
        // without checking it.
        ASSERT_TRUE(m_image);
    }

    // The velocity after one pass over a field of (0.3, -0.2) everywhere.
    std::vector<std::array<float, 4>> Apply(Fwd::FieldImageAffectorNode& node)
    {
        // Returns an empty vector when no target can be had, which is why callers assert the size
        // before indexing. The target is cleared first because a cached one may hold earlier
        // contents, and it is read back before being unlocked for reuse.
        D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
        D3D11::RenderTarget* velocity = cache.GetRenderTarget(kImageAffectorField, kImageAffectorField, Gpu::FORMAT_R16G16_FLOAT, 1);
        if (!velocity) return {};
        velocity->Clear(0.3f, -0.2f, 0, 0);
        node.Apply2D(m_context.get(), nullptr, &velocity, 0);
        auto texels =
            HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), velocity->GetTexture()->GetTexture()), 2);
        cache.UnlockRenderTarget(velocity);
        return texels;
    }

    // Nodes are handed this texture as a raw pointer. They are locals of the test body, so they
    // are gone before the fixture releases it.
    Tessarine::Core::Ref<D3D11::Texture> m_image;
};

TEST_F(FieldImageAffectorGpuTest, EachBlendModeMixesTheImageIntoTheVelocityAsTheReferenceDoes)
{
    struct ImageCase {
        const char* name;
        int mode;
        float amount;
        bool bump;
        float scale;
        bool image;
    };
    const ImageCase cases[] = {
        {"solid", 0, 0.5f, false, 1, true},
        {"linear halfway", 1, 0.5f, false, 1, true},
        {"additive", 2, 1.5f, false, 1, true},
        {"subtractive", 3, 1.0f, false, 1, true},
        {"multiply by nothing", 4, 0.0f, false, 1, true},
        {"multiply", 4, 0.7f, false, 1, true},
        {"a mode above the table blends linearly", 12, 0.6f, false, 1, true},
        {"luminance gradient added", 2, 1.0f, true, 1, true},
        {"scale 2 shows the middle half", 0, 1.0f, false, 2, true},
        {"no image: additive adds nothing", 2, 1.0f, false, 1, false},
        {"no image: solid clears", 0, 1.0f, false, 1, false},
    };
    const float start[2] = {0.3f, -0.2f};
    for (const ImageCase& c : cases) {
        Fwd::FieldImageAffectorNode node;
        node.m_blendMode = c.mode;
        node.m_amount.SetValue(c.amount);
        node.m_useAsBumpMap = c.bump ? 1 : 0;
        node.m_defaultTexture = c.image ? m_image.Get() : nullptr;
        node.m_localMatrix.SetScale(c.scale, c.scale, c.scale);
        const auto texels = Apply(node);
        ASSERT_EQ(texels.size(), size_t(kImageAffectorField * kImageAffectorField)) << c.name;
        int off = 0;
        for (int j = 0; j < kImageAffectorField; ++j)
            for (int i = 0; i < kImageAffectorField; ++i) {
                // x grows with the column but y falls with the row, so row 0 has the largest v
                // (0.958 at scale 1) and the image's first row lies along the bottom of the field.
                const float x = 2.0f * (float(i) + 0.5f) / kImageAffectorField - 1.0f;
                const float y = 1.0f - 2.0f * (float(j) + 0.5f) / kImageAffectorField;
                // Dividing by the scale spreads the image: at scale 2 column 0 has x = -0.917 and
                // reads u = 0.271 instead of 0.042.
                const float u = 0.5f + 0.5f * x / c.scale, v = 0.5f + 0.5f * y / c.scale;
                // Without an image the expected texel is opaque black, so additive adds 0 and
                // solid writes 0.
                std::array<float, 4> texel{0, 0, 0, 1};
                std::array<float, 2> g{0, 0};
                if (c.image) {
                    const auto rg = ImageAffectorAt(u, v);
                    texel = {rg[0], rg[1], kImageAffectorBlue, kImageAffectorAlpha};
                    g = rg;
                    if (c.bump) {
                        // The step is two texels to each side. In column 5 the red samples are at
                        // 4.25 and 0.25, giving (0.85 - 0.05) x 0.3333 = 0.267; blue is constant
                        // and cancels. Near an edge one sample clamps and the gradient shrinks:
                        // column 0 gives 0.35 x 0.3333 = 0.117.
                        const float d = 2.0f / kImageAffectorSide;
                        auto lum = [](float uu, float vv) {
                            const auto t = ImageAffectorAt(uu, vv);
                            return (t[0] + t[1] + kImageAffectorBlue) * 0.3333f;
                        };
                        g = {lum(u + d, v) - lum(u - d, v), lum(u, v + d) - lum(u, v - d)};
                    }
                }
                const auto out = FieldRef::ImageOutput(c.mode, c.amount, texel, g[0], g[1]);
                for (int a = 0; a < 2; ++a) {
                    const float e = FieldRef::BlendVelocity(c.mode, out[size_t(a)], out[3], start[a]);
                    const float got = texels[size_t(j * kImageAffectorField + i)][size_t(a)];
                    // The tolerance is relative above 1 and absolute below it. off goes up only on
                    // a mismatch, because && stops early otherwise; the first three are printed
                    // and the rest only counted.
                    if (std::fabs(got - e) > 4e-3f * std::max(1.0f, std::fabs(e)) && ++off <= 3)
                        ADD_FAILURE() << c.name << ": cell (" << i << ", " << j << ") axis " << a << " is " << got
                                      << ", expected " << e;
                }
            }
        EXPECT_EQ(off, 0) << c.name;
    }
}

TEST_F(FieldImageAffectorGpuTest, TheLaterOfTwoLinkedImagesInRangeIsUsedAndOneOutOfRangeIsSkipped)
{
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    Tessarine::Core::Ref<D3D11::Texture> plain = MakeTexture(4, 4, white);
    ASSERT_TRUE(plain);
    Fwd::ImagePlaneNode first, second, late;
    first.SetOwnTexture(plain.Get());
    second.SetOwnTexture(m_image.Get());
    late.SetOwnTexture(plain.Get());
    late.SetStartTime(500);
    late.SetEndTime(1000);
    // late is linked last but starts at 500, so at time 1 it must be passed over. If the range
    // were ignored, its white texture would win.
    for (Fwd::ImagePlaneNode* plane : {&first, &second}) plane->SetEndTime(1000);
    Fwd::FieldImageAffectorNode node;
    node.m_imageNode.AddLink(&first);
    node.m_imageNode.AddLink(&second);
    node.m_imageNode.AddLink(&late);
    m_context->m_time = 1.0f;
    EXPECT_EQ(node.GetImageTexture(m_context->m_time), m_image.Get());
    node.m_blendMode = 0;
    node.m_amount.SetValue(1.0f);
    const auto texels = Apply(node);
    ASSERT_EQ(texels.size(), size_t(kImageAffectorField * kImageAffectorField));
    // Row 0 is the top of the field, where v is largest.
    const auto rg = ImageAffectorAt(0.5f / kImageAffectorField, 1.0f - 0.5f / kImageAffectorField);
    // Cell (0, 0) expects red 0 and green 1. Red is what tells the two textures apart, since the
    // white one would give 1 in both.
    EXPECT_NEAR(texels[0][0], rg[0], 2e-3f);
    EXPECT_NEAR(texels[0][1], rg[1], 2e-3f);
}

} // namespace
