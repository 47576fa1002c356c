// The projected image's pass on small targets of its own layer, against the
// CPU's reading of the picture (the node's PictureLookup):
// - a layer that keeps a world-position buffer gives the positions (its
//   depth is all background, so positions rebuilt from depth would draw
//   nothing); texels of w 0 are background and keep their colour; each
//   case makes and drops a projector of its own, so a later one takes
//   the shared effect again after the last one let it go;
// - over a four-sample depth buffer every sample is shaded on its own: a
//   pixel shows the picture in the share of its samples that hold a
//   surface, whichever sample that is.
#include "FwdTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/images/ProjectImageNode.h"
#include "fwd/render/BaseShader.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kLayerSize = 8;

class ProjectImageGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_context->m_nearPlane = 0.1f;
        m_context->m_farPlane = 100.0f;
        m_cache = m_device->GetRenderTargetCache();
        ASSERT_NE(m_cache, nullptr);
    }
    void TearDown() override
    {
        m_picture.Reset();
        if (m_layer) m_layer->ReleaseTargets();
        FwdGpuFixture::TearDown();
    }

    // The layer's targets, borrowed from the cache as the layer's own: a
    // composition buffer cleared to opaque black and a depth buffer
    // cleared to the background (1), with that many samples each.
    void GiveTheLayerTargets(uint32_t samples)
    {
        m_layer->m_compositionBuffer = m_cache->GetRenderTarget(kLayerSize, kLayerSize,
                                                                Gpu::FORMAT_R8G8B8A8_UNORM, samples);
        m_layer->m_depthStencil = m_cache->GetDepthStencil(kLayerSize, kLayerSize,
                                                           Gpu::FORMAT_D24_UNORM_S8_UINT, samples);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        m_layer->m_compositionBuffer->Clear(0, 0, 0, 1);
        m_layer->m_depthStencil->Clear(1.0f);
    }

    // The composition buffer's pixels, resolved first when multisampled.
    std::vector<Rgba> Composed()
    {
        D3D11::RenderTarget* composed = m_layer->m_compositionBuffer;
        if (composed->GetSampleCount() <= 1) return ReadPixels(composed);
        D3D11::RenderTarget* resolved =
            m_cache->GetRenderTarget(kLayerSize, kLayerSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        Context()->ResolveSubresource(resolved->GetTexture()->GetTexture(), 0, composed->GetTexture()->GetTexture(),
                                      0, Gpu::FORMAT_R8G8B8A8_UNORM);
        std::vector<Rgba> pixels = ReadPixels(resolved);
        m_cache->UnlockRenderTarget(resolved);
        return pixels;
    }

    D3D11::RenderTargetCache* m_cache = nullptr;
    Tessarine::Core::Ref<D3D11::Texture> m_picture;
};

// The picture: 8 x 8 texels in blocks of 2 x 2, block (bx, by) of colour
// (20 + 60 bx, 20 + 60 by, 200), so that linear sampling between two texels
// of one block reads the block's colour exactly.
Rgba ProjectBlockColour(uint32_t bx, uint32_t by)
{
    return {int(20 + 60 * bx), int(20 + 60 * by), 200, 255};
}

