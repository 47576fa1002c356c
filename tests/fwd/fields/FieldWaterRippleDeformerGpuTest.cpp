// The water ripple deformer against the CPU water reference: a scene node
// dropping cones of hashed height at its origin, stepped with the
// deformer's settings and the image refracted through the result; no link
// leaving the image as it was; the solver settings it derives (damping
// from the scaled step, grid sizes from the image or the overrides); a
// linked field's velocity or colour raising the water and a collision
// field holding part of it still; the drop heights.
#include "FluidTestSupport.h"
#include "support/WaterHeightfieldReference.h"

#include "fwd/fields/WaterHeightfieldNode.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/fields/FieldWaterRippleAffectorNode.h"

#include <cmath>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

using Tessarine::Fwd::FieldWaterRippleAffectorNode;

// Red rises with x and green with y, so a shifted read gives another colour. Both sizes must be at
// least 2, as w - 1 and h - 1 are divisors.
Grid RipplePicture(int w, int h)
{
    Grid g(w, h, 1);
    g.ForEach([&](int x, int y, int) {
        g.At(x, y) = {float(x) / float(w - 1), float(y) / float(h - 1), 0.5f + 0.5f * std::sin(0.6f * x), 1.0f};
    });
    return g;
}

Grid RippleConstant(int w, int h, const FluidGrid::Cell& value)
{
    Grid g(w, h, 1);
    g.ForEach([&](int x, int y, int) { g.At(x, y) = value; });
    return g;
}

// The node's water lasts from frame to frame, so a test that needs it flat again calls
// ReleaseFrameResources.
class FieldWaterRippleDeformerGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_node = std::make_unique<FieldWaterRippleAffectorNode>();
        m_node->m_simulationSpeed.SetValue(1.0f);
        m_node->m_speed.SetValue(1.0f);
        m_node->m_length.SetValue(1.0f);
        for (auto* field : {&m_force, &m_collision}) field->SetEndTime(100000);
    }
    void TearDown() override
    {
        // The fields outlive this function, so their pointers are cleared before the targets are
        // returned.
        for (auto* field : {&m_force, &m_collision}) {
            field->m_outputTarget2D = nullptr;
            field->m_velocityTarget2D = nullptr;
        }
        for (auto* t : m_targets) Fwd::FluidPass::ReturnTarget(t);
        m_node.reset();
        FluidGpuFixture::TearDown();
    }
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* t)
    {
        m_targets.push_back(t);
        return t;
    }
    // Deforms a fresh copy of the image each time, while the water carries on. The clock moves
    // after the pass, so code that needs a frame's time reads it before the call.
    Grid Frame(const Grid& image)
    {
        D3D11::RenderTarget* target = Target(image);
        m_node->Deform2D(m_context.get(), target);
        const Grid out = Read(target);
        Fwd::FluidPass::ReturnTarget(target);
        m_context->m_time += m_context->m_deltaTime;
        return out;
    }
    // An empty grid comes back when the solver has no state texture, so check the size before
    // reading cells. Channel 0 is the height.
    Grid ReadState()
    {
        D3D11::Texture* t = m_node->GetSolver().GetStateTexture();
        if (!t) return {};
        return Unpack(ReadTexture(m_device->GetDevice(), Context(), t->GetTexture(), 0), int(t->GetWidth()),
                      int(t->GetHeight()), 1, Gpu::FORMAT_R32G32B32A32_FLOAT);
    }

    std::unique_ptr<FieldWaterRippleAffectorNode> m_node;
    Fwd::FieldNode m_force, m_collision;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(FieldWaterRippleDeformerGpuTest, APointDropRipplesLikeTheReference)
{
    const Grid image = RipplePicture(32, 32);
    // No link: the water stays flat and the image passes unchanged.
    m_node->m_displacementScale.SetValue(0.05f);
    m_node->m_brightness.SetValue(0.5f);
    for (int frame = 0; frame < 2; ++frame) EXPECT_LT(MaxDifference(Frame(image), image), 1e-6f);

    // Drops the water of the unlinked frames, so the surface starts anew like the zeroed
    // reference.
    m_node->ReleaseFrameResources();
    Tessarine::Scenegraph::Node drop;
    drop.SetEndTime(100000);
    drop.m_worldMatrix.m[3][0] = 0.25f;
    drop.m_worldMatrix.m[3][1] = -0.5f;
    m_node->m_forceInputField.AddLink(&drop);
    m_node->m_velocityDampening.SetValue(0.5f);
    const float dt = m_context->m_deltaTime;
    const float damping = 1.0f - 0.5f * dt;

    // The first frame makes the surface; the drops land from the next on.
    Frame(image);
    Grid water(32, 32, 1);
    Grid out;
    for (int frame = 0; frame < 3; ++frame) {
        // The drop goes in before the step, with the time read before Frame advances it. 2 / 32 is
        // one cell's width, as 32 cells span the 2 units from -1 to 1.
        WaterReference::AddForcePosition(water, 0.25f, -0.5f, 2.0f / 32.0f,
                                         FieldWaterRippleAffectorNode::DropAmount(m_context->m_time, 0));
        WaterReference::Step(water, dt, dt, damping);
        out = Frame(image);
    }
    EXPECT_LT(MaxDifference(ReadState(), water), 1e-4f);
    // The drop's own cell: (0.25 + 1) / 2 x 32 = 20 and (-0.5 + 1) / 2 x 32 = 8. A height here
    // rules out a match between two flat surfaces.
    EXPECT_GT(water.At(20, 8)[0], 0.05f);

    const Grid normals = WaterReference::NormalMap(water, 1.0f);
    Grid want(32, 32, 1);
    want.ForEach([&](int x, int y, int) {
        const FluidGrid::Cell n0 = normals.At(x, y);
        // The map stores components as 0 to 1, so x 2 - 1 brings back the sign. The unit normal's
        // x and y, times the displacement scale of 0.05, shift the lookup from the cell's centre;
        // the fourth channel times the brightness of 0.5 is added to the colour but not to alpha.
        const float n[3] = {n0[0] * 2 - 1, n0[1] * 2 - 1, n0[2] * 2 - 1};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        FluidGrid::Cell c = image.Sample((x + 0.5f) / 32 + n[0] / length * 0.05f, (y + 0.5f) / 32 + n[1] / length * 0.05f);
        for (int k = 0; k < 3; ++k) c[k] += 0.5f * n0[3];
        want.At(x, y) = c;
    });
    EXPECT_LT(MaxDifference(out, want), 2e-3f);
    EXPECT_GT(MaxDifference(out, image), 0.01f);
    // The drop is a local and dies before TearDown resets the node, so its link goes first.
    m_node->m_forceInputField.ClearLinks();
}

