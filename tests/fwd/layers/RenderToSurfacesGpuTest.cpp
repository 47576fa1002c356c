// The render-to-surfaces node's G-buffer mode, its views and its image
// children:
// - merged into the scene's G-buffers after the G-buffer pass, a sphere the
//   node renders through a camera like the frame's is lit exactly as the
//   same sphere rendered in the scene itself, in front of the scene's wall;
//   the scene layer gets world positions (w 1 on surfaces, 0 elsewhere);
//   an effect without the merge technique leaves the scene's buffers alone;
// - in the six-view mode the faces reach the surfaces through a cube: a
//   sphere straight ahead of the node fills the wall behind it; an effect
//   without the face copy sees a cube of transparent black, never the faces
//   the cube held when it last went back to the cache;
// - grids of views wider or taller than the device's largest texture are
//   rendered with smaller views, said once in the node's life; cameras
//   beyond the twelfth give no view;
// - generator and post-effect children work on the rendered image in child
//   order before it is projected: a generator's green, then inverted.
#include "FwdTestSupport.h"
#include "SceneTestNodes.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwd/generators/BaseGeneratorNode.h"
#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwd/postfx/InvertPostProcess.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Scenegraph::LightRecord;

namespace {

// A generator whose pattern is plain green.
class RtsGreenGenerator : public Fwd::BaseGeneratorNode {
public:
    void Emit2D(Fwd::RenderContext*, D3D11::RenderTarget** slot) override
    {
        if (slot && *slot) (*slot)->Clear(0.0f, 1.0f, 0.0f, 1.0f);
    }
};

struct RtsMesh {
    TestMesh mesh;
    Fwd::MeshRenderData data;
};

class RenderToSurfacesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_material.m_lit = 1;
        m_material.m_colour[0] = 0.8f;
        m_material.m_colour[1] = 0.5f;
        m_material.m_colour[2] = 0.3f;
        m_material.m_roughness = 0.5f;
        m_material.m_metallicness = 0.2f;
        m_material.m_specularity = 0.5f;
        m_wallMaterial = m_material;
        m_wallMaterial.m_colour[0] = 0.3f;
        m_wallMaterial.m_colour[2] = 0.9f;
        m_wall = Mesh({-1, 1, 2, 1, 1, 1, 2, 1, -1, -1, 2, 1, 1, -1, 2, 1},
                      {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0}, {0, 1, 2, 2, 1, 3}, &m_wallMaterial);
        m_sphere = Sphere(0.6f, 1.0f);
        m_sphereNode.m_data = m_sphere;
        m_sphereNode.SetEndTime(100000);
        m_view.SetEndTime(100000);
        m_view.m_view = m_camera->m_view;
        m_view.m_projection = m_camera->m_projection;
    }
    void TearDown() override
    {
        // The frame's layers go before the node that owns one of them.
        if (m_manager) m_manager->ResetFrame();
        if (m_surfaces) m_surfaces->ClearChildren();
        m_surfaces.reset();
        m_meshes.clear();
        FwdGpuFixture::TearDown();
    }

    Fwd::MeshRenderData* Mesh(const std::vector<float>& positions, const std::vector<float>& normals,
                              const std::vector<uint32_t>& indices, Fwd::MaterialShadingState* material)
    {
        auto entry = std::make_unique<RtsMesh>();
        entry->mesh.SetTriangles(positions, normals, indices);
        entry->data.m_geometry = &entry->mesh.geometry;
        entry->data.m_material = material;
        m_meshes.push_back(std::move(entry));
        return &m_meshes.back()->data;
    }
    // A sphere of radius r around (0, 0, z), facing the camera (-z).
    Fwd::MeshRenderData* Sphere(float radius, float z)
    {
        const int stacks = 16, slices = 24;
        std::vector<float> positions, normals;
        std::vector<uint32_t> indices;
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j <= slices; ++j) {
                const float theta = float(M_PI) * float(i) / stacks, phi = 2 * float(M_PI) * float(j) / slices;
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                positions.insert(positions.end(), {n[0] * radius, n[1] * radius, z + n[2] * radius, 1});
                normals.insert(normals.end(), {n[0], n[1], n[2], 0});
            }
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const uint32_t a = uint32_t(i * (slices + 1) + j), b = a + uint32_t(slices + 1);
                indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        return Mesh(positions, normals, indices, &m_material);
    }

    // One deferred frame under a directional light: the scene's meshes,
    // and the node (when given) walked as the scene meets it.
    std::vector<Rgba> DrawFrame(const std::vector<Fwd::MeshRenderData*>& meshes, Fwd::RenderToSurfacesNode* node)
    {
        const float background[4] = {0, 0, 0.25f, 1};
        BeginFrame({-5, 1}, background);
        m_manager->m_deferredShading = true;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(0, 0, -100000);
        LightRecord light;
        light.kind = 0;
        light.direction = Tessarine::Core::Vector3(0.4f, -0.5f, 1.0f);
        const float colour[4] = {0.9f, 0.8f, 0.7f, 1.0f};
        std::copy(colour, colour + 4, light.colour);
        m_context->m_lights.PushBack(light);
        m_context->m_currentNode = &m_sceneNode;
        for (Fwd::MeshRenderData* mesh : meshes)
            EXPECT_NE(m_manager->AddMeshRenderElement(m_context.get(), mesh), nullptr);
        if (node) {
            node->ResetInstanceCounts(nullptr);
            node->Initialise(nullptr);
            node->RenderChildren(nullptr, m_context.get(), m_manager);
        }
        RunFrame();
        return ReadPixels();
    }

    // The node in the G-buffer mode over the frame, its children a camera
    // like the frame's and the sphere.
    Fwd::RenderToSurfacesNode& MakeMergingNode()
    {
        m_surfaces = std::make_unique<Fwd::RenderToSurfacesNode>();
        Fwd::RenderToSurfacesNode& node = *m_surfaces;
        node.m_width = node.m_height = kSize;
        node.m_gBufferMode = 1;
        node.SetEndTime(100000);
        node.AddChild(&m_view);
        node.AddChild(&m_sphereNode);
        return node;
    }

    Fwd::MaterialShadingState m_material, m_wallMaterial;
    std::vector<std::unique_ptr<RtsMesh>> m_meshes;
    Fwd::MeshRenderData* m_wall = nullptr;
    Fwd::MeshRenderData* m_sphere = nullptr;
    Tessarine::Scenegraph::Node m_sceneNode;
    MeshNode m_sphereNode;
    FixedCamera m_view;
    std::unique_ptr<Fwd::RenderToSurfacesNode> m_surfaces;
};

