// The vortex, primitive, turbulence, kill box, shockwave and scale
// affectors over a small set of particles whose buffers the tests fill
// directly. The kernels' results are compared with CPU evaluations of the
// same rules (ParticleAffectorReference.h) after one step and after ten
// steps (each step's displacement added to the positions, on both sides,
// before the next), over tables of modes, shapes and blend modes; a few
// hand-worked values pin the guards (the vortex axis, a radius of 0, a
// noise threshold of exactly 1) and the kill box's slot selection.

#include "ParticleAffectorTestSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldNode.h"
#include "meshing/MeshingTestSupport.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUFieldAffectorNode.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particles/ParticleGPUKillBoxAffectorNode.h"
#include "fwd/particles/ParticleGPUModulatorNode.h"
#include "fwd/particles/ParticleGPUPrimitiveAffectorNode.h"
#include "fwd/particles/ParticleGPUScaleAffectorNode.h"
#include "fwd/particles/ParticleGPUShockwaveAffectorNode.h"
#include "fwd/particles/ParticleGPUTurbulenceAffectorNode.h"
#include "fwd/particles/ParticleGPUVortexAffectorNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace TessTest;
namespace Cpu = TessTest::AffectorReference;

namespace {

namespace Core = Tessarine::Core;
using Cpu::V3;
using Cpu::V4;

// The time step given to StartFrame and copied into each reference's timeDelta. Kernel and
// reference have to integrate over the same interval, so a test that changes the context's step
// must change its reference too. The shockwave references multiply it by the case's clock speed.
constexpr float kShapesStep = 0.1f;

using ShapesParticle = AffectorTestParticle;

Core::Matrix44 ShapesPlace(float a, float scale, float x, float y, float z)
{
    return AffectorPlace(a, scale, x, y, z);
}

// 192 particles spread through -2.5..2.5 at varied ages.
std::vector<ShapesParticle> ShapesParticles()
{
    // The set is built from the index alone, with no random source, so a failing particle number
    // names the same particle on each run. The three position factors differ, which keeps the axes
    // out of step: particle 10 lands at (1.2, -2.2, -0.4), since 3.7, 5.3 and 7.1 wrap at 5 before
    // 2.5 is taken off.
    std::vector<ShapesParticle> particles;
    for (uint32_t i = 0; i < 192; ++i) {
        ShapesParticle p;
        const float t = float(i);
        p.position = {std::fmod(t * 0.37f, 5.0f) - 2.5f, std::fmod(t * 0.53f, 5.0f) - 2.5f,
                      std::fmod(t * 0.71f, 5.0f) - 2.5f};
        // Lifespans cycle through 1 to 5 and the age fraction through eleven values, so a pair of
        // the two repeats after 55 particles.
        p.lifespan = 1.0f + float(i % 5);
        // The remaining life is between 5% and 95% of the lifespan, so no particle of this set is
        // dead or newly born. Particle 3 has 21 % 11 = 10, hence the fraction 0.95, and 3.8 of its
        // lifespan of 4 left.
        p.remaining = p.lifespan * (0.05f + 0.9f * float((i * 7) % 11) / 10.0f);
        particles.push_back(p);
    }
    return particles;
}

// Shared state for the tests below: a context with a step of 0.1 at time 2.5, and the 192
// particles already loaded. Tests with their own particles call Load again, which replaces both
// the buffers and m_particles.
class ParticleAffectorShapesGpuTest : public ParticleAffectorFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines after it use m_context and the buffers.
        ParticleAffectorFixture::SetUp();
        StartFrame(kShapesStep);
        // Turbulence and shockwave depend on the clock. Their references read this same member, so
        // the value can change without touching the turbulence tests; the shockwave comparison
        // sets its own times starting from 2.5.
        m_context->m_time = 2.5f;
        Load(ShapesParticles());
    }

    // Runs apply for the given steps; after each, adds the GPU's and the
    // reference's displacements to their own copies of the positions, and
    // compares them after the first and the last step.
    void CompareSteps(const std::function<void()>& apply,
                      const std::function<V3(const V3&, const ShapesParticle&, uint32_t)>& expected, int steps,
                      float tolerance, const char* what)
    {
        // Both sides start from m_particles, so the caller must have called Load. From then on
        // each side moves its own copy, and a small difference in one step feeds into the next;
        // the comparison after the last step therefore covers the accumulated drift as well. Only
        // positions change, ages stay as loaded through all the steps.
        std::vector<ShapesParticle> gpu = m_particles, cpu = m_particles;
        float largest = 0.0f;
        for (int step = 1; step <= steps; ++step) {
            // The GPU's own moved positions are uploaded again before each step, so what
            // Displacements returns after apply is one step's move and not a running sum.
            Load(gpu);
            apply();
            const std::vector<V4> d = Displacements();
            // An ASSERT here returns from this helper only. The calling test goes on to its next
            // case, which is why each caller loads the particles again at the top of its loop.
            ASSERT_EQ(d.size(), gpu.size()) << what;
            for (uint32_t i = 0; i < d.size(); ++i) {
                // The displacement is taken once, before the axis loop changes cpu[i].position;
                // evaluating it inside that loop would mix old and new coordinates. The index is
                // passed on because the random terms depend on the particle's slot.
                const V3 e = expected(cpu[i].position, cpu[i], i);
                for (int a = 0; a < 3; ++a) {
                    gpu[i].position[a] += d[i][a];
                    cpu[i].position[a] += e[a];
                    // Tracks the reference's largest move, not the GPU's, for the check at the end
                    // that the case exercises the affector at all: two sides that both stay at
                    // zero would otherwise agree perfectly.
                    largest = std::max(largest, std::fabs(e[a]));
                }
                // The fourth component of a displacement has to be exactly 0, which also binds any
                // entry a caller seeds the buffer with.
                ASSERT_EQ(d[i][3], 0.0f) << what;
            }
            // The steps in between still move both copies; only their comparison is skipped. With
            // steps equal to 1 the single step is compared once.
            if (step != 1 && step != steps) continue;
            for (uint32_t i = 0; i < gpu.size(); ++i) {
                for (int a = 0; a < 3; ++a) {
                    // The tolerance is absolute for coordinates up to 1 and relative beyond: 1e-4
                    // allows 2.5e-4 at a coordinate of 2.5.
                    ASSERT_NEAR(gpu[i].position[a], cpu[i].position[a],
                                tolerance * std::max(1.0f, std::fabs(cpu[i].position[a])))
                        << what << ": step " << step << " particle " << i << " axis " << a;
                }
            }
        }
        EXPECT_GT(largest, 1e-3f) << what << ": the affector moved something";
        // Leaves the reference's final positions in m_particles while the GPU buffers hold those
        // of the last Load, so the two no longer match. Call Load before using either again.
        m_particles = cpu;
    }

};

