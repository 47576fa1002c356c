// The height-field water solver on small grids against the CPU reference:
// a cone force and ten steps, the normal map, force textures, collision
// cells, the restart at the start of the timeline, the grid-size rules and
// the finite steps of degenerate cell lengths and wave speeds.
#include "FluidTestSupport.h"
#include "support/WaterHeightfieldReference.h"

#include "fwd/fields/WaterGPUHeightfieldSolver.h"

#include <cmath>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

constexpr int kWaterSize = 32;

class WaterHeightfieldSolverGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_context->m_time = 1.0f;
        m_solver = std::make_unique<Fwd::WaterGPUHeightfieldSolver>();
        m_solver->SetGridSize(kWaterSize, kWaterSize);
        ASSERT_NE(m_solver->Effect(), nullptr);
    }
    void TearDown() override
    {
        for (auto* target : m_targets) Fwd::FluidPass::ReturnTarget(target);
        m_solver.reset();
        FluidGpuFixture::TearDown();
    }
    D3D11::RenderTarget* Keep(D3D11::RenderTarget* target)
    {
        m_targets.push_back(target);
        return target;
    }
    Grid ReadState()
    {
        D3D11::Texture* t = m_solver->GetStateTexture();
        if (!t) return {};
        return Unpack(ReadTexture(m_device->GetDevice(), Context(), t->GetTexture(), 0), int(t->GetWidth()),
                      int(t->GetHeight()), 1, Gpu::FORMAT_R32G32B32A32_FLOAT);
    }
    Grid ReadNormals()
    {
        D3D11::Texture* t = m_solver->GetNormalMap();
        if (!t) return {};
        return Unpack(ReadTexture(m_device->GetDevice(), Context(), t->GetTexture(), 0), int(t->GetWidth()),
                      int(t->GetHeight()), 1, Gpu::FORMAT_R32G32B32A32_FLOAT);
    }

    std::unique_ptr<Fwd::WaterGPUHeightfieldSolver> m_solver;
    std::vector<D3D11::RenderTarget*> m_targets;
};

