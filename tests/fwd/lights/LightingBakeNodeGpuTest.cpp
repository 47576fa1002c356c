// The lighting bake over a quad standing in a uniform sky (the scene's
// ambient light): a camera map and a UV map converge to the sky's radiance
// on the quad (a surface that sees only sky gathers exactly it), nothing
// elsewhere; the UV map finds the quad's surface in every texel; without a
// camera nothing is baked; the previous frame's weight reaches the emit
// step from the second bake on.
#include "FwdTestSupport.h"

#include "fwd/lights/LightingBakeNode.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/lights/LightRecord.h"

#include <vector>

using namespace TessTest;

namespace {

constexpr float kSkyRadiance = 0.4f;
constexpr uint32_t kMapSize = 16;

class LightingBakeNodeGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_node.reset();
        m_mesh.reset();
        FwdGpuFixture::TearDown();
    }

    // A quad of half size 0.5 at z = 0.5 facing the camera (-z), its
    // texture coordinates spanning the whole map, drawn by m_object; the
    // scene's ambient light is the uniform sky.
    void BeginScene(int32_t mode)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 0}, background);
        m_mesh = std::make_unique<TestMesh>();
        m_mesh->geometry.m_positions =
            m_mesh->Make({-0.5f, -0.5f, 0.5f, 1, 0.5f, -0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f, 1, -0.5f, 0.5f, 0.5f, 1});
        m_mesh->geometry.m_normals = m_mesh->Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
        m_mesh->geometry.m_uvs = m_mesh->Make({0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
        m_mesh->geometry.m_indices = m_mesh->MakeIndices({0, 2, 1, 0, 3, 2});
        m_mesh->geometry.m_vertexCount = 4;
        m_mesh->geometry.m_indexCount = 6;
        m_data.m_geometry = &m_mesh->geometry;
        m_data.m_material = &m_material;
        Fwd::MeshRenderElement* element = m_manager->AddMeshRenderElement(m_context.get(), &m_data);
        ASSERT_NE(element, nullptr);
        element->m_node = &m_object;
        element->m_frustumCull = false;
        Tessarine::Scenegraph::LightRecord ambient;
        for (int c = 0; c < 3; ++c) ambient.ambientColour[c] = kSkyRadiance;
        m_context->m_lights.PushBack(ambient);
        m_manager->PrepareFrame(m_context.get());

        m_node = std::make_unique<Fwd::LightingBakeNode>();
        m_node->m_mode = mode;
        m_node->m_width = m_node->m_height = int32_t(kMapSize);
        m_node->m_refinementPasses = 2;
        m_node->m_objects.AddLink(&m_object);
    }

    std::vector<uint8_t> Export()
    {
        std::vector<uint8_t> map(kMapSize * kMapSize, 0);
        EXPECT_TRUE(m_node->ExportLightmap(map.data()));
        return map;
    }

    std::unique_ptr<TestMesh> m_mesh;
    Fwd::MeshRenderData m_data;
    Fwd::MaterialShadingState m_material;
    Fwd::ObjectNode m_object;
    std::unique_ptr<Fwd::LightingBakeNode> m_node;
};

} // namespace

TEST_F(LightingBakeNodeGpuTest, ACameraMapConvergesToTheSkyRadianceOnTheQuadAndStaysEmptyAround)
{
    BeginScene(Fwd::LightingBakeNode::kCameraMap);
    m_node->BakePass(m_context.get(), m_manager);
    ASSERT_NE(m_node->GetCurrentLightmap(), nullptr);
    EXPECT_EQ(m_node->GetLastRayCount(), kMapSize * kMapSize);
    const std::vector<uint8_t> map = Export();
    // The quad covers the middle half of the orthographic view; the
    // cleanup spreads the edge one texel out, no further.
    const uint8_t sky = uint8_t(kSkyRadiance * 255.0f + 0.5f);
    for (uint32_t y = 0; y < kMapSize; ++y)
        for (uint32_t x = 0; x < kMapSize; ++x) {
            const uint8_t v = map[y * kMapSize + x];
            const bool inside = x >= 5 && x < 11 && y >= 5 && y < 11;
            const bool outside = x < 3 || x >= 13 || y < 3 || y >= 13;
            if (inside) {
                EXPECT_NEAR(v, sky, 2) << x << "," << y;
            } else if (outside) {
                EXPECT_EQ(v, 0) << x << "," << y;
            }
        }
    // The camera of the bake comes out with the export.
    Tessarine::Core::Matrix44 camera;
    std::vector<uint8_t> bytes(kMapSize * kMapSize);
    ASSERT_TRUE(m_node->ExportLightmap(bytes.data(), &camera));
    EXPECT_FLOAT_EQ(camera.m[2][2], m_camera->m_projection.m[2][2]);
}

TEST_F(LightingBakeNodeGpuTest, AUVMapFindsTheQuadInEveryTexelAndBakesTheSky)
{
    BeginScene(Fwd::LightingBakeNode::kUVMap);
    m_node->m_countCoveredTexels = true;
    m_node->BakePass(m_context.get(), m_manager);
    EXPECT_EQ(m_node->GetLastCoveredTexels(), kMapSize * kMapSize) << "positions and normals left empty";
    const std::vector<uint8_t> map = Export();
    const uint8_t sky = uint8_t(kSkyRadiance * 255.0f + 0.5f);
    for (uint32_t i = 0; i < map.size(); ++i) EXPECT_NEAR(map[i], sky, 2) << i;
}

TEST_F(LightingBakeNodeGpuTest, WithoutACameraOrInVertexModeNothingIsBakedOrExported)
{
    BeginScene(Fwd::LightingBakeNode::kCameraMap);
    m_context->m_camera = nullptr;
    m_node->BakePass(m_context.get(), m_manager);
    EXPECT_EQ(m_node->GetLastRayCount(), 0u);
    EXPECT_EQ(m_node->GetCurrentLightmap(), nullptr);
    std::vector<uint8_t> map(kMapSize * kMapSize);
    EXPECT_FALSE(m_node->ExportLightmap(map.data()));

    m_node->m_mode = Fwd::LightingBakeNode::kVertexColours;
    m_node->BakePass(m_context.get(), m_manager);
    EXPECT_FALSE(m_node->ExportLightmap(map.data()));
}

TEST_F(LightingBakeNodeGpuTest, ThePreviousFrameWeighsInFromTheSecondBakeAtARunningClock)
{
    BeginScene(Fwd::LightingBakeNode::kCameraMap);
    m_node->m_previousFrameBlend.SetValue(0.5f);
    const struct {
        float time;
        float weight;
    } bakes[] = {{0.5f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}};
    for (const auto& bake : bakes) {
        m_context->m_time = bake.time;
        m_node->BakePass(m_context.get(), m_manager);
        EXPECT_FLOAT_EQ(m_node->GetLastPreviousFrameWeight(), bake.weight) << bake.time;
    }
    // A blend of equal maps keeps the radiance.
    EXPECT_NEAR(Export()[8 * kMapSize + 8], uint8_t(kSkyRadiance * 255.0f + 0.5f), 2);
}