// Sets up the same vortex twice, as the node and as the CPU reference, and lets CompareSteps run
// both. A parameter added to the table has to be set on both, or the two sides describe different
// vortices.
TEST_F(ParticleAffectorShapesGpuTest, VortexMatchesTheReferenceAfterOneAndTenSteps)
{
    // The spread is in degrees, as the node takes it; the reference wants radians.
    struct Case {
        const char* name;
        float radius, spreadDegrees, angleScale, randomness, outward;
        V4 life;
        Core::Matrix44 local;
    };
    const Case cases[] = {
        {"on the orbit", 3.0f, 0.0f, 1.0f, 0.0f, 0.0f, {1, 1, 1, 1}, Core::Matrix44()},
        {"spiralling out, tilted axes, random", 4.0f, 40.0f, 0.5f, 0.5f, 1.0f, {1, 0.5f, 0.2f, 1},
         ShapesPlace(0.4f, 1.0f, 0.3f, 0, 0)},
        {"slowing with distance, half blend", 3.5f, 10.0f, -0.4f, 0.0f, 0.5f, {1, 1, 1, 1},
         ShapesPlace(-0.7f, 1.5f, 0, 0.2f, -0.4f)},
    };
    for (const Case& c : cases) {
        Fwd::ParticleGPUVortexAffectorNode vortex;
        vortex.m_radius.SetValue(c.radius);
        vortex.m_spreadAngle.SetValue(c.spreadDegrees);
        vortex.m_vortexAngleScale.SetValue(c.angleScale);
        vortex.m_randomness.SetValue(c.randomness);
        vortex.m_outwardVelocityBlend.SetValue(c.outward);
        vortex.m_velocityAmount.SetValue(2.0f);
        // Copies the four life coefficients into the node's plain array; the reference takes the
        // same V4 whole, so both shape the push by the same curve.
        std::copy(c.life.begin(), c.life.end(), vortex.m_lifeEffectCoeffs);
        vortex.m_localMatrix = c.local;
        Cpu::Vortex reference;
        // The node has no parent here, so its local matrix serves directly as the reference's
        // world matrix.
        reference.world = c.local;
        reference.radius = c.radius;
        // The factor is pi / 180: the 40 degrees of the second case become about 0.698.
        reference.spreadRadians = c.spreadDegrees * 0.017453292f;
        reference.scale = 2.0f;
        reference.angleScale = c.angleScale;
        reference.randomness = c.randomness;
        reference.outward = c.outward;
        reference.timeDelta = kShapesStep;
        reference.life = c.life;
        // Needed for each case, because the previous CompareSteps left moved positions in
        // m_particles.
        Load(ShapesParticles());
        CompareSteps([&] { vortex.ApplyAffector(m_context.get(), &m_buffers); },
                     [&](const V3& p, const ShapesParticle& s, uint32_t i) {
                         return reference.Displacement(p, s.remaining, s.lifespan, i);
                     },
                     10, 1e-4f, c.name);
    }
}

// On the orbit a particle keeps its distance from the centre; one on the
// axis and every particle of a radius-0 vortex stay where they are.
TEST_F(ParticleAffectorShapesGpuTest, VortexKeepsTheOrbitAndLeavesTheAxisAlone)
{
    // Particles 0 and 2 are off the z axis and must move, particle 1 is on it and must not.
    // Remaining life and lifespan keep their defaults.
    std::vector<ShapesParticle> particles(3);
    particles[0].position = {1.0f, 0.5f, 0.3f};
    particles[1].position = {0.0f, 0.0f, 0.7f}; // on the axis
    particles[2].position = {-0.8f, 0.2f, 0.0f};
    for (float radius : {3.0f, 0.0f}) {
        Load(particles);
        Fwd::ParticleGPUVortexAffectorNode vortex;
        vortex.m_radius.SetValue(radius);
        vortex.m_spreadAngle.SetValue(0.0f);
        vortex.m_velocityAmount.SetValue(3.0f);
        // With no outward part and no spread the motion is a pure turn about the axis, the
        // condition under which the distance check below holds.
        vortex.m_outwardVelocityBlend.SetValue(0.0f);
        vortex.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> d = Displacements();
        // Compared exactly, for both radii. On the axis there is no tangent direction, and a
        // normalised zero vector would give NaN, which fails this comparison as well.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(d[1][a], 0.0f) << "the axis, radius " << radius;
        for (uint32_t i : {0u, 2u}) {
            const V3 moved = Cpu::Add(particles[i].position, {d[i][0], d[i][1], d[i][2]});
            if (radius > 0.0f) {
                // Without this the distance check would pass for a particle that never moved.
                EXPECT_GT(Cpu::Length({d[i][0], d[i][1], d[i][2]}), 0.01f) << i;
                // Tells a rotation from a straight step along the tangent. Particle 0 is about
                // 1.158 from the centre; a tangential step of 0.1 would take it to about 1.162,
                // far outside the tolerance of 1e-5.
                EXPECT_NEAR(Cpu::Length(moved), Cpu::Length(particles[i].position), 1e-5f) << i;
            } else {
                for (int a = 0; a < 3; ++a) EXPECT_EQ(d[i][a], 0.0f) << "radius 0 " << i;
            }
        }
    }
}

