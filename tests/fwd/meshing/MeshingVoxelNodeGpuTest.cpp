// The voxel root: its texture set keeps the grid's position volume (each
// cell (x, y, z) / size) and its matrices from frame to frame and gives
// them back when the frame resources are released; a voxel affector child
// (a stand-in until the global-illumination family brings one) is handed
// the set every frame; the ray distance and the job priorities. Its
// shadow job subtracts the volume's absorption toward the light from the
// layer's baked shadows (against a CPU march of the same sphere), keeps the
// replaced target until the post job when the volume applies baked
// shadows, and is queued only with a G-buffer pass.
#include "MeshingTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/lights/LightRecord.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshing/MeshingVoxelNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

TEST(MeshingVoxelNodeTest, RayDistanceAndJobPriorities)
{
    Fwd::MeshingVoxelNode node;
    Fwd::RenderContext context;
    EXPECT_FLOAT_EQ(node.GetMaxRayDistance(&context), 13.0f);
    Scenegraph::Node box;
    box.m_worldMatrix.m[3][2] = 4.0f; // the box's far side at z = 5
    node.m_boundingBox.AddLink(&box);
    EXPECT_FLOAT_EQ(node.GetMaxRayDistance(&context), 5.0f);
    node.m_boundingBox.ClearLinks();
    const struct {
        int32_t bias, render, shadow;
    } cases[] = {{0, 100, 1000}, {-100, 0, 900}, {25, 125, 1025}, {-1000, 0, 0}};
    for (const auto& c : cases) {
        node.m_sortKeyBias = c.bias;
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVoxelNode::kRenderJob), c.render);
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVoxelNode::kShadowJob), c.shadow);
    }
    EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVoxelNode::kPostJob), 5000000);
    EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVoxelNode::kPreJob), 46000);
}

// A voxel affector as the global-illumination family will make one: it
// records what it was handed and fills the set's voxel volume.
class MeshingVoxelTestAffector : public Scenegraph::Node, public Fwd::MeshingVoxelAffector {
public:
    uint32_t GetTypeId() const override { return Scenegraph::Node::kTypeId * kTypeFactor; }
    void UpdateVoxels(Fwd::RenderContext*, Fwd::MeshingVoxelTextureSet* set) override
    {
        ++m_updates;
        m_set = set;
        m_positionsHanded = set->m_positionTexture != nullptr;
        if (!set->m_voxelTexture)
            set->m_voxelTexture = Fwd::MeshingPass::BorrowVolume(4, 4, 4, Tessarine::Platform::Gpu::FORMAT_R16_FLOAT);
    }
    int m_updates = 0;
    Fwd::MeshingVoxelTextureSet* m_set = nullptr;
    bool m_positionsHanded = false;
};

class MeshingVoxelGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_root = std::make_unique<Fwd::MeshingVoxelNode>();
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        MeshingAddPrimitive(*m_root, *m_sphere, Fwd::MeshingPrimitiveNode::kSphere);
        m_root->m_gridWidth = 16;
        m_root->m_gridHeight = 8;
        m_root->m_gridDepth = 12;
    }
    void TearDown() override
    {
        m_root.reset();
        m_sphere.reset();
        FwdGpuFixture::TearDown();
    }
    void Frame(float time)
    {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({-5, 0, 1}, background);
        m_context->m_time = time;
        m_root->Render(m_context.get(), m_manager);
        RunFrame();
    }

    std::unique_ptr<Fwd::MeshingVoxelNode> m_root;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
};

TEST_F(MeshingVoxelGpuTest, ThePositionVolumeIsKeptUntilReleased)
{
    Frame(1.0f);
    D3D11::VolumeTexture* positions = m_root->GetTextureSet().m_positionTexture;
    ASSERT_NE(positions, nullptr);
    const std::vector<std::array<float, 4>> texels =
            HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, positions->GetTexture()), 4);
    ASSERT_EQ(texels.size(), 16u * 8u * 12u);
    int faults = 0;
    for (uint32_t z = 0; z < 12; ++z)
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const auto& t = texels[(z * 8 + y) * 16 + x];
                const float expected[4] = {x / 16.0f, y / 8.0f, z / 12.0f, 1.0f};
                for (int c = 0; c < 4; ++c) faults += std::fabs(t[c] - expected[c]) > 1e-3f ? 1 : 0;
            }
    EXPECT_EQ(faults, 0);
    // The set's matrices: the unit box of the root.
    EXPECT_FLOAT_EQ(m_root->GetTextureSet().m_gridToWorld.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m_root->GetTextureSet().m_worldToGrid.m[3][0], 0.5f);
    // Kept by the next frame, given back by a release.
    Frame(1.1f);
    EXPECT_EQ(m_root->GetTextureSet().m_positionTexture, positions);
    EXPECT_NE(m_root->GetTextureSet().m_outputTarget, nullptr);
    m_root->ReleaseFrameResources();
    EXPECT_EQ(m_root->GetTextureSet().m_positionTexture, nullptr);
    EXPECT_EQ(m_root->GetTextureSet().m_outputTarget, nullptr);
    Frame(1.2f);
    EXPECT_NE(m_root->GetTextureSet().m_positionTexture, nullptr);
}

