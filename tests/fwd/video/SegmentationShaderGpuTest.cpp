// The colour-guided refinement of masks and velocity fields: a rough mask
// edge snaps to a strong colour edge, a uniform velocity field over a
// uniform guide stays as it is, and out-of-range level counts are clamped.
#include "FwdTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/video/SegmentationShader.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kRefineWidth = 32, kRefineHeight = 16;

// An RGBA image, per column x the grey of column(x).
template <class Column>
std::vector<uint8_t> RefineColumns(Column column)
{
    std::vector<uint8_t> rgba(kRefineWidth * kRefineHeight * 4);
    for (uint32_t y = 0; y < kRefineHeight; ++y)
        for (uint32_t x = 0; x < kRefineWidth; ++x) {
            uint8_t* p = &rgba[(y * kRefineWidth + x) * 4];
            p[0] = p[1] = p[2] = column(x);
            p[3] = 255;
        }
    return rgba;
}

class SegmentationShaderGpuTest : public FwdGpuFixture {
protected:
    // The red bytes of the target's middle row; gives the target back.
    std::vector<uint8_t> MiddleRow(D3D11::RenderTarget* target, int channel = 0)
    {
        std::vector<uint8_t> row;
        if (!target) return row;
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture());
        for (uint32_t x = 0; x < kRefineWidth; ++x)
            row.push_back(bytes[((kRefineHeight / 2) * kRefineWidth + x) * 4 + size_t(channel)]);
        m_device->GetRenderTargetCache()->UnlockRenderTarget(target);
        return row;
    }

    Fwd::SegmentationShader m_shader;
};

TEST_F(SegmentationShaderGpuTest, ARoughMaskEdgeSnapsToAStrongColourEdgeAtEveryLevelCount)
{
    // Black left of column 16, white from it; the rough mask starts three
    // columns early.
    Tessarine::Core::Ref<D3D11::Texture> colour = MakeTexture(kRefineWidth, kRefineHeight, RefineColumns([](uint32_t x) {
                                                                   return uint8_t(x < 16 ? 0 : 255);
                                                               }));
    Tessarine::Core::Ref<D3D11::Texture> mask = MakeTexture(kRefineWidth, kRefineHeight, RefineColumns([](uint32_t x) {
                                                                 return uint8_t(x < 13 ? 0 : 255);
                                                             }));
    ASSERT_TRUE(colour && mask);
    // 0 levels run one, 10 run seven (the last levels are 1 pixel high).
    for (int levels : {0, 1, 4, 10}) {
        const std::vector<uint8_t> row = MiddleRow(m_shader.RefineMask(10.0f, colour, mask, levels));
        ASSERT_EQ(row.size(), kRefineWidth) << levels;
        for (uint32_t x = 0; x < 16; ++x) EXPECT_LT(row[x], 128) << "levels " << levels << ", column " << x;
        for (uint32_t x = 16; x < kRefineWidth; ++x) EXPECT_GT(row[x], 250) << "levels " << levels << ", column " << x;
        EXPECT_LT(row[4], 32) << "far from the rough edge little of the mask is left, levels " << levels;
    }
}

TEST_F(SegmentationShaderGpuTest, AUniformVelocityFieldOverAUniformGuideStaysAsItIs)
{
    Tessarine::Core::Ref<D3D11::Texture> guide =
            MakeTexture(kRefineWidth, kRefineHeight, RefineColumns([](uint32_t) { return uint8_t(90); }));
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    D3D11::RenderTarget* velocity =
            cache->GetRenderTarget(kRefineWidth, kRefineHeight, Tessarine::Platform::Gpu::FORMAT_R16G16_FLOAT, 1);
    ASSERT_TRUE(guide && velocity);
    velocity->Clear(5.0f, -2.5f, 0.0f, 0.0f);
    D3D11::RenderTarget* refined = m_shader.RefineVelocity(2.0f, guide, velocity->GetTexture(), 3);
    cache->UnlockRenderTarget(velocity);
    ASSERT_TRUE(refined);
    D3D11::RenderTarget* shown =
            cache->GetRenderTarget(kRefineWidth, kRefineHeight, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    m_shader.OutputVelocity(shown, refined->GetTexture());
    cache->UnlockRenderTarget(refined);
    const std::vector<uint8_t> speedX = MiddleRow(shown, 0);
    for (uint32_t x = 0; x < kRefineWidth; ++x) EXPECT_NEAR(speedX[x], 128, 1) << x; // |5| x 0.1
}

} // namespace