TEST_F(FieldWaterRippleDeformerGpuTest, SettingsSizesFieldForcesAndCollisions)
{
    // The factor is 1 - speed x dampening x frame, held at 0 or above: 1 - 2 / 60 = 0.967 in the
    // first row, while 1 - 100 / 30 = -2.33 in the last becomes 0.
    struct Setting {
        float simulationSpeed, dampening, frame, factor;
    } settings[] = {{1.0f, 2.0f, 1.0f / 60.0f, 1.0f - 2.0f / 60.0f}, {0.0f, 2.0f, 1.0f / 60.0f, 1.0f},
                    {1.0f, 0.0f, 1.0f / 60.0f, 1.0f}, {1.0f, 100.0f, 1.0f / 30.0f, 0.0f}};
    for (const Setting& s : settings) {
        m_node->m_simulationSpeed.SetValue(s.simulationSpeed);
        m_node->m_velocityDampening.SetValue(s.dampening);
        m_context->m_deltaTime = s.frame;
        Frame(RippleConstant(16, 16, {0, 0, 0, 1}));
        EXPECT_FLOAT_EQ(m_node->GetSolver().m_dampingFactor, s.factor) << s.simulationSpeed << " " << s.dampening;
    }
    // Grid sizes go up to a multiple of 8: 100 becomes 104, 50 becomes 56 and an override of 20
    // becomes 24. An override of 0 takes the image's size, as does -3 once clamped; 9000 is cut to
    // 4096.
    struct Size {
        int imageWidth, imageHeight;
        int32_t widthOverride, heightOverride;
        uint32_t gridWidth, gridHeight;
    } sizes[] = {{100, 50, 0, 0, 104, 56},
                 {16, 16, FieldWaterRippleAffectorNode::ClampSizeOverride(9000), 0, 4096, 16},
                 {16, 16, FieldWaterRippleAffectorNode::ClampSizeOverride(-3), 20, 16, 24}};
    for (const Size& s : sizes) {
        m_node->m_widthOverride = s.widthOverride;
        m_node->m_heightOverride = s.heightOverride;
        Frame(RippleConstant(s.imageWidth, s.imageHeight, {0, 0, 0, 1}));
        EXPECT_EQ(m_node->GetSolver().GetGridWidth(), s.gridWidth) << s.imageWidth;
        EXPECT_EQ(m_node->GetSolver().GetGridHeight(), s.gridHeight) << s.imageWidth;
    }
    m_node->m_widthOverride = m_node->m_heightOverride = 0;

    // A linked field raises the water by |r| + |g| of its velocity (channel
    // 0) or of its colour (any other channel). At speed 0 no wave moves, so
    // the raised heights stay; the collision field's opaque left half holds
    // its cells at 0.
    m_force.m_outputTarget2D = Keep(Target(RippleConstant(16, 16, {0.2f, -0.1f, 0.7f, 1.0f})));
    m_force.m_velocityTarget2D = Keep(Target(RippleConstant(16, 16, {-0.05f, 0.03f, 0.0f, 0.0f})));
    Grid wall(16, 16, 1);
    // Alpha is 1 on both sides, so it is red that tells the wall in columns 0 to 7 from open
    // water.
    wall.ForEach([&](int x, int y, int) { wall.At(x, y) = x < 8 ? FluidGrid::Cell{1, 0, 0, 1} : FluidGrid::Cell{0, 0, 0, 1}; });
    m_collision.m_outputTarget2D = Keep(Target(wall));
    m_node->m_forceInputField.AddLink(&m_force);
    m_node->m_speed.SetValue(0.0f);
    m_node->m_simulationSpeed.SetValue(1.0f);
    m_node->m_velocityDampening.SetValue(0.0f);
    // Channel 0 gives 0.05 + 0.03 = 0.08, the others 0.2 + 0.1 = 0.3. The collision row has to
    // stay last, because its link is not taken off inside the loop.
    struct Channel {
        int32_t channel;
        bool collision;
        float height;
    } channels[] = {{0, false, 0.08f}, {1, false, 0.3f}, {7, false, 0.3f}, {1, true, 0.3f}};
    for (const Channel& c : channels) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.collision);
        // Without this the heights of the case before would stay and be added to.
        m_node->ReleaseFrameResources();
        m_node->m_fieldChannel = c.channel;
        if (c.collision) m_node->m_collisionImage.AddLink(&m_collision);
        Frame(RippleConstant(16, 16, {0, 0, 0, 1}));
        Frame(RippleConstant(16, 16, {0, 0, 0, 1}));
        const Grid state = ReadState();
        ASSERT_EQ(state.w, 16);
        EXPECT_NEAR(state.At(11, 7)[0], c.height, 1e-5f);
        EXPECT_NEAR(state.At(4, 7)[0], c.collision ? 0.0f : c.height, 1e-5f);
        EXPECT_EQ(state.At(0, 7)[0], 0.0f);
    }
    m_node->m_forceInputField.ClearLinks();
    m_node->m_collisionImage.ClearLinks();

    // The seed is the time in whole hundredths plus the link's index: 1.234 gives 123, and 0.5
    // with link 1 gives 50 + 1. A negative time counts as 0, so -1 with link 2 gives 2.
    struct Drop {
        float time;
        uint32_t link, seed;
    } drops[] = {{1.234f, 0, 123}, {0.5f, 1, 51}, {-1.0f, 2, 2}, {0.0f, 0, 0}};
    for (const Drop& d : drops)
        EXPECT_FLOAT_EQ(FieldWaterRippleAffectorNode::DropAmount(d.time, d.link),
                        0.1f + 0.9f * Tessarine::Fwd::WaterHeightfieldNode::DisturbanceRandom(d.seed))
                << d.time;
}

} // namespace
