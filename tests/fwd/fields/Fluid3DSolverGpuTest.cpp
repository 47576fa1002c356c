// The 3D grid fluid's passes on 16³ volumes against the CPU references:
// projection (plain and walled), semi-Lagrangian and MacCormack advection,
// vorticity confinement, diffusion, damping, the updraft and the
// particle-to-grid helpers, plus the properties the owners rely on (a
// divergence-free field survives projection, a step of 0 changes nothing,
// a fade of r·dt >= 1 empties a channel) and the active-block path.
#include "FluidTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/Fluid3DSolver.h"

#include <cmath>
#include <deque>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

constexpr int kFluid3DSize = 16;
constexpr float kFluid3DPi = 3.14159265f;

// A smooth swirling velocity of about one cell per step at 30 steps/s.
Grid Fluid3DSwirl(float scale = 1.0f)
{
    Grid g(kFluid3DSize, kFluid3DSize, kFluid3DSize);
    g.ForEach([&](int x, int y, int z) {
        const float fx = x / float(kFluid3DSize), fy = y / float(kFluid3DSize), fz = z / float(kFluid3DSize);
        g.At(x, y, z) = {scale * (std::sin(2 * kFluid3DPi * fy + fz) + 0.5f * std::sin(5 * fx)),
                         scale * std::cos(2 * kFluid3DPi * fx) * 0.7f + 0.3f * fz,
                         scale * std::sin(3 * fx + 2 * fy) * 0.5f, 0.25f + fx};
    });
    return g;
}

// A smooth dye blob.
Grid Fluid3DBlob()
{
    Grid g(kFluid3DSize, kFluid3DSize, kFluid3DSize);
    g.ForEach([&](int x, int y, int z) {
        const float dx = x - 8.0f, dy = y - 7.0f, dz = z - 8.5f;
        const float v = std::exp(-(dx * dx + dy * dy + dz * dz) / 12.0f);
        g.At(x, y, z) = {v, 0.5f * v, 1.0f - v, 1.0f};
    });
    return g;
}

class Fluid3DSolverGpuTest : public FluidGpuFixture {
protected:
    void SetUp() override
    {
        FluidGpuFixture::SetUp();
        m_solver = std::make_unique<Fwd::Fluid3DSolver>();
        m_solver->SetGridSize(kFluid3DSize, kFluid3DSize, kFluid3DSize, 0, 0, 0);
    }
    void TearDown() override
    {
        for (auto* volume : m_volumes) Fwd::FluidPass::ReturnVolume(volume);
        if (m_solver) {
            m_solver->ReleaseFrameResources();
            m_solver->Release();
        }
        m_solver.reset();
        FluidGpuFixture::TearDown();
    }
    // A volume the test keeps in a slot of its own (given back at the end).
    D3D11::VolumeTexture*& Slot(const Grid& grid, Gpu::Format format = Gpu::FORMAT_R32G32B32A32_FLOAT)
    {
        m_volumes.push_back(Volume(grid, format));
        return m_volumes.back();
    }

    // The vertex count of the active-block draw: the appended blocks.
    uint32_t BlockCount()
    {
        if (!m_solver->m_indirectArguments) return 0;
        const auto words = TessTest::ReadBuffer<uint32_t>(m_device->GetDevice(), Context(),
                                                          m_solver->m_indirectArguments->GetArgumentBuffer());
        return words.empty() ? 0 : words[0];
    }

    std::unique_ptr<Fwd::Fluid3DSolver> m_solver;
    std::deque<D3D11::VolumeTexture*> m_volumes; // stable slots
};

TEST_F(Fluid3DSolverGpuTest, ProjectionMatchesTheReferenceAndKeepsADivergenceFreeField)
{
    ASSERT_NE(m_solver->GetClassShader(), nullptr);
    const Grid swirl = Fluid3DSwirl();
    D3D11::VolumeTexture*& velocity = Slot(swirl);
    D3D11::VolumeTexture* before = velocity;
    m_solver->Project(&velocity, m_context.get());
    ASSERT_NE(velocity, before);
    const Grid expected = FluidGrid::Project3D(swirl, 20);
    // Pressure iterates are half floats.
    EXPECT_LT(MaxDifference(Read(velocity), expected), 0.01f);
    EXPECT_GT(MaxDifference(expected, swirl), 0.1f);

    // Each velocity component varies only across its own axis: no
    // divergence anywhere, borders included.
    Grid free(kFluid3DSize, kFluid3DSize, kFluid3DSize);
    free.ForEach([&](int x, int y, int z) {
        free.At(x, y, z) = {std::sin(0.7f * y + 0.3f * z), std::cos(0.5f * z + 0.2f * x), 0.4f * std::sin(0.9f * x + y),
                            0.5f};
    });
    D3D11::VolumeTexture*& still = Slot(free);
    m_solver->Project(&still, m_context.get());
    EXPECT_LT(MaxDifference(Read(still), free), 1e-3f);
}

