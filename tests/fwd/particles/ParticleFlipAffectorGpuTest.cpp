// The FLIP fluid affector on the headless device: particles one per cell
// of an 8 x 8 x 8 grid over the affector's box, moving with a velocity
// field given by their previous positions, splatted, solved and written
// back. A uniform flow stays as it is; PIC and FLIP agree on a flow the
// solver leaves alone (at rest and uniform); a diverging flow loses most
// of its divergence on the solved grid (read back); the grid size is
// clamped and the step modes count as the step rules say.
#include "ParticleAffectorTestSupport.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUFlipAffectorNode.h"
#include "fwd/particles/ParticleGPUStochasticRenderNode.h"
#include "support/FluidSolverReference.h"
#include "support/gpu/ReadBack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace TessTest {
namespace {

using FlipV3 = AffectorReference::V3;
constexpr uint32_t kFlipCells = 8;
constexpr float kFlipStep = 1.0f / 60.0f;

// The centre of cell (x, y, z) in the box's [-1, 1] space.
FlipV3 FlipCellCentre(uint32_t x, uint32_t y, uint32_t z)
{
    auto c = [](uint32_t i) { return (float(i) + 0.5f) / float(kFlipCells) * 2.0f - 1.0f; };
    return {c(x), c(y), c(z)};
}

// Away from the grid's border and from the cells the vorticity of the
// border reaches.
bool FlipDeepInside(uint32_t x, uint32_t y, uint32_t z)
{
    auto inside = [](uint32_t i) { return i >= 2 && i <= 4; };
    return inside(x) && inside(y) && inside(z);
}

// An emitter whose particles carry the given material index, evaluated
// this frame.
class FlipTestEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    explicit FlipTestEmitter(uint32_t index)
    {
        m_materialIndex = index;
        m_flags = 1;
    }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

class ParticleFlipAffectorGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        // Made with the device: the 2D solver makes its full-screen triangle
        // when it is constructed, and draws nothing without it.
        m_affector = std::make_unique<Fwd::ParticleGPUFlipAffectorNode>();
        StartFrame(kFlipStep);
        m_context->m_time = 1.0f;
        m_affector->SetGridSize(kFlipCells, kFlipCells, kFlipCells);
    }
    void TearDown() override
    {
        m_affector->ReleaseFrameResources();
        m_affector.reset();
        ParticleAffectorFixture::TearDown();
    }

    // One particle per cell, its velocity flow(position) (also written as
    // the step's motion into the previous positions).
    // Cells where alive answers false hold a dead particle.
    // Particles sit at their cells' centres moved by shift (in cells).
    void LoadFlow(const std::function<FlipV3(const FlipV3&)>& flow,
                  const std::function<bool(uint32_t, uint32_t, uint32_t)>& alive = nullptr, FlipV3 shift = {0, 0, 0},
                  const std::function<uint32_t(const FlipV3&)>& emitterOf = nullptr)
    {
        std::vector<AffectorTestParticle> particles;
        for (uint32_t z = 0; z < kFlipCells; ++z)
            for (uint32_t y = 0; y < kFlipCells; ++y)
                for (uint32_t x = 0; x < kFlipCells; ++x) {
                    FlipV3 centre = FlipCellCentre(x, y, z);
                    for (int a = 0; a < 3; ++a) centre[a] += shift[a] * 2.0f / float(kFlipCells);
                    particles.push_back({centre});
                    if (alive && !alive(x, y, z)) particles.back().remaining = 0.0f;
                    if (emitterOf) particles.back().emitter = emitterOf(particles.back().position);
                }
        Load(particles);
        std::vector<float> previous, velocities;
        for (const AffectorTestParticle& p : particles) {
            const FlipV3 v = flow(p.position);
            for (int a = 0; a < 3; ++a) previous.push_back(p.position[a] - v[a] * kFlipStep);
            previous.push_back(p.remaining);
            velocities.insert(velocities.end(), {v[0], v[1], v[2], p.lifespan});
        }
        const uint32_t n = uint32_t(particles.size());
        m_buffers.m_previousPositionLife = Buffer(previous.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
    }

    std::vector<AffectorReference::V4> Velocities()
    {
        return ReadStructuredBuffer<AffectorReference::V4>(m_buffers.m_velocityTime);
    }

    // The largest distance of a deep particle's velocity from the flow.
    float WorstDeepError(const std::function<FlipV3(const FlipV3&)>& flow)
    {
        const std::vector<AffectorReference::V4> v = Velocities();
        EXPECT_EQ(v.size(), size_t(kFlipCells * kFlipCells * kFlipCells));
        float worst = 0.0f;
        for (uint32_t z = 0, i = 0; z < kFlipCells; ++z)
            for (uint32_t y = 0; y < kFlipCells; ++y)
                for (uint32_t x = 0; x < kFlipCells; ++x, ++i) {
                    if (!FlipDeepInside(x, y, z) || i >= v.size()) continue;
                    const FlipV3 want = flow(m_particles[i].position);
                    for (int a = 0; a < 3; ++a) worst = std::max(worst, std::fabs(v[i][a] - want[a]));
                }
        return worst;
    }

    // The solved grid held by the affector, as x, y, z, w per cell.
    std::vector<float> ReadSolvedGrid()
    {
        D3D11::VolumeTexture* volume = m_affector->m_velocity3D;
        EXPECT_NE(volume, nullptr);
        if (!volume) return {};
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        std::vector<float> cells(bytes.size() / 2);
        for (size_t i = 0; i < cells.size(); ++i) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[i * 2], 2);
            cells[i] = Tessarine::Core::HalfToFloat(half);
        }
        return cells;
    }

    std::unique_ptr<Fwd::ParticleGPUFlipAffectorNode> m_affector;
};