TEST_F(RenderToSurfacesGpuTest, MergedGBuffersAreLitLikeOneScene)
{
    const std::vector<Rgba> together = DrawFrame({m_wall, m_sphere}, nullptr);
    const std::vector<Rgba> wallOnly = DrawFrame({m_wall}, nullptr);

    Fwd::RenderToSurfacesNode& node = MakeMergingNode();
    const std::vector<Rgba> merged = DrawFrame({m_wall}, &node);
    // The merge runs after the G-buffer pass, before the lighting; the
    // image is not projected after pass 1.
    auto priorities = [&](int32_t pass) {
        std::vector<int32_t> out;
        const Fwd::RenderPass* p = m_manager->GetRenderPass(pass);
        for (int32_t i = 0; p && i < p->m_postJobs.GetCount(); ++i) out.push_back(p->m_postJobs[i]->GetPriority());
        return out;
    };
    const std::vector<int32_t> afterGBuffers = priorities(-5), afterMain = priorities(1);
    EXPECT_EQ(std::count(afterGBuffers.begin(), afterGBuffers.end(), 5), 1);
    EXPECT_EQ(*std::min_element(afterGBuffers.begin(), afterGBuffers.end()), 5);
    EXPECT_EQ(std::count(afterMain.begin(), afterMain.end(), 1001), 0);
    int differing = 0, sphere = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const Rgba a = Pixel(together, x, y), b = Pixel(merged, x, y);
            if (!NearBy(a, b, 3)) {
                ++differing;
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << b << " not " << a;
            }
            sphere += !NearBy(a, Pixel(wallOnly, x, y), 3);
            if (differing > 8) return;
        }
    EXPECT_GT(sphere, int(kSize * kSize / 8)) << "the sphere is missing from the one scene";

    // The scene layer keeps world positions now: the sphere's front at its
    // centre, the wall beside it; nothing was drawn into the frame's corner.
    ASSERT_NE(m_layer->m_worldPositionTarget, nullptr);
    const std::vector<uint8_t> bytes =
        ReadTexture(m_device->GetDevice(), Context(), m_layer->m_worldPositionTarget->GetTexture()->GetTexture());
    auto world = [&](uint32_t x, uint32_t y) {
        float p[4];
        std::memcpy(p, bytes.data() + (size_t(y) * kSize + x) * 16, 16);
        return std::vector<float>(p, p + 4);
    };
    const std::vector<float> centre = world(kSize / 2, kSize / 2);
    const float px = (float(kSize / 2) + 0.5f) / kSize * 2 - 1, py = 1 - (float(kSize / 2) + 0.5f) / kSize * 2;
    EXPECT_NEAR(centre[0], px, 1e-3f);
    EXPECT_NEAR(centre[1], py, 1e-3f);
    EXPECT_NEAR(centre[2], 1.0f - std::sqrt(0.36f - px * px - py * py), 0.02f);
    EXPECT_EQ(centre[3], 1.0f);
    const std::vector<float> wall = world(2, kSize / 2);
    EXPECT_NEAR(wall[2], 2.0f, 1e-3f);
    EXPECT_EQ(wall[3], 1.0f);
}

