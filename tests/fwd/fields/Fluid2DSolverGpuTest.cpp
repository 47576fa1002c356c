// The 2D grid fluid's operations on 32² targets against the CPU
// references: projection, wrapped and clamped advection with damping,
// vorticity confinement, diffusion, normalisation, the boundary targets and
// the injected sources.
#include "FluidTestSupport.h"

#include "fwd/fields/Fluid2DSolver.h"

#include <cmath>
#include <deque>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

// Some expectations below write this size out, such as 32 x 32 in the diffusion factor and the
// halves split at 16, so they have to change with it.
constexpr int kFluid2DSize = 32;

// The flow diverges, which gives the projection something to remove, and its left and right
// columns differ, so a wrapped read at the edge is not a clamped one.
Grid Fluid2DSwirl()
{
    Grid g(kFluid2DSize, kFluid2DSize, 1);
    g.ForEach([&](int x, int y, int) {
        const float fx = x / float(kFluid2DSize), fy = y / float(kFluid2DSize);
        g.At(x, y) = {0.8f * std::sin(6.3f * fy + fx), 0.6f * std::cos(6.3f * fx) + 0.2f * fy, 0.5f + fx, 0.25f};
    });
    return g;
}

// The blob sits off centre at (12, 20), so a flipped or transposed result does not match.
Grid Fluid2DDye()
{
    Grid g(kFluid2DSize, kFluid2DSize, 1);
    g.ForEach([&](int x, int y, int) {
        const float dx = x - 12.0f, dy = y - 20.0f;
        const float v = std::exp(-(dx * dx + dy * dy) / 20.0f);
        g.At(x, y) = {v, 1.0f - v, 0.25f * v, 1.0f};
    });
    return g;
}

class Fluid2DSolverGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_solver = std::make_unique<Fwd::Fluid2DSolver>();
        m_solver->m_width = m_solver->m_height = kFluid2DSize;
    }
    void TearDown() override
    {
        for (auto* target : m_targets) Fwd::FluidPass::ReturnTarget(target);
        m_solver.reset();
        FluidGpuFixture::TearDown();
    }
    // Returns a reference into m_targets because the solver takes the address of a target pointer.
    // A deque keeps such references valid while more slots are added; a vector could move its
    // elements.
    D3D11::RenderTarget*& Slot(const Grid& grid, Gpu::Format format = Gpu::FORMAT_R32G32B32A32_FLOAT)
    {
        m_targets.push_back(Target(grid, format));
        return m_targets.back();
    }

    std::unique_ptr<Fwd::Fluid2DSolver> m_solver;
    std::deque<D3D11::RenderTarget*> m_targets; // stable slots
};

TEST_F(Fluid2DSolverGpuTest, ProjectionMatchesTheReferenceAndKeepsADivergenceFreeField)
{
    ASSERT_NE(m_solver->GetClassShader(), nullptr);
    const Grid swirl = Fluid2DSwirl();
    D3D11::RenderTarget*& velocity = Slot(swirl);
    m_solver->Project(&velocity, m_context.get());
    EXPECT_LT(MaxDifference(Read(velocity), FluidGrid::Project2D(swirl, 16)), 0.01f);
    // Shows that the reference really changes x and y, so a pass that left the swirl alone would
    // fail the comparison above.
    EXPECT_GT(MaxDifference(FluidGrid::Project2D(swirl, 16), swirl, 2), 0.1f);

    // Velocities from a stream function that vanishes near the border:
    // central differences of it have no divergence, border cells included.
    auto psi = [](int x, int y) {
        // Also answers for coordinates outside the grid, such as psi(-1, y), which the differences
        // ask for at border cells. The two rings of zeros make the border velocities 0.
        if (x <= 1 || y <= 1 || x >= kFluid2DSize - 2 || y >= kFluid2DSize - 2) return 0.0f;
        return std::sin(0.3f * x) * std::cos(0.2f * y);
    };
    Grid free(kFluid2DSize, kFluid2DSize, 1);
    free.ForEach([&](int x, int y, int) {
        // Each psi value enters the divergence twice with opposite signs, so the sum is 0 up to
        // rounding.
        free.At(x, y) = {psi(x, y + 1) - psi(x, y - 1), psi(x - 1, y) - psi(x + 1, y), 0.5f, 0.75f};
    });
    D3D11::RenderTarget*& still = Slot(free);
    m_solver->Project(&still, m_context.get());
    const Grid projected = Read(still);
    EXPECT_LT(MaxDifference(projected, free, 2), 1e-5f);
    // z is multiplied by 0.1 at every projection, w is kept.
    EXPECT_NEAR(projected.At(5, 5)[2], 0.05f, 1e-6f);
    EXPECT_EQ(projected.At(5, 5)[3], 0.75f);
}

