// The SPH affector over particles whose buffers the tests fill directly:
// two particles repel each other symmetrically in every mode, the force
// model over a small lattice matches a CPU evaluation after one and ten
// updates, the neighbour lists equal a CPU search by distance shells, and
// the grid resolution and rest density are kept in their ranges.

#include "ParticleAffectorTestSupport.h"

#include "fwd/particles/ParticleGPUSPHAffectorNode.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace TessTest;
namespace Cpu = TessTest::AffectorReference;

namespace {

using Cpu::V3;
using Cpu::V4;
using Tessarine::Fwd::ParticleGPUSPHAffectorNode;

// Shared by the frame and the CPU reference, which must use the same step for their velocities to
// agree. A quarter is exact in binary, so the step itself adds no rounding.
constexpr float kSPHStep = 0.25f;
// Marks an unused slot of a neighbour list. It cannot be mistaken for a neighbour, as the indices
// here stay below 128.
constexpr uint32_t kSPHEmpty = 0xFFFFFFFFu;

class ParticleSPHAffectorGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        ParticleAffectorFixture::SetUp();
        StartFrame(kSPHStep);
    }

    // The fixture's buffers plus a copy of the positions as the previous
    // ones (velocities start at 0).
    void LoadSPH(const std::vector<V3>& positions)
    {
        // The 1 ends up as the fourth component of the position and the 2 as that of the velocity;
        // the tests check that both survive an update.
        std::vector<AffectorTestParticle> particles;
        for (const V3& p : positions) particles.push_back({p, 1.0f, 2.0f, 1});
        Load(particles);
        // Four floats for each particle, matching the stride of 16 bytes given below.
        std::vector<float> previous;
        for (const V3& p : positions) previous.insert(previous.end(), {p[0], p[1], p[2], 1.0f});
        m_buffers.m_previousPositionLife = Buffer(previous.data(), uint32_t(positions.size()), 16);
    }

    std::vector<V4> SPHRead(Tessarine::D3D11::StructuredBuffer* b) { return ReadStructuredBuffer<V4>(b); }

    // 128 particles on a 4 x 4 x 8 lattice of spacing 0.02 about the
    // origin, each nudged by up to 0.003 per axis.
    static std::vector<V3> SPHLattice()
    {
        // The index is split into lattice steps: i = 37 gives x step 37 % 4 = 1, y step 9 % 4 = 1
        // and z step 37 / 16 = 2, so the point lies near (-0.01, -0.01, -0.03). The hash takes a
        // different seed for each axis and particle and gives the same lattice on every run. A
        // nudge of 0.003 is well below half the spacing, so no two particles meet.
        std::vector<V3> points;
        for (uint32_t i = 0; i < 128; ++i) {
            const float j[3] = {Cpu::Signed(Cpu::Hash(3 * i + 1)), Cpu::Signed(Cpu::Hash(3 * i + 2)),
                                Cpu::Signed(Cpu::Hash(3 * i + 3))};
            points.push_back({(float(i % 4) - 1.5f) * 0.02f + 0.003f * j[0],
                              (float((i / 4) % 4) - 1.5f) * 0.02f + 0.003f * j[1],
                              (float(i / 16) - 3.5f) * 0.02f + 0.003f * j[2]});
        }
        return points;
    }

    // Gravity and viscosity are off, so that a test sees the repulsion alone unless it asks for
    // more. A test's own values must be set after this call, which would overwrite them.
    static void SPHConfigure(ParticleGPUSPHAffectorNode& a, int32_t mode, float cellSize)
    {
        a.m_mode = mode;
        a.m_cellSize.SetValue(cellSize);
        a.m_gravity.SetValue(0.0f);
        a.m_viscosity.SetValue(0.0f);
        a.m_restDensity.SetValue(0.1f);
        a.SetGridResolution(32);
    }
};