TEST_F(WaterHeightfieldSolverGpuTest, TenStepsFollowTheNinePointStencil)
{
    struct Case {
        float speed, length, damping, dt;
    } cases[] = {
            {1.0f, 1.0f, 1.0f, 0.1f},
            {2.0f, 1.5f, 0.98f, 0.2f},
            // dt above 0.5 h / c is clamped to it.
            {1.0f, 0.5f, 0.995f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        m_solver->ReleaseTextures();
        m_solver->m_speed = c.speed;
        m_solver->m_length = c.length;
        m_solver->m_dampingFactor = c.damping;
        m_solver->m_heightScale = 3.0f;
        m_solver->Step(m_context.get(), 0.0f, false, nullptr, nullptr); // creates a flat surface
        m_solver->AddForcePosition(m_context.get(), 0.1f, -0.2f, 0.3f, 0.8f);
        m_solver->AddForcePosition(m_context.get(), -0.5f, 0.4f, 0.15f, -0.4f);
        Grid expected(kWaterSize, kWaterSize, 1);
        WaterReference::AddForcePosition(expected, 0.1f, -0.2f, 0.3f, 0.8f);
        WaterReference::AddForcePosition(expected, -0.5f, 0.4f, 0.15f, -0.4f);
        ASSERT_LT(MaxDifference(ReadState(), expected), 1e-6f);

        const float dt = std::min(c.dt, 0.5f * c.length / c.speed);
        EXPECT_FLOAT_EQ(m_solver->ClampedStep(c.dt), dt);
        for (int step = 0; step < 10; ++step) {
            m_solver->Step(m_context.get(), c.dt, true, nullptr, nullptr);
            WaterReference::Step(expected, dt, dt * c.speed * c.speed / (c.length * c.length), c.damping);
        }
        EXPECT_LT(MaxDifference(ReadState(), expected), 1e-4f);
        EXPECT_LT(MaxDifference(ReadNormals(), WaterReference::NormalMap(expected, 3.0f)), 1e-4f);
        // The water moved.
        EXPECT_GT(std::fabs(expected.At(16, 13)[1]), 1e-3f);
    }
}

TEST_F(WaterHeightfieldSolverGpuTest, ForceTexturesRaiseInteriorCellsOnly)
{
    Grid force(16, 16, 1);
    force.ForEach([&](int x, int y, int) { force.At(x, y) = {0.02f * x - 0.1f, -0.01f * y, 7.0f, 7.0f}; });
    D3D11::RenderTarget* source = Keep(Target(force));
    // Without a state texture nothing happens.
    m_solver->AddForces(m_context.get(), source->GetTexture());
    EXPECT_EQ(m_solver->GetStateTexture(), nullptr);

    m_solver->Step(m_context.get(), 0.0f, false, nullptr, nullptr);
    m_solver->AddForces(m_context.get(), source->GetTexture());
    m_solver->AddForces(m_context.get(), source->GetTexture());
    Grid expected(kWaterSize, kWaterSize, 1);
    expected.ForEach([&](int x, int y, int) {
        if (WaterReference::Border(expected, x, y)) return;
        const FluidGrid::Cell f = force.Sample((x + 0.5f) / kWaterSize, (y + 0.5f) / kWaterSize);
        expected.At(x, y)[0] = 2.0f * (std::fabs(f[0]) + std::fabs(f[1]));
    });
    EXPECT_LT(MaxDifference(ReadState(), expected), 1e-5f);
}

TEST_F(WaterHeightfieldSolverGpuTest, CollisionCellsStayStill)
{
    // A collision image whose left half blocks (red x alpha above 0.5); the
    // second case moves it across through the transform (x mirrored).
    Grid image(16, 16, 1);
    image.ForEach([&](int x, int y, int) { image.At(x, y) = {x < 8 ? 1.0f : 0.0f, 0, 0, x < 8 ? 0.9f : 1.0f}; });
    D3D11::RenderTarget* collision = Keep(Target(image));
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        Tessarine::Core::Matrix44 mirror;
        mirror.SetIdentity();
        mirror.m[0][0] = -1.0f;
        m_solver->ReleaseTextures();
        m_solver->Step(m_context.get(), 0.0f, false, nullptr, nullptr);
        m_solver->AddForcePosition(m_context.get(), 0.0f, 0.0f, 2.0f, 1.0f);
        auto blocked = [&](int x, int) { return mirrored ? x >= kWaterSize / 2 : x < kWaterSize / 2; };
        Grid expected(kWaterSize, kWaterSize, 1);
        WaterReference::AddForcePosition(expected, 0.0f, 0.0f, 2.0f, 1.0f);
        for (int step = 0; step < 3; ++step) {
            m_solver->Step(m_context.get(), 0.1f, false, collision->GetTexture(), mirrored ? &mirror : nullptr);
            WaterReference::Step(expected, 0.1f, 0.1f, 1.0f, blocked);
        }
        const Grid state = ReadState();
        EXPECT_LT(MaxDifference(state, expected), 1e-4f);
        for (int y = 0; y < kWaterSize; ++y)
            for (int x = 0; x < kWaterSize; ++x)
                if (blocked(x, y)) {
                    ASSERT_EQ(state.At(x, y)[0], 0.0f) << x << ", " << y;
                }
        EXPECT_GT(state.At(mirrored ? 10 : 20, 16)[0], 0.1f);
    }
}

TEST_F(WaterHeightfieldSolverGpuTest, StartOfTimelineAndGridSizeRestartFlat)
{
    m_solver->Step(m_context.get(), 0.0f, false, nullptr, nullptr);
    m_solver->AddForcePosition(m_context.get(), 0.0f, 0.0f, 0.5f, 1.0f);
    m_solver->Step(m_context.get(), 0.1f, false, nullptr, nullptr);
    EXPECT_GT(ReadState().At(16, 16)[0], 0.1f);
    // The same size keeps the state; below 0.01 s a step starts flat.
    m_solver->SetGridSize(kWaterSize - 3, kWaterSize);
    ASSERT_NE(m_solver->GetStateTexture(), nullptr);
    m_context->m_time = 0.005f;
    m_solver->Step(m_context.get(), 0.1f, false, nullptr, nullptr);
    EXPECT_EQ(MaxDifference(ReadState(), Grid(kWaterSize, kWaterSize, 1)), 0.0f);

    struct Case {
        uint32_t asked, used;
    } sizes[] = {{0, 16}, {5, 16}, {16, 16}, {17, 24}, {33, 40}, {4095, 4096}, {9000, 4096}};
    for (const Case& c : sizes) {
        m_solver->SetGridSize(c.asked, 64);
        EXPECT_EQ(m_solver->GetGridWidth(), c.used) << c.asked;
        EXPECT_EQ(m_solver->GetGridHeight(), 64u);
    }
    // A changed size gives the textures back.
    m_solver->SetGridSize(kWaterSize, kWaterSize);
    m_context->m_time = 1.0f;
    m_solver->Step(m_context.get(), 0.1f, false, nullptr, nullptr);
    m_solver->SetGridSize(kWaterSize + 8, kWaterSize);
    EXPECT_EQ(m_solver->GetStateTexture(), nullptr);
    EXPECT_EQ(m_solver->GetNormalMap(), nullptr);
}

