// The level-set root: its grid sizes, an emitted sphere kept close to its
// exact distance through the update's growth passes, the floor plane, and
// surface-particle seeding past the particle buffer's capacity.
#include "fwd/FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldLevelSetNode.h"
#include "fwd/fields/FieldPrimitiveEmitterNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TessTest {
namespace {

namespace Gpu = Tessarine::Platform::Gpu;

class FieldLevelSetGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float black[4] = {0, 0, 0, 0};
        BeginFrame({0}, black);
        m_context->m_deltaTime = 1.0f / 60.0f;
        m_context->m_time = 0.5f;
        // Far beyond the context's time of 0.5; the sphere child further down gets the same end.
        m_levelSet.m_endTime = 100000;
    }
    // Reads the one-channel volume into a flat list with x running fastest, then rows, then
    // slices, the order in which the tests index it.
    std::vector<float> ReadDistances3D()
    {
        const auto texels = HalfFloatTexels(
            ReadTexture(m_device->GetDevice(), Context(), m_levelSet.m_distanceVolume->GetTexture()), 1);
        std::vector<float> out;
        for (const auto& t : texels) out.push_back(t[0]);
        return out;
    }

    // The node is a member and so outlives TearDown. That is why the tests release its frame
    // resources themselves, while the device is still there.
    Fwd::FieldLevelSetNode m_levelSet;
};

TEST_F(FieldLevelSetGpuTest, GridSizesClampAndTheUpResVolumeNeverPasses512)
{
    const struct {
        int32_t w, h, d;
        bool upRes;
        int32_t expected[3];
    } cases[] = {
        {64, 64, 64, true, {128, 128, 128}},
        {64, 32, 16, false, {64, 32, 16}},
        {512, 300, 2, true, {512, 512, 4}}, // doubled, then clamped
        {1, 1, 1, true, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        int32_t size[3];
        Fwd::FieldLevelSetNode::DistanceVolumeSize(c.w, c.h, c.d, c.upRes, size);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(size[k], c.expected[k]) << c.w << " axis " << k;
    }
    // Both results agree with halving each side and rounding down: 4 x 3 = 12, and 0 x 32 = 0 for
    // a field one cell wide. Dividing the area 63 by 4 would give 15.
    EXPECT_EQ(Fwd::FieldLevelSetNode::ParticleCapacity(9, 7), 12u);
    EXPECT_EQ(Fwd::FieldLevelSetNode::ParticleCapacity(1, 64), 0u);

    // Played sizes: 3D sides clamp to 512 before doubling, zero and negative to 1.
    m_levelSet.m_width = 600;
    m_levelSet.m_height = 0;
    m_levelSet.m_depth = 2;
    m_levelSet.m_upResDistance = 1;
    m_context->m_deltaTime = 0.0f;
    m_levelSet.UpdateLevelSet(m_context.get(), m_manager);
    // The clamped sizes are written back to the node's own fields, so these no longer hold 600 and
    // 0 after the update.
    EXPECT_EQ(m_levelSet.m_width, 512);
    EXPECT_EQ(m_levelSet.m_height, 1);
    ASSERT_NE(m_levelSet.m_distanceVolume, nullptr);
    // Width 512 doubles to 1024 and is clamped again, height 1 becomes 2 and depth 2 becomes 4.
    EXPECT_EQ(m_levelSet.m_distanceVolume->GetDesc().Width, 512u);
    EXPECT_EQ(m_levelSet.m_distanceVolume->GetDesc().Height, 2u);
    EXPECT_EQ(m_levelSet.m_distanceVolume->GetDesc().Depth, 4u);
    EXPECT_EQ(m_levelSet.m_velocityVolume->GetDesc().Width, 512u);
    m_levelSet.ReleaseFrameResources();
}

TEST_F(FieldLevelSetGpuTest, AnEmittedSphereStaysWithinACellOfItsDistanceAndGrowthKeepsSigns)
{
    constexpr int kN = 16;
    Fwd::FieldPrimitiveEmitterNode sphere;
    sphere.m_shapeType = Fwd::FieldPrimitiveEmitterNode::kSphere;
    sphere.m_radiusOuter.SetDefault(0.5f);
    // The default is set first and then evaluated at time 0, so the radius in use is 0.5.
    sphere.m_radiusOuter.Evaluate(0.0f);
    sphere.m_endTime = 100000;
    m_levelSet.AddChild(&sphere);
    m_levelSet.m_width = m_levelSet.m_height = m_levelSet.m_depth = kN;
    m_levelSet.m_renormaliseIterations = 100; // runs 32
    m_levelSet.UpdateLevelSet(m_context.get(), m_manager);
    ASSERT_NE(m_levelSet.m_distanceVolume, nullptr);
    // The first result serves for the sign comparison alone; the distances are checked after the
    // second update.
    const std::vector<float> first = ReadDistances3D();
    m_levelSet.UpdateLevelSet(m_context.get(), m_manager);
    const std::vector<float> second = ReadDistances3D();
    ASSERT_EQ(second.size(), size_t(kN * kN * kN));
    // The cube runs from -1 to 1, so a cell is 2 / 16 = 0.125 wide, which is also the tolerance.
    const float cell = 2.0f / kN;
    for (int s = 0; s < kN; ++s)
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c) {
                // Columns and rows stand for cell centres, slices for their lower bound. Cell (7,
                // 7) of slice 8 is the point (-0.0625, 0.0625, 0), with an exact distance of about
                // 0.088 - 0.5 = -0.412.
                const float x = 2.0f * (c + 0.5f) / kN - 1, y = 1 - 2.0f * (r + 0.5f) / kN, z = 2.0f * s / kN - 1;
                const float exact = std::sqrt(x * x + y * y + z * z) - 0.5f;
                const size_t i = (size_t(s) * kN + r) * kN + c;
                EXPECT_NEAR(second[i], exact, cell) << c << "," << r << "," << s;
                // A cell that is exactly 0 after the first update has no side to keep, so it is
                // left out.
                if (first[i] != 0.0f) {
                    EXPECT_EQ(first[i] < 0, second[i] < 0) << c << "," << r << "," << s;
                }
            }
    m_levelSet.ReleaseFrameResources();
}

