// The stand-alone 2D fluid node: its source fill from a pressure-floor grid
// against a CPU port of the fill (hash, tint, clamped motion, random swirl,
// running seed and program-wide phase), and a whole frame on a grid the size
// of the target (dye only, no motion) against the dye the CPU expects.
#include "FluidTestSupport.h"

#include "fwd/fields/Fluid2DNode.h"
#include "fwd/shading/ColourRampNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

// The fill's hash, written out from its definition.
float Fluid2DNodeTestHash(uint32_t n)
{
    uint32_t h = (n ^ 0xBC602Fu) * 0x9E3779B9u;
    h = (((h << 6) | (h >> 26)) ^ h) * 0x9E3779B9u;
    return float(double(uint32_t(h + ((h >> 12) ^ (h << 5)))) / 4294967296.0);
}

struct Fluid2DNodeTestSources {
    std::vector<float> velocity; // two per cell
    std::vector<float> dye;      // four per cell
    uint32_t seed = 0;
};

Fluid2DNodeTestSources Fluid2DNodeTestFill(const Tessarine::Fwd::PressureFloorGrid& grid, uint32_t seed, float phase,
                                           float velocityScale, float randomScale, const float tint[3])
{
    Fluid2DNodeTestSources out;
    const int w = grid.m_width, h = grid.m_height;
    out.velocity.resize(size_t(w) * h * 2);
    out.dye.resize(size_t(w) * h * 4);
    const float e = std::sin(phase) * std::sin(phase) * randomScale;
    uint32_t u = seed;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const size_t c = size_t(i) * w + j;
            const float p = grid.m_pressure[c];
            const float in = (Fluid2DNodeTestHash(u) * 0.88f + 0.12f) * p;
            for (int k = 0; k < 3; ++k) out.dye[4 * c + k] = tint[k] * in;
            out.dye[4 * c + 3] = 1.0f;
            const float mx = std::clamp(grid.m_motion ? grid.m_motion[2 * c] : 0.0f, -0.3f, 0.3f) * velocityScale;
            const float my = std::clamp(grid.m_motion ? grid.m_motion[2 * c + 1] : 0.0f, -0.3f, 0.3f) * velocityScale;
            const float a = 2 * Fluid2DNodeTestHash(u + 2) - 1, b = 2 * Fluid2DNodeTestHash(u + 1) - 1;
            const float r = std::sqrt(a * a + b * b);
            const float s = std::fabs(std::sin(12.0f * j / w + in)) * e * std::fabs(std::cos(13.0f * i / h + in + 0.3f));
            out.velocity[2 * c] = (r > 0 ? b / r : b) * s + mx;
            out.velocity[2 * c + 1] = (r > 0 ? a / r : a) * s + my;
            u += 3;
        }
    out.seed = u;
    return out;
}

class Fluid2DNodeGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        Tessarine::Fwd::Fluid2DNode::ResetFillState();
        m_node = std::make_unique<Tessarine::Fwd::Fluid2DNode>();
    }
    void TearDown() override
    {
        Tessarine::Fwd::Fluid2DNode::SetPressureFloorGrid(nullptr);
        m_node.reset();
        FluidGpuFixture::TearDown();
    }
    std::vector<float> ReadFloats(D3D11::Texture* texture)
    {
        std::vector<float> out;
        if (!texture) return out;
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), texture->GetTexture(), 0);
        out.resize(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    std::unique_ptr<Tessarine::Fwd::Fluid2DNode> m_node;
};

