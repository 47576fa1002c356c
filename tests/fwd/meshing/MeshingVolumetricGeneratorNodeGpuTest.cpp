// The volumetric generator: the density its three levels leave for each
// voxel of a 32^3 grid (the refined voxels in mip 0, whole sub-blocks and
// blocks in mips 2 and 4) against saturate(-d x scale) of the CPU field;
// the light slots (at most four) its linked light's records give and the
// shadow volume lit by them or, without light, fully lit; the block count
// clamped to 64 with one record.
#include "MeshingDistanceReference.h"
#include "MeshingTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingVolumetricGeneratorNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"
#include "support/LogCapture.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

// Each case builds a fresh node and starts the log capture before the first GetBlocks call, so the
// records counted belong to that case alone. blocks[0] must stay 4 even when the depth is clamped.
TEST(MeshingVolumetricGeneratorNodeTest, BlockCountsAboveSixtyFourAreClampedWithARecord)
{
    // 64 is the last count taken as asked and 65 the first one cut, which pins the limit. A count
    // of 0 is raised to 1 without a record, so only the upper clamp is reported.
    const struct {
        int32_t asked, used;
        bool record;
    } cases[] = {{16, 16, false}, {64, 64, false}, {0, 1, false}, {65, 64, true}, {256, 64, true}};
    for (const auto& c : cases) {
        Fwd::MeshingVolumetricGeneratorNode node;
        node.m_gridWidth = node.m_gridHeight = 4;
        node.m_gridDepth = c.asked;
        LogCapture log;
        int32_t blocks[3];
        node.GetBlocks(blocks);
        // The second call checks that the record does not repeat: with 65 asked, two calls on one
        // node must leave one record, not two.
        node.GetBlocks(blocks);
        EXPECT_EQ(blocks[2], c.used) << c.asked;
        EXPECT_EQ(blocks[0], 4);
        EXPECT_EQ(log.Records().size(), c.record ? 1u : 0u) << c.asked;
    }
}

// Gives the GPU tests one scene, a root with a single sphere and no linked light. Tests that need
// the volumes call Generate first and then read a mip back through Level.
class MeshingVolumetricGeneratorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_root = std::make_unique<Fwd::MeshingVolumetricGeneratorNode>();
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        MeshingAddPrimitive(*m_root, *m_sphere, Fwd::MeshingPrimitiveNode::kSphere);
        m_sphere->m_sphereRadius.SetValue(0.55f);
        m_root->m_gridWidth = m_root->m_gridHeight = m_root->m_gridDepth = 2; // 32^3 voxels
        // The grid spans -1 to 1 on each axis, so a voxel is 2 / 32 = 0.0625 wide. At a scale of 6
        // the density climbs from 0 at the sphere's surface to 1 at a depth of 1/6, a soft shell
        // about 2.7 voxels thick.
        m_root->m_depthAlphaScale.SetValue(6.0f);
        m_context->m_time = 1.0f;
    }
    void TearDown() override
    {
        // The root goes before the sphere that was added to it, and both go before the base
        // fixture tears down what its own SetUp made.
        m_root.reset();
        m_sphere.reset();
        FwdGpuFixture::TearDown();
    }
    // Compiles the tree and runs the pre job's two steps.
    void Generate()
    {
        // A failed ASSERT in here returns from Generate only, not from the test, so callers check
        // the volume pointers again before using them.
        Fwd::BaseShader* shader = m_root->GetClassShader();
        ASSERT_NE(shader, nullptr);
        m_root->SetDocumentShader(shader);
        m_root->GetGenerator().CompileForChildren(shader, m_root.get(), false, true);
        ASSERT_NE(m_root->GetGenerator().GetShader(), nullptr);
        m_root->GenerateDistanceFieldVolume(m_context.get());
        m_root->GenerateShadowVolume(m_context.get());
    }
    // Reads one mip back as a flat list of its first channel, x running fastest, then y, then z.
    // For the 32^3 grid that is 32768 values in mip 0, 512 in mip 2 and 8 in mip 4.
    std::vector<float> Level(D3D11::VolumeTexture* volume, uint32_t mip)
    {
        std::vector<float> values;
        for (const auto& t : HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, volume->GetTexture(), mip), 1))
            values.push_back(t[0]);
        return values;
    }

    std::unique_ptr<Fwd::MeshingVolumetricGeneratorNode> m_root;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
};

