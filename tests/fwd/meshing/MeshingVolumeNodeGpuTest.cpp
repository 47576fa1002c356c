// The volume root: the distances it samples on grids of 32^3 and of sizes
// that are not multiples of 16, against the CPU field (where a coarse cell
// lies away from the surface its cells hold 100, which reads as no
// density), the densities saturate(-d x scale) they give, "Render To
// Screen" off, and the priorities of its jobs.
#include "MeshingDistanceReference.h"
#include "MeshingTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingVolumeNode.h"
#include "support/gpu/ReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

// The bias is added to the render and shadow bases of 100 and 1000, and the sum stops at zero:
// -100 gives 0 and 900, while -5000 gives 0 for both. The pre and post jobs keep their fixed
// priorities whatever the bias.
TEST(MeshingVolumeNodeTest, JobPrioritiesFollowTheSortKeyBias)
{
    Fwd::MeshingVolumeNode node;
    const struct {
        int32_t bias, render, shadow;
    } cases[] = {{0, 100, 1000}, {50, 150, 1050}, {-100, 0, 900}, {-5000, 0, 0}};
    for (const auto& c : cases) {
        node.m_sortKeyBias = c.bias;
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVolumeNode::kRenderJob), c.render) << c.bias;
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVolumeNode::kShadowJob), c.shadow) << c.bias;
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVolumeNode::kPreJob), 46000);
        EXPECT_EQ(node.GetJobPriority(Fwd::MeshingVolumeNode::kPostJob), 5000000);
    }
}

// Holds a volume root with one sphere of radius 0.6 under it, so the surface lies wholly inside
// the sampled cube -1..1.
class MeshingVolumeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_root = std::make_unique<Fwd::MeshingVolumeNode>();
        m_sphere = std::make_unique<Fwd::MeshingPrimitiveNode>();
        MeshingAddPrimitive(*m_root, *m_sphere, Fwd::MeshingPrimitiveNode::kSphere);
        m_sphere->m_sphereRadius.SetValue(0.6f);
        // With a scale of 8 the density reaches 1 at a depth of 0.125 below the surface.
        m_root->m_distanceAlphaScale.SetValue(8.0f);
        m_root->m_lightingBrightness.SetValue(1.0f);
        m_root->m_shadowAbsorb.SetValue(1.0f);
        m_root->m_visible.SetValue(1.0f);
    }
    void TearDown() override
    {
        // A test may end with the root still holding its distance volume, so both nodes go before
        // the base fixture's teardown.
        m_root.reset();
        m_sphere.reset();
        FwdGpuFixture::TearDown();
    }

    // One deferred frame: the root's jobs run around its passes.
    void Frame()
    {
        const float background[4] = {1, 0, 1, 1};
        BeginFrame({-5, 0, 1}, background);
        // The time must lie in the sphere's range of 0 to 1000 s.
        m_context->m_time = 1.0f;
        m_root->Render(m_context.get(), m_manager);
        RunFrame();
    }

    std::unique_ptr<Fwd::MeshingVolumeNode> m_root;
    std::unique_ptr<Fwd::MeshingPrimitiveNode> m_sphere;
};

TEST_F(MeshingVolumeGpuTest, SampledDistancesAndDensitiesMatchTheField)
{
    // Unequal sides would show swapped axes, and 17 leaves a single cell beyond a block of 16.
    const struct {
        uint32_t w, h, d;
    } grids[] = {{32, 32, 32}, {40, 24, 36}, {17, 17, 17}};
    const float scale = m_root->m_distanceAlphaScale.GetValue();
    for (const auto& g : grids) {
        SCOPED_TRACE(testing::Message() << g.w << "x" << g.h << "x" << g.d);
        m_root->m_gridWidth = g.w;
        m_root->m_gridHeight = g.h;
        m_root->m_gridDepth = g.d;
        Frame();
        D3D11::VolumeTexture* volume = m_root->GetDistanceVolume();
        ASSERT_NE(volume, nullptr);
        // The root is reused from grid to grid, so the width shows that the volume follows the new
        // size.
        ASSERT_EQ(volume->GetDesc().Width, g.w);
        const std::vector<std::array<float, 4>> texels =
                HalfFloatTexels(ReadTexture(m_gpu, m_gpuContext, volume->GetTexture()), 1);
        ASSERT_EQ(texels.size(), size_t(g.w) * g.h * g.d);
        int evaluated = 0, distanceFaults = 0, densityFaults = 0, inside = 0;
        MeshingDistanceReference reference(1.0f);
        for (uint32_t z = 0; z < g.d; ++z)
            for (uint32_t y = 0; y < g.h; ++y)
                for (uint32_t x = 0; x < g.w; ++x) {
                    // Cells are sampled at their lower corner, not their centre: of 32 cells, x =
                    // 0 lies at -1, x = 16 at 0 and x = 31 at 0.9375.
                    const float p[3] = {float(x) / g.w * 2 - 1, float(y) / g.h * 2 - 1, float(z) / g.d * 2 - 1};
                    std::array<float, 4> colour;
                    const float cpu = reference.Evaluate(m_root.get(), {p[0], p[1], p[2]}, colour);
                    const float gpu = texels[(size_t(z) * g.h + y) * g.w + x][0];
                    inside += cpu < 0 ? 1 : 0;
                    // A cleared cell has no distance to compare, but its density still counts
                    // below: a cell at depth 0.1 left cleared would give 0 against 0.8.
                    if (gpu != Fwd::MeshingVolumeNode::kClearDistance) {
                        ++evaluated;
                        if (std::fabs(gpu - cpu) > 0.01f) ++distanceFaults;
                    }
                    const float gpuDensity = std::clamp(-gpu * scale, 0.0f, 1.0f);
                    const float cpuDensity = std::clamp(-cpu * scale, 0.0f, 1.0f);
                    // At this scale 0.02 of density is 0.0025 of distance, so just inside the
                    // surface this check is stricter than the one on distances.
                    if (std::fabs(gpuDensity - cpuDensity) > 0.02f) ++densityFaults;
                }
        // Without cells inside the sphere the density comparison would pass on zeros alone.
        EXPECT_GT(inside, 0);
        // Only the cells near the surface are evaluated in full.
        EXPECT_GT(evaluated, inside);
        EXPECT_LT(evaluated, int(g.w * g.h * g.d));
        EXPECT_EQ(distanceFaults, 0);
        EXPECT_EQ(densityFaults, 0);
    }
}

// The switch is off in the very first frame, so no earlier volume can be left over; the second
// frame shows that the same setup does sample once it is on.
TEST_F(MeshingVolumeGpuTest, NothingIsSampledWithoutRenderToScreen)
{
    m_root->m_gridWidth = m_root->m_gridHeight = m_root->m_gridDepth = 32;
    m_root->m_renderToScreen = 0;
    Frame();
    EXPECT_EQ(m_root->GetDistanceVolume(), nullptr);
    m_root->m_renderToScreen = 1;
    Frame();
    EXPECT_NE(m_root->GetDistanceVolume(), nullptr);
    m_root->ReleaseFrameResources();
    EXPECT_EQ(m_root->GetDistanceVolume(), nullptr);
}

} // namespace
