// Alpha order-independent transparency through a whole frame: transparent
// quads drawn in pass -23 append samples, the resolve sorts and blends
// them over the layer. The result must not depend on the draw order, must
// match "over" blending far to near, and a pixel with more surfaces than
// it keeps must not spill into its neighbours.

#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include "fwd/deferred/DeferredRenderer.h"
#include "support/LogCapture.h"
#include "ShadowSceneSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/deferred/OrderIndependentTransparency.h"
#include "fwd/shaders/deferred/OrderIndependentTransparency.h"
#include "scenegraph/Node.h"

#include <cstring>

using namespace TessTest;

namespace {

struct QuadSpec {
    float x0, y0, x1, y1, z;
    float colour[4];
};

class OrderIndependentTransparencyGpuTest : public FwdGpuFixture {
protected:
    // A deferred frame whose 100 x 100 layer has run its fragment-count
    // pass: a G-buffer and the per-pixel counts.
    void BeginCountedFrame()
    {
        using namespace Tessarine::Platform::Gpu;
        D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_layer->m_colourTarget = cache->GetRenderTarget(100, 100, FORMAT_R8G8B8A8_UNORM, 1);
        m_layer->m_oitCountBuffer = cache->GetRenderTarget(100, 100, FORMAT_R16_FLOAT, 1);
    }
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_black.m_colour[0] = m_black.m_colour[1] = m_black.m_colour[2] = 0.0f;
        m_effect = Fwd::BaseShader::CreateFromEmbedded("OrderIndependentTransparencyEffect.fx");
        ASSERT_NE(m_effect.Get(), nullptr);
    }
    void TearDown() override
    {
        m_meshes.clear();
        m_wall.buffers.clear();
        m_effect.Reset();
        FwdGpuFixture::TearDown();
    }

    // One deferred frame with the quads queued in the given order as
    // transparent, order-independent surfaces; the layer's pixels. The
    // deferred renderer resolves them before the main colour pass (1).
    std::vector<Rgba> Draw(const std::vector<QuadSpec>& quads, const std::vector<int>& order)
    {
        const float background[4] = {0, 0, 0, 1};
        m_meshes.clear();
        m_data.assign(quads.size(), Fwd::MeshRenderData());
        BeginFrame({-5, -23, 1}, background);
        m_manager->m_alphaOITPresent = true;
        m_context->m_currentNode = &m_node;
        // An opaque black wall behind everything fills the G-buffer.
        MakeWall(m_wall, m_wallData, 5.0f);
        m_wallData.m_material = &m_black;
        EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_wallData), nullptr);
        for (int index : order) {
            const QuadSpec& q = quads[size_t(index)];
            auto mesh = std::make_unique<TestMesh>();
            mesh->geometry.m_positions =
                mesh->Make({q.x0, q.y1, q.z, 1, q.x1, q.y1, q.z, 1, q.x0, q.y0, q.z, 1, q.x1, q.y0, q.z, 1});
            std::vector<float> colours;
            for (int v = 0; v < 4; ++v) colours.insert(colours.end(), q.colour, q.colour + 4);
            mesh->geometry.m_colours = mesh->Make(colours);
            mesh->geometry.m_indices = mesh->MakeIndices({0, 1, 2, 2, 1, 3});
            mesh->geometry.m_vertexCount = 4;
            mesh->geometry.m_indexCount = 6;
            Fwd::MeshRenderData& data = m_data[size_t(index)];
            data.m_geometry = &mesh->geometry;
            data.m_material = &m_material;
            data.m_blendMode = 2;
            m_meshes.push_back(std::move(mesh));
            Fwd::MeshRenderElement* element = m_manager->AddMeshRenderElement(m_context.get(), &data);
            EXPECT_NE(element, nullptr);
            if (element) {
                EXPECT_TRUE(element->IsOrderIndependent());
            }
        }
        m_manager->PrepareFrame(m_context.get());
        m_manager->RenderPreRenderOperations(m_context.get());
        m_manager->ExecuteRenderPasses(m_context.get());
        D3D11::RenderTarget* composed = m_layer->GetCompositionBuffer();
        EXPECT_NE(composed, nullptr);
        if (composed)
            Context()->CopyResource(m_target->GetTexture()->GetTexture(), composed->GetTexture()->GetTexture());
        return ReadPixels();
    }

    static Rgba At(const std::vector<Rgba>& pixels, int x, int y) { return pixels[size_t(y) * kSize + size_t(x)]; }

    Ref<Fwd::BaseShader> m_effect;
    std::vector<std::unique_ptr<TestMesh>> m_meshes;
    std::vector<Fwd::MeshRenderData> m_data;
    Fwd::MaterialShadingState m_material;
    Fwd::MaterialShadingState m_black;
    TestMesh m_wall;
    Fwd::MeshRenderData m_wallData;
    Tessarine::Scenegraph::Node m_node;
};