TEST_F(Fluid2DNodeGpuTest, SourceFillMatchesTheReferenceAndTintsFromTheRampInTurn)
{
    constexpr int kW = 7, kH = 5;
    std::vector<float> pressure(kW * kH), motion(kW * kH * 2);
    for (int c = 0; c < kW * kH; ++c) {
        pressure[c] = c % 4 == 0 ? 0.0f : 0.1f * float(c % 9);
        // Motion beyond +-0.3 in either component is clamped first.
        motion[2 * c] = 0.15f * float(c % 7) - 0.45f;
        motion[2 * c + 1] = c % 3 == 0 ? 2.0f : -0.1f;
    }
    const Tessarine::Fwd::PressureFloorGrid grid{kW, kH, pressure.data(), motion.data()};

    Tessarine::Fwd::ColourRampNode ramp;
    ramp.m_numColours = 3;
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 0.5f, 0, 1}, {0.25f, 0.25f, 1, 1}};
    for (int k = 0; k < 3; ++k) std::copy(colours[k], colours[k] + 4, ramp.m_colours[k]);
    m_node->m_colourRamp.AddLink(&ramp);
    m_node->m_velocityScale.SetValue(2.0f);
    m_node->m_randomVelocityScale.SetValue(3.0f);

    struct Case {
        const char* name;
        float randomScale;
    };
    uint32_t seed = 0;
    float phase = 0.0f;
    int fill = 0;
    for (const Case& c : {Case{"first fill: sin(0) = 0, no swirl", 3.0f}, Case{"second fill swirls", 3.0f},
                          Case{"third fill", 3.0f}, Case{"fourth fill wraps to the first colour", 0.0f}}) {
        SCOPED_TRACE(c.name);
        m_node->m_randomVelocityScale.SetValue(c.randomScale);
        const bool anyDye = m_node->FillSources(&grid);
        EXPECT_TRUE(anyDye);
        const Fluid2DNodeTestSources expected = Fluid2DNodeTestFill(grid, seed, phase, 2.0f, c.randomScale, colours[fill % 3]);
        const std::vector<float> velocity = ReadFloats(m_node->GetVelocitySource());
        const std::vector<float> dye = ReadFloats(m_node->GetDyeSource());
        ASSERT_EQ(velocity.size(), expected.velocity.size());
        ASSERT_EQ(dye.size(), expected.dye.size());
        for (size_t i = 0; i < velocity.size(); ++i) ASSERT_NEAR(velocity[i], expected.velocity[i], 1e-5f) << i;
        for (size_t i = 0; i < dye.size(); ++i) ASSERT_NEAR(dye[i], expected.dye[i], 1e-6f) << i;
        EXPECT_EQ(m_node->m_randomSeed, expected.seed);
        seed = expected.seed;
        phase += 0.005f;
        ++fill;
        EXPECT_EQ(Tessarine::Fwd::Fluid2DNode::GetFillCounter(), uint32_t(fill));
        EXPECT_NEAR(Tessarine::Fwd::Fluid2DNode::GetFillPhase(), phase, 1e-6f);
    }

    // The velocity at a cell whose motion was clamped: with no swirl (first
    // fill), only 0.3 x Velocity Scale is left.
    {
        Tessarine::Fwd::Fluid2DNode::ResetFillState();
        m_node->m_randomSeed = 0;
        m_node->FillSources(&grid);
        const std::vector<float> velocity = ReadFloats(m_node->GetVelocitySource());
        EXPECT_NEAR(velocity[0], -0.6f, 1e-6f); // motion -0.45 -> -0.3, times 2
        EXPECT_NEAR(velocity[1], 0.6f, 1e-6f);  // motion 2.0 -> 0.3, times 2
    }

    // Without a grid, or with an empty one, the sources are left as they
    // are, but the fill still counts and the phase still moves.
    const uint32_t counter = Tessarine::Fwd::Fluid2DNode::GetFillCounter();
    const std::vector<float> before = ReadFloats(m_node->GetDyeSource());
    const Tessarine::Fwd::PressureFloorGrid empty{0, kH, pressure.data(), nullptr};
    EXPECT_FALSE(m_node->FillSources(nullptr));
    EXPECT_FALSE(m_node->FillSources(&empty));
    EXPECT_EQ(Tessarine::Fwd::Fluid2DNode::GetFillCounter(), counter + 2);
    EXPECT_EQ(ReadFloats(m_node->GetDyeSource()), before);

    // A grid of another size replaces the textures.
    const Tessarine::Fwd::PressureFloorGrid smaller{3, 2, pressure.data(), nullptr};
    m_node->FillSources(&smaller);
    ASSERT_NE(m_node->GetDyeSource(), nullptr);
    EXPECT_EQ(m_node->GetDyeSource()->GetWidth(), 3u);
    EXPECT_EQ(m_node->GetVelocitySource()->GetHeight(), 2u);
    m_node->m_colourRamp.ClearLinks();
}

