// "Water Ripples" on a 16 x 16 buffer against the CPU reference of its
// water surface: forces from a field's colours or velocities (by the
// trigger source), impulses of other scene nodes at their projected
// position (none from a node at or behind the camera plane), the random
// strength per link, the restart at the start of the timeline, the still
// water of the run-time defaults and the pass-through cases.
#include "ImageWarpTestSupport.h"
#include "fields/FluidTestSupport.h"
#include "support/WaterHeightfieldReference.h"

#include "core/math/Random.h"
#include "fwd/fields/FieldNode.h"
#include "fwd/postfx/WaterRippleImageWarpNode.h"
#include "scenegraph/Node.h"

#include <cmath>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

constexpr int kWaterNodeSize = 16;

class WaterRippleWarpGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_context->m_deltaTime = 0.1f;
        m_context->m_viewProjection.SetIdentity();
        m_node = std::make_unique<Fwd::WaterRippleImageWarpNode>();
        WarpEnvelopeDefaults(*m_node);
        m_node->m_speed.SetValue(1.0f);
        m_node->m_length.SetValue(1.0f);
        m_colour = Grid(kWaterNodeSize, kWaterNodeSize, 1);
        m_colour.ForEach([&](int x, int y, int) { m_colour.At(x, y) = {x / 15.0f, y / 15.0f, 0.25f, 1.0f}; });
    }
    void TearDown() override
    {
        m_node.reset();
        FluidGpuFixture::TearDown();
    }
    // One pass over a new copy of the colour grid; the output read back.
    Grid Run()
    {
        D3D11::RenderTarget* buffer = Target(m_colour);
        m_node->ProcessColourBuffer(buffer, m_context.get());
        const Grid out = Read(buffer);
        Fwd::FluidPass::ReturnTarget(buffer);
        return out;
    }
    Grid State()
    {
        D3D11::Texture* t = m_node->GetSolver().GetStateTexture();
        if (!t) return {};
        return Unpack(ReadTexture(m_device->GetDevice(), Context(), t->GetTexture(), 0), int(t->GetWidth()),
                      int(t->GetHeight()), 1, Gpu::FORMAT_R32G32B32A32_FLOAT);
    }

    std::unique_ptr<Fwd::WaterRippleImageWarpNode> m_node;
    Grid m_colour;
};

TEST_F(WaterRippleWarpGpuTest, FieldForcesFollowTheTriggerSource)
{
    Fwd::FieldNode field;
    field.m_endTime = 100000;
    Grid colours(8, 8, 1), velocities(8, 8, 1);
    colours.ForEach([&](int x, int y, int) { colours.At(x, y) = {0.1f + 0.01f * x, -0.05f, 0.0f, 1.0f}; });
    velocities.ForEach([&](int x, int y, int) { velocities.At(x, y) = {0.02f, 0.01f * y, 0.0f, 0.0f}; });
    D3D11::RenderTarget* colourTarget = Target(colours);
    D3D11::RenderTarget* velocityTarget = Target(velocities);
    field.m_outputTarget2D = colourTarget;
    field.m_velocityTarget2D = velocityTarget;
    m_node->m_forceInput.AddLink(&field);
    m_node->m_velocityDampening.SetValue(2.0f);

    for (int trigger : {1, 0}) {
        SCOPED_TRACE(trigger);
        m_node->ReleaseFrameResources();
        m_node->m_triggerSource = trigger;
        field.m_enabled = 0;
        Run(); // the first frame makes the still surface the forces act on
        field.m_enabled = 1;
        Run();
        const Grid& force = trigger ? colours : velocities;
        Grid expected(kWaterNodeSize, kWaterNodeSize, 1);
        expected.ForEach([&](int x, int y, int) {
            if (WaterReference::Border(expected, x, y)) return;
            const FluidGrid::Cell f = force.Sample((x + 0.5f) / kWaterNodeSize, (y + 0.5f) / kWaterNodeSize);
            expected.At(x, y)[0] = std::fabs(f[0]) + std::fabs(f[1]);
        });
        // Damping 1 - clamp(2 x 0.1, 0, 1).
        WaterReference::Step(expected, 0.1f, 0.1f, 0.8f);
        EXPECT_LT(MaxDifference(State(), expected), 1e-5f);
    }
    // A disabled field pushes nothing.
    field.m_enabled = 0;
    m_node->ReleaseFrameResources();
    Run();
    EXPECT_EQ(MaxDifference(State(), Grid(kWaterNodeSize, kWaterNodeSize, 1)), 0.0f);
    field.m_outputTarget2D = nullptr;
    field.m_velocityTarget2D = nullptr;
    Fwd::FluidPass::ReturnTarget(colourTarget);
    Fwd::FluidPass::ReturnTarget(velocityTarget);
}