// Red over blue over black, each half transparent: where both overlap
// the near red quad shows over the blue one whatever the draw order.
TEST_F(OrderIndependentTransparencyGpuTest, TwoOverlappingQuadsGiveTheSamePixelsInBothDrawOrders)
{
    const std::vector<QuadSpec> quads = {
        {-0.75f, -0.75f, 0.25f, 0.25f, 1.0f, {1, 0, 0, 0.5f}}, // near, lower left
        {-0.25f, -0.25f, 0.75f, 0.75f, 2.0f, {0, 0, 1, 0.5f}}, // far, upper right
    };
    const std::vector<Rgba> nearFirst = Draw(quads, {0, 1});
    const std::vector<Rgba> farFirst = Draw(quads, {1, 0});
    ASSERT_EQ(nearFirst.size(), farFirst.size());
    size_t differing = 0;
    for (size_t i = 0; i < nearFirst.size(); ++i) differing += !NearBy(nearFirst[i], farFirst[i], 0);
    EXPECT_EQ(differing, 0u);

    // Pixel centres: x = -1 + (px + 0.5) / 32, y = 1 - (py + 0.5) / 32.
    struct Case {
        int x, y;
        Rgba expected;
    } cases[] = {
        {32, 32, {128, 0, 64, 255}}, // both: red over (half blue over black)
        {12, 50, {128, 0, 0, 255}},  // red alone
        {52, 12, {0, 0, 128, 255}},  // blue alone
        {2, 2, {0, 0, 0, 255}},      // neither
    };
    for (const Case& c : cases) {
        EXPECT_PRED3(NearBy, At(nearFirst, c.x, c.y), c.expected, 2) << c.x << ", " << c.y << ": "
                                                                      << At(nearFirst, c.x, c.y);
    }
}

// Eleven quads over the middle, three kept beyond the pixel's slots: the
// nearest eight are not guaranteed, but nothing spills: the pixels beside
// the stack show only what covers them.
TEST_F(OrderIndependentTransparencyGpuTest, MoreSurfacesThanAPixelKeepsStayInsideItsSlots)
{
    std::vector<QuadSpec> quads;
    std::vector<int> order;
    for (int i = 0; i < OIT_ALPHA_SAMPLES_PER_PIXEL + 3; ++i) {
        quads.push_back({-0.25f, -0.25f, 0.25f, 0.25f, 1.0f + i * 0.1f, {0, 1, 0, 0.25f}});
        order.push_back(i);
    }
    // A strip right of the stack, with one surface.
    quads.push_back({0.25f, -0.25f, 0.5f, 0.25f, 1.0f, {1, 0, 0, 0.5f}});
    order.push_back(int(quads.size()) - 1);
    const std::vector<Rgba> pixels = Draw(quads, order);
    // Eight quarter-transparent greens kept: 1 - 0.75^8 of green.
    EXPECT_PRED3(NearBy, At(pixels, 32, 32), (Rgba{0, 230, 0, 255}), 3) << At(pixels, 32, 32);
    EXPECT_PRED3(NearBy, At(pixels, 44, 32), (Rgba{128, 0, 0, 255}), 2) << At(pixels, 44, 32);
    EXPECT_PRED3(NearBy, At(pixels, 20, 32), (Rgba{0, 0, 0, 255}), 0) << At(pixels, 20, 32);
    EXPECT_EQ(m_layer->m_oitSampleBuffer->GetElementCount(), kSize * kSize * OIT_ALPHA_SAMPLES_PER_PIXEL);
}

