// The lighting bake over a quad standing in a uniform sky (the scene's
// ambient light): a camera map and a UV map converge to the sky's radiance
// on the quad (a surface that sees only sky gathers exactly it), nothing
// elsewhere; the UV map finds the quad's surface in every texel; without a
// camera nothing is baked; the previous frame's weight reaches the emit
// step from the second bake on. In vertex mode a "Shape 3D" sphere under a
// far omni light bakes N.L of each point's normal into its corners (and
// the sky's radiance under a uniform sky), and its render element draws
// them; in UV mode the shape is drawn at its texture coordinates. A baked
// surface net bakes the sky into its points, its vertex passes folding
// their groups into y past the dispatch limit.
#include "FwdTestSupport.h"
#include "meshing/BakedSurfaceNetTestSupport.h"

#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/PrimitiveMeshGenerators.h"
#include "fwd/lights/LightingBakeNode.h"
#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwd/raytrace/OmniLightPacking.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>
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
    // Baked again with the emit pass's groups folded into y (3 groups a
    // row for the map's 4): every texel is still written, from its own ray
    // (each bake's map starts empty).
    BeginScene(Fwd::LightingBakeNode::kUVMap);
    m_node->m_countCoveredTexels = true;
    for (const uint32_t maxGroupsX : {Fwd::LightingBakeNode::kMaxDispatchGroups, 3u}) {
        SCOPED_TRACE(maxGroupsX);
        m_node->m_maxEmitGroupsX = maxGroupsX;
        m_node->BakePass(m_context.get(), m_manager);
        EXPECT_EQ(m_node->GetLastCoveredTexels(), kMapSize * kMapSize) << "positions and normals left empty";
        const std::vector<uint8_t> map = Export();
        const uint8_t sky = uint8_t(kSkyRadiance * 255.0f + 0.5f);
        for (uint32_t i = 0; i < map.size(); ++i) EXPECT_NEAR(map[i], sky, 2) << i;
        // The linked object's surface takes the map as its grey baked light.
        Fwd::RenderElement* element = m_manager->GetElement(0);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->m_bakedLightingTexture, m_node->GetCurrentLightmap());
        EXPECT_EQ(element->m_bakedLightingWord, Fwd::RenderElement::kBakedGrey);
    }
}

TEST(LightingBakeNodeTest, TheObjectsInputTakesObjectsAndBakedSurfaceNets)
{
    Fwd::LightingBakeNode node;
    EXPECT_TRUE(node.m_objects.AcceptsType(Fwd::ObjectNode::kTypeId));
    EXPECT_TRUE(node.m_objects.AcceptsType(Fwd::BakedSurfaceNetNode::kTypeId));
}

