// The voxel root: its texture set keeps the grid's position volume (each
// cell (x, y, z) / size) and its matrices from frame to frame and gives
// them back when the frame resources are released; a voxel affector child
// (a stand-in until the global-illumination family brings one) is handed
// the set every frame; the ray distance and the job priorities.
#include "MeshingTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingPassSupport.h"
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
        int32_t bias, render;
    } cases[] = {{0, 100}, {-100, 0}, {25, 125}};
    for (const auto& c : cases) {
        node.m_sortKeyBias = c.bias;
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVoxelNode::kRenderJob), c.render);
    }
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

} // namespace