TEST_F(OrderIndependentTransparencyGpuTest, TheLayersAlphaSetIsBorrowedOnceAndReturnedAtTheFrameReset)
{
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    const std::vector<QuadSpec> quads = {{-0.5f, -0.5f, 0.5f, 0.5f, 1.0f, {1, 1, 1, 0.5f}}};
    Draw(quads, {0});
    ASSERT_NE(m_layer->m_oitSampleBuffer, nullptr);
    ASSERT_NE(m_layer->m_oitCountTexture, nullptr);
    EXPECT_EQ(m_layer->m_oitSampleBuffer->GetElementSize(), sizeof(Fwd::ShaderShared::OITSampleValue));
    m_manager->ResetFrame();
    m_layer->ReleaseTargets();
    EXPECT_EQ(m_layer->m_oitSampleBuffer, nullptr);
    EXPECT_EQ(m_layer->m_oitCountTexture, nullptr);
    EXPECT_EQ(CountLent(*cache), lentBefore);

    // A layer without samples is left as it is by the resolve, and an
    // effect without the techniques does nothing.
    const float background[4] = {0, 0, 1, 1};
    BeginFrame({0}, background);
    m_manager->PrepareFrame(m_context.get());
    m_manager->ExecuteRenderPasses(m_context.get());
    Fwd::OrderIndependentTransparency::ResolveAlphaOIT(m_context.get(), m_manager, m_effect.Get());
    Fwd::OrderIndependentTransparency::ResolveAlphaOIT(m_context.get(), m_manager, nullptr);
    ASSERT_NE(m_layer->GetCompositionBuffer(), nullptr);
    Context()->CopyResource(m_target->GetTexture()->GetTexture(),
                            m_layer->GetCompositionBuffer()->GetTexture()->GetTexture());
    EXPECT_PRED3(NearBy, At(ReadPixels(), 32, 32), (Rgba{0, 0, 255, 255}), 0);
}