TEST_F(RenderToSurfacesGpuTest, WithoutTheMergeTechniqueTheSceneKeepsItsOwnBuffers)
{
    const std::vector<Rgba> wallOnly = DrawFrame({m_wall}, nullptr);
    Tessarine::Core::Ref<Fwd::BaseShader> other = Fwd::BaseShader::CreateFromEmbedded("ScreenProjectionShader.fx");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetTechnique("ApplyToGBuffers"), nullptr);
    Fwd::RenderToSurfacesNode& node = MakeMergingNode();
    node.m_overrideEffect = other.Get();
    const std::vector<Rgba> merged = DrawFrame({m_wall}, &node);
    int differing = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) differing += !NearBy(Pixel(merged, x, y), Pixel(wallOnly, x, y), 1);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(m_layer->m_worldPositionTarget, nullptr);
}

TEST_F(RenderToSurfacesGpuTest, SixViewsReachTheSurfacesThroughACubeClearedBeforeTheCopy)
{
    const std::vector<Rgba> wallOnly = DrawFrame({m_wall}, nullptr);
    Fwd::RenderToSurfacesNode& node = MakeMergingNode();
    node.m_gBufferMode = 0;
    node.m_use360 = 1;
    node.m_height = 32;
    // Seen from the origin the sphere covers the whole wall behind it.
    const std::vector<Rgba> around = DrawFrame({m_wall}, &node);
    // The lit sphere's reds and browns, not the wall's blue.
    for (uint32_t y : {2u, kSize / 2, kSize - 3})
        for (uint32_t x : {2u, kSize / 2, kSize - 3}) {
            const Rgba seen = Pixel(around, x, y), wall = Pixel(wallOnly, x, y);
            EXPECT_GT(seen.r, seen.g + 10) << x << "," << y << ": " << seen;
            EXPECT_GT(seen.g, seen.b + 10) << x << "," << y << ": " << seen;
            EXPECT_GT(wall.b, wall.r) << x << "," << y << ": " << wall;
        }

    Tessarine::Core::Ref<Fwd::BaseShader> ahead(new Fwd::BaseShader());
    const std::string source = ReadTestData("fwd/surfaces-cube-ahead.fx");
    ASSERT_TRUE(ahead->CreateFromSource("surfaces-cube-ahead.fx", source.c_str(), source.size(), nullptr, nullptr, 0))
        << ahead->GetErrors();
    node.m_overrideEffect = ahead.Get();
    const std::vector<Rgba> empty = DrawFrame({m_wall}, &node);
    for (uint32_t y = 0; y < kSize; y += 7)
        for (uint32_t x = 0; x < kSize; x += 7)
            EXPECT_PRED3(NearBy, Pixel(empty, x, y), (Rgba{0, 0, 0, 0}), 0) << x << "," << y;
    m_manager->ResetFrame();
    node.m_overrideEffect = nullptr;
}