TEST(LightingBakeNodeTest, TheEmitPassFoldsGroupsPastTheDispatchLimitIntoY)
{
    using Node = Tessarine::Fwd::LightingBakeNode;
    const struct {
        uint32_t texels, maxX, x, y;
    } cases[] = {
        {0, Node::kMaxDispatchGroups, 0, 0},
        {65, Node::kMaxDispatchGroups, 2, 1},
        {2048 * 2048 - 64, Node::kMaxDispatchGroups, 65535, 1},
        {2048 * 2048, Node::kMaxDispatchGroups, 65535, 2},           // one group past the limit
        {4096 * 4096, Node::kMaxDispatchGroups, 65535, 5},           // the largest map
        {256, 3, 3, 2},                                              // a folded small map
        {256, 0, 1, 4},                                              // no limit given: one group a row
        {256, 100000, 4, 1},                                         // a limit above the GPU's is the GPU's
    };
    for (const auto& c : cases) {
        const Node::DispatchShape shape = Node::GetDispatchShape(c.texels, c.maxX);
        EXPECT_EQ(shape.x, c.x) << c.texels << " texels, " << c.maxX;
        EXPECT_EQ(shape.y, c.y) << c.texels << " texels, " << c.maxX;
        EXPECT_GE(uint64_t(shape.x) * shape.y * 64u, c.texels);
    }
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

// Vertex mode over a sphere of radius 0.8 (20 x 20) lit by a white omni
// light 100 units away, without sky or falloff: a convex surface sees the
// light at each point by the cosine and nothing else, so every corner's
// grey byte is 255 x N.L at its point (the light's direction taken from
// the point), truncated. The sphere's element is handed the colours; a
// bake without linked objects makes no rays and keeps none.
TEST_F(LightingBakeNodeGpuTest, VertexModeBakesNDotLOfEveryPointIntoItsCornersAndHandsThemToTheElement)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 0}, background);
    Fwd::Primitive3DNode sphere;
    sphere.m_radius = 0.8f;
    RenderAtIdentity(sphere);
    const float light[3] = {40.0f, 70.0f, -60.0f};
    Tessarine::Scenegraph::LightRecord omni;
    omni.kind = Fwd::kRaytraceLightOmni;
    omni.position = Tessarine::Core::Vector3(light[0], light[1], light[2]);
    for (int c = 0; c < 3; ++c) omni.colour[c] = 1.0f;
    omni.colour[3] = 1.0f;
    m_context->m_lights.PushBack(omni);
    m_manager->PrepareFrame(m_context.get());

    m_node = std::make_unique<Fwd::LightingBakeNode>();
    m_node->m_mode = Fwd::LightingBakeNode::kVertexColours;
    m_node->m_refinementPasses = 1;
    m_node->BakePass(m_context.get(), m_manager);
    EXPECT_EQ(m_node->GetLastRayCount(), 0u) << "no linked objects";
    EXPECT_EQ(m_node->GetVertexColours(&sphere), nullptr);

    m_node->m_objects.AddLink(&sphere);
    m_node->BakePass(m_context.get(), m_manager);
    Fwd::PrimitiveMesh::Mesh mesh;
    Fwd::PrimitiveMesh::BuildSphere(mesh, 0.8f, sphere.m_subdivisionsX, sphere.m_subdivisionsY);
    EXPECT_EQ(m_node->GetLastRayCount(), mesh.GetPointCount());
    D3D11::StructuredBuffer* colours = m_node->GetVertexColours(&sphere);
    ASSERT_NE(colours, nullptr);
    const std::vector<uint32_t> words = ReadBack<uint32_t>(colours);
    ASSERT_EQ(words.size(), size_t(mesh.GetCornerCount()));
    int off = 0, lit = 0;
    for (size_t c = 0; c < words.size(); ++c) {
        const uint32_t point = mesh.m_cornerRemap[c];
        const float* p = &mesh.m_points[point * 4];
        const float* n = &mesh.m_pointNormals[point * 4];
        float l[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
        const float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        const float nl = std::max(0.0f, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / length);
        const int expected = int(std::min(nl, 1.0f) * 255.0f);
        lit += expected > 0;
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(int((words[c] >> (8 * channel)) & 255) - expected) > 2 && off++ < 5)
                ADD_FAILURE() << "corner " << c << " (point " << point << ") channel " << channel << ": "
                              << ((words[c] >> (8 * channel)) & 255) << " against " << expected;
        EXPECT_EQ(words[c] >> 24, 255u);
    }
    EXPECT_EQ(off, 0);
    EXPECT_GT(lit, int(words.size()) / 3);
    int handed = 0;
    for (int32_t i = 0; i < m_manager->GetElementCount(); ++i)
        if (Fwd::RenderElement* element = m_manager->GetElement(i); element && element->m_node == &sphere)
            handed += element->m_bakedVertexColours == colours;
    EXPECT_EQ(handed, 1);
    // Under the uniform sky alone a convex surface gathers exactly the sky.
    m_context->m_lights.SetCount(0);
    Tessarine::Scenegraph::LightRecord ambient;
    for (int c = 0; c < 3; ++c) ambient.ambientColour[c] = kSkyRadiance;
    m_context->m_lights.PushBack(ambient);
    m_node->BakePass(m_context.get(), m_manager);
    ASSERT_EQ(m_node->GetVertexColours(&sphere), colours) << "the object's colours are kept";
    const int sky = int(kSkyRadiance * 255.0f);
    for (const uint32_t word : ReadBack<uint32_t>(colours)) ASSERT_NEAR(int(word & 255), sky, 2);
    // Nothing to export in this mode.
    std::vector<uint8_t> map(kMapSize * kMapSize);
    EXPECT_FALSE(m_node->ExportLightmap(map.data()));
    // A UV map finds the shape at its texture coordinates (the body of the
    // sphere's layout covers all but the caps' half-filled rows).
    m_node->m_mode = Fwd::LightingBakeNode::kUVMap;
    m_node->m_width = m_node->m_height = int32_t(kMapSize);
    m_node->m_countCoveredTexels = true;
    m_node->BakePass(m_context.get(), m_manager);
    EXPECT_GT(m_node->GetLastCoveredTexels(), kMapSize * kMapSize * 3 / 4) << "the shape was not drawn";
    EXPECT_EQ(m_node->GetVertexColours(&sphere), nullptr) << "kept after leaving vertex mode";
    m_node.reset();
}