FlipV3 FlipUniform(const FlipV3&) { return {1.0f, -0.5f, 0.25f}; }
FlipV3 FlipAtRest(const FlipV3&) { return {0.0f, 0.0f, 0.0f}; }

TEST_F(ParticleFlipAffectorGpuTest, SteadyFlowsStayInBothSolverModes)
{
    struct Case {
        const char* name;
        FlipV3 (*flow)(const FlipV3&);
        int32_t mode;
        bool use3D;
    };
    const Case cases[] = {
        {"uniform-pic", FlipUniform, Fwd::ParticleGPUFlipAffectorNode::kPic, true},
        {"uniform-flip", FlipUniform, Fwd::ParticleGPUFlipAffectorNode::kFlip, true},
        {"rest-pic", FlipAtRest, Fwd::ParticleGPUFlipAffectorNode::kPic, true},
        {"rest-flip", FlipAtRest, Fwd::ParticleGPUFlipAffectorNode::kFlip, true},
        // The XY plane: every column of particles lands in one texel. Its
        // projection has no walls (zero outside the grid), so a uniform
        // flow is not steady there: the solved plane is checked against the
        // CPU projection below.
        {"rest-plane", FlipAtRest, Fwd::ParticleGPUFlipAffectorNode::kPic, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFlow(c.flow);
        m_affector->m_solverMode = c.mode;
        m_affector->m_use3DSolver = c.use3D;
        m_affector->SetGridSize(kFlipCells, kFlipCells, kFlipCells);
        for (int step = 0; step < 10; ++step) {
            m_affector->ApplyAffector(m_context.get(), &m_buffers);
            if (step == 0) {
                EXPECT_LT(WorstDeepError(c.flow), 2e-3f) << "after one step";
                EXPECT_TRUE(c.use3D ? m_affector->m_velocity3D != nullptr : m_affector->m_velocity2D != nullptr)
                        << "the grid was solved";
                // The editor's view of the box and the solved grid draws
                // and leaves the particles alone.
                m_affector->m_visualiseSolver = true;
                m_affector->DrawInViewport(m_context.get());
                EXPECT_LT(WorstDeepError(c.flow), 2e-3f);
            }
            m_affector->ReleaseFrameResources();
        }
        // Half-float grids: the rounding adds up over the steps.
        EXPECT_LT(WorstDeepError(c.flow), 5e-3f) << "after ten steps";
    }
}

TEST_F(ParticleFlipAffectorGpuTest, WriteBackFollowsTheSolvedGrid)
{
    // A swirl with a drift, particles off their cells' centres (so the
    // corners weigh differently), every tenth one dead (not splatted, but
    // still written back), through border cells and empty corners alike.
    auto swirl = [](const FlipV3& p) { return FlipV3{-p[1], p[0], 0.3f}; };
    struct Case {
        const char* name;
        int32_t mode;
        float blend, velocityScale;
    };
    const Case cases[] = {
        {"pic", Fwd::ParticleGPUFlipAffectorNode::kPic, 1.0f, 1.0f},
        {"pic-half-blend-scaled", Fwd::ParticleGPUFlipAffectorNode::kPic, 0.5f, 2.0f},
        {"flip", Fwd::ParticleGPUFlipAffectorNode::kFlip, 1.0f, 1.0f},
        {"flip-half-blend-scaled", Fwd::ParticleGPUFlipAffectorNode::kFlip, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFlow(swirl, [](uint32_t x, uint32_t y, uint32_t z) { return (x + 3 * y + 7 * z) % 10 != 0; },
                 {0.3f, -0.2f, 0.1f});
        m_affector->m_solverMode = c.mode;
        m_affector->m_blendWeight.SetValue(c.blend);
        m_affector->m_velocityScale.SetValue(c.velocityScale);
        for (int step = 1; step <= 10; ++step) {
            const std::vector<AffectorReference::V4> old = Velocities();
            m_affector->ApplyAffector(m_context.get(), &m_buffers);
            if (step == 1 || step == 10) {
                SCOPED_TRACE(step);
                const std::vector<float> grid = ReadSolvedGrid();
                std::vector<AffectorReference::V4> cells(grid.size() / 4);
                for (size_t i = 0; i < cells.size(); ++i)
                    cells[i] = {grid[i * 4], grid[i * 4 + 1], grid[i * 4 + 2], grid[i * 4 + 3]};
                AffectorReference::FlipWriteBack reference;
                reference.n = int(kFlipCells);
                reference.cells = &cells;
                reference.blendWeight = c.blend;
                reference.velocityAmount = c.velocityScale;
                const std::vector<AffectorReference::V4> now = Velocities();
                ASSERT_EQ(now.size(), old.size());
                int wrong = 0;
                for (size_t i = 0; i < now.size(); ++i) {
                    const FlipV3 before{old[i][0], old[i][1], old[i][2]};
                    const FlipV3 want = c.mode == Fwd::ParticleGPUFlipAffectorNode::kPic
                                                ? reference.Pic(m_particles[i].position, before)
                                                : reference.Flip(m_particles[i].position, before);
                    for (int a = 0; a < 3; ++a)
                        if (std::fabs(now[i][a] - want[a]) > 1e-4f * std::max(1.0f, std::fabs(want[a])) &&
                            wrong++ < 5)
                            ADD_FAILURE() << "particle " << i << " axis " << a << ": " << now[i][a] << " not "
                                          << want[a];
                    EXPECT_EQ(now[i][3], old[i][3]) << "the lifespan stays";
                }
                EXPECT_EQ(wrong, 0);
            }
            m_affector->ReleaseFrameResources();
        }
    }
}

TEST_F(ParticleFlipAffectorGpuTest, ADivergingSplatLosesItsDivergence)
{
    // Particles in the central 4 x 4 x 4 cells only, moving out from the
    // centre; the cells around them stay empty.
    auto blob = [](uint32_t i) { return i >= 2 && i <= 5; };
    auto outward = [](const FlipV3& p) { return FlipV3{p[0], p[1], p[2]}; };
    LoadFlow(outward, [&](uint32_t x, uint32_t y, uint32_t z) { return blob(x) && blob(y) && blob(z); });
    m_affector->ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<float> cells = ReadSolvedGrid();
    ASSERT_EQ(cells.size(), size_t(kFlipCells * kFlipCells * kFlipCells * 4));
    const int n = int(kFlipCells);
    // The divergence of a field at a cell (neighbours clamped to the grid,
    // as the solver reads them).
    auto divergence = [n](const std::function<float(int, int, int, int)>& at, int x, int y, int z) {
        auto c = [n](int i) { return std::clamp(i, 0, n - 1); };
        return 0.5f * ((at(c(x + 1), y, z, 0) - at(c(x - 1), y, z, 0)) + (at(x, c(y + 1), z, 1) - at(x, c(y - 1), z, 1)) +
                       (at(x, y, c(z + 1), 2) - at(x, y, c(z - 1), 2)));
    };
    auto solved = [&](int x, int y, int z, int a) { return cells[((z * n + y) * n + x) * 4 + a]; };
    auto splatted = [&](int x, int y, int z, int a) {
        const bool inside = blob(uint32_t(x)) && blob(uint32_t(y)) && blob(uint32_t(z));
        return inside ? FlipCellCentre(uint32_t(x), uint32_t(y), uint32_t(z))[a] : 0.0f;
    };
    // The fields solver's own passes on the CPU: projection, then the
    // vorticity confinement at the step.
    FluidReference::Grid splat(n, n, n);
    splat.ForEach([&](int x, int y, int z) {
        for (int a = 0; a < 3; ++a) splat.At(x, y, z)[a] = splatted(x, y, z, a);
        splat.At(x, y, z)[3] = blob(uint32_t(x)) && blob(uint32_t(y)) && blob(uint32_t(z)) ? 1.0f : 0.0f;
    });
    FluidReference::Grid reference = FluidReference::Vorticity3D(
            FluidReference::Project3D(splat, Fwd::Fluid3DSolver::kProjectIterations), kFlipStep, 5.0f);
    float worst = 0.0f;
    reference.ForEach([&](int x, int y, int z) {
        for (int a = 0; a < 3; ++a) worst = std::max(worst, std::fabs(solved(x, y, z, a) - reference.At(x, y, z)[a]));
    });
    EXPECT_LT(worst, 0.02f) << "the solved grid is the solver's projection of the splat";
    float before = 0.0f, after = 0.0f;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                before += std::fabs(divergence(splatted, x, y, z));
                after += std::fabs(divergence(solved, x, y, z));
            }
    EXPECT_GT(before, 1.0f);
    EXPECT_LT(after, 0.7f * before) << "divergence before " << before << ", after " << after;
}

// The 2D solver's projection with its border walls (the boundary targets of
// GenerateBoundary): wall cells impose their inward unit velocity, and a
// wall neighbour lends its velocity to the divergence and the gradient.
FluidReference::Grid FlipWalledProjection2D(const FluidReference::Grid& u, int iterations)
{
    const int w = u.w, h = u.h;
    auto wall = [&](int x, int y) {
        FluidReference::Cell c{0, 0, 0, 0};
        if (x < 0 || y < 0 || x >= w || y >= h || !(x == 0 || y == 0 || x == w - 1 || y == h - 1)) return c;
        c = {x == w - 1 ? -1.0f : (x == 0 ? 1.0f : 0.0f), y == h - 1 ? 1.0f : (y == 0 ? -1.0f : 0.0f), 0.0f, 1.0f};
        return c;
    };
    auto neighbour = [&](int x, int y) { return wall(x, y)[3] > 0.9f ? wall(x, y) : u.Zero(x, y); };
    FluidReference::Grid div(w, h, 1), p(w, h, 1), out(w, h, 1);
    div.ForEach([&](int x, int y, int) {
        div.At(x, y).fill(0.5f * ((neighbour(x + 1, y)[0] - neighbour(x - 1, y)[0]) +
                                  (neighbour(x, y + 1)[1] - neighbour(x, y - 1)[1])));
    });
    p = div;
    for (int k = 0; k < iterations; ++k) {
        FluidReference::Grid next(w, h, 1);
        next.ForEach([&](int x, int y, int) {
            next.At(x, y).fill(0.25f * (p.Zero(x + 1, y)[0] + p.Zero(x - 1, y)[0] + p.Zero(x, y + 1)[0] +
                                        p.Zero(x, y - 1)[0] - div.At(x, y)[0]));
        });
        p = next;
    }
    out.ForEach([&](int x, int y, int) {
        const FluidReference::Cell v = u.At(x, y);
        if (wall(x, y)[3] > 0.9f) {
            out.At(x, y) = {wall(x, y)[0], wall(x, y)[1], 0.0f, v[3]};
            return;
        }
        auto component = [&](int dx, int dy, int a) {
            if (wall(x + dx, y + dy)[3] > 0.9f) return wall(x + dx, y + dy)[a];
            if (wall(x - dx, y - dy)[3] > 0.9f) return wall(x - dx, y - dy)[a];
            return v[a] - 0.5f * (p.Zero(x + dx, y + dy)[0] - p.Zero(x - dx, y - dy)[0]);
        };
        out.At(x, y) = {component(1, 0, 0), component(0, 1, 1), 0.0f, v[3]};
    });
    return out;
}

// The plane (XY, 8 x 8 texels): particles in the left half of the box
// only, flowing along x with their x (the flow diverges inside the blob
// and stops at its edge). The solved texels (x) are the 2D solver's
// projection of the splat with no walls, in 16 iterations (and its
// vorticity step), not the projection with the solver's border walls.
TEST_F(ParticleFlipAffectorGpuTest, ThePlaneIsProjectedWithoutWalls)
{
    auto alongX = [](const FlipV3& p) { return FlipV3{p[0], 0.0f, 0.0f}; };
    LoadFlow(alongX, [](uint32_t x, uint32_t, uint32_t) { return x < 4; });
    // Made with the device (the 2D solver makes its full-screen triangle
    // when it is constructed).
    Fwd::ParticleGPUFlipAffectorNode affector;
    affector.m_use3DSolver = false;
    affector.SetGridSize(kFlipCells, kFlipCells, kFlipCells);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    D3D11::RenderTarget* target = affector.m_velocity2D;
    ASSERT_NE(target, nullptr);
    const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture(), 0);
    const int n = int(kFlipCells);
    ASSERT_EQ(bytes.size(), size_t(n) * n * 4 * 2);
    auto solved = [&](int x, int y) {
        uint16_t half = 0;
        std::memcpy(&half, &bytes[(size_t(y) * n + x) * 4 * 2], 2);
        return Tessarine::Core::HalfToFloat(half);
    };
    // Every column of a texel holds one x: the splat is that x.
    FluidReference::Grid splat(n, n, 1);
    splat.ForEach([&](int x, int y, int) {
        if (x < 4) splat.At(x, y) = {FlipCellCentre(uint32_t(x), 0, 0)[0], 0.0f, 0.0f, 1.0f};
    });
    const int iterations = Fwd::Fluid2DSolver::kProjectIterations;
    FluidReference::Grid open = FluidReference::Project2D(splat, iterations);
    FluidReference::Grid walled = FlipWalledProjection2D(splat, iterations);
    float worstOpen = 0.0f, worstWalled = 0.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            worstOpen = std::max(worstOpen, std::fabs(solved(x, y) - open.At(x, y)[0]));
            worstWalled = std::max(worstWalled, std::fabs(solved(x, y) - walled.At(x, y)[0]));
        }
    // The vorticity step then adds at most its scale (5) times the step
    // to a texel, in a direction the half-float rounding of this nearly
    // swirl-free field decides.
    EXPECT_LT(worstOpen, 5.0f * kFlipStep + 0.01f) << "the projection without walls";
    EXPECT_GT(worstWalled, 0.5f) << "far from the walled projection";
}

