// Alpha order-independent transparency through a whole frame: transparent
// quads drawn in pass -23 append samples, the resolve sorts and blends
// them over the layer. The result must not depend on the draw order, must
// match "over" blending far to near, and a pixel with more surfaces than
// it keeps must not spill into its neighbours.

#include "FwdTestSupport.h"
#include "ShadowSceneSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/OrderIndependentTransparency.h"
#include "fwd/shaders/OrderIndependentTransparency.h"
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

} // namespace