// Each row pairs a shape with a velocity mode and a blend mode instead of running every
// combination. The placement is turned, scaled and shifted for all rows, so an error in the change
// of space shows up with any shape.
TEST_F(ParticleAffectorShapesGpuTest, PrimitiveMatchesTheReferenceForEveryShapeAndBlendMode)
{
    using P = Fwd::ParticleGPUPrimitiveAffectorNode;
    // The mode, type and blend numbers go unchanged to the node and to the reference, which
    // therefore has to use the same numbering as the node's enumerators.
    struct Case {
        const char* name;
        int type, mode, blend;
        float randomness, weight, velocityRandomness;
    };
    const Case cases[] = {
        {"sphere, attract, add", P::kSphere, P::kAttract, P::kAdd, 0.0f, 1.0f, 0.0f},
        {"box, repel, blend", P::kBox, P::kRepel, P::kBlend, 0.0f, 1.0f, 0.3f},
        {"cylinder, attract, max", P::kCylinder, P::kAttract, P::kMax, 0.1f, 0.7f, 0.0f},
        {"plane, attract, add, weight above 1", P::kPlane, P::kAttract, P::kAdd, 0.0f, 1.5f, 0.0f},
        {"2D grid, attract, blend", P::kGrid2D, P::kAttract, P::kBlend, 0.0f, 1.0f, 0.0f},
        {"3D grid, repel, add", P::kGrid3D, P::kRepel, P::kAdd, 0.05f, 1.0f, 0.0f},
        {"2D noise, attract, max", P::kNoise2D, P::kAttract, P::kMax, 0.0f, 1.0f, 0.5f},
        {"wireframe sphere, attract, add", P::kWireframeSphere, P::kAttract, P::kAdd, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        P primitive;
        primitive.m_primitiveType = c.type;
        primitive.m_velocityMode = c.mode;
        primitive.m_blendMode = c.blend;
        primitive.m_radius.SetValue(4.0f);
        primitive.m_velocityScale.SetValue(3.0f);
        primitive.m_randomness.SetValue(c.randomness);
        primitive.m_weight.SetValue(c.weight);
        primitive.m_velocityRandomness.SetValue(c.velocityRandomness);
        primitive.m_worldMatrix = ShapesPlace(0.3f, 1.4f, 0.2f, -0.1f, 0.1f);
        Cpu::Primitive reference;
        // Copied from the node and not built a second time, so the two placements cannot drift
        // apart when one is edited.
        reference.world = primitive.m_worldMatrix;
        reference.radius = 4.0f;
        reference.scale = 3.0f;
        reference.randomness = c.randomness;
        reference.weight = c.weight;
        reference.velocityRandomness = c.velocityRandomness;
        reference.timeDelta = kShapesStep;
        reference.mode = c.mode;
        reference.type = c.type;
        reference.blend = c.blend;
        // An earlier affector's entry, for the blend modes to combine with.
        const V3 before = {0.01f, -0.02f, 0.015f};
        Load(ShapesParticles());
        CompareSteps(
            [&] {
                // The seeding belongs inside the callback: CompareSteps calls Load before each
                // apply, and the reference combines with the same entry at every step. Seeding
                // once outside would leave the later steps without it.
                std::vector<float> seed;
                // Four floats per particle, to match the stride of 16 bytes given to Buffer. The
                // last one is 0, as CompareSteps requires of the result.
                for (size_t i = 0; i < m_particles.size(); ++i) seed.insert(seed.end(), {before[0], before[1], before[2], 0});
                m_buffers.m_affectorVelocity = Buffer(seed.data(), uint32_t(m_particles.size()), 16);
                primitive.ApplyAffector(m_context.get(), &m_buffers);
            },
            [&](const V3& p, const ShapesParticle& s, uint32_t i) {
                // Combine returns the whole entry after blending, with the earlier entry already
                // in it, and not just the primitive's own push. That is what the displacement
                // buffer holds too.
                return reference.Combine(p, s.remaining, s.lifespan, i, before);
            },
            10, 1e-4f, c.name);
    }
}

// An attracted particle with a large speed stops exactly on the shape.
TEST_F(ParticleAffectorShapesGpuTest, PrimitiveAttractionStopsOnTheShape)
{
    // Both particles start outside a surface that lies at distance 1 from the centre, at 1.6 and
    // 1.3, so the full moves are 0.6 and 0.3 inwards.
    std::vector<ShapesParticle> particles(2);
    particles[0].position = {0.0f, 0.0f, 1.6f};
    particles[1].position = {0.0f, -1.3f, 0.0f};
    Load(particles);
    Fwd::ParticleGPUPrimitiveAffectorNode primitive;
    primitive.m_velocityMode = Fwd::ParticleGPUPrimitiveAffectorNode::kAttract;
    primitive.m_blendMode = Fwd::ParticleGPUPrimitiveAffectorNode::kBlend; // strength once
    // A radius this large keeps the falloff close to 1 at distances under 2, so nearly the whole
    // move is applied.
    primitive.m_radius.SetValue(1000.0f);
    // At a step of 0.1 this speed would cover 10000 units, so the particles end near the surface
    // only if the move is limited to the remaining distance. Without the limit they would shoot
    // through to the far side.
    primitive.m_velocityScale.SetValue(1e5f);
    primitive.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> d = Displacements();
    // Blend with s just under 1 lands within s of the target's step.
    EXPECT_NEAR(particles[0].position[2] + d[0][2], 1.0f, 2e-3f);
    EXPECT_NEAR(particles[1].position[1] + d[1][1], -1.0f, 2e-3f);
}

// Covers the four velocity modes with and without a noise threshold, and the three falloff shapes.
// The clock stands still during the ten steps, so the noise changes for a particle only because
// the particle moves.
TEST_F(ParticleAffectorShapesGpuTest, TurbulenceMatchesTheReferenceInEveryMode)
{
    struct Case {
        const char* name;
        int mode, shape;
        float noiseScale, threshold, spreadDegrees;
    };
    const Case cases[] = {
        {"turbulent", 3, 0, 0.7f, 0.0f, 0.0f},
        {"turbulent above a threshold, line range", 3, 1, 1.3f, 0.4f, 0.0f},
        {"directional cone, plane range", 0, 2, 0.9f, 0.2f, 30.0f},
        {"repel", 1, 0, 0.5f, 0.0f, 0.0f},
        {"attract above a threshold", 2, 0, 1.1f, 0.6f, 0.0f},
    };
    for (const Case& c : cases) {
        Fwd::ParticleGPUTurbulenceAffectorNode turbulence;
        turbulence.m_velocityMode = c.mode;
        turbulence.m_falloffShape = c.shape;
        turbulence.m_radius.SetValue(4.0f);
        turbulence.m_innerRadius.SetValue(0.5f);
        turbulence.m_velocityAmount.SetValue(2.0f);
        turbulence.m_spreadAngle.SetValue(c.spreadDegrees);
        turbulence.m_noiseScale.SetValue(c.noiseScale);
        turbulence.m_noiseThreshold.SetValue(c.threshold);
        turbulence.m_localMatrix = ShapesPlace(0.5f, 1.0f, 0.2f, 0, 0);
        Cpu::Turbulence reference;
        reference.range.world = turbulence.m_localMatrix;
        // The radii come from the node's GetRadii and not from the 0.5 and 4 set above, so the
        // reference falls off over the same pair that the node reports.
        turbulence.GetRadii(reference.range.inner, reference.range.outer);
        reference.range.spreadRadians = c.spreadDegrees * 0.017453292f;
        reference.range.scale = 2.0f;
        reference.range.timeDelta = kShapesStep;
        reference.range.shape = c.shape;
        reference.mode = c.mode;
        reference.noiseScale = c.noiseScale;
        reference.threshold = c.threshold;
        // Copied once for the case, which is enough because the callback below leaves the
        // context's time alone. The shockwave test has to refresh it at each step.
        reference.time = m_context->m_time;
        Load(ShapesParticles());
        CompareSteps([&] { turbulence.ApplyAffector(m_context.get(), &m_buffers); },
                     [&](const V3& p, const ShapesParticle& s, uint32_t i) {
                         return reference.Displacement(p, s.remaining, s.lifespan, i);
                     },
                     10, 1e-4f, c.name);
    }
}

// A threshold of exactly 1 is a step: the gate is 1 where the noise sum
// exceeds 1 and 0 elsewhere, and no particle's push is a fraction.
TEST_F(ParticleAffectorShapesGpuTest, TurbulenceThresholdOfOneIsAStep)
{
    // The other settings keep their defaults: the speed of 1 is built into the expected push
    // below, and the unturned placement lets the noise be evaluated at the plain particle
    // position.
    Fwd::ParticleGPUTurbulenceAffectorNode turbulence;
    turbulence.m_velocityMode = Fwd::ParticleGPUTurbulenceAffectorNode::kRepel;
    turbulence.m_radius.SetValue(1000.0f);
    // The inner radius is far beyond the farthest possible particle, about 4.33 from the centre,
    // so distance takes nothing off the push and the noise gate alone decides its size.
    turbulence.m_innerRadius.SetValue(999.0f);
    turbulence.m_noiseScale.SetValue(1.7f);
    turbulence.m_noiseThreshold.SetValue(1.0f);
    turbulence.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> d = Displacements();
    int pushed = 0, still = 0;
    for (uint32_t i = 0; i < d.size(); ++i) {
        const float length = Cpu::Length({d[i][0], d[i][1], d[i][2]});
        // A particle at the centre has no direction to be repelled in, so it is left out.
        if (Cpu::Length(m_particles[i].position) <= 0.0001f) continue;
        // The same 1.7 as the node's noise scale; the two have to change together.
        const V3 p = Cpu::Scaled(m_particles[i].position, 1.7f);
        const bool over = Cpu::TurbulenceSum(p, 0.1f, m_context->m_time) > 1.0f;
        // The push of a fully open gate: the step of 0.1 times the life factor, without any
        // falloff.
        const float full = kShapesStep * Cpu::LifeFactor({1, 1, 1, 1}, m_particles[i].remaining, m_particles[i].lifespan);
        // Accepts the full push or none. A gate that rose gradually above the threshold would give
        // lengths in between and fail for particles just over it.
        EXPECT_NEAR(length, over ? full : 0.0f, 1e-5f) << i;
        (over ? pushed : still)++;
    }
    // Both outcomes must occur, since a gate stuck open or shut would leave half of the rule
    // untested. If the particles, the noise scale or the time change, these counts may need new
    // values to stay above 0.
    EXPECT_GT(pushed, 0);
    EXPECT_GT(still, 0);
}

// Reads the life values back after one application and compares them with the rule worked out here
// on the CPU: inside or outside the box, then kill or decay.
TEST_F(ParticleAffectorShapesGpuTest, KillBoxKillsOrDecaysTheSelectedSlots)
{
    using K = Fwd::ParticleGPUKillBoxAffectorNode;
    struct Case {
        const char* name;
        uint32_t mode, operation;
        float amount;
    };
    const Case cases[] = {
        {"inside, kill", K::kInside, K::kKill, 1.0f},
        {"outside, decay", K::kOutside, K::kDecay, 1.0f},
        {"inside, kill, half the slots", K::kInside, K::kKill, 0.5f},
    };
    // 64 slots: a box of half-size 1.5 at x = 1; a few already dead.
    std::vector<ShapesParticle> particles = ShapesParticles();
    // Keeps the first 64 of the 192 particles.
    particles.resize(64);
    // A dead particle counts as not inside, wherever it is. The inside cases must leave this one
    // at -0.5, while the outside case acts on it and takes it to -0.5 x 0.5 - 0.05 = -0.3.
    particles[5].remaining = -0.5f; // dead, inside the box's space
    particles[5].position = {1.0f, 0.0f, 0.0f};
    const Core::Matrix44 box = ShapesPlace(0.0f, 1.5f, 1.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        Load(particles);
        K kill;
        kill.m_killMode = c.mode;
        kill.m_killOperation = c.operation;
        kill.m_particleKillAmount.SetValue(c.amount);
        kill.m_worldMatrix = box;
        // The kill box takes part in stage 2 and not in stage 1.
        EXPECT_FALSE(kill.RunsInStage(1));
        EXPECT_TRUE(kill.RunsInStage(2));
        kill.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> after = ReadStructuredBuffer<V4>(m_buffers.m_positionLife);
        // The slot selection is modulo 4096: with 64 slots and half the
        // amount, every slot (below 2048) is selected.
        for (uint32_t i = 0; i < after.size(); ++i) {
            const ShapesParticle& p = particles[i];
            // Brings the position into the box's own space, where the faces are at -1 and 1. A
            // particle at x = 2.2 becomes (2.2 - 1) / 1.5 = 0.8 and is within the box on that
            // axis; at y = 1.6 it becomes 1.07 and is out.
            const V3 local = Cpu::Point(p.position, Core::MatrixInverse(nullptr, box));
            const bool inside = std::fabs(local[0]) < 1 && std::fabs(local[1]) < 1 && std::fabs(local[2]) < 1 &&
                                p.remaining > -0.01f;
            // In the inside mode the particles within the box are acted on, in the outside mode
            // all the others, dead ones included.
            const bool acts = inside == (c.mode == K::kInside);
            // A kill writes exactly -1 whatever life was left; a decay halves the life and takes
            // off 0.05, so 2.0 becomes 0.95. Particles not acted on keep their value.
            const float expected = !acts ? p.remaining : c.operation == K::kKill ? -1.0f : p.remaining * 0.5f - 0.05f;
            EXPECT_NEAR(after[i][3], expected, 1e-6f) << c.name << ": particle " << i;
            // Position and life share one buffer element, so writing the life must carry the three
            // coordinates through unchanged, to the bit.
            for (int a = 0; a < 3; ++a) EXPECT_EQ(after[i][a], p.position[a]) << c.name;
        }
    }
}

// Slots from 2048 to 4095 of every 4096 are left alone at half the amount.
TEST_F(ParticleAffectorShapesGpuTest, KillBoxAmountPicksSlotsByIndexModulo4096)
{
    // One full period of 4096 slots and 64 more, so that the selection is seen to start again. The
    // particles are all alike and within the default box, which leaves the slot index as the only
    // difference between them.
    std::vector<ShapesParticle> particles(4096 + 64);
    Load(particles);
    Fwd::ParticleGPUKillBoxAffectorNode kill;
    kill.m_particleKillAmount.SetValue(0.5f);
    kill.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> after = ReadStructuredBuffer<V4>(m_buffers.m_positionLife);
    // Slot 2047 dies, 2048 and 4095 live on, and 4096 dies again because its index wraps to 0.
    for (uint32_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i][3], (i % 4096) < 2048 ? -1.0f : 1.0f) << i;
}