TEST_F(Fluid2DSolverGpuTest, AdvectionWrapsOrClampsAndDamps)
{
    const Grid swirl = Fluid2DSwirl(), dye = Fluid2DDye();
    // The field is multiplied by 1 - rate x step, held at 0 or above: 0.1 / 30 leaves 0.9967,
    // while 3 x 0.5 = 1.5 leaves 0.
    struct Case {
        bool wrapped;
        float step, rate;
    };
    for (const Case& c : {Case{true, 1.0f / 30.0f, 0.1f}, Case{false, 1.0f / 30.0f, 0.1f},
                          Case{true, 1.0f / 60.0f, 0.1f}, Case{false, 0.5f, 3.0f}, Case{true, 0.0f, 0.1f}}) {
        SCOPED_TRACE(testing::Message() << c.wrapped << " " << c.step << " " << c.rate);
        m_context->m_deltaTime = c.step;
        m_solver->m_advectionDampingRate = c.rate;
        D3D11::RenderTarget*& target = Slot(dye, Gpu::FORMAT_R16G16B16A16_FLOAT);
        m_solver->Advect(&target, Slot(swirl), m_context.get(), c.wrapped);
        // The target stores half floats, so the reference starts from the dye rounded the same
        // way; otherwise a step of 0 could not be compared exactly.
        const Grid rounded = Rounded(dye, Gpu::FORMAT_R16G16B16A16_FLOAT);
        const Grid expected = FluidGrid::Advect2D(rounded, swirl, c.step, c.rate, c.wrapped);
        const Grid actual = Read(target);
        EXPECT_LT(MaxDifference(actual, expected), 4e-3f);
        if (c.step == 0.0f) {
            // A step of 0 changes nothing.
            EXPECT_EQ(MaxDifference(actual, rounded), 0.0f);
        } else if (c.rate * c.step >= 1.0f) {
            // The damping factor clamps to 0: the field empties.
            EXPECT_EQ(MaxDifference(actual, Grid(kFluid2DSize, kFluid2DSize, 1)), 0.0f);
        } else {
            // Keeps the match from being met by a target that was never advected.
            EXPECT_GT(MaxDifference(expected, dye), 0.02f);
        }
    }

    // At rest, one advection multiplies the field by 1 - rate x step.
    m_context->m_deltaTime = 1.0f / 60.0f;
    m_solver->m_advectionDampingRate = 0.1f;
    // 0.5 x (1 - 0.1 / 60) = 0.499167. The slot holds 32-bit floats, because half floats just
    // below 0.5 lie about 0.00024 apart, too coarse for a tolerance of 1e-6.
    Grid flat(kFluid2DSize, kFluid2DSize, 1), rest(kFluid2DSize, kFluid2DSize, 1);
    for (auto& cell : flat.cells) cell = {0.5f, 0.25f, 1.0f, 1.0f};
    D3D11::RenderTarget*& target = Slot(flat);
    m_solver->Advect(&target, Slot(rest), m_context.get(), true);
    EXPECT_NEAR(Read(target).At(7, 9)[0], 0.5f * (1.0f - 0.1f / 60.0f), 1e-6f);
}

TEST_F(Fluid2DSolverGpuTest, VorticityDiffusionDampingAndNormalisationMatchTheReferences)
{
    const Grid swirl = Fluid2DSwirl(), dye = Fluid2DDye();
    // Must equal the m_deltaTime the fixture leaves in the context, as this test does not set it.
    const float step = 1.0f / 30.0f;
    m_solver->m_vorticityConfinementScale = 2.0f;
    D3D11::RenderTarget*& velocity = Slot(swirl);
    m_solver->ApplyVorticity(&velocity, m_context.get());
    EXPECT_LT(MaxDifference(Read(velocity), FluidGrid::Vorticity2D(swirl, step, 2.0f)), 1e-5f);

    for (float rate : {0.5f, 3.0f}) {
        D3D11::RenderTarget*& density = Slot(dye);
        m_solver->DiffuseDensities(rate, &density, m_context.get());
        // For the rate of 3 this is 1024 / 30 x 3 x 0.001 = 0.1024. Dividing by 4a + 1 makes up
        // for the weight a of each of the four neighbours.
        const float a = 32.0f * 32.0f * step * rate * 0.001f;
        EXPECT_LT(MaxDifference(Read(density), FluidGrid::Diffuse(dye, a, 1.0f / (4 * a + 1), 10)), 1e-5f);
    }

    // 60 / 30 = 2 covers the range where 1 - rate x step would be negative.
    for (float rate : {0.1f, 60.0f}) {
        D3D11::RenderTarget*& damped = Slot(swirl);
        m_solver->DampenVelocities(rate, &damped, m_context.get());
        EXPECT_NEAR(Read(damped).At(3, 4)[1], swirl.At(3, 4)[1] * FluidGrid::Factor(rate, step), 1e-6f);
    }

    // Each cell is a multiple of its weight w, so dividing by w gives (0.3, -1, 2, 1): at (5, 4) w
    // is 4.5 and 1.35 / 4.5 = 0.3. The weights of 0.0001 and 0 in the first two columns count as
    // empty and come out as 0.
    Grid splat(kFluid2DSize, kFluid2DSize, 1);
    splat.ForEach([&](int x, int y, int) {
        const float w = x == 0 ? 0.0001f : (x == 1 ? 0.0f : 0.5f + y);
        splat.At(x, y) = {w * 0.3f, -w, 2.0f * w, w};
    });
    D3D11::RenderTarget*& normalised = Slot(splat);
    m_solver->NormaliseTarget(&normalised, m_context.get());
    const Grid n = Read(normalised);
    EXPECT_EQ(n.At(0, 4)[0], 0.0f);
    EXPECT_EQ(n.At(1, 4)[3], 0.0f);
    EXPECT_NEAR(n.At(5, 4)[0], 0.3f, 1e-6f);
    EXPECT_NEAR(n.At(5, 4)[1], -1.0f, 1e-6f);
    EXPECT_NEAR(n.At(5, 4)[3], 1.0f, 1e-6f);
}