TEST_F(ParticleFlipAffectorGpuTest, SurfaceTensionDrawsABlobTogether)
{
    // A resting 4 x 4 x 4 blob of live particles in the middle of the box.
    auto blob = [](uint32_t x, uint32_t y, uint32_t z) {
        auto in = [](uint32_t i) { return i >= 2 && i <= 5; };
        return in(x) && in(y) && in(z);
    };
    for (float tension : {0.0f, 30.0f}) {
        SCOPED_TRACE(tension);
        LoadFlow(FlipAtRest, blob);
        m_affector->m_surfaceTension.SetValue(tension);
        m_affector->ApplyAffector(m_context.get(), &m_buffers);
        EXPECT_EQ(m_affector->m_smoothedPosition != nullptr, tension > 0.0f);
        const std::vector<AffectorReference::V4> positions =
                ReadStructuredBuffer<AffectorReference::V4>(m_buffers.m_positionLife);
        ASSERT_EQ(positions.size(), m_particles.size());
        auto radius = [](float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); };
        float before = 0.0f, after = 0.0f;
        int outward = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            if (!(m_particles[i].remaining > 0.0f)) continue;
            const FlipV3& p = m_particles[i].position;
            const float r0 = radius(p[0], p[1], p[2]), r1 = radius(positions[i][0], positions[i][1], positions[i][2]);
            before += r0;
            after += r1;
            if (r1 > r0 + 1e-5f) ++outward;
            if (tension == 0.0f) {
                for (int a = 0; a < 3; ++a) EXPECT_EQ(positions[i][a], p[a]) << i;
            }
            EXPECT_EQ(positions[i][3], m_particles[i].remaining) << "the life stays";
        }
        if (tension > 0.0f) {
            EXPECT_LT(after, 0.9f * before) << "the blob draws together";
            EXPECT_EQ(outward, 0);
        }
        m_affector->ReleaseFrameResources();
    }
}