// A baked surface-net sphere (radius 2.5 cells of an 8^3 grid) under the
// uniform sky: its prepared frame is the bake's instance, every point made
// one ray and every point's colour is the sky's radiance; the net's element
// is handed the colours. With fewer groups allowed along x the vertex
// passes run rows of groups along y and still reach every point.
TEST_F(LightingBakeNodeGpuTest, ASurfaceNetBakesTheSkyIntoEveryPointFoldingItsGroupsIntoY)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 0}, background);
    const Tessarine::TessarineResource::BakedSurfaceNet data =
            BakedNetOfMasks({BakedSphereMasks(8, 4.0f, 4.0f, 4.0f, 2.5f)}, 8, 15);
    Fwd::BakedSurfaceNetNode net;
    net.SetBakedSurfaceNet(&data);
    net.m_worldMatrix.SetIdentity();
    net.m_previousWorldMatrix = net.m_worldMatrix;
    m_context->m_currentNode = &net;
    net.Render(m_context.get(), m_manager);
    m_context->m_currentNode = nullptr;
    const uint32_t points = net.GetPreparedVertexCount();
    ASSERT_GT(points, 64u) << "the sphere should need more than one group";
    Tessarine::Scenegraph::LightRecord ambient;
    for (int c = 0; c < 3; ++c) ambient.ambientColour[c] = kSkyRadiance;
    m_context->m_lights.PushBack(ambient);
    m_manager->PrepareFrame(m_context.get());

    const uint32_t groups = (points + 63) / 64;
    const struct {
        uint32_t maxX, raysX, raysY;
    } cases[] = {
            {Fwd::LightingBakeNode::kMaxDispatchGroups, groups, 1},
            {1, 1, groups},
            {2, 2, (groups + 1) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at most " << c.maxX << " groups along x");
        m_node = std::make_unique<Fwd::LightingBakeNode>();
        m_node->m_mode = Fwd::LightingBakeNode::kVertexColours;
        m_node->m_refinementPasses = 1;
        m_node->m_maxEmitGroupsX = c.maxX;
        m_node->m_objects.AddLink(&net);
        m_node->BakePass(m_context.get(), m_manager);
        EXPECT_EQ(m_node->GetLastRayCount(), points);
        EXPECT_EQ(m_node->GetLastVertexRayShape().x, c.raysX);
        EXPECT_EQ(m_node->GetLastVertexRayShape().y, c.raysY);
        const Fwd::LightingBakeNode::DispatchShape corners =
                Fwd::LightingBakeNode::GetDispatchShape(net.GetCapacity(), c.maxX);
        EXPECT_EQ(m_node->GetLastCornerShape().x, corners.x);
        EXPECT_EQ(m_node->GetLastCornerShape().y, corners.y);
        D3D11::StructuredBuffer* colours = m_node->GetVertexColours(&net);
        ASSERT_NE(colours, nullptr);
        const std::vector<uint32_t> words = ReadBack<uint32_t>(colours);
        ASSERT_GE(words.size(), size_t(points));
        const int sky = int(kSkyRadiance * 255.0f);
        int off = 0;
        for (uint32_t i = 0; i < points; ++i)
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int((words[i] >> (8 * channel)) & 255) - sky) > 2 && off++ < 5)
                    ADD_FAILURE() << "point " << i << " channel " << channel << ": "
                                  << ((words[i] >> (8 * channel)) & 255) << " against " << sky;
        EXPECT_EQ(off, 0);
        int handed = 0;
        for (int32_t i = 0; i < m_manager->GetElementCount(); ++i)
            if (Fwd::RenderElement* element = m_manager->GetElement(i); element && element->m_node == &net)
                handed += element->m_bakedVertexColours == colours;
        EXPECT_EQ(handed, 1);
        m_node.reset();
    }
}