TEST_F(OrderIndependentTransparencyGpuTest, MultisampledSamplesGetTheirBuffersWithoutTheTechniques)
{
    // A 100 x 100 layer after its fragment-count pass: offsets and counts
    // per pixel and per tile (13 x 13), four 12-byte samples a pixel. The
    // program's own lighting effect has none of the techniques: nothing is
    // sorted, so no depth bounds are made.
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    BeginCountedFrame();
    Fwd::BaseShader* lighting = m_manager->GetDeferredRenderer()->GetLightingEffect();
    ASSERT_NE(lighting, nullptr);
    LogCapture log;
    auto reports = [&log] {
        int n = 0;
        for (const LogRecord& r : log.Records()) n += r.level == 2 && r.file == "DeferredRenderer" && r.condition == "0";
        return n;
    };
    Fwd::OrderIndependentTransparency::GenerateOITOffsetCountTexture(m_context.get(), m_manager, lighting);
    ASSERT_NE(m_layer->m_oitPixelOffsetCount, nullptr);
    ASSERT_NE(m_layer->m_oitTileOffsetCount, nullptr);
    ASSERT_NE(m_layer->m_msaaOITSampleBuffer, nullptr);
    ASSERT_NE(m_layer->m_oitCountTexture, nullptr);
    EXPECT_EQ(m_layer->m_oitPixelOffsetCount->GetWidth(), 100u);
    EXPECT_EQ(m_layer->m_oitTileOffsetCount->GetWidth(), 13u);
    EXPECT_EQ(m_layer->m_oitTileOffsetCount->GetHeight(), 13u);
    EXPECT_EQ(m_layer->m_msaaOITSampleBuffer->GetElementCount(), 40000u);
    EXPECT_EQ(m_layer->m_msaaOITSampleBuffer->GetElementSize(), 12u);
    EXPECT_EQ(reports(), 0);

    Fwd::OrderIndependentTransparency::SortOITSamples(m_context.get(), m_layer.get(), lighting);
    EXPECT_EQ(m_layer->m_oitSampleLocationBuffer, nullptr);
    EXPECT_EQ(m_layer->m_oitDepthBounds[0], nullptr);

    // Made again while the layer still holds them: each old texture is
    // reported and given back; the buffers are kept.
    D3D11::StructuredBuffer* samples = m_layer->m_msaaOITSampleBuffer;
    Fwd::OrderIndependentTransparency::GenerateOITOffsetCountTexture(m_context.get(), m_manager, lighting);
    EXPECT_EQ(reports(), 2);
    EXPECT_EQ(m_layer->m_msaaOITSampleBuffer, samples);

    m_manager->ResetFrame();
    m_layer->ReleaseTargets();
    EXPECT_EQ(m_layer->CountHeldResources(), 0);
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

TEST_F(OrderIndependentTransparencyGpuTest, SortedSamplesBoundTheirTilesDepthsAndCompositeOverTheLayer)
{
    // With an effect that has the steps: the depth bounds of a 100 x 100
    // layer are 12 x 12 texels (halved three times, the remainder dropped,
    // though its tile grid is 13 x 13), and carry the sorted range down;
    // the composite draws over the layer's composite target.
    using namespace Tessarine::Platform::Gpu;
    Ref<Fwd::BaseShader> steps = LoadTestEffect("fwd/oit-msaa-steps.fx");
    ASSERT_TRUE(steps);
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    const int lentBefore = CountLent(*cache);
    BeginCountedFrame();
    m_layer->m_compositionBuffer = cache->GetRenderTarget(100, 100, FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
    m_layer->m_compositionBuffer->Clear(0, 0, 1, 1);
    Fwd::OrderIndependentTransparency::GenerateOITOffsetCountTexture(m_context.get(), m_manager, steps.Get());
    Fwd::OrderIndependentTransparency::SortOITSamples(m_context.get(), m_layer.get(), steps.Get());
    ASSERT_NE(m_layer->m_oitSampleLocationBuffer, nullptr);
    EXPECT_EQ(m_layer->m_oitSampleLocationBuffer->GetElementCount(), 40000u);
    const Format formats[3] = {FORMAT_R32G32B32A32_FLOAT, FORMAT_R32G32_FLOAT, FORMAT_R16G16_FLOAT};
    for (int k = 0; k < 3; ++k) {
        D3D11::RenderTarget* bounds = m_layer->m_oitDepthBounds[k];
        ASSERT_NE(bounds, nullptr) << k;
        EXPECT_EQ(bounds->GetWidth(), 12u) << k;
        EXPECT_EQ(bounds->GetHeight(), 12u) << k;
        EXPECT_EQ(bounds->GetFormat(), formats[k]) << k;
    }
    const std::vector<uint8_t> depths =
        ReadTexture(m_device->GetDevice(), Context(), m_layer->m_oitDepthBounds[2]->GetTexture()->GetTexture());
    ASSERT_EQ(depths.size(), 12u * 12u * 4u);
    const size_t texel = (5 * 12 + 7) * 4;
    EXPECT_EQ(depths[texel] | depths[texel + 1] << 8, 0x3400); // 0.25 as a half float
    EXPECT_EQ(depths[texel + 2] | depths[texel + 3] << 8, 0x3A00); // 0.75

    Fwd::OrderIndependentTransparency::CompositeOIT(m_context.get(), m_layer.get(), steps.Get());
    const std::vector<uint8_t> composite =
        ReadTexture(m_device->GetDevice(), Context(), m_layer->m_compositionBuffer->GetTexture()->GetTexture());
    ASSERT_EQ(composite.size(), 100u * 100u * 4u);
    EXPECT_EQ(composite[(50 * 100 + 50) * 4], 255);
    EXPECT_EQ(composite[(50 * 100 + 50) * 4 + 2], 0);

    m_manager->ResetFrame();
    m_layer->ReleaseTargets();
    EXPECT_EQ(CountLent(*cache), lentBefore);
}

} // namespace