TEST_F(ParticleFlipAffectorGpuTest, OnlyTheAffectedEmittersSplatAndChange)
{
    // Emitter 1 swirls in the left half of the box, emitter 2 rests in the
    // right half; only emitter 2 is linked.
    auto emitterOf = [](const FlipV3& p) { return p[0] < 0.0f ? 1u : 2u; };
    auto flow = [&](const FlipV3& p) { return emitterOf(p) == 1u ? FlipV3{-p[1], p[0], 0.5f} : FlipV3{0, 0, 0}; };
    struct Case {
        const char* name;
        bool linked;
    };
    for (const Case& c : {Case{"emitter-2-linked", true}, Case{"all-emitters", false}}) {
        SCOPED_TRACE(c.name);
        LoadFlow(flow, nullptr, {0, 0, 0}, emitterOf);
        const std::vector<AffectorReference::V4> before = Velocities();
        FlipTestEmitter second(2);
        if (c.linked) m_affector->m_affectedEmitters.AddLink(&second);
        m_affector->ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<AffectorReference::V4> after = Velocities();
        ASSERT_EQ(after.size(), before.size());
        float moved = 0.0f; // the largest speed a resting particle picked up
        for (size_t i = 0; i < after.size(); ++i) {
            if (emitterOf(m_particles[i].position) == 1u) {
                if (c.linked) {
                    for (int a = 0; a < 4; ++a) EXPECT_EQ(after[i][a], before[i][a]) << "unaffected particle " << i;
                }
            } else {
                moved = std::max(moved, std::sqrt(after[i][0] * after[i][0] + after[i][1] * after[i][1] +
                                                  after[i][2] * after[i][2]));
            }
        }
        // Linked: the swirl never reached the grid. All: it spreads into
        // the resting half's border cells.
        if (c.linked) EXPECT_EQ(moved, 0.0f);
        else EXPECT_GT(moved, 0.01f);
        m_affector->m_affectedEmitters.ClearLinks();
        m_affector->ReleaseFrameResources();
    }
}

