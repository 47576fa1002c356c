// "Bokeh Depth of Field": the screen sprites appended for bright and
// locally brighter dots over a frame half at the focus plane, half far
// behind it, counted as on the CPU (one per aligned 2 x 2 block whose
// score passes, only where the blur is wide enough); a blur size of 0
// appends none and keeps the image; every output texel is finite.
#include "FwdTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/BokehDepthOfFieldPostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;

namespace {

using BokehRgba = std::array<float, 4>;
constexpr int kBokehSize = 64;
// The same pair goes to the context and into the depth values SetUpLayer writes, so the pass can
// recover the view depths the CPU count uses.
constexpr float kBokehNear = 1.0f, kBokehFar = 100.0f;

struct BokehDot {
    int x, y;
    float value;
};

// Dots on black: bright ones, dim ones brighter than their surroundings,
// faint ones that are neither; in both halves.
const BokehDot kBokehDots[] = {
        {4, 4, 5.0f},   {13, 9, 0.6f},  {20, 30, 0.1f}, {9, 50, 3.0f},   {24, 41, 0.7f}, {36, 4, 5.0f},  {45, 9, 0.6f},
        {52, 30, 0.1f}, {41, 50, 3.0f}, {56, 41, 0.7f}, {37, 20, 0.05f}, {60, 60, 2.5f}, {33, 33, 0.9f},
};

std::vector<BokehRgba> BokehImage()
{
    std::vector<BokehRgba> image(size_t(kBokehSize * kBokehSize), BokehRgba{0, 0, 0, 1});
    for (const BokehDot& d : kBokehDots) image[size_t(d.y * kBokehSize + d.x)] = {d.value, d.value, d.value, 1};
    return image;
}

// The step lies at x = 32, an even column, so both texel columns of an aligned 2 x 2 block share
// one depth: 8 in the left half, 40 in the right.
float BokehViewDepth(int x) { return x < kBokehSize / 2 ? 8.0f : 40.0f; }

// The sprites the CPU expects: focus plane 8, range 4, in-focus range 1.6.
int64_t BokehCpuSpriteCount(const std::vector<BokehRgba>& image, float blurSetting, float differenceThreshold,
                            float luminanceThreshold, float maxLuminance)
{
    // The node class's own mapping turns the setting into a size, so the reference and the pass
    // start from the same blur size.
    const float blurSize = Fwd::BokehDepthOfFieldPostProcess::BlurSizeFor(blurSetting);
    auto at = [&](int x, int y) {
        return image[size_t(std::clamp(y, 0, kBokehSize - 1) * kBokehSize + std::clamp(x, 0, kBokehSize - 1))];
    };
    // Weighted mean of the 11 x 11 texels around (x, y), with coordinates clamped at the image
    // edge. The squared weights along one axis sum to about 3.0944 and 0.323167 is the reciprocal,
    // so the whole window sums to 1 and a flat area returns its own value. The texels read here
    // are not limited by maxLuminance, unlike those of the block below.
    auto local = [&](int x, int y) {
        BokehRgba sum{0, 0, 0, 0};
        for (int j = -5; j <= 5; ++j)
            for (int i = -5; i <= 5; ++i) {
                const float wi = 1.0f / (1.0f + 0.5f * std::abs(i)), wj = 1.0f / (1.0f + 0.5f * std::abs(j));
                const BokehRgba t = at(x + i, y + j);
                for (size_t c = 0; c < 4; ++c) sum[c] += t[c] * wi * wi * wj * wj * 0.323167f * 0.323167f;
            }
        return sum;
    };
    int64_t count = 0;
    for (int by = 0; by < kBokehSize; by += 2)
        for (int bx = 0; bx < kBokehSize; bx += 2) {
            float m = 0, average[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // k = 0..3 visits (0, 0), (1, 0), (0, 1) and (1, 1) of the block.
                const BokehRgba t = at(bx + (k & 1), by + (k >> 1));
                float c[3];
                // The limit applies before both the brightness and the average: a dot of 5 under a
                // limit of 3.5 counts as 3.5 and misses a luminance threshold of 4.
                for (int ch = 0; ch < 3; ++ch) c[ch] = std::min(t[size_t(ch)], maxLuminance);
                m = std::max(m, (c[0] + c[1] + c[2]) / 3.0f);
                for (int ch = 0; ch < 3; ++ch) average[ch] += c[ch] * 0.25f;
            }
            // The surroundings are centred on the block's top left texel, not on the middle of the
            // block.
            const BokehRgba l = local(bx, by);
            float d = 0;
            // Negative differences are cut to 0 per channel, so a darker channel cannot cancel a
            // brighter one. The dim dot of 0.6 at (45, 9) averages 0.15 over its block against
            // surroundings of about 0.012, so d is about 0.138: above 2 x 0.02, below 2 x 1.
            for (int ch = 0; ch < 3; ++ch) d += std::max(average[ch] - l[size_t(ch)], 0.0f) / 3.0f;
            // The score is 0, 1 or 2, so comparing it with 0.2 below asks whether at least one of
            // the two criteria passed.
            const float score = (d > 2 * differenceThreshold ? 1.0f : 0.0f) + (m > luminanceThreshold ? 1.0f : 0.0f);
            const float z = BokehViewDepth(bx);
            // At depth 8 the distance is 0 and so is the blur; at depth 40 it is (32 - 1.6) / 4 =
            // 7.6, clamped to 1. Blocks in the left half therefore never count, whatever their
            // score.
            const float blur = std::clamp(std::max(std::fabs(z - 8.0f) - 1.6f, 0.0f) / 4.0f, 0.0f, 1.0f);
            // The cap comes before the doubling, so the extent tops out at 100 / 64. The next line
            // needs more than 3 / 64; an extent of exactly that does not count.
            const float extent = 2.0f * std::min(blur * blurSize, 50.0f / kBokehSize);
            count += extent > 3.0f / kBokehSize && score > 0.2f;
        }
    return count;
}

class BokehDepthOfFieldGpuTest : public FwdGpuFixture {
protected:
    D3D11::RenderTargetCache& Cache() { return *m_device->GetRenderTargetCache(); }