// The modes write their results to different buffers, so each branch reduces its own to moved[],
// be it a displacement, a change of position or a velocity. The checks of symmetry at the end then
// serve all modes.
TEST_F(ParticleSPHAffectorGpuTest, TwoParticlesRepelSymmetricallyInEveryMode)
{
    const float h = 0.05f;
    struct Case {
        const char* name;
        int32_t mode;
        int stage;
    };
    const Case cases[] = {
        {"force model", ParticleGPUSPHAffectorNode::kModeSPH, 2},
        {"a mode outside the list acts as the force model", 1, 2},
        {"inter-particle force", ParticleGPUSPHAffectorNode::kModeInterParticleForce, 1},
        {"position-based", ParticleGPUSPHAffectorNode::kModePositionBased, 2},
    };
    for (const Case& c : cases) {
        // Off the axes' cell boundaries, 0.02 apart along x.
        const std::vector<V3> start = {{0.013f, 0.021f, -0.017f}, {0.033f, 0.021f, -0.017f}};
        // Loaded anew for each case, because the affector writes into the buffers and a later mode
        // would start from the earlier one's result. At 0.02 apart the two are well within h =
        // 0.05 and do interact.
        LoadSPH(start);
        ParticleGPUSPHAffectorNode affector;
        SPHConfigure(affector, c.mode, h);
        // Replaces the 0.1 of SPHConfigure and must equal the reference's rest density below.
        affector.m_restDensity.SetValue(0.01f);
        EXPECT_TRUE(affector.RunsInStage(c.stage)) << c.name;
        EXPECT_FALSE(affector.RunsInStage(c.stage == 1 ? 2 : 1)) << c.name;
        EXPECT_FALSE(affector.RunsInStage(3)) << c.name;
        affector.ApplyAffector(m_context.get(), &m_buffers);

        Cpu::SPH reference;
        reference.h = h;
        reference.restDensity = 0.01f;
        reference.step = kSPHStep;
        V3 moved[2];
        if (c.stage == 1) {
            const std::vector<V4> d = Displacements();
            for (int i = 0; i < 2; ++i) {
                const V3 expected = reference.Repulsion(start[i], std::vector<V3>{start[1 - i]});
                for (int a = 0; a < 3; ++a) {
                    moved[i][a] = d[i][a];
                    // The tolerance is absolute up to a magnitude of 1 and relative beyond it: an
                    // expected 50 may be off by 0.005.
                    EXPECT_NEAR(d[i][a], expected[a], 1e-4f * std::max(1.0f, std::fabs(expected[a])))
                        << c.name << " particle " << i << " axis " << a;
                }
            }
        } else if (c.mode == ParticleGPUSPHAffectorNode::kModePositionBased) {
            // No reference is evaluated for this mode. What is checked is that the velocity
            // follows from the move: a shift of 0.01 in a step of 0.25 must give 0.04.
            const std::vector<V4> p = SPHRead(m_buffers.m_positionLife);
            const std::vector<V4> v = SPHRead(m_buffers.m_velocityTime);
            for (int i = 0; i < 2; ++i)
                for (int a = 0; a < 3; ++a) {
                    moved[i][a] = p[i][a] - start[i][a];
                    EXPECT_NEAR(v[i][a], moved[i][a] / kSPHStep, 1e-4f) << c.name << " particle " << i;
                }
            EXPECT_EQ(p[0][3], 1.0f) << c.name;
        } else {
            const std::vector<V4> v = SPHRead(m_buffers.m_velocityTime);
            const std::vector<V3> x(start.begin(), start.end());
            const std::vector<V3> zero(2, V3{0, 0, 0});
            for (int i = 0; i < 2; ++i) {
                const V3 expected = reference.Velocity(size_t(i), x, zero, 1.0f);
                for (int a = 0; a < 3; ++a) {
                    moved[i][a] = v[i][a];
                    EXPECT_NEAR(v[i][a], expected[a], 1e-4f * std::max(1.0f, std::fabs(expected[a])))
                        << c.name << " particle " << i << " axis " << a;
                }
                EXPECT_EQ(v[i][3], 2.0f) << c.name << ": the life span stays";
            }
        }
        // Asks for a real move, since two particles that stay put would pass the checks of
        // symmetry below.
        EXPECT_LT(moved[0][0], -1e-6f) << c.name << ": the left particle goes left";
        EXPECT_NEAR(moved[0][0], -moved[1][0], 1e-6f) << c.name;
        // The particles differ in x alone, so the repulsion has no part along y or z.
        for (int a = 1; a < 3; ++a) {
            EXPECT_NEAR(moved[0][a], 0.0f, 1e-6f) << c.name;
            EXPECT_NEAR(moved[1][a], 0.0f, 1e-6f) << c.name;
        }
    }
}