TEST_F(Fluid2DSolverGpuTest, BoundaryTargetsAndSourcesFollowTheirRules)
{
    m_solver->CreateTargets();
    ASSERT_NE(m_solver->m_velocity, nullptr);
    ASSERT_NE(m_solver->m_density, nullptr);
    EXPECT_EQ(m_solver->m_velocity->GetFormat(), Gpu::FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(m_solver->m_density->GetFormat(), Gpu::FORMAT_R16G16B16A16_FLOAT);

    m_solver->GenerateBoundary(m_context.get());
    const Grid mask = Read(m_solver->m_boundary), walls = Read(m_solver->m_boundaryVelocity);
    const int last = kFluid2DSize - 1;
    // The edge velocities point into the grid: +1 in the left column, -1 in the right. y runs up
    // the target, against the row numbers, so -1 in row 0 also points inwards. A corner takes both
    // parts, and w repeats the mask.
    struct Case {
        int x, y;
        float mask, vx, vy;
    };
    for (const Case& c : {Case{0, 5, 1, 1, 0}, Case{last, 5, 1, -1, 0}, Case{5, 0, 1, 0, -1}, Case{5, last, 1, 0, 1},
                          Case{0, 0, 1, 1, -1}, Case{last, last, 1, -1, 1}, Case{5, 6, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(mask.At(c.x, c.y)[0], c.mask);
        EXPECT_EQ(walls.At(c.x, c.y)[0], c.vx);
        EXPECT_EQ(walls.At(c.x, c.y)[1], c.vy);
        EXPECT_EQ(walls.At(c.x, c.y)[3], c.mask);
    }

    // Injected velocities are clamped to [-1, 1] before being added, read
    // upside down; densities are added at a hundredth.
    Grid source(kFluid2DSize, kFluid2DSize, 1);
    source.ForEach([&](int x, int y, int) { source.At(x, y) = {x < 16 ? 3.0f : 0.5f, y < 16 ? -7.0f : 0.25f, 9, 9}; });
    D3D11::RenderTarget* input = Slot(source);
    // Adding twice shows that the clamp is on the input and not on the sum: 3 becomes 1 and two
    // passes give 2.
    m_solver->AddVelocities(m_context.get(), input->GetTexture());
    m_solver->AddVelocities(m_context.get(), input->GetTexture());
    const Grid v = Read(m_solver->m_velocity);
    EXPECT_NEAR(v.At(4, 4)[0], 2.0f, 1e-6f);
    EXPECT_NEAR(v.At(4, 4)[1], -2.0f, 1e-6f);
    EXPECT_NEAR(v.At(28, 28)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(v.At(28, 28)[1], 0.5f, 1e-6f);
    EXPECT_EQ(v.At(4, 4)[2], 0.0f);
    // Densities are not clamped, so 9 arrives as 0.09. Row 28 reads source row 31 - 28 = 3, in the
    // half holding -7, which gives -0.07.
    m_solver->AddDensities(m_context.get(), input->GetTexture());
    const Grid d = Read(m_solver->m_density);
    // uv.y runs up the target: the bottom rows read the source's top rows.
    EXPECT_NEAR(d.At(4, 28)[1], -0.07f, 1e-4f);
    EXPECT_NEAR(d.At(28, 4)[0], 0.005f, 1e-4f);
    EXPECT_NEAR(d.At(28, 4)[3], 0.09f, 1e-4f);
    m_solver->ReleaseTargets();
    EXPECT_EQ(m_solver->m_velocity, nullptr);
}

} // namespace