TEST_F(RenderToSurfacesGpuTest, GeneratorAndPostEffectChildrenWorkOnTheImageInChildOrder)
{
    RtsGreenGenerator generator;
    Fwd::InvertPostProcess invert;
    for (Tessarine::Scenegraph::BaseNode* child : {static_cast<Tessarine::Scenegraph::BaseNode*>(&generator),
                                                   static_cast<Tessarine::Scenegraph::BaseNode*>(&invert)})
        child->SetEndTime(100000);
    struct Case {
        const char* what;
        bool inverted;
        Rgba colour;
    } const cases[] = {
        {"the generator's green", false, {0, 255, 0, 255}},
        {"green, then inverted", true, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The node's own view from the origin along +z holds the whole wall.
        m_surfaces = std::make_unique<Fwd::RenderToSurfacesNode>();
        m_surfaces->m_width = m_surfaces->m_height = 16;
        m_surfaces->SetEndTime(100000);
        m_surfaces->AddChild(&m_sphereNode);
        m_surfaces->AddChild(&generator);
        if (c.inverted) m_surfaces->AddChild(&invert);
        const std::vector<Rgba> projected = DrawFrame({m_wall}, m_surfaces.get());
        for (uint32_t y : {4u, kSize / 2, kSize - 5})
            for (uint32_t x : {4u, kSize / 2, kSize - 5})
                EXPECT_PRED3(NearBy, Pixel(projected, x, y), c.colour, 2) << x << "," << y;
        m_manager->ResetFrame();
        m_surfaces->ClearChildren();
        m_surfaces.reset();
    }
}

TEST_F(RenderToSurfacesGpuTest, GridsBeyondTheLargestTextureGetSmallerViews)
{
    constexpr uint32_t kLargest = D3D11::RenderDevice::kMaxSize;
    struct Case {
        const char* what;
        int32_t use360, cameras;
        uint32_t width, height;
        uint32_t viewWidth, viewHeight;
        bool said;
    } cases[] = {
        {"one view of the largest size", 0, 1, 8192, 8192, 8192, 8192, false},
        {"two views side by side fit", 0, 2, 8192, 8192, 8192, 8192, false},
        {"three views are too wide", 0, 3, 8192, 100, kLargest / 3, 100, true},
        {"five views: four columns, two rows", 0, 5, 6000, 8192, kLargest / 4, 8192, true},
        {"twelve views: three rows", 0, 12, 100, 8192, 100, kLargest / 3, true},
        {"fourteen cameras: the first twelve", 0, 14, 100, 100, 100, 100, false},
        {"six faces of 4096 fit", 1, 0, 10, 4096, 4096, 4096, false},
        {"six faces of 8192 do not", 1, 0, 10, 8192, kLargest / 4, kLargest / 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        std::vector<std::unique_ptr<FixedCamera>> cameras;
        Fwd::RenderToSurfacesNode node;
        node.SetEndTime(100000);
        for (int32_t i = 0; i < c.cameras; ++i) {
            cameras.push_back(std::make_unique<FixedCamera>());
            cameras.back()->SetEndTime(100000);
            node.AddChild(cameras.back().get());
        }
        node.m_use360 = c.use360;
        node.m_width = c.width;
        node.m_height = c.height;
        LogCapture log;
        for (int frame = 0; frame < 2; ++frame) {
            node.ResetInstanceCounts(nullptr);
            node.Initialise(nullptr);
            node.RenderChildren(nullptr, m_context.get(), m_manager);
        }
        const Fwd::MultiViewState& views = node.GetViews();
        EXPECT_EQ(views.m_viewCount, c.use360 ? 6 : c.cameras > 1 ? std::min(c.cameras, 12) : 0);
        if (c.cameras > 1 || c.use360) {
            EXPECT_EQ(views.m_viewWidth, c.viewWidth);
            EXPECT_EQ(views.m_viewHeight, c.viewHeight);
            const int32_t n = views.m_viewCount;
            EXPECT_LE(views.m_viewWidth * uint32_t(std::min(n, 4)), kLargest);
            EXPECT_LE(views.m_viewHeight * uint32_t((n + 3) / 4), kLargest);
            EXPECT_EQ(views.m_viewports[n - 1].m_width, float(c.viewWidth));
        } else {
            EXPECT_EQ(node.GetLayer().m_width, c.viewWidth);
            EXPECT_EQ(node.GetLayer().m_height, c.viewHeight);
        }
        int said = 0;
        for (const LogRecord& record : log.Records())
            said += record.message.find("exceed the largest texture") != std::string::npos;
        EXPECT_EQ(said, c.said ? 1 : 0);
        m_manager->ResetFrame();
        node.ClearChildren();
    }
}

} // namespace