// Only velocities change from one update to the next; the positions stay as loaded, so the
// reference can use the same x throughout. The first update checks the model itself, the tenth
// that its feedback through the velocities does not drift.
TEST_F(ParticleSPHAffectorGpuTest, ForceModelMatchesTheReferenceAfterOneAndTenUpdates)
{
    // h below the grid's cell edge (2 / 32): the 27 cells around a particle
    // hold every particle within h.
    const float h = 0.05f;
    const std::vector<V3> x = SPHLattice();
    LoadSPH(x);
    ParticleGPUSPHAffectorNode affector;
    SPHConfigure(affector, ParticleGPUSPHAffectorNode::kModeSPH, h);
    affector.m_viscosity.SetValue(0.5f);
    affector.m_gravity.SetValue(1.0f);
    affector.m_dampening.SetValue(0.2f);
    affector.m_maxForce.SetValue(0.2f);
    Cpu::SPH reference;
    reference.h = h;
    reference.viscosity = 0.5f;
    reference.gravity = 1.0f;
    // The reference takes the dampening for one step, 0.2 x 0.25 = 0.05, while the affector is
    // given the plain 0.2.
    reference.dampening = 0.2f * kSPHStep;
    reference.maxForce = 0.2f;
    reference.step = kSPHStep;
    std::vector<V3> v(x.size(), V3{0, 0, 0});
    for (int update = 1; update <= 10; ++update) {
        affector.ApplyAffector(m_context.get(), &m_buffers);
        // Every particle must see its neighbours' velocities from before the update. Writing into
        // v directly would let later particles read values that are already new.
        std::vector<V3> next(v.size());
        for (size_t p = 0; p < x.size(); ++p) next[p] = reference.Velocity(p, x, v, 1.0f);
        v = next;
        // The reference has to advance in all ten updates; only the read-back and the comparison
        // are skipped.
        if (update != 1 && update != 10) continue;
        const std::vector<V4> gpu = SPHRead(m_buffers.m_velocityTime);
        for (size_t p = 0; p < x.size(); ++p)
            for (int a = 0; a < 3; ++a)
                ASSERT_NEAR(gpu[p][a], v[p][a], 1e-4f * std::max(1.0f, std::fabs(v[p][a])))
                    << "update " << update << " particle " << p << " axis " << a;
    }
}