// The wave travels with the clock, so unlike the other comparisons this one advances the context's
// time from step to step.
TEST_F(ParticleAffectorShapesGpuTest, ShockwaveMatchesTheReferenceAfterOneAndTenSteps)
{
    struct Case {
        const char* name;
        float speed, waveSize, waveDelay, travelSpeed, waveOffset;
        V4 life;
    };
    const Case cases[] = {
        {"defaults", 1.0f, 1.0f, 2.0f, 1.0f, 1.0f, {1, 1, 1, 1}},
        {"fast, dense waves without rest, shaped life", 2.0f, 2.5f, 0.0f, 3.0f, 0.3f, {1, 0.4f, 0.8f, 0.1f}},
        {"slow clock, long rest", 0.5f, 1.5f, 4.0f, 2.0f, 0.7f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Fwd::ParticleGPUShockwaveAffectorNode shockwave;
        shockwave.m_radius.SetValue(4.0f);
        shockwave.m_simulationSpeed.SetValue(c.speed);
        shockwave.m_waveSize.SetValue(c.waveSize);
        shockwave.m_waveDelay.SetValue(c.waveDelay);
        shockwave.m_travelSpeed.SetValue(c.travelSpeed);
        shockwave.m_waveOffset.SetValue(c.waveOffset);
        std::copy(c.life.begin(), c.life.end(), shockwave.m_lifeEffectCoeffs);
        shockwave.m_worldMatrix = ShapesPlace(0.3f, 1.0f, 0.4f, 0.0f, -0.2f);
        Cpu::Shockwave reference;
        reference.world = shockwave.m_worldMatrix;
        reference.radius = 4.0f;
        reference.waveSize = c.waveSize;
        reference.waveDelay = c.waveDelay;
        reference.travelSpeed = c.travelSpeed;
        reference.waveOffset = c.waveOffset;
        // The simulation speed scales the step as well as the time: speed 2 turns the step of 0.1
        // into 0.2, speed 0.5 into 0.05.
        reference.timeDelta = kShapesStep * c.speed;
        reference.life = c.life;
        Load(ShapesParticles());
        // Counts the applications within this case; it starts again at 0, so each case runs from
        // time 2.5 to 3.4 whatever the previous one left in the context.
        int step = 0;
        CompareSteps(
            [&] {
                m_context->m_time = 2.5f + kShapesStep * float(step++);
                shockwave.ApplyAffector(m_context.get(), &m_buffers);
            },
            [&](const V3& p, const ShapesParticle& s, uint32_t) {
                // CompareSteps calls apply before it asks for the expected moves, so m_time
                // already belongs to the current step here. At speed 2 the first step is evaluated
                // at time 5.
                reference.time = m_context->m_time * c.speed;
                return reference.Displacement(p, s.remaining, s.lifespan);
            },
            10, 1e-4f, c.name);
        // The node's speed must not leak into the context, where the next affector would read a
        // wrong step. The comparison is exact, so the old value has to be put back and not
        // recomputed.
        EXPECT_EQ(m_context->m_deltaTime, kShapesStep) << c.name << ": the context's step is restored";
    }
}

// Four ways to get no push at all, each with the rest of the set-up left in a state that would
// move the particle.
TEST_F(ParticleAffectorShapesGpuTest, ShockwaveLeavesParticlesAloneWhereItMust)
{
    struct Case {
        const char* name;
        float radius, speed;
        V3 position;
        V4 life;
    };
    // The last row's curve is tiny but not zero. Scaling by 0.0005 would still leave a small
    // displacement, so the exact check below holds only if so weak a curve is treated as none.
    const Case cases[] = {
        {"radius 0", 0.0f, 1.0f, {0.5f, 0.2f, 0.1f}, {1, 1, 1, 1}},
        {"a frozen clock", 4.0f, 0.0f, {0.5f, 0.2f, 0.1f}, {1, 1, 1, 1}},
        {"at the centre", 4.0f, 1.0f, {0.0f, 0.0f, 0.0f}, {1, 1, 1, 1}},
        {"no life curve", 4.0f, 1.0f, {0.5f, 0.2f, 0.1f}, {0.0005f, 0.0005f, 0.0005f, 0.0005f}},
    };
    for (const Case& c : cases) {
        ShapesParticle p;
        p.position = c.position;
        Load({p});
        Fwd::ParticleGPUShockwaveAffectorNode shockwave;
        shockwave.m_radius.SetValue(c.radius);
        shockwave.m_simulationSpeed.SetValue(c.speed);
        std::copy(c.life.begin(), c.life.end(), shockwave.m_lifeEffectCoeffs);
        shockwave.ApplyAffector(m_context.get(), &m_buffers);
        const V4 d = Displacements()[0];
        // Exact zeros: neither a rounding remainder nor a NaN from the direction at the centre
        // would pass.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(d[a], 0.0f) << c.name;
    }
}

// The scale affector rewrites the sprite size in place, packed as a half float beside three other
// values. The positions never move, so this test has its own loop instead of CompareSteps.
TEST_F(ParticleAffectorShapesGpuTest, ScaleMatchesTheReferenceForEveryBlendModeAndShape)
{
    using S = Fwd::ParticleGPUScaleAffectorNode;
    struct Case {
        const char* name;
        int blend, shape;
        float amount, randomness, inner, radius;
    };
    const Case cases[] = {
        {"blend, point", S::kBlend, 0, 2.5f, 0.0f, 0.5f, 3.0f},
        {"add, line, random", S::kAdd, 1, 3.0f, 0.5f, 0.0f, 2.5f},
        {"subtract, plane", S::kSubtract, 2, 4.0f, 0.0f, 0.2f, 2.0f},
        {"max, point, full randomness", S::kMax, 0, 2.0f, 1.0f, 0.0f, 4.0f},
        {"min, point", S::kMin, 0, 0.5f, 0.0f, 0.0f, 4.0f},
        {"a negative target clamps to 0", S::kBlend, 0, -2.0f, 0.0f, 0.0f, 4.0f},
        {"no radius: a hard edge", S::kBlend, 0, 2.0f, 0.0f, 1.0f, 0.5f},
        {"an unknown mode leaves the scale", 7, 0, 2.0f, 0.0f, 0.0f, 4.0f},
    };
    const std::vector<ShapesParticle> particles = ShapesParticles();
    std::vector<float> start;
    // Starting sizes 0.5, 0.75, 1, 1.25 and 1.5, all exact as half floats, so the first step
    // begins without a rounding difference. The spread puts sizes above and below some targets,
    // which gives the max and min modes something to choose.
    for (uint32_t i = 0; i < particles.size(); ++i) start.push_back(0.5f + 0.25f * float(i % 5));
    for (const Case& c : cases) {
        S scale;
        scale.m_blendMode = c.blend;
        scale.m_falloffShape = c.shape;
        scale.m_scaleAmount.SetValue(c.amount);
        scale.m_randomness.SetValue(c.randomness);
        scale.m_innerRadius.SetValue(c.inner);
        scale.m_radius.SetValue(c.radius);
        scale.m_worldMatrix = ShapesPlace(0.2f, 1.0f, 0.3f, 0.0f, 0.0f);
        Cpu::Scale reference;
        reference.world = scale.m_worldMatrix;
        // As with turbulence, the reference takes the radii the node reports. This matters for the
        // row whose inner radius of 1 exceeds its radius of 0.5.
        scale.GetRadii(reference.inner, reference.outer);
        reference.amount = c.amount;
        reference.randomness = c.randomness;
        reference.timeDelta = kShapesStep;
        reference.shape = c.shape;
        reference.blend = c.blend;
        // Loaded once, ahead of the steps: each application works on the sizes the last one wrote,
        // and loading again inside the loop would undo them.
        Load(particles, start);
        std::vector<float> expected = start;
        for (int step = 1; step <= 10; ++step) {
            scale.ApplyAffector(m_context.get(), &m_buffers);
            // Two words per particle, each with two half floats. The size is the high half of the
            // second word; the other three halves hold 0.25, 0.75 and 0.5 from the load.
            const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(m_buffers.m_particleNormal);
            for (uint32_t i = 0; i < particles.size(); ++i) {
                expected[i] = reference.NewScale(particles[i].position, particles[i].remaining, particles[i].lifespan, i,
                                                 expected[i]);
                if (step != 1 && step != 10) continue;
                const uint32_t first = words[2 * i], second = words[2 * i + 1];
                // The kernel has to write whole words to change one half, so the neighbouring
                // halves are compared bit for bit.
                EXPECT_EQ(first, AffectorHalfBits(0.25f) | (AffectorHalfBits(0.75f) << 16)) << c.name << ": x and z kept " << i;
                EXPECT_EQ(second & 0xFFFFu, AffectorHalfBits(0.5f)) << c.name << ": y kept " << i;
                const float w = AffectorHalfValue(second >> 16);
                // Half floats between 1 and 2 are about 0.001 apart, so rounding alone can cost
                // about 0.0005. A tighter tolerance than 1e-3 would fail on the storage format.
                ASSERT_NEAR(w, expected[i], 1e-3f * std::max(1.0f, expected[i]))
                    << c.name << ": step " << step << " particle " << i;
            }
            // The GPU's own halves carry on; the reference follows them.
            for (uint32_t i = 0; i < particles.size(); ++i) expected[i] = AffectorHalfValue(words[2 * i + 1] >> 16);
        }
    }
}

// A uniform 2D or 3D velocity field of a field root carries the particles
// by 2 v dt in the box's units, fading out within 0.05 outside the box; in
// the forces mode the push goes into the velocities instead. With the
// field disabled (or none linked) nothing is dispatched.
TEST_F(ParticleAffectorShapesGpuTest, FieldAffectorCarriesParticlesThroughAUniformField)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    D3D11::RenderTarget* flat = cache.GetRenderTarget(8, 8, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(flat, nullptr);
    // One velocity over the whole target makes the result independent of where and how a particle
    // samples it; what remains under test is the box, its fade and the scaling.
    flat->Clear(0.5f, -0.25f, 0.0f, 0.0f);
    Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->CreateWithRenderTargets(4, 4, 4, 1, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                                Gpu::FORMAT_R32G32B32A32_FLOAT));
    const float flow[4] = {0.3f, 0.2f, -0.4f, 0.0f};
    Context()->ClearRenderTargetView(volume->GetRenderTargetView(), flow);
    struct Case {
        const char* name;
        bool volume;
        int applyMode;
        bool enabled;
    };
    const Case cases[] = {
        {"2D velocities", false, 0, true},
        {"3D velocities", true, 0, true},
        {"2D forces", false, 1, true},
        {"a disabled field", false, 0, false},
    };
    for (const Case& c : cases) {
        Fwd::FieldNode field;
        field.m_worldMatrix = ShapesPlace(0.3f, 2.0f, 0.5f, 0.0f, 0.0f);
        // A case sets either the 2D target or the volume and leaves the other null, so the kind of
        // field follows from which one is there.
        field.m_velocityTarget2D = c.volume ? nullptr : flat;
        field.m_velocityVolume = c.volume ? volume.Get() : nullptr;
        field.m_enabled = c.enabled ? 1 : 0;
        // Keeps the node's time range open at the context's time, so that m_enabled alone decides
        // whether the field is usable.
        field.SetEndTime(100000);
        Fwd::ParticleGPUFieldAffectorNode affector;
        affector.m_fieldNode.AddLink(&field);
        affector.m_applyMode = c.applyMode;
        affector.m_velocityAmount.SetValue(1.5f);
        affector.m_randomness.SetValue(0.3f);
        Cpu::UniformField reference;
        reference.world = field.m_worldMatrix;
        // Must repeat the colour flat is cleared to above; the volume's row reads the same flow
        // array that cleared it.
        reference.velocity = c.volume ? V3{flow[0], flow[1], flow[2]} : V3{0.5f, -0.25f, 0.0f};
        reference.volume = c.volume;
        reference.scale = 1.5f;
        reference.randomness = 0.3f;
        reference.timeDelta = kShapesStep;
        Load(ShapesParticles());
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> pushed = Displacements();
        // Read in all cases, since the push may arrive in either buffer and the other one is
        // checked as well.
        const std::vector<V4> velocities = ReadStructuredBuffer<V4>(m_buffers.m_velocityTime);
        int faded = 0, full = 0;
        for (uint32_t i = 0; i < m_particles.size(); ++i) {
            const ShapesParticle& p = m_particles[i];
            // With the field disabled the expectation is exactly zero for every particle.
            const V3 e = c.enabled ? reference.Displacement(p.position, p.remaining, p.lifespan, i) : V3{0, 0, 0};
            // Apply mode 0 writes displacements, mode 1 writes velocities. The velocities are
            // compared with the bare push, so they have to start at 0.
            const V4& got = c.applyMode == 0 ? pushed[i] : velocities[i];
            for (int a = 0; a < 3; ++a) ASSERT_NEAR(got[a], e[a], 1e-4f) << c.name << ": particle " << i << " axis " << a;
            // Looks at the fourth component of the buffer that did not receive the push: the
            // velocity buffer keeps the lifespan there, the displacement buffer keeps 0.
            EXPECT_EQ(c.applyMode == 0 ? velocities[i][3] : pushed[i][3], c.applyMode == 0 ? p.lifespan : 0.0f);
            (Cpu::Length(e) > 0.0f ? full : faded)++;
        }
        if (c.enabled) {
            // Both groups need members: particles carried within the box, and particles beyond the
            // fade that stay put.
            EXPECT_GT(full, 10) << c.name;
            EXPECT_GT(faded, 10) << c.name << ": some particles lie outside the box";
        }
        // Detaches the target and the volume before the node goes out of scope; the test still
        // needs both for the next case and unlocks the target itself after the loop.
        field.m_velocityTarget2D = nullptr;
        field.m_velocityVolume = nullptr;
    }
    cache.UnlockRenderTarget(flat);
}