TEST_F(Fluid2DNodeGpuTest, AStepAddsTheDyeAndSpeedZeroStopsTheFill)
{
    constexpr int kN = 32;
    std::vector<float> pressure(kN * kN);
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) pressure[size_t(i) * kN + j] = (j < kN / 2 ? 1.0f : 3.0f) * float(i + 1) / kN;
    const Tessarine::Fwd::PressureFloorGrid grid{kN, kN, pressure.data(), nullptr};

    Tessarine::Fwd::Fluid2DNode& node = *m_node;
    node.m_solver.m_width = node.m_solver.m_height = kN;
    node.m_simulationSpeed.SetValue(1.0f);
    node.m_velocityScale.SetValue(0.0f);
    node.m_randomVelocityScale.SetValue(0.0f);
    const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    auto step = [&](float time) {
        BeginFrame({0}, background);
        m_context->m_time = time;
        m_context->m_deltaTime = 1.0f / 30.0f;
        node.Render(m_context.get(), m_manager);
        m_manager->ResetFrame();
        return Read(node.m_solver.m_density);
    };

    // No grid: the fluid stays empty, nothing is filled in.
    Grid empty = step(0.0f);
    EXPECT_EQ(MaxDifference(empty, Grid(kN, kN, 1)), 0.0f);
    EXPECT_EQ(node.GetDyeSource(), nullptr);

    // With a grid and no motion the velocity stays 0: the dye added is the
    // source x 0.01 (rows read upside down), damped once by 1 - dt x 0.1.
    Tessarine::Fwd::Fluid2DNode::SetPressureFloorGrid(&grid);
    Tessarine::Fwd::Fluid2DNode::ResetFillState();
    node.m_randomSeed = 0;
    Grid first = step(0.0f);
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const Fluid2DNodeTestSources expected = Fluid2DNodeTestFill(grid, 0, 0.0f, 0.0f, 0.0f, white);
    const float damping = 1.0f - (1.0f / 30.0f) * 0.1f;
    float worst = 0;
    first.ForEach([&](int x, int y, int) {
        const size_t source = size_t(kN - 1 - y) * kN + x;
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::fabs(first.At(x, y)[c] - expected.dye[4 * source + c] * 0.01f * damping));
    });
    EXPECT_LT(worst, 2e-4f);
    EXPECT_EQ(MaxDifference(Read(node.m_solver.m_velocity), Grid(kN, kN, 1), 2), 0.0f);

    // Simulation Speed 0: no fill (the counter stands), the last sources are
    // still added, and nothing moves or damps.
    node.m_simulationSpeed.SetValue(0.0f);
    const uint32_t counter = Tessarine::Fwd::Fluid2DNode::GetFillCounter();
    Grid second = step(0.5f);
    EXPECT_EQ(Tessarine::Fwd::Fluid2DNode::GetFillCounter(), counter);
    first.ForEach([&](int x, int y, int) {
        const size_t source = size_t(kN - 1 - y) * kN + x;
        ASSERT_NEAR(second.At(x, y)[0], first.At(x, y)[0] + expected.dye[4 * source] * 0.01f, 2e-4f) << x << "," << y;
    });

    // Back at the start of the timeline the fluid restarts empty.
    node.m_simulationSpeed.SetValue(1.0f);
    Tessarine::Fwd::Fluid2DNode::SetPressureFloorGrid(nullptr);
    Grid restarted = step(0.05f);
    EXPECT_LT(MaxDifference(restarted, first), 2e-4f); // empty + the held sources once, damped
}

} // namespace
