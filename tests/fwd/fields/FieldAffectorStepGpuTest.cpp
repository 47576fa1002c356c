// The fluid, reaction-diffusion and derivative-feedback affectors called
// the way a field calls them, on 32 x 32 targets and 16³ volumes, against
// the CPU formulas: the order of the fluid passes, the scaled and restored
// time step, the iteration clamp, the kept and restarted reaction state, and
// the slots they leave alone.
#include "FluidTestSupport.h"

#include "fwd/fields/FieldFluidAffectorNode.h"
#include "fwd/fields/FieldImageStepAffectorNodes.h"
#include "fwd/generators/ClearGeneratorNode.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

using namespace TessTest;
using FluidGrid::Grid;

namespace {

// The fixed cells checked below, such as (16, 16) and (24, 17), and the 32 x 32 in the diffusion
// coefficient assume this side.
constexpr int kAffectorStepSize = 32;

// A smooth velocity whose x component also varies along x, so its divergence is not zero and the
// projection has something to remove.
Grid AffectorSwirl()
{
    Grid g(kAffectorStepSize, kAffectorStepSize, 1);
    g.ForEach([&](int x, int y, int) {
        g.At(x, y) = {0.6f * std::sin(0.2f * y + 0.1f * x), 0.5f * std::cos(0.25f * x), 0.0f, 1.0f};
    });
    return g;
}

// A soft blob centred on (14, 17), off the middle and off the diagonal so that a mirrored or
// transposed result would not match. Blue stays at 0.25 everywhere.
Grid AffectorDye()
{
    Grid g(kAffectorStepSize, kAffectorStepSize, 1);
    g.ForEach([&](int x, int y, int) {
        const float dx = x - 14.0f, dy = y - 17.0f;
        const float v = std::exp(-(dx * dx + dy * dy) / 18.0f);
        g.At(x, y) = {v, 0.5f * v, 0.25f, 1.0f};
    });
    return g;
}

// One reaction-diffusion pass on the CPU: state (A, B) in x, y; the
// picture comes back in `picture` (grey in every channel).
Grid AffectorReactionStep(const Grid& state, float p, Grid& picture)
{
    Grid next(state.w, state.h, 1);
    picture = Grid(state.w, state.h, 1);
    next.ForEach([&](int x, int y, int) {
        const FluidGrid::Cell s = state.Zero(x, y);
        // Five-point Laplacians of A and B: the four direct neighbours minus four times the cell,
        // all taken from the old state so that the order of the cells does not matter.
        float la = -4 * s[0], lb = -4 * s[1];
        for (const auto& o : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            la += state.Zero(x + o.first, y + o.second)[0];
            lb += state.Zero(x + o.first, y + o.second)[1];
        }
        // The parameter p shifts both rates: p = 1 gives feed 0.035 and kill 0.061, p = 0 gives
        // 0.0336 and 0.0624.
        const float q = 1 - p, feed = 0.035f - 0.0014f * q, kill = 0.061f + 0.0014f * q;
        const float reaction = s[0] * s[1] * s[1];
        const float a = s[0] + 1.5f * (0.128f * la - reaction + feed * (1 - s[0])) - 0.001f * p;
        // Only the last term can create B out of nothing. From A = B = 0, one pass at p = 1 gives
        // A = 1.5 * 0.035 - 0.001 = 0.0515 and B = 0.006; at p = 0, B stays 0 for good.
        const float b = s[1] + 1.5f * (0.064f * lb + reaction - (feed + kill) * s[1]) + 0.006f * p;
        next.At(x, y) = {a, b, 0, 1};
        // A smoothstep of B from 0.1 (black) to 0.4 (white): B = 0.25 gives t = 0.5 and v = 0.5.
        const float t = std::clamp((b - 0.1f) * (10.0f / 3.0f), 0.0f, 1.0f), v = t * t * (3 - 2 * t);
        picture.At(x, y) = {v, v, v, 1};
    });
    return next;
}

// One feedback pass on the CPU: a tenth of the old velocity plus a push along the gradient of the
// colour's magnitude. The colour is only read, so several passes chain by feeding the result back
// as the velocity.
Grid AffectorFeedbackStep(const Grid& colour, const Grid& velocity, float amount)
{
    auto m = [&](int x, int y) {
        const FluidGrid::Cell c = colour.Zero(x, y);
        return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    };
    Grid out(colour.w, colour.h, 1);
    out.ForEach([&](int x, int y, int) {
        // Differences across three rows, weighted 2 for the middle one and 0.6 for its neighbours.
        // They are not normalised: a ramp rising by k per cell gives 4k + 2.4k = 6.4k.
        const float gx = 2 * (m(x + 1, y) - m(x - 1, y))
                         + 0.6f * (m(x + 1, y + 1) + m(x + 1, y - 1) - m(x - 1, y + 1) - m(x - 1, y - 1));
        const float gy = 2 * (m(x, y + 1) - m(x, y - 1))
                         + 0.6f * (m(x + 1, y + 1) + m(x - 1, y + 1) - m(x + 1, y - 1) - m(x - 1, y - 1));
        const FluidGrid::Cell c = colour.At(x, y);
        // The sign of the push turns where r + g + b is 0.1 / 0.77, about 0.13: dimmer cells are
        // pushed down the gradient, brighter ones up.
        const float s = 0.77f * (c[0] + c[1] + c[2]) - 0.1f;
        const FluidGrid::Cell v = velocity.At(x, y);
        out.At(x, y) = {0.1f * v[0] + amount * s * gx, 0.1f * v[1] + amount * s * gy, 0, 1};
    });
    return out;
}

// Owns the targets and volumes the tests put into slots, including those an affector swaps in, and
// gives them back at the end.
class FieldAffectorStepGpuTest : public FluidGpuFixture {
protected:
    void TearDown() override
    {
        // Returns what each slot holds now, which may not be what it was created with. This comes
        // before the base class tears down what it set up.
        for (auto* target : m_targets) Fwd::FluidPass::ReturnTarget(target);
        for (auto* volume : m_volumes) Fwd::FluidPass::ReturnVolume(volume);
        FluidGpuFixture::TearDown();
    }
    // Hands out a reference to the stored pointer, not a copy, so that a replacement the affector
    // writes through the slot's address is also the one TearDown returns.
    D3D11::RenderTarget*& Slot(const Grid& grid, Gpu::Format format = Gpu::FORMAT_R32G32B32A32_FLOAT)
    {
        m_targets.push_back(Target(grid, format));
        return m_targets.back();
    }
    D3D11::VolumeTexture*& VolumeSlot(const Grid& grid)
    {
        m_volumes.push_back(Volume(grid));
        return m_volumes.back();
    }