TEST_F(ParticleFlipAffectorGpuTest, TheStochasticRendererAddsTheSolvedGrid)
{
    LoadFlow(FlipUniform);
    Fwd::ParticleGPUStochasticRenderNode cloud;
    cloud.SetGridSize(Fwd::ParticleGPUStochasticRenderNode::kMinGridSize,
                      Fwd::ParticleGPUStochasticRenderNode::kMinGridSize,
                      Fwd::ParticleGPUStochasticRenderNode::kMinGridSize);
    cloud.m_velocityField.AddLink(m_affector.get());
    // Before the affector's step there is no grid: nothing is added.
    cloud.BuildVelocityField(m_context.get());
    D3D11::VolumeTexture* field = cloud.GetVelocityVolume();
    ASSERT_NE(field, nullptr);
    const int n = int(field->GetDesc().Width);
    auto centre = [&](D3D11::VolumeTexture* volume) {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        const size_t at = ((size_t(n / 2) * n + n / 2) * n + n / 2) * 4;
        std::array<float, 4> v{};
        for (int a = 0; a < 4 && (at + a) * 2 + 2 <= bytes.size(); ++a) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[(at + a) * 2], 2);
            v[size_t(a)] = Tessarine::Core::HalfToFloat(half);
        }
        return v;
    };
    for (float c : centre(field)) EXPECT_EQ(c, 0.0f);
    m_affector->ApplyAffector(m_context.get(), &m_buffers);
    ASSERT_NE(m_affector->m_velocity3D, nullptr);
    cloud.BuildVelocityField(m_context.get());
    const std::array<float, 4> added = centre(cloud.GetVelocityVolume());
    const FlipV3 want = FlipUniform({0, 0, 0});
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(added[size_t(a)], want[a], 5e-3f) << a;
    EXPECT_NEAR(added[3], 1.0f, 5e-3f) << "the cell weight, at full scale";
    cloud.m_velocityField.ClearLinks();
    cloud.ReleaseFrameResources();
}