TEST_F(MeshingVoxelGpuTest, AVoxelAffectorChildWorksOnTheSet)
{
    MeshingVoxelTestAffector affector;
    affector.SetEndTime(100000);
    m_root->AddChild(&affector);
    Frame(1.0f);
    Frame(1.1f);
    EXPECT_EQ(affector.m_updates, 2);
    EXPECT_EQ(affector.m_set, &m_root->GetTextureSet());
    EXPECT_TRUE(affector.m_positionsHanded);
    // What the affector put in the set stays there, and goes back with it.
    EXPECT_NE(m_root->GetTextureSet().m_voxelTexture, nullptr);
    m_root->ReleaseFrameResources();
    EXPECT_EQ(m_root->GetTextureSet().m_voxelTexture, nullptr);
    m_root->RemoveChild(&affector);
}

// The shadow the job casts on a wall at depth 0.5 (view z 5) of the
// fixture's orthographic camera moved back by 3 (the wall at world z 2):
// from the wall toward the light (-z) through the sphere of radius 0.5 at
// the origin, with its opacity saturate(-d x 20) and "Shadow Absorb" 1.
class MeshingVoxelShadowGpuTest : public MeshingVoxelGpuTest {
protected:
    void SetUp() override
    {
        MeshingVoxelGpuTest::SetUp();
        m_sphere->m_sphereRadius.SetValue(0.5f);
        m_root->m_distanceAlphaScale.SetValue(20.0f);
        m_root->m_shadowAbsorb.SetValue(1.0f);
        m_camera->m_view.m[3][2] = 3.0f;
    }
    void ShadowFrame(const std::vector<int32_t>& passes)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame(passes, background);
        m_context->m_time = 1.0f;
        Scenegraph::LightRecord light;
        light.direction = Tessarine::Core::Vector3(0, 0, 1); // shining along +z
        m_context->m_lights.PushBack(light);
        m_root->Render(m_context.get(), m_manager);
        RunFrame();
    }
    static bool Lent(D3D11::RenderTarget* target)
    {
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
        for (D3D11::RenderTargetCache::CacheEntry* entry : cache->GetRenderTargetList())
            if (entry && entry->m_resource == static_cast<Tessarine::Core::RefCounter*>(target)) return entry->IsLocked();
        return false;
    }
};

// The CPU march of the volume's shadow from (x, y, 2) toward -z.
float VoxelCpuShadow(float x, float y)
{
    float shadow = 0.0f, s = 0.01f, t = 0.0f;
    for (int k = 0; k < 80 && t < 5.0f; ++k) {
        const float z = 2.0f - t;
        const float d = std::sqrt(x * x + y * y + z * z) - 0.5f;
        shadow += std::clamp(-d * 20.0f, 0.0f, 1.0f);
        if (shadow > 0.95f) break;
        t += std::max(std::fabs(d) * 0.5f, s);
        s += 0.001f;
    }
    return std::clamp(shadow, 0.0f, 1.0f);
}

TEST_F(MeshingVoxelShadowGpuTest, TheVolumeDarkensTheBakedShadowsBehindIt)
{
    ShadowFrame({-5, 1});
    // Queued with the G-buffer pass: the layer holds baked shadows (the
    // cleared depth has no surface, so they stay lit).
    ASSERT_NE(m_layer->m_bakedShadowTarget, nullptr);
    const struct {
        const char* name;
        uint8_t applyBaked;
    } cases[] = {{"replaced target given back", 0}, {"replaced target kept to the post job", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_root->m_applyBakedShadows = c.applyBaked;
        m_layer->GetDepthStencil(m_context.get())->Clear(0.5f);
        m_layer->m_bakedShadowTarget->Clear(1, 1, 1, 1);
        D3D11::RenderTarget* previous = m_layer->m_bakedShadowTarget;
        m_root->RenderRaymarchShadows(m_context.get(), m_manager);
        D3D11::RenderTarget* shadows = m_layer->m_bakedShadowTarget;
        ASSERT_NE(shadows, previous);
        EXPECT_EQ(Lent(previous), c.applyBaked != 0);
        EXPECT_EQ(m_root->GetKeptShadowTarget(), c.applyBaked ? previous : nullptr);

        const std::vector<uint8_t> texels = ReadTexture(m_device->GetDevice(), Context(),
                                                        shadows->GetTexture()->GetTexture());
        ASSERT_EQ(texels.size(), size_t(kSize) * kSize * 4);
        int wrong = 0, dark = 0;
        for (uint32_t py = 0; py < kSize; ++py)
            for (uint32_t px = 0; px < kSize; ++px) {
                const float x = (px + 0.5f) / kSize * 2.0f - 1.0f, y = 1.0f - (py + 0.5f) / kSize * 2.0f;
                const float expected = 1.0f - VoxelCpuShadow(x, y);
                const float got = texels[(size_t(py) * kSize + px) * 4] / 255.0f;
                wrong += std::fabs(got - expected) > 0.03f ? 1 : 0;
                dark += got < 0.1f ? 1 : 0;
            }
        EXPECT_LE(wrong, 4);
        // The disc behind the sphere (radius 0.5 of the 2-unit view) is dark.
        EXPECT_NEAR(dark, 3.14159f * 16 * 16, 3.14159f * 16 * 16 * 0.15f);
        EXPECT_LT(texels[(size_t(kSize / 2) * kSize + kSize / 2) * 4], 8);
        EXPECT_EQ(texels[0], 255);

        m_root->FinishFrame();
        EXPECT_EQ(m_root->GetKeptShadowTarget(), nullptr);
        EXPECT_FALSE(Lent(previous));
    }
}

TEST_F(MeshingVoxelShadowGpuTest, WithoutAGBufferPassNoShadowIsCast)
{
    ShadowFrame({0, 1});
    EXPECT_EQ(m_layer->m_bakedShadowTarget, nullptr);
    EXPECT_NE(m_root->GetTextureSet().m_outputTarget, nullptr); // still drawn
}

} // namespace
