// The particle bounding box node on particle positions the tests write
// directly: the box of the live particles arrives three measurements late
// (none before the ring has filled), keeps a least half extent, survives a
// measurement without live particles, reports clouds far beyond 10,000
// units as they lie, and is smoothed once smoothing has started (a jump of
// 5 units or more taken at once). Its matrix maps the unit cube onto the
// box, on top of the parent's.
#include "FwdTestSupport.h"

#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleBoundingBoxNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"

#include <array>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
using BoundsPoint = std::array<float, 4>; // x, y, z, remaining life

class ParticleBoundingBoxGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
    }
    void TearDown() override
    {
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }

    // One measurement of the given particles (1,100 slots: two groups, the
    // rest dead).
    void Measure(Fwd::ParticleBoundingBoxNode& node, const std::vector<BoundsPoint>& points)
    {
        std::vector<BoundsPoint> slots(1100, BoundsPoint{0, 0, 0, -1});
        for (size_t i = 0; i < points.size(); ++i) slots[(i * 389) % slots.size()] = points[i];
        m_owned.emplace_back(Fwd::ObjectCompute::Make(uint32_t(slots.size()), 16, slots.data(), true));
        ASSERT_NE(m_owned.back().Get(), nullptr);
        m_buffers.m_positionLife = m_owned.back();
        m_buffers.m_particleCount = uint32_t(slots.size());
        node.UpdateParticleBoundBox(m_context.get(), &m_buffers);
    }

    static void ExpectBox(const Fwd::ParticleBoundingBoxNode& node, const std::array<float, 3>& centre,
                          const std::array<float, 3>& half, float tolerance)
    {
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(node.GetCentre()[a], centre[a], tolerance) << "axis " << a;
            EXPECT_NEAR(node.GetHalfExtents()[a], half[a], tolerance) << "axis " << a;
        }
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// A cloud spanning x 1..3, y -2..0, z 4..4.5, moved along x by shift.
std::vector<BoundsPoint> BoundsCloud(float shift)
{
    return {{1 + shift, -1, 4, 1}, {3 + shift, 0, 4.25f, 2}, {2 + shift, -2, 4.5f, 0.5f}, {2.5f + shift, -0.5f, 4, 3}};
}

TEST_F(ParticleBoundingBoxGpuTest, TheBoxArrivesThreeMeasurementsLate)
{
    Fwd::ParticleBoundingBoxNode node;
    for (uint32_t k = 0; k < 9; ++k) {
        Measure(node, BoundsCloud(float(k) * 0.5f));
        EXPECT_EQ(node.GetFrameCounter(), k + 1);
        if (k <= 4) {
            ExpectBox(node, {0, 0, 0}, {0, 0, 0}, 0.0f); // the ring is still filling
            continue;
        }
        SCOPED_TRACE(k);
        ExpectBox(node, {2 + float(k - 3) * 0.5f, -1, 4.25f}, {1, 1, 0.25f}, 0.001f);
    }
    const Core::Matrix44& m = node.GetBoundsMatrix();
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 0.25f);
    EXPECT_NEAR(m.m[3][0], 2 + 5 * 0.5f, 0.001f);
    EXPECT_NEAR(m.m[3][1], -1.0f, 0.001f);

    // The world matrix puts the cube onto the box, then moves it with the
    // parent.
    Fwd::ParticleBoundingBoxNode parent;
    parent.m_worldMatrix.SetIdentity();
    parent.m_worldMatrix.m[3][1] = 10.0f;
    node.SetWorldTransform(m_context.get(), &parent);
    EXPECT_FLOAT_EQ(node.m_parentMatrix.m[3][1], 10.0f);
    EXPECT_NEAR(node.m_worldMatrix.m[3][0], 4.5f, 0.001f);
    EXPECT_NEAR(node.m_worldMatrix.m[3][1], 9.0f, 0.001f);
    EXPECT_FLOAT_EQ(node.m_worldMatrix.m[1][1], 1.0f);
}

TEST_F(ParticleBoundingBoxGpuTest, FarCloudsEmptyMeasurementsAndTinyClouds)
{
    const struct {
        const char* name;
        std::vector<BoundsPoint> points;
        std::array<float, 3> centre, half;
    } cases[] = {
        {"wholly beyond 10,000 units", {{20000, 15000, -30000, 1}, {20010, 15004, -30002, 1}},
         {20005, 15002, -30001}, {5, 2, 1}},
        {"one particle keeps a least half extent", {{7, 8, 9, 1}}, {7, 8, 9}, {0.1f, 0.1f, 0.1f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::ParticleBoundingBoxNode node;
        for (int k = 0; k < 6; ++k) Measure(node, c.points);
        ExpectBox(node, c.centre, c.half, 0.01f);
        // Measurements without a live particle leave the box as it was.
        for (int k = 0; k < 4; ++k) Measure(node, {});
        ExpectBox(node, c.centre, c.half, 0.01f);
        EXPECT_EQ(node.GetFrameCounter(), 10u);
    }
}

TEST_F(ParticleBoundingBoxGpuTest, SmoothingStartsLateAndTakesJumpsAtOnce)
{
    const struct {
        const char* name;
        float smoothing, shift;
        float centreX, halfX;
    } cases[] = {
        // The record of x 1..3 (centre 2, half 1) against one of x shifted.
        {"no smoothing follows", 0.0f, 1.0f, 3.0f, 1.0f},
        {"half and half", 0.5f, 1.0f, 2.5f, 1.0f},
        {"smoothing 1 freezes", 1.0f, 1.0f, 2.0f, 1.0f},
        {"a jump of 5 is taken at once", 0.5f, 5.0f, 7.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::ParticleBoundingBoxNode node;
        node.m_smoothingAmount.SetValue(c.smoothing);
        for (int k = 0; k < 31; ++k) Measure(node, BoundsCloud(0.0f));
        ASSERT_EQ(node.GetFrameCounter(), 31u);
        ExpectBox(node, {2, -1, 4.25f}, {1, 1, 0.25f}, 0.001f);
        // Thousandths: -min.x, -min.y, -min.z, max.x, max.y, max.z.
        const int32_t record[6] = {-int32_t((1 + c.shift) * 1000), 2000, -4000, int32_t((3 + c.shift) * 1000), 0,
                                   4500};
        node.ApplyBoundsRecord(record);
        EXPECT_NEAR(node.GetCentre()[0], c.centreX, 0.001f);
        EXPECT_NEAR(node.GetHalfExtents()[0], c.halfX, 0.001f);
        EXPECT_NEAR(node.GetCentre()[1], -1.0f, 0.001f);
    }
}

} // namespace