// Each particle owns 32 slots, filled shell by shell from the nearest outwards. The order within a
// shell is left open, which is why shells are compared as sets.
TEST_F(ParticleSPHAffectorGpuTest, NeighbourListsEqualASearchByShells)
{
    const float h = 0.05f;
    const std::vector<V3> x = SPHLattice();
    LoadSPH(x);
    ParticleGPUSPHAffectorNode affector;
    SPHConfigure(affector, ParticleGPUSPHAffectorNode::kModeInterParticleForce, h);
    affector.SetKeepNeighbourLists(true);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    ASSERT_NE(affector.GetNeighbourLists(), nullptr);
    const std::vector<uint32_t> lists = ReadStructuredBuffer<uint32_t>(affector.GetNeighbourLists());
    // At least 128 x 32 = 4096 entries; a larger buffer is accepted.
    ASSERT_GE(lists.size(), x.size() * 32);
    int capped = 0;
    for (size_t p = 0; p < x.size(); ++p) {
        // The CPU's shells: s h / 4 < r < (s + 1) h / 4.
        std::vector<std::set<uint32_t>> shells(4);
        for (size_t q = 0; q < x.size(); ++q) {
            if (q == p) continue;
            float r2 = 0;
            for (int a = 0; a < 3; ++a) r2 += (x[q][a] - x[p][a]) * (x[q][a] - x[p][a]);
            for (int s = 0; s < 4; ++s) {
                // With h = 0.05 a shell is 0.0125 thick, so a neighbour at 0.02 falls into shell
                // 1, from 0.0125 to 0.025. Squares are compared to save the root.
                const float inner = float(s) * h * 0.25f, outer = float(s + 1) * h * 0.25f;
                if (r2 > inner * inner && r2 < outer * outer) shells[size_t(s)].insert(uint32_t(q));
            }
        }
        size_t slot = 0;
        for (const std::set<uint32_t>& shell : shells) {
            // The rest of the list limits what a shell may add: with 20 slots used, a shell of 18
            // gets 12. The slot never passes 32, so the unsigned difference cannot wrap.
            const size_t take = std::min(shell.size(), 32 - slot);
            std::set<uint32_t> got(lists.begin() + long(p * 32 + slot), lists.begin() + long(p * 32 + slot + take));
            if (take == shell.size()) {
                EXPECT_EQ(got, shell) << "particle " << p;
            } else {
                ++capped;
                // When a shell does not fit, which of its members are kept is open, so only
                // membership and number are checked. An index listed twice would make the set
                // smaller than take and fail.
                EXPECT_TRUE(std::includes(shell.begin(), shell.end(), got.begin(), got.end())) << "particle " << p;
                EXPECT_EQ(got.size(), take) << "particle " << p;
            }
            slot += take;
        }
        // What the shells leave free must hold the marker, so no stale index is read as a
        // neighbour.
        for (; slot < 32; ++slot) EXPECT_EQ(lists[p * 32 + slot], kSPHEmpty) << "particle " << p;
    }
    // Makes sure the branch for a full list was really run; the counter goes up once for each
    // shell cut short.
    EXPECT_GT(capped, 0) << "some particle has more than 32 neighbours";
}

TEST_F(ParticleSPHAffectorGpuTest, RangesAreKept)
{
    struct Case {
        int32_t given, used;
    };
    // The results are those of rounding down to a power of two and keeping within 32 to 256: 100
    // gives 64, although 128 is nearer, and 1000 gives 256.
    for (const Case c : {Case{-4, 32}, Case{0, 32}, Case{33, 32}, Case{64, 64}, Case{100, 64}, Case{256, 256},
                         Case{1000, 256}}) {
        ParticleGPUSPHAffectorNode affector;
        affector.SetGridResolution(c.given);
        EXPECT_EQ(affector.GetGridResolution(), c.used) << c.given;
    }
    // Rest density 0 acts as 1e-5: finite displacements.
    const std::vector<V3> start = {{0.013f, 0.021f, -0.017f}, {0.033f, 0.021f, -0.017f}};
    LoadSPH(start);
    ParticleGPUSPHAffectorNode affector;
    SPHConfigure(affector, ParticleGPUSPHAffectorNode::kModeInterParticleForce, 0.05f);
    affector.m_restDensity.SetValue(0.0f);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> d = Displacements();
    Cpu::SPH reference;
    reference.h = 0.05f;
    reference.restDensity = 1e-5f;
    const V3 expected = reference.Repulsion(start[0], std::vector<V3>{start[1]});
    // Checked first and fatally, so that a division by a density of 0 shows up as such and not as
    // a mere mismatch.
    ASSERT_TRUE(std::isfinite(d[0][0]));
    // Purely relative, without the floor of 1 used in the other tests.
    EXPECT_NEAR(d[0][0], expected[0], 1e-4f * std::fabs(expected[0]));
}

} // namespace