// Trail points move in place, and 2D velocity fields receive the push at
// each texel's field position (y along the rows), by the same rules as
// particles (no life curve, no emitter test; the primitive's field texel
// gets the strength times the step).
TEST_F(ParticleAffectorShapesGpuTest, TrailPointsAndFieldsGetTheSamePush)
{
    // Three affectors with their references, built once and used for trails as well as fields.
    // Values not set here, such as the vortex's randomness, have to agree between the node's
    // defaults and the reference's.
    Fwd::ParticleGPUVortexAffectorNode vortex;
    vortex.m_radius.SetValue(3.0f);
    vortex.m_spreadAngle.SetValue(0.0f);
    vortex.m_velocityAmount.SetValue(2.0f);
    vortex.m_outwardVelocityBlend.SetValue(0.3f);
    vortex.m_localMatrix = ShapesPlace(0.2f, 1.0f, 0.1f, 0.2f, 0.0f);
    Cpu::Vortex vortexReference;
    vortexReference.world = vortex.m_localMatrix;
    vortexReference.radius = 3.0f;
    vortexReference.scale = 2.0f;
    vortexReference.outward = 0.3f;
    vortexReference.timeDelta = kShapesStep;

    Fwd::ParticleGPUPrimitiveAffectorNode primitive;
    primitive.m_primitiveType = Fwd::ParticleGPUPrimitiveAffectorNode::kBox;
    primitive.m_velocityMode = Fwd::ParticleGPUPrimitiveAffectorNode::kAttract;
    primitive.m_radius.SetValue(3.0f);
    primitive.m_velocityScale.SetValue(2.0f);
    primitive.m_worldMatrix = ShapesPlace(0.4f, 0.6f, 0.2f, 0.0f, 0.0f);
    Cpu::Primitive primitiveReference;
    primitiveReference.world = primitive.m_worldMatrix;
    primitiveReference.radius = 3.0f;
    primitiveReference.scale = 2.0f;
    primitiveReference.timeDelta = kShapesStep;
    primitiveReference.type = Fwd::ParticleGPUPrimitiveAffectorNode::kBox;

    Fwd::ParticleGPUTurbulenceAffectorNode turbulence;
    turbulence.m_radius.SetValue(3.0f);
    turbulence.m_velocityAmount.SetValue(2.0f);
    turbulence.m_noiseScale.SetValue(0.8f);
    turbulence.m_velocityMode = Fwd::ParticleGPUTurbulenceAffectorNode::kTurbulent;
    Cpu::Turbulence turbulenceReference;
    turbulence.GetRadii(turbulenceReference.range.inner, turbulenceReference.range.outer);
    turbulenceReference.range.world = Core::Matrix44();
    turbulenceReference.range.scale = 2.0f;
    turbulenceReference.range.timeDelta = kShapesStep;
    turbulenceReference.noiseScale = 0.8f;
    turbulenceReference.time = m_context->m_time;

    // The two callbacks give the expected move for each path. They differ only for the primitive,
    // where a trail point takes the bare step and a field texel takes the step times the strength.
    struct Case {
        const char* name;
        Fwd::ParticleGPUAffectorNode* affector;
        std::function<V3(const V3&, uint32_t)> trail; // the move of a trail point
        std::function<V3(const V3&)> field;          // the push at a field position
    };
    // The callbacks pass 1 for both the remaining life and the lifespan, a particle at full life.
    // Fields have no slots, so their callbacks use index 0.
    const Case cases[] = {
        {"vortex", &vortex, [&](const V3& p, uint32_t i) { return vortexReference.Displacement(p, 1, 1, i); },
         [&](const V3& p) { return vortexReference.Displacement(p, 1, 1, 0); }},
        {"primitive", &primitive,
         [&](const V3& p, uint32_t i) {
             // Step returns the strength and the step separately; the strength is dropped here
             // because the trail point moves by the whole step.
             float strength = 0.0f;
             V3 step;
             primitiveReference.Step(p, i, 1.0f, strength, step);
             return step;
         },
         [&](const V3& p) {
             float strength = 0.0f;
             V3 step;
             primitiveReference.Step(p, 0, 1.0f, strength, step);
             return Cpu::Scaled(step, strength);
         }},
        {"turbulence", &turbulence,
         [&](const V3& p, uint32_t i) { return turbulenceReference.Displacement(p, 1, 1, i); },
         [&](const V3& p) { return turbulenceReference.Displacement(p, 1, 1, 0); }},
    };
    constexpr uint32_t kSide = 8;
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    for (const Case& c : cases) {
        // Trail points reuse the particles' starting positions, with a fourth component of 1.
        std::vector<float> points;
        for (const ShapesParticle& p : m_particles)
            points.insert(points.end(), {p.position[0], p.position[1], p.position[2], 1});
        D3D11::StructuredBuffer* trail = Buffer(points.data(), uint32_t(m_particles.size()), 16);
        c.affector->ApplyToTrails(m_context.get(), trail, nullptr);
        // The trail buffer itself is changed, so it holds new positions here and not
        // displacements. The comparison adds the expected move to the starting position.
        const std::vector<V4> moved = ReadStructuredBuffer<V4>(trail);
        float largest = 0.0f;
        for (uint32_t i = 0; i < moved.size(); ++i) {
            const V3 d = c.trail(m_particles[i].position, i);
            largest = std::max(largest, Cpu::Length(d));
            for (int a = 0; a < 3; ++a)
                ASSERT_NEAR(moved[i][a], m_particles[i].position[a] + d[a], 1e-4f) << c.name << ": point " << i;
        }
        EXPECT_GT(largest, 1e-3f) << c.name;

        D3D11::RenderTarget* field =
            cache.GetRenderTarget(kSide, kSide, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(field, nullptr);
        // Starts from zero, so that what is read back is the affector's push alone.
        field->Clear(0.0f, 0.0f, 0.0f, 0.0f);
        c.affector->ApplyToField2D(m_context.get(), field);
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), field->GetTexture()->GetTexture());
        // Guards the copy below: 8 x 8 texels of four floats make 1024 bytes, with no padding
        // between rows.
        ASSERT_EQ(bytes.size(), kSide * kSide * sizeof(V4));
        std::vector<V4> texels(kSide * kSide);
        std::memcpy(texels.data(), bytes.data(), bytes.size());
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                // Texel centres mapped to -1..1, with y pointing up while the rows run down: texel
                // (0, 0) is at (-0.875, 0.875) and texel (7, 7) at (0.875, -0.875).
                const V3 push = c.field({(float(x) + 0.5f) / kSide * 2.0f - 1.0f,
                                         1.0f - (float(y) + 0.5f) / kSide * 2.0f, 0.0f});
                const V4& t = texels[y * kSide + x];
                EXPECT_NEAR(t[0], push[0], 2e-3f) << c.name << " " << x << "," << y;
                // The field stores y along the rows, opposite to the reference's y, hence the
                // sign. x and z are stored as they are.
                EXPECT_NEAR(t[1], -push[1], 2e-3f) << c.name << " " << x << "," << y;
                EXPECT_NEAR(t[2], push[2], 2e-3f) << c.name << " " << x << "," << y;
            }
        // Gives back the target requested in this iteration, so the three cases do not pile up
        // locked targets.
        cache.UnlockRenderTarget(field);
    }
}