TEST_F(WaterHeightfieldSolverGpuTest, DegenerateLengthsAndSpeedsStepFinitely)
{
    // A cell length of 0, below 0 or NaN is taken as 1e-4 (the stable step
    // then shrinks with it); a speed of 0 moves no wave and bounds nothing;
    // a negative speed acts as its size.
    const float nan = std::nanf("");
    struct Case {
        float speed, length, dt, dtc2h2;
    } cases[] = {
            {1.0f, 0.0f, 5e-5f, 5000.0f},
            {1.0f, -2.0f, 5e-5f, 5000.0f},
            {2.0f, nan, 2.5e-5f, 10000.0f},
            {0.0f, 1.0f, 0.1f, 0.0f},
            {-1.0f, 1.0f, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.length);
        m_solver->ReleaseTextures();
        m_solver->m_speed = c.speed;
        m_solver->m_length = c.length;
        m_solver->Step(m_context.get(), 0.0f, false, nullptr, nullptr);
        m_solver->AddForcePosition(m_context.get(), 0.0f, 0.0f, 0.5f, 1.0f);
        Grid expected(kWaterSize, kWaterSize, 1);
        WaterReference::AddForcePosition(expected, 0.0f, 0.0f, 0.5f, 1.0f);
        EXPECT_NEAR(m_solver->ClampedStep(0.1f), c.dt, c.dt * 1e-5f);
        for (int step = 0; step < 3; ++step) {
            m_solver->Step(m_context.get(), 0.1f, true, nullptr, nullptr);
            WaterReference::Step(expected, c.dt, c.dtc2h2, 1.0f);
        }
        const Grid state = ReadState();
        // The shortest cells give velocities in the thousands: single
        // precision then holds the heights to about 1e-2.
        EXPECT_LT(MaxDifference(state, expected), c.dtc2h2 > 1.0f ? 1e-2f : 1e-4f);
        for (const auto& cell : state.cells) ASSERT_TRUE(std::isfinite(cell[0]) && std::isfinite(cell[1]));
    }
    EXPECT_EQ(m_solver->ClampedStep(-1.0f), 0.0f);
    EXPECT_EQ(m_solver->ClampedStep(nan), 0.0f);
}

TEST_F(WaterHeightfieldSolverGpuTest, DisplacementRefractsTheColourBuffer)
{
    Grid colour(kWaterSize, kWaterSize, 1);
    colour.ForEach([&](int x, int y, int) { colour.At(x, y) = {x / 31.0f, y / 31.0f, 0.5f, 1.0f}; });
    m_solver->Step(m_context.get(), 0.0f, false, nullptr, nullptr);
    m_solver->AddForcePosition(m_context.get(), 0.0f, 0.0f, 0.6f, 0.5f);
    m_solver->Step(m_context.get(), 0.1f, true, nullptr, nullptr);
    const Grid normals = ReadNormals();

    struct Case {
        float displacement, brightness, blend;
    } cases[] = {{0.0f, 0.0f, 1.0f}, {0.05f, 0.0f, 1.0f}, {0.03f, 0.2f, 0.5f}, {0.05f, 0.3f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displacement);
        D3D11::RenderTarget* buffer = Target(colour);
        D3D11::RenderTarget* input = buffer;
        m_solver->ApplyDisplacement(m_context.get(), buffer, c.displacement, c.brightness, c.blend);
        Keep(buffer);
        ASSERT_NE(buffer, input);
        Grid expected(kWaterSize, kWaterSize, 1);
        expected.ForEach([&](int x, int y, int) {
            const FluidGrid::Cell n0 = normals.At(x, y);
            float n[3] = {n0[0] * 2 - 1, n0[1] * 2 - 1, n0[2] * 2 - 1};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const float u = (x + 0.5f) / kWaterSize, v = (y + 0.5f) / kWaterSize;
            FluidGrid::Cell s = colour.Sample(u + n[0] / length * c.displacement, v + n[1] / length * c.displacement);
            for (int k = 0; k < 3; ++k) s[k] += c.brightness * n0[3];
            for (int k = 0; k < 4; ++k) expected.At(x, y)[k] = colour.At(x, y)[k] + c.blend * (s[k] - colour.At(x, y)[k]);
        });
        const Grid got = Read(buffer);
        EXPECT_LT(MaxDifference(got, expected), 1e-3f);
    }
}

} // namespace