TEST_F(ParticleFlipAffectorGpuTest, ZeroSimulationSpeedLeavesVelocitiesAlone)
{
    LoadFlow([](const FlipV3& p) { return FlipV3{p[1], -p[0], 0.5f}; });
    const std::vector<AffectorReference::V4> before = Velocities();
    m_affector->m_simulationSpeed.SetValue(0.0f);
    m_affector->ApplyAffector(m_context.get(), &m_buffers);
    EXPECT_EQ(m_affector->m_velocity3D, nullptr) << "no step ran";
    const std::vector<AffectorReference::V4> after = Velocities();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        for (int a = 0; a < 4; ++a) EXPECT_EQ(after[i][a], before[i][a]) << i;
}

TEST_F(ParticleFlipAffectorGpuTest, GridSizesAreClampedToTheListedRanges)
{
    LoadFlow(FlipAtRest);
    struct Case {
        bool use3D;
        uint32_t w, h, d;
        uint32_t wantW, wantH, wantD;
    };
    const Case cases[] = {
        {true, 1024, 0, 4096, 512, 1, 256},
        {true, 8, 8, 8, 8, 8, 8},
        {false, 4096, 0, 7, 2048, 1, 7},
    };
    for (const Case& c : cases) {
        m_affector->m_use3DSolver = c.use3D;
        m_affector->m_simulationSpeed.SetValue(0.0f); // no steps: only the sizes are settled
        m_affector->SetGridSize(c.w, c.h, c.d);
        m_affector->ApplyAffector(m_context.get(), &m_buffers);
        EXPECT_EQ(m_affector->m_gridWidth, c.wantW);
        EXPECT_EQ(m_affector->m_gridHeight, c.wantH);
        EXPECT_EQ(m_affector->m_gridDepth, c.wantD);
    }
}