// With a procedural root linked, the shape's inside replaces the box: a
// sphere at the centre kills the particles near the centre, not those in
// the (far away) box nor those beyond the sphere; an unlinked or disabled
// root leaves the box test.
TEST_F(ParticleAffectorShapesGpuTest, KillBoxUsesALinkedProceduralShape)
{
    std::vector<ShapesParticle> particles(4);
    particles[0].position = {0.1f, 0.05f, -0.1f}; // in the sphere
    particles[1].position = {3.5f, 0.0f, 0.0f};   // beyond it
    particles[2].position = {100.0f, 0.0f, 0.0f}; // in the box
    particles[3].position = {0.0f, -0.15f, 0.0f}; // in the sphere
    struct Case {
        const char* name;
        bool linked, enabled;
        std::vector<bool> killed;
    };
    const Case cases[] = {
        {"a sphere", true, true, {true, false, false, true}},
        {"a disabled root", true, false, {false, false, true, false}},
        {"no link", false, true, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        // Declared ahead of the kill box, so at the end of the iteration the node that links to
        // the root is destroyed before the root is.
        MeshingTree tree;
        tree.root.SetEndTime(100000);
        tree.root.m_enabled = c.enabled ? 1 : 0;
        tree.Primitive(nullptr, 0);
        Load(particles);
        Fwd::ParticleGPUKillBoxAffectorNode kill;
        // A box of half-size 1 at x = 100, which only particle 2 is in. The box and the sphere
        // thus pick disjoint particles, and the result shows which of the two tests ran.
        kill.m_worldMatrix = ShapesPlace(0.0f, 1.0f, 100.0f, 0.0f, 0.0f);
        if (c.linked) kill.m_proceduralNode.AddLink(&tree.root);
        kill.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<V4> after = ReadStructuredBuffer<V4>(m_buffers.m_positionLife);
        // Particle 1 at x = 3.5 is outside both shapes and must survive in all three cases.
        for (uint32_t i = 0; i < particles.size(); ++i)
            EXPECT_EQ(after[i][3], c.killed[i] ? -1.0f : particles[i].remaining) << c.name << ": particle " << i;
    }
}

// Of two linked fields the first usable one acts: the second only while
// the first is disabled.
TEST_F(ParticleAffectorShapesGpuTest, FieldAffectorTakesTheFirstUsableLink)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    // The two targets point along different axes, so the direction of the move tells which field
    // acted.
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    D3D11::RenderTarget* right = cache.GetRenderTarget(4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    D3D11::RenderTarget* up = cache.GetRenderTarget(4, 4, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_TRUE(right && up);
    right->Clear(1.0f, 0.0f, 0.0f, 0.0f);
    up->Clear(0.0f, 1.0f, 0.0f, 0.0f);
    ShapesParticle p;
    p.position = {0.1f, -0.2f, 0.0f};
    for (bool firstEnabled : {true, false}) {
        Fwd::FieldNode first, second;
        first.m_velocityTarget2D = right;
        second.m_velocityTarget2D = up;
        for (Fwd::FieldNode* f : {&first, &second}) f->SetEndTime(100000);
        first.m_enabled = firstEnabled ? 1 : 0;
        Fwd::ParticleGPUFieldAffectorNode affector;
        affector.m_fieldNode.AddLink(&first);
        affector.m_fieldNode.AddLink(&second);
        // One particle near the centre, well inside both fields' default boxes, so no fading
        // enters the expected value.
        Load({p});
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const V4 d = Displacements()[0];
        // 2 v dt, with the life curve at 1.
        const float along = 2.0f * kShapesStep;
        // The move is 2 x 1 x 0.1 = 0.2 along one axis and 0 along the other. Checking both axes
        // also rules out that the two fields are added together.
        EXPECT_NEAR(d[0], firstEnabled ? along : 0.0f, 1e-5f) << firstEnabled;
        EXPECT_NEAR(d[1], firstEnabled ? 0.0f : along, 1e-5f) << firstEnabled;
        first.m_velocityTarget2D = nullptr;
        second.m_velocityTarget2D = nullptr;
    }
    cache.UnlockRenderTarget(right);
    cache.UnlockRenderTarget(up);
}

// A modulator on "Scale Amount Modulator" scales the size the scale
// affector blends towards by 1 + blend x (image - 1): a black image at
// blend 1 shrinks the sprites to nothing, at 0.25 to three quarters of the
// amount, a white one (or none) leaves the amount; a red ramp along u read
// at each particle's planar coordinate scales each particle's own target.
TEST_F(ParticleAffectorShapesGpuTest, ScaleAffectorModulatorScalesTheTargetSize)
{
    namespace Gpu = Tessarine::Platform::Gpu;
    // Makes a square texture of the given width. The check inside is an EXPECT because an ASSERT
    // needs a function that returns void.
    auto picture = [](uint32_t width, Gpu::Format format, const void* texels, uint32_t pitch) {
        Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        EXPECT_TRUE(texture->Create(width, width, 1, format, false, texels, pitch, Gpu::Format(0), false, Gpu::Format(0)));
        return texture;
    };
    // Opaque texels of a 2 x 2 image, hence the row pitch of 8 bytes used below.
    const uint32_t black[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::vector<float> ramp(64 * 64);
    // Each texel holds its centre's u, so linear filtering gives back u itself: at u = 0.25 the
    // sample lies midway between 15.5 / 64 and 16.5 / 64, which is 0.25.
    for (uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = (float(i % 64) + 0.5f) / 64.0f;
    const Core::Ref<D3D11::Texture> blackPicture = picture(2, Gpu::FORMAT_B8G8R8A8_UNORM, black, 8);
    const Core::Ref<D3D11::Texture> whitePicture = picture(2, Gpu::FORMAT_B8G8R8A8_UNORM, white, 8);
    const Core::Ref<D3D11::Texture> rampPicture = picture(64, Gpu::FORMAT_R32_FLOAT, ramp.data(), 64 * 4);
    struct Case {
        const char* name;
        D3D11::Texture* image;
        float blend;
        bool ramp; // the image varies: the factor is read at each particle
        // The expected factor for a uniform image; black at blend 0.25 gives 1 + 0.25 x (0 - 1) =
        // 0.75. The ramp's row ignores it and works one out per particle.
        float factor;
    };
    const Case cases[] = {
        {"black, blend 1", blackPicture.Get(), 1.0f, false, 0.0f},
        {"black, blend 0.25", blackPicture.Get(), 0.25f, false, 0.75f},
        {"black, blend 0", blackPicture.Get(), 0.0f, false, 1.0f},
        {"white, blend 1", whitePicture.Get(), 1.0f, false, 1.0f},
        {"no image", nullptr, 1.0f, false, 1.0f},
        {"a ramp along u, blend 0.8", rampPicture.Get(), 0.8f, true, 0.0f},
    };
    // The modulator's square spans -3..3: every particle inside its ramp.
    const Core::Matrix44 placement = ShapesPlace(0.0f, 3.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<ShapesParticle> particles = ShapesParticles();
    const std::vector<float> start(particles.size(), 1.0f);
    for (const Case& c : cases) {
        Fwd::ImagePlaneNode plane;
        if (c.image) plane.SetOwnTexture(c.image);
        plane.SetEndTime(100000); // in range at the context's time
        Fwd::ParticleGPUModulatorNode modulator;
        // In the row without an image the modulator stays linked to the affector but has no
        // source, and must then leave the amount as it is.
        if (c.image) modulator.m_sourceImage.AddLink(&plane);
        modulator.m_blendAmount.SetValue(c.blend);
        modulator.m_worldMatrix = placement;
        Fwd::ParticleGPUScaleAffectorNode scale;
        scale.m_scaleAmount.SetValue(2.5f);
        scale.m_innerRadius.SetValue(1.5f);
        // The farthest possible particle is about 4.33 from the centre, inside this radius, so all
        // of them take part to some degree.
        scale.m_radius.SetValue(6.0f);
        scale.m_scaleAmountModulator.AddLink(&modulator);
        Cpu::Scale reference;
        reference.world = scale.m_worldMatrix;
        scale.GetRadii(reference.inner, reference.outer);
        reference.timeDelta = kShapesStep;
        Load(particles, start);
        scale.ApplyAffector(m_context.get(), &m_buffers);
        const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(m_buffers.m_particleNormal);
        const Core::Matrix44 inverse = Core::MatrixInverse(nullptr, placement);
        uint32_t moved = 0;
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const ShapesParticle& p = particles[i];
            float factor = c.factor;
            if (c.ramp) {
                const float u = Cpu::ModulatorCoordinate(Cpu::ModulatorSource(0, p.position, {0, 0, 0}, p.remaining,
                                                                              p.lifespan),
                                                         inverse, 0)[0];
                // Filtering reaches past the edge within half a texel of either end, where the
                // sample no longer equals u. The cut is a whole texel, which leaves a margin.
                if (u < 1.0f / 64.0f || u > 63.0f / 64.0f) continue; // the ramp's clamped ends
                factor = Cpu::ModulatorFactor(c.blend, u);
            }
            // Set again for each particle, because with the ramp every particle has its own
            // target. At u = 0.5 the factor is 1 + 0.8 x (0.5 - 1) = 0.6 and the target 1.5.
            reference.amount = 2.5f * factor;
            const float expected = reference.NewScale(p.position, p.remaining, p.lifespan, i, 1.0f);
            const float w = AffectorHalfValue(words[2 * i + 1] >> 16);
            ASSERT_NEAR(w, expected, 1e-3f * std::max(1.0f, expected)) << c.name << ": particle " << i;
            // Counts clear changes only. Some particles may rightly keep their size: on the ramp
            // at u = 0.25 the factor is 0.4 and the target 1.0, the size they started with.
            moved += std::fabs(expected - 1.0f) > 0.05f;
        }
        EXPECT_GT(moved, 20u) << c.name << ": the sizes changed";
        // Takes the link out while both nodes, locals of this iteration, still exist.
        scale.m_scaleAmountModulator.RemoveLink(&modulator);
    }
}

} // namespace
