// A mesh queued while a cloner's instances are in the render context draws
// once per instance: each instance's matrix after the object's world matrix,
// then the clone transform, tinted by the instance colour. The manager culls
// the instances against the view on the GPU first; drawing with and without
// that culling gives the same pixels.

#include "FwdTestSupport.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "fwd/familybase/CloneInstanceContext.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <set>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;

struct Clone {
    float x, y;
    float colour[4];
};

// A pixel of a drawn frame and the colour it should have.
struct ClonePixelCase {
    const char* what;
    uint32_t x, y;
    Rgba expected;
};

class CloneInstancingGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // A square of half-width 0.2 at z = 1, indexed.
        m_quad.geometry.m_positions =
            m_quad.Make({-0.2f, 0.2f, 1, 1, 0.2f, 0.2f, 1, 1, -0.2f, -0.2f, 1, 1, 0.2f, -0.2f, 1, 1});
        m_quad.geometry.m_indices = m_quad.MakeIndices({0, 1, 2, 2, 1, 3});
        m_quad.geometry.m_vertexCount = 4;
        m_quad.geometry.m_indexCount = 6;
        m_data.m_geometry = &m_quad.geometry;
        m_data.m_material = &m_unlit;
        const float bounds[6] = {-0.2f, -0.2f, 0.9f, 0.2f, 0.2f, 1.1f};
        std::copy(bounds, bounds + 6, m_data.m_bounds);
    }
    void TearDown() override
    {
        m_instanceBuffers.clear();
        m_quad.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // The instance buffers a cloner would hand over: translations with the
    // clone index in element [3][3], identity inverse transposes, colours
    // and the count.
    Fwd::CloneInstanceContext MakeClones(const std::vector<Clone>& clones)
    {
        std::vector<float> transforms, inverses, colours;
        for (size_t k = 0; k < clones.size(); ++k) {
            const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, clones[k].x, clones[k].y, 0, float(k)};
            const float i[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            transforms.insert(transforms.end(), t, t + 16);
            inverses.insert(inverses.end(), i, i + 16);
            colours.insert(colours.end(), clones[k].colour, clones[k].colour + 4);
        }
        const uint32_t n = uint32_t(clones.size());
        const uint32_t count[4] = {n, 0, 0, 0};
        Fwd::CloneInstanceContext c;
        c.m_transformBuffer = Buffer(n, 64, transforms.data());
        c.m_inverseTransposeBuffer = Buffer(n, 64, inverses.data());
        c.m_colourBuffer = Buffer(n, 16, colours.data());
        c.m_argumentBuffer = Buffer(4, 4, count);
        // Every instance moves up by half the view.
        c.m_transform.SetIdentity();
        c.m_transform.m[3][1] = 0.5f;
        c.UpdateInverseTranspose();
        return c;
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t size, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_instanceBuffers.emplace_back(buffer);
        return buffer;
    }

    // The object's world matrix halves x and y.
    void SetWorld()
    {
        m_context->m_world.SetIdentity();
        m_context->m_world.m[0][0] = m_context->m_world.m[1][1] = 0.5f;
        m_context->UpdateWorldMatrices();
    }

    // The clones of the square, queued as a mesh, or with an explicit
    // vertex count as an element of the default uber shader.
    std::vector<Rgba> DrawClones(const std::vector<Clone>& clones, uint32_t effectDrawCount = 0)
    {
        const float background[4] = {0, 0, 0.25f, 1};
        BeginFrame({0, 1}, background);
        m_context->m_currentNode = &m_node;
        SetWorld();
        m_context->m_cloneInstances = MakeClones(clones);
        m_context->m_materialState = m_unlit;
        if (effectDrawCount) {
            Fwd::EffectRenderElement* element = m_manager->AddUberShaderRenderElement(
                m_context.get(), &m_quad.geometry, m_manager->GetDefaultUberShader());
            EXPECT_NE(element, nullptr);
            if (element) element->m_drawCount = effectDrawCount;
        } else {
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), &m_data), nullptr);
        }
        m_context->m_cloneInstances.Reset();
        RunFrame();
        return ReadPixels();
    }

    // Each case's pixel against its colour, the note added to a failure.
    void ExpectClonePixels(const std::vector<Rgba>& pixels, const std::vector<ClonePixelCase>& cases,
                           const char* note = "") const
    {
        for (const ClonePixelCase& c : cases)
            EXPECT_PRED3(NearBy, Pixel(pixels, c.x, c.y), c.expected, 2)
                << c.what << note << " " << Pixel(pixels, c.x, c.y);
    }

    // Red left, green right, blue far outside the view, white across the right edge.
    const std::vector<Clone> m_clones = {
        {-0.5f, 0.0f, {1, 0, 0, 1}}, {0.5f, 0.0f, {0, 1, 0, 1}}, {10.0f, 0.0f, {0, 0, 1, 1}},
        {1.02f, -0.5f, {1, 1, 1, 1}}};
    TestMesh m_quad;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_unlit;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_instanceBuffers;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(CloneInstancingGpuTest, EachInstanceDrawsWhereItsMatricesPutIt)
{
    const Rgba background{0, 0, 64, 255};
    for (const bool culling : {true, false}) {
        m_manager->m_gpuCloneCulling = culling;
        const int lentBefore = CountLent(*D3D11::RenderDevice::GetInstance()->GetRenderTargetCache());
        const std::vector<Rgba> pixels = DrawClones(m_clones);
        ExpectClonePixels(pixels, {
            // Clone 0: the world halves the square, (-0.5, 0) moves it, the clone
            // transform lifts it by 0.5: centre (-0.5, 0.5).
            {"red clone", 16, 16, {255, 0, 0, 255}},
            {"green clone", 48, 16, {0, 255, 0, 255}},
            // Clone 3 covers x 0.92..1.12 and y -0.1..0.1: the last columns.
            {"white clone at the edge", 63, 32, {255, 255, 255, 255}},
            {"the mesh's own place stays empty", 32, 32, background},
            {"no instance without the clone transform", 16, 32, background},
            // Scaling after the instance matrix would put the red square at (-0.25, 0.5).
            {"the instance matrix follows the world matrix", 24, 16, background},
        }, culling ? " (culled)" : " (not culled)");
        m_manager->ResetFrame();
        EXPECT_EQ(CountLent(*D3D11::RenderDevice::GetInstance()->GetRenderTargetCache()), lentBefore) << "culling buffers go back to the cache";
    }
}