TEST_F(ParticleFlipAffectorGpuTest, StepModesCountTheirSteps)
{
    struct Case {
        int32_t mode;
        int32_t steps;
        float rate, frameStep;
        int32_t wantCount;
        float wantLength;
    };
    const Case cases[] = {
        {Fwd::ParticleGPUFlipAffectorNode::kRunning, 4, 60, 0.05f, 1, 0.05f},
        {Fwd::ParticleGPUFlipAffectorNode::kFixed, 0, 60, 0.05f, 1, 1.0f / 60.0f},
        {Fwd::ParticleGPUFlipAffectorNode::kFixed, 3, 0.25f, 0.05f, 3, 1.0f},
        {Fwd::ParticleGPUFlipAffectorNode::kAdaptive, 1, 60, 0.05f, 3, 1.0f / 60.0f},
        {Fwd::ParticleGPUFlipAffectorNode::kAdaptive, 1, 60, 0.001f, 1, 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        m_affector->m_timeStepMode = c.mode;
        m_affector->m_numSteps = c.steps;
        m_affector->m_updateFrameRate.SetValue(c.rate);
        int32_t count = 0;
        float length = 0.0f;
        m_affector->GetSteps(c.frameStep, count, length);
        EXPECT_EQ(count, c.wantCount) << c.mode;
        EXPECT_FLOAT_EQ(length, c.wantLength) << c.mode;
    }
}

} // namespace
} // namespace TessTest