TEST_F(FieldLevelSetGpuTest, TheFloorAtMinusAHalfFillsTheLowestQuarterOfTheCube)
{
    constexpr int kN = 16;
    m_levelSet.m_width = m_levelSet.m_height = m_levelSet.m_depth = kN;
    // Without renormalising iterations the values read back are the floor's own heights, which
    // allows the tight tolerance below.
    m_levelSet.m_renormaliseIterations = 0;
    m_levelSet.m_floorHeight.SetDefault(-0.5f);
    m_levelSet.m_floorHeight.Evaluate(0.0f);
    // A blend of 60 per second over a step of 1/60 s takes the floor at once.
    m_levelSet.m_floorBlend.SetDefault(60.0f);
    m_levelSet.m_floorBlend.Evaluate(0.0f);
    m_levelSet.UpdateLevelSet(m_context.get(), m_manager);
    ASSERT_NE(m_levelSet.m_distanceVolume, nullptr);
    const std::vector<float> d = ReadDistances3D();
    for (int y = 0; y < kN; ++y) {
        // Row y stands for 2y/N - 1; the floor's signed height is that + 0.5.
        const float height = 2.0f * y / kN - 1.0f + 0.5f;
        // Slice 3 and column 5 are arbitrary, as the floor depends on the row alone. Row 0 expects
        // -0.5 and row 15 expects 1.375.
        EXPECT_NEAR(d[(size_t(3) * kN + y) * kN + 5], height, 2e-3f) << y;
        // Row 3 has height -0.125 and row 4 exactly 0, which must not read back as negative; that
        // makes four filled rows out of 16.
        EXPECT_EQ(d[(size_t(3) * kN + y) * kN + 5] < 0, y < kN / 4) << y;
    }
    m_levelSet.ReleaseFrameResources();
}

TEST_F(FieldLevelSetGpuTest, SeedsPastTheParticleBufferAreDroppedAndTheUpdateStaysInside)
{
    // Every cell of an 8 x 8 field lies within the threshold: 64 seeds for
    // a buffer of 16.
    constexpr int kN = 8;
    m_levelSet.m_width = m_levelSet.m_height = kN;
    // This first update is there to create the 2D target; the real time step is set again before
    // seeding.
    m_context->m_deltaTime = 0.0f;
    m_levelSet.UpdateLevelSet(m_context.get(), m_manager);
    ASSERT_NE(m_levelSet.m_distanceTarget2D, nullptr);
    ASSERT_EQ(m_levelSet.m_particleBuffer, nullptr); // nothing within 0.02 of a cleared field
    // 0.01 lies under the seeding threshold of 0.02 in all 64 cells.
    m_levelSet.m_distanceTarget2D->Clear(0.01f, 0.01f, 0.01f, 0.01f);
    m_context->m_deltaTime = 1.0f / 60.0f;
    // Called directly, because a whole update would work on the field before seeding and the
    // cleared value could be lost.
    m_levelSet.GenerateSurfaceParticles2D(m_context.get());
    ASSERT_NE(m_levelSet.m_particleBuffer, nullptr);
    ASSERT_EQ(m_levelSet.m_particleBuffer->GetElementCount(), 16u);
    // The counter goes on counting after the buffer is full, so it can exceed the element count.
    // Whoever loops over the particles has to limit it to the capacity, here 16.
    EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_levelSet.m_particleCountBuffer)[0], 64u);
    const auto particles = ReadStructuredBuffer<float>(m_levelSet.m_particleBuffer);
    // A particle is four floats: the first is checked to lie in 0..1 and the last holds the
    // distance of the cell it was seeded from.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_GE(particles[i * 4], 0.0f);
        EXPECT_LT(particles[i * 4], 1.0f);
        EXPECT_NEAR(particles[i * 4 + 3], 0.01f, 1e-4f);
    }
    // The update walks the 16 kept particles only; every cell keeps a
    // distance no larger than before.
    m_levelSet.UpdateSurfaceParticles2D(m_context.get());
    const auto texels = HalfFloatTexels(
        ReadTexture(m_device->GetDevice(), Context(), m_levelSet.m_distanceTarget2D->GetTexture()->GetTexture()), 1);
    ASSERT_EQ(texels.size(), size_t(kN * kN));
    // The small margin over 0.01 covers the half-float rounding of the cleared value.
    for (const auto& t : texels) EXPECT_LE(t[0], 0.0101f);
    m_levelSet.ReleaseFrameResources();
}

} // namespace
} // namespace TessTest