TEST_F(CloneInstancingGpuTest, AnExplicitDrawCountDrawsThatManyVerticesOfEachInstance)
{
    // Three vertices: the first triangle of the square (its upper-left half).
    const std::vector<Rgba> pixels = DrawClones(m_clones, 3);
    const Rgba background{0, 0, 64, 255};
    ExpectClonePixels(pixels, {
        {"red upper left", 14, 14, {255, 0, 0, 255}},
        {"red lower right", 18, 18, background},
        {"green upper left", 46, 14, {0, 255, 0, 255}},
        {"green lower right", 50, 18, background},
    });
}

// An object layer's surface: the square's four points welded by an index
// buffer, drawn by an effect that reads the corner list. Each instance
// shows both triangles, as the same square drawn once does.
TEST_F(CloneInstancingGpuTest, AWeldedSquareOfCornersDrawsBothTrianglesOfEachInstance)
{
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3};
    Fwd::BaseGeometry& square = m_quad.geometry;
    square.m_cornerList = m_quad.MakeIndices({0, 1, 2, 3, 4, 5});
    square.m_cornerPoints = m_quad.MakeIndices(indices);
    square.m_cornerCount = 6;
    Core::Ref<D3D11::IndexBuffer> drawIndices(new D3D11::IndexBuffer());
    ASSERT_TRUE(drawIndices->Create(uint32_t(indices.size() * 4), false, indices.data(), false));
    square.SetIndexBuffer(drawIndices.Get());
    const Rgba background{0, 0, 64, 255};
    const std::vector<ClonePixelCase> cases = {
        {"red upper left", 14, 14, {255, 0, 0, 255}},
        {"red lower right", 18, 18, {255, 0, 0, 255}},
        {"green upper left", 46, 14, {0, 255, 0, 255}},
        {"green lower right", 50, 18, {0, 255, 0, 255}},
        {"between the clones", 32, 16, background},
    };
    for (const bool culling : {true, false}) {
        m_manager->m_gpuCloneCulling = culling;
        const std::vector<Rgba> pixels = DrawClones(m_clones);
        ExpectClonePixels(pixels, cases, culling ? " (culled)" : " (not culled)");
        m_manager->ResetFrame();
    }
    square.SetIndexBuffer(nullptr);
}

TEST_F(CloneInstancingGpuTest, CullingKeepsTheInstancesInView)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    SetWorld();
    const Fwd::CloneInstanceContext source = MakeClones(m_clones);
    Fwd::CloneInstanceContext kept;
    ASSERT_TRUE(m_manager->FrustumCullInstances(kept, m_context.get(), source, m_data.m_bounds, m_context->m_world,
                                                source.m_transform, m_context->m_viewProjection,
                                                m_context->m_viewProjection));
    ASSERT_NE(kept.m_argumentBuffer, nullptr);
    const auto* count = static_cast<const uint32_t*>(kept.m_argumentBuffer->LockDebugBuffer());
    ASSERT_NE(count, nullptr);
    const uint32_t n = count[0];
    kept.m_argumentBuffer->GetDebugBuffer()->Unlock();
    EXPECT_EQ(n, 3u) << "the far instance is dropped, the one across the edge kept";

    // The kept entries carry their clone index and colour to the same slot.
    const auto* transforms = static_cast<const float*>(kept.m_transformBuffer->LockDebugBuffer());
    ASSERT_NE(transforms, nullptr);
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < std::min(n, 4u); ++i) indices.push_back(uint32_t(transforms[i * 16 + 15] + 0.5f));
    kept.m_transformBuffer->GetDebugBuffer()->Unlock();
    const auto* colours = static_cast<const float*>(kept.m_colourBuffer->LockDebugBuffer());
    ASSERT_NE(colours, nullptr);
    for (size_t i = 0; i < indices.size(); ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(colours[i * 4 + j], m_clones[indices[i]].colour[j]) << "slot " << i;
    kept.m_colourBuffer->GetDebugBuffer()->Unlock();
    EXPECT_EQ(std::set<uint32_t>(indices.begin(), indices.end()), (std::set<uint32_t>{0, 1, 3}));
    kept.Release();

    m_manager->m_gpuCloneCulling = false;
    EXPECT_FALSE(m_manager->FrustumCullInstances(kept, m_context.get(), source, m_data.m_bounds, m_context->m_world,
                                                 source.m_transform, m_context->m_viewProjection,
                                                 m_context->m_viewProjection));
    EXPECT_EQ(kept.m_transformBuffer, nullptr);
}

} // namespace