TEST_F(MeshingVolumetricGeneratorGpuTest, DensitiesOfTheThreeLevelsMatchTheField)
{
    Generate();
    D3D11::VolumeTexture* density = m_root->GetDensityVolume();
    ASSERT_NE(density, nullptr);
    const uint32_t n = 32;
    ASSERT_EQ(density->GetDesc().Width, n);
    const std::vector<float> mip0 = Level(density, 0), mip2 = Level(density, 2), mip4 = Level(density, 4);
    ASSERT_EQ(mip0.size(), size_t(n) * n * n);
    ASSERT_EQ(mip4.size(), 8u);
    const float scale = m_root->m_depthAlphaScale.GetValue();
    MeshingDistanceReference reference(1.0f);
    int refined = 0, faults = 0;
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                // The finest level that holds the voxel: a block or
                // sub-block sure of its density keeps 0 or 1.
                float gpu = mip4[(z / 16 * 2 + y / 16) * 2 + x / 16];
                // Only an exact 0 or 1 settles the voxel here; any fraction sends the lookup one
                // level down. Voxel (20, 5, 9) reads mip4[1], then mip2[(2 * 8 + 1) * 8 + 5] =
                // mip2[141], then mip0[(9 * 32 + 5) * 32 + 20] = mip0[9396].
                if (gpu != 0.0f && gpu != 1.0f) {
                    gpu = mip2[(size_t(z / 4) * 8 + y / 4) * 8 + x / 4];
                    if (gpu != 0.0f && gpu != 1.0f) {
                        gpu = mip0[(size_t(z) * n + y) * n + x];
                        ++refined;
                    }
                }
                // The field is sampled at voxel centres: x = 0 gives -0.96875 and x = 31 gives
                // 0.96875.
                const float p[3] = {(x + 0.5f) / n * 2 - 1, (y + 0.5f) / n * 2 - 1, (z + 0.5f) / n * 2 - 1};
                std::array<float, 4> colour;
                // Distances are negative inside, hence the minus sign: d = -0.1 gives 0.6, while d
                // = -0.2 gives 1.2 and is clamped to 1.
                const float cpu =
                        std::clamp(-reference.Evaluate(m_root.get(), {p[0], p[1], p[2]}, colour) * scale, 0.0f, 1.0f);
                if (std::fabs(gpu - cpu) > 0.01f) ++faults;
            }
    // The two bounds prove that the lookup took both routes: some voxels came from mip 0 and some
    // were settled by a whole block or sub-block.
    EXPECT_GT(refined, 0);
    EXPECT_LT(refined, int(n * n * n));
    EXPECT_EQ(faults, 0);
}

TEST_F(MeshingVolumetricGeneratorGpuTest, LinkedLightRecordsFillAtMostFourSlots)
{
    Scenegraph::LightNode light, other;
    m_root->m_lights.AddLink(&light);
    // The third case puts three foreign records ahead of the two linked ones, so counting records
    // without comparing their light would give the wrong result. The last case has six matches for
    // four slots.
    const struct {
        int records;      // of the linked light
        int otherRecords; // of a light not linked
        uint32_t slots;
    } cases[] = {{0, 2, 0}, {1, 0, 1}, {2, 3, 2}, {6, 0, 4}};
    for (const auto& c : cases) {
        m_context->m_lights.SetCount(0);
        for (int i = 0; i < c.otherRecords; ++i) {
            Scenegraph::LightRecord record;
            record.lightNode = &other;
            m_context->m_lights.PushBack(record);
        }
        for (int i = 0; i < c.records; ++i) {
            Scenegraph::LightRecord record;
            record.lightNode = &light;
            record.colour[0] = record.colour[1] = record.colour[2] = 1.0f;
            m_context->m_lights.PushBack(record);
        }
        Fwd::MeshingVolumetricGeneratorNode::LightSlot slots[4];
        EXPECT_EQ(m_root->CollectLightSlots(m_context.get(), slots), c.slots) << c.records;
    }
    m_context->m_lights.SetCount(0);
    // The light is a local of this test while the root lives until TearDown, so the link has to go
    // before the light does.
    m_root->m_lights.ClearLinks();
}

TEST_F(MeshingVolumetricGeneratorGpuTest, WithoutLightTheShadowVolumeIsFullyLit)
{
    Generate();
    D3D11::VolumeTexture* shadow = m_root->GetShadowVolume();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(m_root->GetLightSlotCount(), 0u);
    // Mip 4 (2 x 2 x 2): light 1 everywhere, the blocks' densities in alpha.
    const std::vector<uint8_t> texels = ReadTexture(m_gpu, m_gpuContext, shadow->GetTexture(), 4);
    const std::vector<float> density = Level(m_root->GetDensityVolume(), 4);
    // Four bytes a texel, for 2 x 2 x 2 texels. Both volumes are read in the same order, so index
    // i names the same block in each.
    ASSERT_EQ(texels.size(), 8u * 4u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(texels[i * 4], 255) << i;
        EXPECT_EQ(texels[i * 4 + 1], 255) << i;
        // An 8-bit alpha moves in steps of 1/255, about 0.004, so the tolerance of 0.01 leaves
        // room for rounding.
        EXPECT_NEAR(texels[i * 4 + 3] / 255.0f, density[i], 0.01f) << i;
    }
}

} // namespace