TEST_F(ProjectImageGpuTest, WorldPositionsComeFromTheLayersBufferWhenItKeepsOne)
{
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const Rgba c = ProjectBlockColour(x / 2, y / 2);
            texels.insert(texels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        }
    m_picture = MakeTexture(8, 8, texels);
    ASSERT_NE(m_picture, nullptr);

    // Pixel (i, j) holds the world point ((i + 0.5) / 4 - 1, 1 - (j + 0.5) / 4,
    // 0.3): the texel centres of the picture over the projector's square.
    // The last row is background (w 0).
    auto worldOf = [](uint32_t i, uint32_t j) {
        return std::array<float, 4>{(float(i) + 0.5f) / 4.0f - 1.0f, 1.0f - (float(j) + 0.5f) / 4.0f, 0.3f,
                                    j == kLayerSize - 1 ? 0.0f : 1.0f};
    };
    std::vector<float> positions;
    for (uint32_t j = 0; j < kLayerSize; ++j)
        for (uint32_t i = 0; i < kLayerSize; ++i) {
            const std::array<float, 4> p = worldOf(i, j);
            positions.insert(positions.end(), p.begin(), p.end());
        }
    Tessarine::Core::Ref<D3D11::Texture> source(new D3D11::Texture());
    ASSERT_TRUE(source->Create(kLayerSize, kLayerSize, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false,
                               positions.data(), kLayerSize * 16, Gpu::FORMAT_UNKNOWN, false,
                               Gpu::FORMAT_UNKNOWN));

    struct Case {
        const char* what;
        int32_t flip, crop;
        float moveX, scale, offset;
    } cases[] = {
        {"flipped, the top of the picture up", 1, 0, 0.0f, 1.0f, 0.0f},
        {"not flipped", 0, 0, 0.0f, 1.0f, 0.0f},
        {"moved one block right, cropped", 0, 1, 0.5f, 1.0f, 0.0f},
        {"scaled twice, offset, cropped", 1, 1, 0.0f, 2.0f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GiveTheLayerTargets(1);
        m_layer->m_worldPositionTarget = m_cache->GetRenderTarget(kLayerSize, kLayerSize,
                                                                  Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_worldPositionTarget, nullptr);
        Context()->CopyResource(m_layer->m_worldPositionTarget->GetTexture()->GetTexture(), source->GetTexture());

        Fwd::ProjectImageNode projector;
        projector.SetOwnTexture(m_picture.Get());
        projector.m_flipImage = c.flip;
        projector.m_uvCropEnabled = c.crop;
        projector.m_uvScaleX.SetValue(c.scale);
        projector.m_uvScaleY.SetValue(c.scale);
        projector.m_uvOffsetX.SetValue(c.offset);
        projector.m_uvOffsetY.SetValue(c.offset);
        projector.m_worldMatrix.SetTranslation(c.moveX, 0, 0);
        projector.DrawProjection(m_context.get(), m_manager);

        const std::vector<Rgba> pixels = Composed();
        for (uint32_t j = 0; j < kLayerSize; ++j)
            for (uint32_t i = 0; i < kLayerSize; ++i) {
                const std::array<float, 4> p = worldOf(i, j);
                const Fwd::ProjectImageNode::Lookup l = projector.PictureLookup(p[0] - c.moveX, p[1]);
                Rgba want{0, 0, 0, 255};
                if (p[3] > 0 && l.m_drawn)
                    want = ProjectBlockColour(uint32_t(l.m_u * 8) / 2, uint32_t(l.m_v * 8) / 2);
                const Rgba seen = Pixel(pixels, i, j, kLayerSize);
                EXPECT_TRUE(NearBy(seen, want, 1)) << "pixel " << i << "," << j << ": " << seen << " not " << want;
            }
        m_layer->ReleaseTargets();
    }
}

TEST_F(ProjectImageGpuTest, EverySampleOfAMultisampledDepthBufferIsShadedOnItsOwn)
{
    constexpr uint32_t kSamples = 4;
    GiveTheLayerTargets(kSamples);
    ASSERT_EQ(m_layer->m_depthStencil->GetSampleCount(), kSamples);
    // The surface samples of the pixels of each pair of columns.
    const uint32_t masks[4] = {0x1, 0x2, 0x5, 0xE};

    Tessarine::Core::Ref<Fwd::BaseShader> fill(new Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/project-sample-depth.fx");
    ASSERT_TRUE(fill->CreateFromSource("fill-depth.fx", source.c_str(),
                                       source.size(), nullptr, nullptr, 0))
        << fill->GetErrors();
    Tessarine::Core::Ref<Fwd::BaseGeometry> quad(Fwd::CreateQuadGeometry(false, false, false));
    ASSERT_NE(quad, nullptr);
    D3D11::RenderTarget* colour = m_layer->m_compositionBuffer;
    ASSERT_TRUE(m_device->PushRenderTargets(&colour, 1, m_layer->m_depthStencil, false));
    ASSERT_TRUE(fill->SetTechnique(fill->GetTechnique("FillDepth")));
    quad->Render(m_context.get(), fill.Get());
    m_device->PopRenderTargets();
    colour->Clear(0, 0, 0, 1);

    m_picture = MakeTexture(1, 1, {255, 0, 0, 255});
    ASSERT_NE(m_picture, nullptr);
    Fwd::ProjectImageNode projector;
    projector.SetOwnTexture(m_picture.Get());
    projector.m_worldMatrix.SetIdentity();
    projector.DrawProjection(m_context.get(), m_manager);

    const std::vector<Rgba> pixels = Composed();
    for (uint32_t j = 0; j < kLayerSize; ++j)
        for (uint32_t i = 0; i < kLayerSize; ++i) {
            const uint32_t mask = masks[i / 2];
            const int covered = std::popcount(mask);
            const Rgba want{int(std::lround(255.0 * covered / kSamples)), 0, 0, 255};
            const Rgba seen = Pixel(pixels, i, j, kLayerSize);
            EXPECT_TRUE(NearBy(seen, want, 2)) << "pixel " << i << "," << j << " (samples " << mask << "): " << seen
                                                << " not " << want;
        }
}

} // namespace