    // Runs before each ApplyPostProcess: the pass changes the layer's image, so every case needs
    // its colour and depth filled again, along with the camera planes and focus values.
    void SetUpLayer(const std::vector<BokehRgba>& image)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_context->m_nearPlane = kBokehNear;
        m_context->m_farPlane = kBokehFar;
        // Focus plane, range and in-focus range appear again as the literals 8, 4 and 1.6 in
        // BokehCpuSpriteCount; they have to change together.
        m_context->m_dofParams[0] = 8;
        m_context->m_dofParams[1] = 4;
        m_context->m_dofParams[2] = 1.6f;
        m_context->m_dofParams[3] = 1;
        m_layer->m_colourTarget = Cache().GetRenderTarget(kBokehSize, kBokehSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_colourTarget, nullptr);
        Context()->UpdateSubresource(m_layer->m_colourTarget->GetTexture()->GetTexture(), 0, nullptr, image.data(),
                                     kBokehSize * sizeof(BokehRgba), 0);
        m_layer->m_depthStencil = Cache().GetDepthStencil(kBokehSize, kBokehSize, Gpu::FORMAT_D32_FLOAT, 1);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        // Depth as a perspective projection stores it, 0 at the near plane and 1 at the far plane:
        // view depth 8 becomes about 0.884 and 40 about 0.985.
        std::vector<float> depth(size_t(kBokehSize * kBokehSize));
        for (int y = 0; y < kBokehSize; ++y)
            for (int x = 0; x < kBokehSize; ++x)
                depth[size_t(y * kBokehSize + x)] =
                        kBokehFar / (kBokehFar - kBokehNear) * (1.0f - kBokehNear / BokehViewDepth(x));
        Context()->UpdateSubresource(m_layer->m_depthStencil->GetTexture()->GetTexture(), 0, nullptr, depth.data(),
                                     kBokehSize * 4, 0);
    }
    std::vector<BokehRgba> ReadColour()
    {
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), m_layer->m_colourTarget->GetTexture()->GetTexture());
        // The texels start at 0 and stay so when the readback is shorter than the image, which
        // keeps the memcpy within the bytes read.
        std::vector<BokehRgba> out(size_t(kBokehSize * kBokehSize));
        if (bytes.size() >= out.size() * sizeof(BokehRgba))
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(BokehRgba));
        return out;
    }
};