TEST_F(Fluid3DSolverGpuTest, WalledProjectionFollowsTheIterationCount)
{
    const Grid swirl = Fluid3DSwirl();
    for (int iterations : {-3, 0, 1, 6}) {
        SCOPED_TRACE(iterations);
        D3D11::VolumeTexture*& velocity = Slot(swirl);
        m_solver->ProjectWithBoundary(&velocity, nullptr, m_context.get(), iterations);
        const Grid expected = FluidGrid::Project3D(swirl, std::max(iterations, 0), true);
        const Grid actual = Read(velocity);
        EXPECT_LT(MaxDifference(actual, expected), 0.01f);
        // Velocities into the walls vanish on the layer inside them.
        EXPECT_EQ(actual.At(1, 5, 6)[0], 0.0f);
        EXPECT_EQ(actual.At(5, kFluid3DSize - 2, 6)[1], 0.0f);
    }
}

TEST_F(Fluid3DSolverGpuTest, AdvectionMatchesTheReferenceAndAStepOfZeroKeepsTheInterior)
{
    const Grid swirl = Fluid3DSwirl(), blob = Fluid3DBlob();
    struct Case {
        float step, dampening;
    };
    for (const Case& c : {Case{1.0f / 30.0f, 0.1f}, Case{0.0f, 0.1f}, Case{1.0f / 30.0f, 40.0f}}) {
        SCOPED_TRACE(c.step);
        m_context->m_deltaTime = c.step;
        m_solver->m_dampening = c.dampening;
        D3D11::VolumeTexture* velocity = Slot(swirl);
        D3D11::VolumeTexture*& dye = Slot(blob);
        m_solver->Advect(&dye, velocity, m_context.get(), false);
        const Grid actual = Read(dye);
        EXPECT_LT(MaxDifference(actual, FluidGrid::Advect3D(blob, swirl, c.step, c.dampening)), 2e-3f);
        if (c.step == 0.0f) {
            // Interior cells keep their values; the border band takes the
            // velocity's.
            EXPECT_LT(MaxDifference(actual, blob, 4,
                                    [](int x, int y, int z) {
                                        return FluidGrid::InBand3D(Grid(kFluid3DSize, kFluid3DSize, kFluid3DSize), x, y,
                                                                   z);
                                    }),
                      1e-5f);
            EXPECT_NEAR(actual.At(0, 3, 3)[0], swirl.At(0, 3, 3)[0], 1e-5f);
        }
        if (c.dampening * c.step >= 1.0f) {
            EXPECT_EQ(MaxDifference(actual, Grid(16, 16, 16)), 0.0f);
        }
    }
}