TEST_F(WaterRippleWarpGpuTest, SceneNodesDropImpulsesAtTheirScreenPosition)
{
    Tessarine::Scenegraph::Node marker;
    marker.m_endTime = 100000;
    marker.m_worldMatrix.SetIdentity();
    marker.m_worldMatrix.m[0][0] = marker.m_worldMatrix.m[1][1] = 3.0f;
    marker.m_worldMatrix.m[3][0] = 0.25f;
    marker.m_worldMatrix.m[3][1] = 0.5f;
    m_node->m_forceInput.AddLink(&marker);
    marker.m_enabled = 0;
    Run(); // the first frame makes the still surface the impulse acts on
    marker.m_enabled = 1;
    Run();
    // Centre (0.25, -0.5) in grid space, radius 3 x 2 / 16.
    Grid expected(kWaterNodeSize, kWaterNodeSize, 1);
    WaterReference::AddForcePosition(expected, 0.25f, -0.5f, 0.375f,
                                     Fwd::WaterRippleImageWarpNode::ImpulseStrength(1.0f, 0));
    WaterReference::Step(expected, 0.1f, 0.1f, 1.0f);
    const Grid state = State();
    EXPECT_LT(MaxDifference(state, expected), 1e-5f);
    EXPECT_GT(state.At(10, 4)[0], 0.05f);

    // Where impulses land: w below or at 0 gives none.
    Tessarine::Core::Matrix44 perspective;
    perspective.SetIdentity();
    perspective.m[2][3] = 1.0f; // w = z
    perspective.m[3][3] = 0.0f;
    struct Case {
        float x, y, z;
        bool lands;
        float cx, cy;
    } cases[] = {{1.0f, 0.5f, 2.0f, true, 0.5f, -0.25f}, {1.0f, 0.5f, 0.0f, false, 0, 0}, {1.0f, 0.5f, -1.0f, false, 0, 0}};
    for (const Case& c : cases) {
        Tessarine::Core::Matrix44 world;
        world.SetIdentity();
        world.m[3][0] = c.x;
        world.m[3][1] = c.y;
        world.m[3][2] = c.z;
        float x = 0, y = 0, radius = 0;
        EXPECT_EQ(Fwd::WaterRippleImageWarpNode::ImpulseOf(world, perspective, 64, 32, x, y, radius), c.lands) << c.z;
        if (!c.lands) continue;
        EXPECT_FLOAT_EQ(x, c.cx);
        EXPECT_FLOAT_EQ(y, c.cy);
        EXPECT_FLOAT_EQ(radius, 2.0f / 64.0f);
    }
}

TEST_F(WaterRippleWarpGpuTest, ImpulseStrengthsDifferPerLinkAndHundredth)
{
    const float a = Fwd::WaterRippleImageWarpNode::ImpulseStrength(1.234f, 0);
    const float b = Fwd::WaterRippleImageWarpNode::ImpulseStrength(1.234f, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Fwd::WaterRippleImageWarpNode::ImpulseStrength(1.2345f, 0)) << "same hundredth";
    EXPECT_EQ(b, Fwd::WaterRippleImageWarpNode::ImpulseStrength(1.224f, 2)) << "the seed is hundredths + index";
    for (uint32_t i = 0; i < 50; ++i) {
        const float s = Fwd::WaterRippleImageWarpNode::ImpulseStrength(0.37f * float(i), i);
        EXPECT_GE(s, 0.1f);
        EXPECT_LE(s, 1.0f);
    }
}

TEST_F(WaterRippleWarpGpuTest, PassThroughRestartAndStillWater)
{
    Tessarine::Scenegraph::Node marker;
    marker.m_endTime = 100000;
    marker.m_worldMatrix.SetIdentity();
    marker.m_worldMatrix.m[0][0] = marker.m_worldMatrix.m[1][1] = 4.0f;
    m_node->m_forceInput.AddLink(&marker);

    // Displacement and brightness 0 (and "Active" 0.05): the input as it is.
    EXPECT_EQ(MaxDifference(Run(), m_colour), 0.0f);
    EXPECT_EQ(MaxDifference(Run(), m_colour), 0.0f);
    EXPECT_GT(State().At(8, 8)[0], 0.01f);
    m_node->m_active.SetValue(0.05f);
    EXPECT_EQ(MaxDifference(Run(), m_colour), 0.0f);
    m_node->m_active.SetValue(1.0f);

    // Displaced and brightened, the output is the solver's displacement.
    m_node->m_displacementScale.SetValue(0.1f);
    m_node->m_brightness.SetValue(0.5f);
    EXPECT_GT(MaxDifference(Run(), m_colour), 0.01f);

    // Back at the start of the timeline the water restarts flat.
    m_node->m_forceInput.RemoveLink(&marker);
    m_context->m_time = 0.02f;
    Run();
    EXPECT_EQ(MaxDifference(State(), Grid(kWaterNodeSize, kWaterNodeSize, 1)), 0.0f);

    // The run-time defaults (speed and length 0) keep the water still and finite.
    m_context->m_time = 2.0f;
    m_node->m_speed.SetValue(0.0f);
    m_node->m_length.SetValue(0.0f);
    m_node->m_forceInput.AddLink(&marker);
    for (int i = 0; i < 3; ++i) Run();
    const Grid state = State();
    for (const auto& cell : state.cells) ASSERT_EQ(cell[1], 0.0f);
    const Grid out = Run();
    for (const auto& cell : out.cells)
        for (float c : cell) ASSERT_TRUE(std::isfinite(c));
    m_node->m_forceInput.RemoveLink(&marker);
}

TEST_F(WaterRippleWarpGpuTest, GridSizeFollowsTheBufferOrTheSetting)
{
    Run();
    EXPECT_EQ(m_node->GetSolver().GetGridWidth(), 16u);
    m_node->m_simulationWidth = 40;
    m_node->m_simulationHeight = 3;
    Run();
    EXPECT_EQ(m_node->GetSolver().GetGridWidth(), 40u);
    EXPECT_EQ(m_node->GetSolver().GetGridHeight(), 16u);
    ASSERT_NE(m_node->GetSolver().GetStateTexture(), nullptr);
    EXPECT_EQ(m_node->GetSolver().GetStateTexture()->GetWidth(), 40u);
    m_node->ReleaseFrameResources();
    EXPECT_EQ(m_node->GetSolver().GetStateTexture(), nullptr);
}

} // namespace
