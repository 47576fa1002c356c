// The water height field: the disturbance draws against values computed
// apart, the velocity factor, the disturbance texture written from the
// shared interaction grid (pressed cells, zeros, no grid, a new grid size)
// and the steps that carry the disturbances into the solver's water.
#include "SurfaceDeformerTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/fields/WaterHeightfieldNode.h"
#include "fwd/fields/InteractionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace TessTest;
using Tessarine::Fwd::InteractionGrid;
using Tessarine::Fwd::WaterHeightfieldNode;

namespace {

TEST(WaterHeightfieldNodeTest, DisturbanceDrawsAndVelocityFactor)
{
    // Worked out apart from the engine (32-bit wrapping arithmetic).
    const struct {
        uint32_t counter;
        double value;
    } draws[] = {{0, 0.036202748073264956}, {1, 0.12771166185848415}, {2, 0.444499816512689},
                 {12345, 0.08874809998087585}, {4294967295u, 0.7672086504753679}};
    // The last counter is the largest 32-bit value, so the draw is also checked at the end of the
    // counter's range.
    for (const auto& d : draws) EXPECT_NEAR(WaterHeightfieldNode::DisturbanceRandom(d.counter), d.value, 1e-7) << d.counter;

    // The factor is 1 - damping * frame time held between 0 and 1: a damping of 2 at 1/60 gives
    // about 0.9667, 60 and 1e30 give 0, and -5 gives 1. NaN also gives 1, that is no damping.
    const struct {
        float frameTime, damping, factor;
    } factors[] = {{1.0f / 60.0f, 0.0f, 1.0f},
                   {1.0f / 60.0f, 2.0f, 1.0f - 2.0f / 60.0f},
                   {1.0f / 60.0f, 60.0f, 0.0f},
                   {1.0f / 60.0f, 1e30f, 0.0f},
                   {1.0f / 60.0f, -5.0f, 1.0f},
                   {1.0f / 60.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& f : factors)
        EXPECT_FLOAT_EQ(WaterHeightfieldNode::VelocityFactor(f.frameTime, f.damping), f.factor) << f.damping;

    WaterHeightfieldNode node;
    Tessarine::Scenegraph::EnvelopeList envelopes;
    const int32_t count = node.GetEnvelopes(envelopes);
    // The six names are looked up from the end of the list, so envelopes in front of them are free
    // to change; the assertion keeps the index from going negative.
    ASSERT_GE(count, 6);
    const char* names[] = {"Simulation Speed", "Base Speed", "Base Length", "Z Scale", "Velocity Dampening",
                           "Normal Displacement"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(envelopes[count - 6 + i]->GetName(), std::string(names[i]));
}

class WaterHeightfieldNodeGpuTest : public SurfaceDeformerGpuFixture {
protected:
    void TearDown() override
    {
        // The grid is shared and outlives a test unless destroyed. It goes before the base
        // TearDown, while the fixture is still up.
        InteractionGrid::Destroy();
        SurfaceDeformerGpuFixture::TearDown();
    }
    std::vector<float> Texels(D3D11::Texture* texture) { return TextureFloats(texture); }
    // Frames of the node with its envelopes at their values.
    void Play(WaterHeightfieldNode& node, int frames)
    {
        // Envelopes are evaluated before each Render, so a default set beforehand applies from the
        // first frame. The context's time does not advance between the frames.
        for (int frame = 0; frame < frames; ++frame) {
            node.EvaluateEnvelopes(m_context.get(), m_context->m_time, false);
            node.Render(m_context.get(), nullptr);
        }
    }
    // The largest |height| of the solver's water.
    float Highest(WaterHeightfieldNode& node)
    {
        const std::vector<float> state = Texels(node.GetSolver().GetStateTexture());
        float highest = 0.0f;
        // Four floats per texel with the height first; the absolute value lets troughs count as
        // much as crests.
        for (size_t i = 0; i < state.size(); i += 4) highest = std::max(highest, std::fabs(state[i]));
        return highest;
    }
};

TEST_F(WaterHeightfieldNodeGpuTest, PressedCellsBecomeDisturbances)
{
    WaterHeightfieldNode node;
    EXPECT_FALSE(node.InjectDisturbances(nullptr)) << "no grid";
    InteractionGrid* grid = InteractionGrid::Create();
    ASSERT_EQ(grid->GetWidth(), 128u);
    EXPECT_FALSE(node.InjectDisturbances(grid)) << "a grid of zeros";
    // One draw per cell, pressed or not, and even when the result is false; the call without a
    // grid drew nothing.
    EXPECT_EQ(node.GetRandomCounter(), 128u * 128u);
    for (float v : Texels(node.GetDisturbanceTexture())) ASSERT_EQ(v, 0.0f);

    // Neither square nor the size of the first grid, so the texture has to be made again and a
    // mix-up of width and height shows.
    const uint32_t w = 16, h = 8;
    std::vector<float> cells(w * h, 0.0f);
    cells[3] = 1.0f;
    cells[w * 5 + 9] = 0.5f;
    cells[w * 7 + 15] = -2.0f; // pressed the other way: no disturbance of its own
    grid->SetValues(cells.data(), w, h);
    const uint32_t start = node.GetRandomCounter();
    EXPECT_TRUE(node.InjectDisturbances(grid));
    ASSERT_NE(node.GetDisturbanceTexture(), nullptr);
    EXPECT_EQ(node.GetDisturbanceTexture()->GetWidth(), w) << "made again at the grid's size";
    EXPECT_EQ(node.GetRandomCounter(), start + w * h);
    const std::vector<float> texels = Texels(node.GetDisturbanceTexture());
    ASSERT_EQ(texels.size(), cells.size());
    for (uint32_t i = 0; i < w * h; ++i) {
        // Cell i uses draw start + i, so the counter is read before the call. A cell of 1 gets 0.6
        // at a draw of 0 and 5.0 at a draw of 1, and the -2 is written with its sign.
        const float expected = 5.0f * (0.88f * WaterHeightfieldNode::DisturbanceRandom(start + i) + 0.12f) * cells[i];
        ASSERT_FLOAT_EQ(texels[i], expected) << i;
    }

    grid->SetValues(nullptr, 0, 0);
    EXPECT_FALSE(node.InjectDisturbances(grid)) << "a grid without cells";
}

TEST_F(WaterHeightfieldNodeGpuTest, StepsCarryDisturbancesIntoTheWater)
{
    m_context->BeginFrame();
    m_context->m_time = 1.0f;
    m_context->m_deltaTime = 1.0f / 30.0f;
    InteractionGrid* grid = InteractionGrid::Create();

    WaterHeightfieldNode calm;
    Play(calm, 3);
    EXPECT_EQ(Highest(calm), 0.0f) << "nothing pressed: still water";
    EXPECT_NE(calm.GetSolver().GetNormalMap(), nullptr);

    std::vector<float> cells(128 * 128, 0.0f);
    for (int y = 60; y < 68; ++y)
        for (int x = 60; x < 68; ++x) cells[size_t(y) * 128 + x] = 1.0f;
    grid->SetValues(cells.data(), 128, 128);
    WaterHeightfieldNode pressed;
    Play(pressed, 3);
    EXPECT_GT(Highest(pressed), 0.5f);

    // Stopped: no injection, the counter stands.
    WaterHeightfieldNode stopped;
    stopped.m_simulationSpeed.SetDefault(0.0f);
    Play(stopped, 1);
    // The grid still holds the pressed cells, so it is the speed of 0 that keeps the counter and
    // the texture untouched.
    EXPECT_EQ(stopped.GetRandomCounter(), 0u);
    EXPECT_EQ(stopped.GetDisturbanceTexture(), nullptr);
}

} // namespace