TEST_F(Fluid3DSolverGpuTest, MacCormackAdvectionMatchesTheReferenceAndFadesPerChannel)
{
    const Grid swirl = Fluid3DSwirl(), blob = Fluid3DBlob();
    // r·dt of 0, 0.5, 1 (empties the channel) and negative (clamped to a
    // factor of 1).
    const float rates[4] = {0.0f, 15.0f, 30.0f, -60.0f};
    D3D11::VolumeTexture* velocity = Slot(swirl);
    D3D11::VolumeTexture*& dye = Slot(blob);
    m_solver->AdvectMacCormack(&dye, velocity, m_context.get(), rates);
    const float factors[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    const Grid actual = Read(dye);
    EXPECT_LT(MaxDifference(actual, FluidGrid::MacCormack3D(blob, swirl, 1.0f / 30.0f, factors)), 2e-3f);
    for (const auto& cell : actual.cells) ASSERT_EQ(cell[2], 0.0f);

    // A uniform flow carries the blob about as far as one semi-Lagrangian
    // step does, never twice as far.
    Grid uniform(kFluid3DSize, kFluid3DSize, kFluid3DSize);
    for (auto& cell : uniform.cells) cell = {1.5f, 0.0f, 0.0f, 0.0f};
    D3D11::VolumeTexture* flow = Slot(uniform);
    D3D11::VolumeTexture*& moved = Slot(blob);
    const float none[4] = {0, 0, 0, 0};
    m_solver->AdvectMacCormack(&moved, flow, m_context.get(), none);
    const Grid once = FluidGrid::AdvectSimple3D(blob, uniform, 1.0f / 30.0f);
    const Grid twice = FluidGrid::AdvectSimple3D(once, uniform, 1.0f / 30.0f);
    EXPECT_LT(MaxDifference(Read(moved), once, 1), 0.02f);
    EXPECT_GT(MaxDifference(Read(moved), twice, 1), 0.04f);
}

TEST_F(Fluid3DSolverGpuTest, VorticityConfinementDiffusionAndDampingMatchTheReferences)
{
    const Grid swirl = Fluid3DSwirl(), blob = Fluid3DBlob();
    const float step = 1.0f / 30.0f;
    m_solver->m_vorticityConfinementScale = 3.0f;
    D3D11::VolumeTexture*& velocity = Slot(swirl);
    m_solver->ApplyVorticityConfinement(&velocity, m_context.get());
    EXPECT_LT(MaxDifference(Read(velocity), FluidGrid::Vorticity3D(swirl, step, 3.0f), 3), 1e-4f);

    for (float amount : {0.0f, 2.0f}) {
        SCOPED_TRACE(amount);
        D3D11::VolumeTexture*& dye = Slot(blob);
        m_solver->DiffuseDensities(amount, &dye, m_context.get());
        const float a = step * amount * 4096.0f * 0.001f;
        EXPECT_LT(MaxDifference(Read(dye), FluidGrid::Diffuse(blob, a, 1.0f / (1.0f + 6.0f * a), 10)), 1e-4f);
    }

    for (float rate : {0.1f, 30.0f, 100.0f}) {
        D3D11::VolumeTexture*& damped = Slot(swirl);
        m_solver->DampenVelocities(rate, &damped, m_context.get());
        Grid expected = swirl;
        for (auto& cell : expected.cells)
            for (float& c : cell) c *= FluidGrid::Factor(rate, step);
        EXPECT_LT(MaxDifference(Read(damped), expected), 1e-5f);
    }
}

TEST_F(Fluid3DSolverGpuTest, ParticleGridHelpersWriteWhatTheirCallersRead)
{
    // Splatted velocities: xyz summed with weights in w.
    Grid splat(kFluid3DSize, kFluid3DSize, kFluid3DSize), previous = splat;
    splat.ForEach([&](int x, int y, int z) {
        const float w = (x + y + z) % 3 == 0 ? 0.0f : 0.5f * (1 + x % 4);
        splat.At(x, y, z) = {w * 0.2f, -w * 0.1f, w * y * 0.01f, w};
        previous.At(x, y, z) = {0.1f * x, 0.2f, 0.0f, (x % 2) ? 2.0f : 0.00005f};
    });
    D3D11::VolumeTexture* normalised = m_solver->NormaliseVelocity(Slot(splat), m_context.get());
    m_volumes.push_back(normalised);
    ASSERT_NE(normalised, nullptr);
    const Grid n = Read(normalised);
    Grid expected = splat;
    for (auto& cell : expected.cells) {
        const float w = cell[3];
        for (float& c : cell) c = w > 0.0001f ? c / w : 0.0f;
    }
    EXPECT_LT(MaxDifference(n, expected), 1e-5f);

    D3D11::VolumeTexture*& velocity = Slot(expected);
    m_solver->SubtractPreviousVelocity(m_context.get(), &velocity, Slot(previous));
    Grid difference = expected;
    difference.ForEach([&](int x, int y, int z) {
        FluidGrid::Cell q = previous.At(x, y, z);
        const float w = q[3];
        for (float& c : q) c = w > 0.0001f ? c / w : 0.0f;
        for (int c = 0; c < 3; ++c) difference.At(x, y, z)[c] = expected.At(x, y, z)[c] - q[c];
        difference.At(x, y, z)[3] = q[3];
    });
    EXPECT_LT(MaxDifference(Read(velocity), difference), 1e-5f);

    D3D11::VolumeTexture*& positions = Slot(Grid(kFluid3DSize, kFluid3DSize, kFluid3DSize));
    m_solver->GeneratePositionBuffer(&positions, m_context.get());
    const Grid p = Read(positions);
    EXPECT_FLOAT_EQ(p.At(3, 5, 7)[0], 3.0f / 16);
    EXPECT_FLOAT_EQ(p.At(3, 5, 7)[1], 5.0f / 16);
    EXPECT_FLOAT_EQ(p.At(3, 5, 7)[2], 7.0f / 16);
    EXPECT_FLOAT_EQ(p.At(3, 5, 7)[3], 1.0f);

    // The updraft adds temperature (density.y) along the direction, unscaled
    // by the step.
    const Grid blob = Fluid3DBlob(), swirl = Fluid3DSwirl();
    D3D11::VolumeTexture* up = Slot(swirl);
    const float direction[3] = {0.0f, 2.0f, -1.0f};
    m_solver->AddUpdraftVelocity(m_context.get(), direction, Slot(blob), up);
    Grid lifted = swirl;
    lifted.ForEach([&](int x, int y, int z) {
        for (int c = 0; c < 3; ++c) lifted.At(x, y, z)[c] += blob.At(x, y, z)[1] * direction[c];
    });
    EXPECT_LT(MaxDifference(Read(up), lifted), 1e-5f);

    // Curl noise keeps a position buffer near the positions and sets w.
    m_context->m_time = 2.0f;
    m_solver->RenderCurlNoise(1.0f, &positions, m_context.get(), 1.0f);
    const Grid noisy = Read(positions);
    for (const auto& cell : noisy.cells) ASSERT_EQ(cell[3], 1.0f);
    EXPECT_LT(MaxDifference(noisy, p, 3), 0.2f);
}

TEST_F(Fluid3DSolverGpuTest, ActiveBlocksCoverMovingFluidAndGiveTheSameProjection)
{
    // Motion in one corner block only: it and its neighbours (2 x 2 x 2
    // blocks at the corner) are active.
    Grid corner(kFluid3DSize, kFluid3DSize, kFluid3DSize);
    corner.At(1, 2, 1) = {0.5f, 0.0f, 0.0f, 0.0f};
    m_solver->FindActiveCells(m_context.get(), Slot(corner));
    ASSERT_NE(m_solver->m_quadBuffer, nullptr);
    ASSERT_NE(m_solver->m_indirectArguments, nullptr);
    EXPECT_EQ(BlockCount(), 8u);

    // With every block active the block passes touch every cell: the
    // projection equals the plain one.
    const Grid swirl = Fluid3DSwirl();
    m_solver->FindActiveCells(m_context.get(), Slot(swirl));
    D3D11::VolumeTexture*& velocity = Slot(swirl);
    m_solver->Project(&velocity, m_context.get());
    EXPECT_LT(MaxDifference(Read(velocity), FluidGrid::Project3D(swirl, 20)), 0.01f);

    // A grid thinner than 8 cells along an axis has one block along it.
    m_solver->SetGridSize(8, 4, 16, 0, 0, 0);
    Grid thin(8, 4, 16);
    for (auto& cell : thin.cells) cell = {0.2f, 0, 0, 0};
    m_solver->FindActiveCells(m_context.get(), Slot(thin));
    EXPECT_EQ(BlockCount(), 2u * 1u * 4u);
}

TEST_F(Fluid3DSolverGpuTest, EmptySlotsAndTheSecondGridAreHandled)
{
    D3D11::VolumeTexture* empty = nullptr;
    m_solver->Project(&empty, m_context.get());
    m_solver->Advect(&empty, nullptr, m_context.get(), false);
    m_solver->ApplyVorticityConfinement(&empty, m_context.get());
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(m_solver->NormaliseVelocity(nullptr, m_context.get()), nullptr);

    // Without a velocity of its own, advection with none does nothing.
    const Grid blob = Fluid3DBlob();
    D3D11::VolumeTexture*& dye = Slot(blob);
    D3D11::VolumeTexture* before = dye;
    m_solver->Advect(&dye, nullptr, m_context.get(), false);
    EXPECT_EQ(dye, before);

    // The own velocity starts at rest: stepping it and advecting by it
    // leaves the interior of a dye where it was (damped).
    m_solver->m_vorticityConfinementScale = 0.0f;
    m_solver->StepOwnVelocity(m_context.get());
    ASSERT_NE(m_solver->m_ownVelocity, nullptr);
    m_solver->Advect(&dye, nullptr, m_context.get(), false);
    const float damping = FluidGrid::Factor(0.1f, 1.0f / 30.0f);
    EXPECT_NEAR(Read(dye).At(8, 7, 8)[0], blob.At(8, 7, 8)[0] * damping, 1e-4f);

    // The second grid: an 8³ dye advected on its own size.
    m_solver->SetGridSize(16, 16, 16, 8, 8, 8);
    Grid small(8, 8, 8), still(8, 8, 8);
    small.ForEach([&](int x, int y, int z) { small.At(x, y, z) = {float(x + y + z) / 21.0f, 1, 1, 1}; });
    D3D11::VolumeTexture*& coarse = Slot(small);
    m_solver->AdvectMacCormackSecondGrid(&coarse, Slot(still), m_context.get());
    const float d = FluidGrid::Factor(0.1f, 1.0f / 30.0f), f = FluidGrid::Factor(d, 1.0f / 30.0f);
    EXPECT_NEAR(Read(coarse).At(4, 4, 4)[0], small.At(4, 4, 4)[0] * f, 1e-4f);
}

TEST_F(Fluid3DSolverGpuTest, HalfFloatFieldsSmallVolumesAndTheSliceAtlas)
{
    // The fields' own format: half-float velocity and dye.
    const Grid swirl = Rounded(Fluid3DSwirl(), Gpu::FORMAT_R16G16B16A16_FLOAT);
    const Grid blob = Rounded(Fluid3DBlob(), Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::VolumeTexture* velocity = Slot(swirl, Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::VolumeTexture*& dye = Slot(blob, Gpu::FORMAT_R16G16B16A16_FLOAT);
    m_solver->Advect(&dye, velocity, m_context.get(), false);
    EXPECT_EQ(dye->GetDesc().Format, Gpu::FORMAT_R16G16B16A16_FLOAT);
    EXPECT_LT(MaxDifference(Read(dye), FluidGrid::Advect3D(blob, swirl, 1.0f / 30.0f, 0.1f)), 4e-3f);

    // A volume smaller than the grid is refused: the slot keeps it.
    D3D11::VolumeTexture*& small = Slot(Grid(8, 8, 8));
    D3D11::VolumeTexture* before = small;
    m_solver->Project(&small, m_context.get());
    m_solver->DampenVelocities(1.0f, &small, m_context.get());
    m_solver->ApplyVorticityConfinement(&small, m_context.get());
    EXPECT_EQ(small, before);

    // Slice s of the volume lands in tile (s mod 16, s div 16) of a 16 x 8
    // atlas, at 10 x its magnitude.
    Grid slices(kFluid3DSize, kFluid3DSize, kFluid3DSize);
    slices.ForEach([&](int x, int y, int z) { slices.At(x, y, z) = {0.005f * z, -0.01f, 0.0f, 0.1f}; });
    D3D11::RenderTarget* output = m_target;
    ASSERT_TRUE(m_device->PushRenderTargets(&output, 1, nullptr, false));
    m_solver->Visualise(m_context.get(), Slot(slices));
    m_device->PopRenderTargets();
    const std::vector<uint8_t> pixels =
            ReadTexture(m_device->GetDevice(), Context(), m_target->GetTexture()->GetTexture(), 0);
    for (int slice : {0, 5, 15}) {
        SCOPED_TRACE(slice);
        const size_t at = (size_t(4) * kSize + size_t(slice) * 4 + 2) * 4;
        EXPECT_NEAR(pixels[at], 255.0f * 0.05f * slice, 1.5f);
        EXPECT_NEAR(pixels[at + 1], 255.0f * 0.1f, 1.5f);
        EXPECT_EQ(pixels[at + 3], 255);
    }
    // The second row of tiles stays empty for 16 slices.
    EXPECT_EQ(pixels[(size_t(12) * kSize + 2) * 4 + 3], 0);
}

} // namespace