// Eight of the dots lie in the far half. With the first case's thresholds six of them pass: 5, 3
// and 2.5 by luminance, 0.6, 0.7 and 0.9 by difference. A difference threshold of 1 leaves three,
// a luminance threshold of 4 leaves one, and the limit of 3.5 leaves none.
TEST_F(BokehDepthOfFieldGpuTest, BrightAndLocallyBrighterDotsBecomeAsManySpritesAsOnTheCpu)
{
    const std::vector<BokehRgba> image = BokehImage();
    struct Case {
        float blur, difference, luminance, maxLuminance;
    } cases[] = {
            {50, 0.02f, 1.0f, 10.0f}, // bright and locally brighter dots
            {50, 1.0f, 1.0f, 10.0f},  // bright dots only
            {50, 1.0f, 4.0f, 10.0f},  // only the brightest
            {50, 1.0f, 4.0f, 3.5f},   // the brightest clamped below the threshold
            {80, 0.02f, 2.0f, 10.0f}, // blur sizes above 50 act as 50
            {20, 0.02f, 1.0f, 10.0f}, // sprites narrower than 3 pixels are not made
    };
    for (const Case& c : cases) {
        SetUpLayer(image);
        Fwd::BokehDepthOfFieldPostProcess node;
        ASSERT_NE(node.GetOwnEffect(), nullptr);
        node.m_blurSize.SetValue(c.blur);
        node.m_differenceThreshold.SetValue(c.difference);
        node.m_luminanceThreshold.SetValue(c.luminance);
        node.m_maxSpriteLuminance.SetValue(c.maxLuminance);
        node.ApplyPostProcess(m_context.get(), m_manager);
        const int64_t expected = BokehCpuSpriteCount(image, c.blur, c.difference, c.luminance, c.maxLuminance);
        EXPECT_EQ(node.ReadLastSpriteCount(), expected)
                << "blur " << c.blur << " difference " << c.difference << " luminance " << c.luminance;
        const std::vector<BokehRgba> out = ReadColour();
        int nonFinite = 0;
        for (const BokehRgba& t : out)
            for (float v : t) nonFinite += !std::isfinite(v);
        EXPECT_EQ(nonFinite, 0);
    }
    // The table is not vacuous: the first case finds the dim dots as well.
    EXPECT_GT(BokehCpuSpriteCount(image, 50, 0.02f, 1.0f, 10.0f), BokehCpuSpriteCount(image, 50, 1.0f, 1.0f, 10.0f));
    // If the reference counted nothing here, a pass that never made a sprite would agree with it.
    EXPECT_GT(BokehCpuSpriteCount(image, 50, 1.0f, 1.0f, 10.0f), 0);
}