    // Deques because push_back leaves references to their elements valid. The tests hold one
    // slot's reference while asking for the next; in a vector it could dangle after a
    // reallocation.
    std::deque<D3D11::RenderTarget*> m_targets;
    std::deque<D3D11::VolumeTexture*> m_volumes;
};

// Each case repeats the passes on the CPU in the expected order: projection, advection, vorticity,
// and separately the colour's diffusion. A swapped order or an unscaled step would show up as a
// difference.
TEST_F(FieldAffectorStepGpuTest, TheFluidAffectorRunsItsPassesInOrderWithItsOwnStep)
{
    const Grid swirl = AffectorSwirl(), dye = AffectorDye();
    struct Case {
        float speed, vorticity, diffusion, dampening;
    };
    // The steps are 1/30, 2/30 and 0 seconds. The second case turns everything on, with a negative
    // confinement; the third stops time while confinement and dampening are still set.
    for (const Case& c : {Case{1.0f, 0.0f, 0.0f, 0.0f}, Case{2.0f, -3.0f, 1.5f, 4.0f}, Case{0.0f, 2.0f, 0.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.vorticity << " " << c.diffusion << " " << c.dampening);
        Fwd::FieldFluidAffectorNode affector;
        affector.m_simulationSpeed.SetValue(c.speed);
        affector.m_vorticityConfinement.SetValue(c.vorticity);
        affector.m_diffusionAmount.SetValue(c.diffusion);
        affector.m_velocityDampening.SetValue(c.dampening);
        m_context->m_deltaTime = 1.0f / 30.0f;
        D3D11::RenderTarget*& velocity = Slot(swirl);
        D3D11::RenderTarget*& colour = Slot(dye);
        affector.Apply2D(m_context.get(), &colour, &velocity, 0);
        // Compared exactly, as the step must be put back from a saved value: at speed 0 it could
        // not be recovered by dividing the scaled step.
        EXPECT_EQ(m_context->m_deltaTime, 1.0f / 30.0f);

        const float step = c.speed / 30.0f;
        Grid expected = FluidGrid::Project2D(swirl, 16);
        // The projected field is both what is carried and what carries it.
        expected = FluidGrid::Advect2D(expected, expected, step, c.dampening, true);
        if (c.vorticity != 0.0f) expected = FluidGrid::Vorticity2D(expected, step, c.vorticity);
        // Half-float pressure, then advected.
        EXPECT_LT(MaxDifference(Read(velocity), expected, 2), 0.02f);
        // The colour is diffused but not advected by this affector, so without diffusion the dye
        // has to come back as it was.
        Grid colourExpected = dye;
        if (c.diffusion > 0.0f) {
            // For the second case a = 1024 * (2 / 30) * 1.5 * 0.001 = 0.1024, and the reciprocal
            // passed on is 1 / 1.4096, about 0.709.
            const float a = 32.0f * 32.0f * step * c.diffusion * 0.001f;
            colourExpected = FluidGrid::Diffuse(dye, a, 1.0f / (4 * a + 1), 10);
        }
        EXPECT_LT(MaxDifference(Read(colour), colourExpected), 1e-4f);
        affector.ReleaseFrameResources();
    }

    // No velocity: nothing happens, even to the colour.
    Fwd::FieldFluidAffectorNode affector;
    // Diffusion is on, so the colour would have a pass to run if the missing velocity did not stop
    // the affector first.
    affector.m_diffusionAmount.SetValue(1.0f);
    D3D11::RenderTarget*& colour = Slot(dye);
    D3D11::RenderTarget* before = colour;
    D3D11::RenderTarget* none = nullptr;
    affector.Apply2D(m_context.get(), &colour, &none, 0);
    EXPECT_EQ(colour, before);
}

// Covers the stored range of the iteration count and the two projections that the level set
// argument chooses between.
TEST_F(FieldAffectorStepGpuTest, TheFluidAffectorIn3DProjectsPlainOrWalledAndClampsItsIterations)
{
    Grid swirl(16, 16, 16);
    swirl.ForEach([&](int x, int y, int z) {
        swirl.At(x, y, z) = {std::sin(0.4f * y + 0.3f * x), std::cos(0.5f * z) * 0.5f, 0.3f * std::sin(0.2f * x + z),
                             0.0f};
    });
    Fwd::FieldFluidAffectorNode affector;
    affector.m_simulationSpeed.SetValue(1.0f);
    struct Case {
        int32_t requested, stored;
    };
    // The count is held to 0..500. The order matters: 7 comes last and is the count the walled
    // projection below runs with.
    for (const Case& c : {Case{1000, 500}, Case{-3, 0}, Case{7, 7}}) {
        affector.SetSolverIterations(c.requested);
        EXPECT_EQ(affector.GetSolverIterations(), c.stored);
    }
    for (int32_t levelSet : {0, 1}) {
        SCOPED_TRACE(levelSet);
        D3D11::VolumeTexture*& velocity = VolumeSlot(swirl);
        affector.Apply3D(m_context.get(), nullptr, &velocity, levelSet);
        // With a level set the projection is walled and uses the 7 iterations set above; without
        // one it runs 20, whatever was set.
        Grid expected = FluidGrid::Project3D(swirl, levelSet ? 7 : 20, levelSet != 0);
        // The test sets no time step itself: at speed 1 the expected 1/30 is the step the
        // fixture's context already holds.
        expected = FluidGrid::Advect3D(expected, expected, 1.0f / 30.0f, 0.0f);
        EXPECT_LT(MaxDifference(Read(velocity), expected, 3), 0.01f);
    }
    affector.ReleaseFrameResources();
}

// The first half runs without a parameter image and releases the state; the second feeds the
// reaction over two updates, releases it and expects the first picture again.
TEST_F(FieldAffectorStepGpuTest, ReactionDiffusionIteratesKeepsItsStateAndRestartsWhenReleased)
{
    // Zero still runs one pass, while anything above 64 and a negative count run 64.
    for (const auto& [requested, runs] : {std::pair{0, 1}, std::pair{100, 64}, std::pair{-1, 64}, std::pair{4, 4}})
        EXPECT_EQ(Fwd::FieldImageStepAffectorNode::ClampIterations(requested), runs) << requested;

    Fwd::FieldReactionDiffusionAffectorNode affector;
    affector.m_iterations = 3;
    D3D11::RenderTarget*& colour = Slot(AffectorDye());
    D3D11::RenderTarget* velocity = nullptr;
    // Without a parameter image B never grows: the picture stays black.
    affector.Apply2D(m_context.get(), &colour, &velocity, 0);
    // The counter counts passes, not updates: one update of 3 iterations makes it 3.
    EXPECT_EQ(affector.m_iterationCounter, 3);
    ASSERT_NE(affector.m_reactionState, nullptr);
    EXPECT_EQ(MaxDifference(Read(colour), Grid(kAffectorStepSize, kAffectorStepSize, 1), 3), 0.0f);
    // Alpha is checked on its own because the comparison above covers three channels: black, but
    // opaque.
    EXPECT_EQ(Read(colour).At(3, 3)[3], 1.0f);
    affector.ReleaseFrameResources();
    EXPECT_EQ(affector.m_reactionState, nullptr);
    EXPECT_EQ(affector.m_iterationCounter, 0);

    // A white parameter image (a flat colour generator) feeds B until the
    // picture lights up; at most 64 passes an update, the state carried
    // from one update to the next.
    Fwd::ClearGeneratorNode generator;
    generator.m_endTime = 1000;
    generator.m_width = 8;
    generator.m_height = 8;
    generator.m_blendMode = 0;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(generator.m_baseColour, white, sizeof(white));
    affector.m_parameterImage.AddLink(&generator);
    affector.m_parameterImage.Resolve();
    // The link has to be resolved and the generator run before the affector is applied, or there
    // is no texture to read and the picture would stay black as above.
    generator.Generate(m_context.get());
    ASSERT_NE(affector.m_parameterImage.GetTexture(), nullptr);
    affector.m_iterations = 100;
    // Declared outside the loop so that the CPU state carries over too: 64 passes after the first
    // update, 128 after the second.
    Grid state(kAffectorStepSize, kAffectorStepSize, 1), picture;
    std::vector<Grid> pictures;
    for (int update = 0; update < 2; ++update) {
        SCOPED_TRACE(update);
        affector.Apply2D(m_context.get(), &colour, &velocity, 0);
        // The clamped count is written back into the node, not just used for the run.
        EXPECT_EQ(affector.m_iterations, 64);
        EXPECT_EQ(affector.m_iterationCounter, 64 * (update + 1));
        for (int k = 0; k < 64; ++k) state = AffectorReactionStep(state, 1.0f, picture);
        pictures.push_back(Read(colour));
        EXPECT_LT(MaxDifference(Read(affector.m_reactionState), state, 2), 2e-3f);
        // Looser than the state's tolerance because the smoothstep steepens errors: its slope
        // reaches 1.5 * 10 / 3 = 5, which turns 2e-3 in B into 0.01.
        EXPECT_LT(MaxDifference(pictures.back(), picture), 0.02f);
    }
    EXPECT_GT(pictures[0].At(16, 16)[0], 0.3f);
    // Had the second update started afresh, both pictures would be the same.
    EXPECT_GT(MaxDifference(pictures[0], pictures[1]), 0.05f);
    // Leaving the time range starts the reaction again from nothing.
    affector.ReleaseFrameResources();
    affector.Apply2D(m_context.get(), &colour, &velocity, 0);
    // The same 64 passes from the same empty start on the same device, hence an exact match.
    EXPECT_EQ(MaxDifference(Read(colour), pictures[0]), 0.0f);
    // The generator is declared after the affector and so destroyed first; the link must not
    // outlive it.
    affector.m_parameterImage.RemoveLink(&generator);
}

TEST_F(FieldAffectorStepGpuTest, DerivativeFeedbackPushesAlongTheColourGradient)
{
    // Without blue the blob's faint edge (0.77 (r + g + b) below 0.1) pushes
    // against the gradient, its bright middle along it.
    Grid dye = AffectorDye();
    // With blue at 0.25 the factor would be at least 0.77 * 0.25 - 0.1 = 0.0925, positive
    // everywhere, and no cell would be pushed against the gradient.
    for (auto& cell : dye.cells) cell[2] = 0.0f;
    const Grid swirl = AffectorSwirl();
    Fwd::FieldDerivativeFeedbackAffectorNode affector;
    affector.m_amount.SetValue(0.5f);
    affector.m_iterations = 2;
    D3D11::RenderTarget*& colour = Slot(dye);
    D3D11::RenderTarget*& velocity = Slot(swirl);
    D3D11::RenderTarget* colourBefore = colour;
    affector.Apply2D(m_context.get(), &colour, &velocity, 0);
    EXPECT_EQ(colour, colourBefore);
    EXPECT_EQ(affector.m_iterationCounter, 2);
    // Two passes: the inner result is the velocity of the outer one, while both read the same
    // colour.
    const Grid expected = AffectorFeedbackStep(dye, AffectorFeedbackStep(dye, swirl, 0.5f), 0.5f);
    const Grid pushed = Read(velocity);
    EXPECT_LT(MaxDifference(pushed, expected), 1e-4f);
    // Right of the middle the magnitude falls: bright cells are pushed left
    // (negative x), faint ones right.
    const Grid once = AffectorFeedbackStep(dye, Grid(kAffectorStepSize, kAffectorStepSize, 1), 0.5f);
    // Here r + g is about 1.2 and the factor about 0.82; at x = 24 the sum is about 0.006 and the
    // factor about -0.1. The gradient is negative at both, so the signs differ.
    EXPECT_LT(once.At(16, 17)[0], 0.0f);
    EXPECT_GT(once.At(24, 17)[0], 0.0f);

    // A uniform colour has no gradient: a tenth, then a hundredth.
    Grid flat(kAffectorStepSize, kAffectorStepSize, 1);
    for (auto& cell : flat.cells) cell = {0.3f, 0.3f, 0.3f, 1.0f};
    D3D11::RenderTarget*& uniform = Slot(flat);
    D3D11::RenderTarget*& moving = Slot(swirl);
    affector.Apply2D(m_context.get(), &uniform, &moving, 0);
    // Read in the middle, where all neighbours have the same colour. Two passes leave 0.1 * 0.1 of
    // the swirl.
    EXPECT_NEAR(Read(moving).At(16, 16)[0], 0.01f * swirl.At(16, 16)[0], 1e-6f);

    // No colour (a flow field, a 3D field): nothing happens.
    D3D11::RenderTarget* none = nullptr;
    D3D11::RenderTarget* still = velocity;
    affector.Apply2D(m_context.get(), &none, &velocity, 0);
    EXPECT_EQ(velocity, still);
    affector.ReleaseFrameResources();
    EXPECT_EQ(affector.m_iterationCounter, 0);
}

} // namespace