TEST_F(BokehDepthOfFieldGpuTest, ABlurSizeOfZeroMakesNoSpritesAndKeepsTheImage)
{
    std::vector<BokehRgba> image = BokehImage();
    // Green runs from 0.25 to about 0.68 over all texels, dots included, so a shift or blur shows
    // up away from the dots as well.
    for (size_t i = 0; i < image.size(); ++i) image[i][1] = 0.25f + 0.5f * float(i % 7) / 7.0f; // some texture
    SetUpLayer(image);
    Fwd::BokehDepthOfFieldPostProcess node;
    node.m_blurSize.SetValue(0);
    // The far dot of 5 passes these low thresholds, so a count of 0 has to come from the blur
    // size.
    node.m_differenceThreshold.SetValue(0.01f);
    node.m_luminanceThreshold.SetValue(0.5f);
    node.m_maxSpriteLuminance.SetValue(10.0f);
    node.ApplyPostProcess(m_context.get(), m_manager);
    EXPECT_EQ(node.ReadLastSpriteCount(), 0);
    const std::vector<BokehRgba> out = ReadColour();
    int wrong = 0;
    for (size_t i = 0; i < image.size(); ++i)
        for (size_t c = 0; c < 3; ++c) {
            // Through linear light and back, at half precision.
            const float expected = std::min(image[i][c], 10.0f);
            // The tolerance is 0.004 for values up to 1 and relative above that, 0.02 for a dot of
            // 5. Alpha is not compared.
            wrong += std::fabs(out[i][c] - expected) > 4e-3f * std::max(1.0f, expected);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(BokehDepthOfFieldGpuTest, AFarBrightDotSpreadsIntoABokehDiscWhileAnInFocusOneStays)
{
    std::vector<BokehRgba> image(size_t(kBokehSize * kBokehSize), BokehRgba{0, 0, 0, 1});
    image[size_t(20 * kBokehSize + 44)] = {5, 5, 5, 1}; // behind the focus range
    image[size_t(40 * kBokehSize + 12)] = {5, 5, 5, 1}; // at the focus plane
    // A white target stands in for the sprite texture. It is borrowed once for both runs and
    // handed back after the loop, when no node points to it any more.
    D3D11::RenderTarget* disc = Cache().GetRenderTarget(16, 16, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(disc, nullptr);
    disc->Clear(1, 1, 1, 1);
    for (const bool textured : {true, false}) {
        SetUpLayer(image);
        Fwd::BokehDepthOfFieldPostProcess node;
        node.m_blurSize.SetValue(50);
        // A lone dot of 5 averages 5 / 4 = 1.25 over its block, which cannot exceed 2 x 1, so
        // luminance alone selects it.
        node.m_differenceThreshold.SetValue(1);
        node.m_luminanceThreshold.SetValue(1);
        node.m_maxSpriteLuminance.SetValue(10);
        node.m_bokehTexture = textured ? disc->GetTexture() : nullptr;
        node.ApplyPostProcess(m_context.get(), m_manager);
        // Both dots pass the luminance threshold, but the one at x = 12 lies at depth 8, where the
        // blur is 0, and makes no sprite.
        EXPECT_EQ(node.ReadLastSpriteCount(), 1);
        const std::vector<BokehRgba> out = ReadColour();
        auto red = [&](int x, int y) { return out[size_t(y * kBokehSize + x)][0]; };
        // The sprite covers about 7 pixels around the far dot.
        if (textured) {
            // This point and the next lie 4 pixels from the dot at (44, 20), one along each axis;
            // the outside check at (56, 20) is 12 pixels away.
            EXPECT_GT(red(48, 20), 0.5f) << "inside the disc";
            EXPECT_GT(red(44, 24), 0.5f) << "inside the disc";
        } else {
            EXPECT_LT(red(48, 20), 0.01f) << "no texture: the sprite adds nothing";
            EXPECT_LT(red(44, 20), 0.01f) << "no texture: the dot is gone";
        }
        EXPECT_LT(red(56, 20), 0.01f) << "outside the disc";
        EXPECT_NEAR(red(12, 40), 5.0f, 0.05f) << "the dot at the focus plane";
        EXPECT_LT(red(14, 40), 0.01f) << "next to the dot at the focus plane";
    }
    Cache().UnlockRenderTarget(disc);
}

} // namespace
