// The force, spring, cloth, explode, point, spline and image affectors over a small set of
// particles whose buffers the tests fill directly, against CPU evaluations
// of the same rules (ParticleAffectorReference.h) after one and ten
// updates; a few hand-worked values pin the rules themselves.

#include "FwdTestSupport.h"
#include "ParticleAffectorReference.h"

#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUClothAffectorNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUExplodeAffectorNode.h"
#include "fwd/particles/ParticleGPUForceAffectorNode.h"
#include "fwd/particles/ParticleGPUImageAffectorNode.h"
#include "d3d11/Texture.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUPointAffectorNode.h"
#include "fwd/particles/ParticleGPUSplineAffectorNode.h"
#include "fwd/rigs/SplineNode.h"
#include "core/renderer/ExrWriter.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleGPUSpringAffectorNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace TessTest;
namespace Cpu = TessTest::AffectorReference;

namespace {

namespace Core = Tessarine::Core;
using Cpu::V3;
using Cpu::V4;

// The fixture puts this step into both the context and the buffer set, and the references take it
// as their time delta. 0.25 is exact in binary, so the hand-worked products stay exact as well:
// amount 2 over one step is 0.5.
constexpr float kForceStep = 0.25f;
constexpr uint32_t kForceCount = 160; // not a multiple of 64

Core::Matrix44 ForceIdentity()
{
    Core::Matrix44 m;
    m.SetIdentity();
    return m;
}

// A turn about X by a, then a move.
Core::Matrix44 ForceTurnX(float a, float x = 0, float y = 0, float z = 0)
{
    // The move goes into row 3, so points multiply as row vectors and row k is the image of axis
    // k: +Y goes to (0, cos a, sin a) and +Z to (0, -sin a, cos a). An angle of 0 leaves a pure
    // move, which is how the point affector tests use it.
    Core::Matrix44 m = ForceIdentity();
    m.m[1][1] = std::cos(a);
    m.m[1][2] = std::sin(a);
    m.m[2][1] = -std::sin(a);
    m.m[2][2] = std::cos(a);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The CPU copy of one slot. Load spreads it over several buffers: remaining becomes w of the
// position and lifespan w of the velocity, so a comparison has to take its w from the field that
// belongs to the buffer it reads.
struct ForceParticle {
    V3 position;
    V3 velocity;
    V3 emitted;
    // The defaults put a particle half way through its life (1 of 2), which the tests that set
    // only a position rely on. Age is lifespan minus remaining, so equal values mean a particle
    // just born.
    float remaining = 1, lifespan = 2;
    uint32_t material = 0;
};

std::vector<ForceParticle> MakeForceParticles()
{
    // Everything is derived from the slot number without a random source, so repeated calls give
    // the same particles and a failing slot can be worked out again by hand.
    std::vector<ForceParticle> particles;
    for (uint32_t i = 0; i < kForceCount; ++i) {
        ForceParticle p;
        const float t = float(i);
        // The remainders wrap x and z into [-3, 3) and y into [-2.5, 2.5). Slot 20 has 20 * 0.37 =
        // 7.4, which wraps to 1.4 and lands at x = -1.6. The different factors keep the axes from
        // moving in step, and the spread puts particles both inside and outside the radii under
        // test.
        p.position = {std::fmod(t * 0.37f, 6.0f) - 3.0f, std::fmod(t * 0.53f, 5.0f) - 2.5f,
                      std::fmod(t * 0.71f, 6.0f) - 3.0f};
        p.velocity = {std::fmod(t * 0.13f, 1.0f) - 0.5f, 0.25f, -0.1f};
        // The emission point is 0.5 higher than the particle, so no particle of this set lies on
        // its own emission point. The spring test has to make that case by hand.
        p.emitted = {p.position[0] * 0.5f, p.position[1] + 0.5f, 0.0f};
        p.lifespan = 1.0f + float(i % 4);
        // (i * 7) % 11 runs through 0 to 10, so the remaining life is between 10% and 90% of the
        // lifespan: nobody is dead or newborn. Slot 3 has lifespan 4 and 21 % 11 = 10, hence a
        // factor of 0.9 and 3.6 left.
        p.remaining = p.lifespan * (0.1f + 0.8f * float((i * 7) % 11) / 10.0f);
        // Indices 0, 1 and 2 in turn, so an emitter with index 2 owns slots 2, 5, 8 and so on,
        // about a third of the set. The values are small and leave the mark bit 2048 clear, which
        // the explode test needs.
        p.material = i % 3;
        particles.push_back(p);
    }
    return particles;
}

// An emitter that emits nothing. The explode test links it only for its material index, which is
// matched against the index in the particles' properties.
class ExplodeTestEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    explicit ExplodeTestEmitter(uint32_t index)
    {
        m_materialIndex = index;
        m_flags = 1; // evaluated this frame
    }
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

// Owns the particle buffers and the CPU copy of what was put in them. A test loads particles,
// applies an affector to m_buffers, reads a buffer back and compares it with a reference advanced
// from m_particles.
class ParticleForceAffectorsGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use m_context.
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_world = ForceIdentity();
        m_context->m_deltaTime = kForceStep;
        m_buffers.m_stepDelta = kForceStep;
        Load(MakeForceParticles());
    }
    void TearDown() override
    {
        // Drops the fixture's references before the base class tears down. Left to the destructor
        // of the member they would be held until after that.
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }

    // Makes a buffer of count elements of size bytes each. m_owned keeps a reference until
    // TearDown, so the raw pointer stays valid for the whole test, even after a later Load has put
    // another buffer in its place.
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return a pointer.
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    // Replaces the particle buffers and so undoes what earlier updates accumulated in velocities,
    // marks and affector velocity. That is why tests with several cases call it at the start of
    // each. The constraint buffers are not touched; a test that needs them sets them itself, after
    // this call.
    void Load(const std::vector<ForceParticle>& particles)
    {
        m_particles = particles;
        const uint32_t n = uint32_t(particles.size());
        // Only zeros gets a size here, n * 4 floats. The other three start empty and grow by four
        // floats per particle, which makes the 16 bytes per element that Buffer is told below.
        std::vector<float> positions, velocities, emitted, zeros(n * 4, 0.0f);
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(n);
        for (uint32_t i = 0; i < n; ++i) {
            const ForceParticle& p = particles[i];
            // The float4 layout: xyz is the vector, w carries the remaining life here and the
            // lifespan in the velocity buffer.
            positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2], p.remaining});
            velocities.insert(velocities.end(), {p.velocity[0], p.velocity[1], p.velocity[2], p.lifespan});
            emitted.insert(emitted.end(), {p.emitted[0], p.emitted[1], p.emitted[2], 0.0f});
            // Writing zeros beside the material index also clears the handled mark, so the explode
            // affector finds every particle fresh after a Load.
            properties[i] = {p.material, 0, 0, 0};
        }
        m_buffers.m_positionLife = Buffer(positions.data(), n, 16);
        // The previous position equals the present one, so a step that derives motion from the
        // difference of the two starts at rest. The two-particle cloth test depends on this; the
        // lattice test puts its own buffer here afterwards.
        m_buffers.m_previousPositionLife = Buffer(positions.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
        m_buffers.m_emissionPosition = Buffer(emitted.data(), n, 16);
        m_buffers.m_property = Buffer(properties.data(), n, 16);
        // Starts from zero, so what Displacements returns afterwards is the sum of the affectors'
        // own contributions.
        m_buffers.m_affectorVelocity = Buffer(zeros.data(), n, 16);
        m_buffers.m_particleCount = n;
    }

    // The buffer is looked up in m_buffers at the time of the call and not remembered, so these
    // readers also follow an affector that has put another buffer in the set.
    std::vector<V4> Velocities() { return ReadStructuredBuffer<V4>(m_buffers.m_velocityTime); }
    std::vector<V4> Positions() { return ReadStructuredBuffer<V4>(m_buffers.m_positionLife); }
    std::vector<V4> Displacements() { return ReadStructuredBuffer<V4>(m_buffers.m_affectorVelocity); }
    static V3 ForceSum(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

    // Compares xyz within a relative tolerance and w exactly.
    static void ExpectClose(const std::vector<V4>& actual, const std::vector<V3>& expected,
                            const std::vector<float>& w, float tolerance, const std::string& what)
    {
        // The sizes must agree before the loop indexes expected and w. A fatal assertion leaves
        // only this function: the first bad particle ends the comparison, but the calling test
        // goes on and still reaches its own clean-up, such as clearing links.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i) {
            // The tolerance is relative only above magnitude 1. With 1e-4, an expected 5 may be
            // off by 5e-4, while an expected 0.01 may still be off by 1e-4, so values near zero do
            // not ask for more digits than floats give.
            for (int a = 0; a < 3; ++a)
                ASSERT_NEAR(actual[i][a], expected[i][a], tolerance * std::max(1.0f, std::fabs(expected[i][a])))
                    << what << ": particle " << i << " axis " << a;
            // Exact, because w holds a lifetime or an untouched zero that the affectors must carry
            // through and not compute with.
            ASSERT_EQ(actual[i][3], w[i]) << what << ": particle " << i;
        }
    }

    // Runs updates of apply; after each, next advances the CPU state of
    // every particle; after the first and the tenth the buffer that read
    // gives matches it.
    template <class Apply, class Next, class Read>
    void ExpectUpdates(const std::string& name, int updates, float tolerance, std::vector<V3>& expected,
                       const std::vector<float>& w, Apply apply, Next next, Read read)
    {
        // The CPU state moves in step with the GPU one: apply runs one update on the buffers, then
        // next replaces expected slot by slot. expected is a reference, so the caller's vector
        // ends up holding the last state. With fewer than ten updates only the first is compared.
        for (int update = 1; update <= updates; ++update) {
            apply();
            // Overwriting in place is right only because next looks at its own slot. The cloth
            // test has particles that depend on their neighbours and therefore runs a loop of its
            // own.
            for (uint32_t i = 0; i < m_particles.size(); ++i) expected[i] = next(m_particles[i], i, expected[i]);
            // The first update shows whether the rule is right, the tenth whether state carries
            // over correctly from update to update. The updates between them are not read back.
            if (update == 1 || update == 10)
                ExpectClose(read(), expected, w, tolerance, name + ", update " + std::to_string(update));
        }
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    // The particles as loaded, not advanced by updates. The tests that go through ExpectUpdates
    // feed these same positions and remaining lives to the reference in every update.
    std::vector<ForceParticle> m_particles;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

TEST_F(ParticleForceAffectorsGpuTest, ForceMatchesTheReferenceInEveryModeAfterOneAndTenUpdates)
{
    // One row per situation. life holds the four coefficients of the effect over a particle's
    // life, where four ones mean full effect throughout; world places the affector, and
    // forceTransform is the matrix of a second, linked node.
    struct Case {
        const char* name;
        int mode;
        float radius, amount, randomness;
        V4 life;
        Core::Matrix44 world, forceTransform;
    };
    const Case cases[] = {
        {"directional along a turned axis", 0, 4.0f, 2.0f, 0.0f, {1, 1, 1, 1}, ForceTurnX(0.6f, 1, 0, 0),
         ForceIdentity()},
        {"repel, random, shaped life", 1, 3.0f, 1.5f, 0.7f, {1, 0.5f, 0, 0.2f}, ForceTurnX(0.3f, 0, 0.5f, 0),
         ForceIdentity()},
        {"attract, turned by the force transform", 2, 5.0f, 3.0f, 0.0f, {1, 1, 1, 1}, ForceIdentity(),
         ForceTurnX(1.1f)},
        {"no radius moves nothing", 0, 0.0f, 3.0f, 0.0f, {1, 1, 1, 1}, ForceIdentity(), ForceIdentity()},
    };
    for (const Case& c : cases) {
        // The affector adds to the velocities, so without a new load the second case would start
        // from what the first left behind.
        Load(MakeForceParticles());
        Fwd::ParticleGPUForceAffectorNode affector;
        affector.m_forceMode = c.mode;
        affector.m_radius.SetValue(c.radius);
        affector.m_amount.SetValue(c.amount);
        affector.m_randomness.SetValue(c.randomness);
        std::copy(c.life.begin(), c.life.end(), affector.m_lifeEffectCoeffs);
        affector.m_worldMatrix = c.world;
        // The reference gets the same inputs as the node, value by value. A setting changed on one
        // side only shows up as a mismatch in the comparison and not as an error here.
        Cpu::Force reference;
        reference.world = c.world;
        reference.forceTransform = c.forceTransform;
        reference.radius = c.radius;
        reference.amount = c.amount;
        reference.randomness = c.randomness;
        reference.timeDelta = kForceStep;
        reference.mode = c.mode;
        reference.life = c.life;
        // The transformer node lends its world matrix.
        Tessarine::Scenegraph::Node transformer;
        // The matrix is set directly, without evaluating the node. It stays separate from the
        // affector's own world matrix, so the third case can turn the force while the affector
        // itself is not turned.
        transformer.m_worldMatrix = c.forceTransform;
        affector.m_forceTransformer.AddLink(&transformer);

        std::vector<V3> expected;
        std::vector<float> w;
        for (const ForceParticle& p : m_particles) {
            // The expectation starts from the loaded velocity, because the force is added to it. w
            // is the lifespan, which shares the buffer with the velocity.
            expected.push_back(p.velocity);
            w.push_back(p.lifespan);
        }
        ExpectUpdates(
            c.name, 10, 1e-4f, expected, w, [&] { affector.ApplyAffector(m_context.get(), &m_buffers); },
            [&](const ForceParticle& p, uint32_t i, const V3& v) {
                // The change depends on the loaded position, the life and the slot, none of which
                // an update alters here, so ten updates add up ten such changes.
                return ForceSum(v, reference.Change(p.position, p.remaining, p.lifespan, i));
            },
            [&] { return Velocities(); });
        // transformer is declared after affector and is therefore destroyed first. The link has to
        // go while both still exist.
        affector.m_forceTransformer.ClearLinks();
    }
}

// Values worked by hand: amount 2, step 0.25, radius 4, full life curve.
TEST_F(ParticleForceAffectorsGpuTest, ForcePushesAsTheModeSays)
{
    struct Case {
        const char* name;
        int mode;
        V3 position, expected;
    };
    // Full strength is 2 * 0.25 = 0.5. At distance 2 of radius 4 the falloff is 1 - 2 / 4 = 0.5,
    // which leaves 0.25, away from the centre for repel and towards it for attract. At the centre
    // itself there is no direction to repel in, so the push takes the +Z axis. Distance 5 is past
    // the radius and gives nothing.
    const Case cases[] = {
        {"directional at the centre: +Z at full strength", 0, {0, 0, 0}, {0, 0, 0.5f}},
        {"repel half way out", 1, {2, 0, 0}, {0.25f, 0, 0}},
        {"attract half way out", 2, {0, 2, 0}, {0, -0.25f, 0}},
        {"repel at the very centre pushes along the axis", 1, {0, 0, 0}, {0, 0, 0.5f}},
        {"outside the radius", 1, {0, 5, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ForceParticle p;
        p.position = c.position;
        // With no velocity to begin with, the value read back is the change itself and can be
        // compared with the table directly.
        p.velocity = {0, 0, 0};
        Load({p});
        Fwd::ParticleGPUForceAffectorNode affector;
        affector.m_forceMode = c.mode;
        affector.m_radius.SetValue(4.0f);
        affector.m_amount.SetValue(2.0f);
        affector.ApplyAffector(m_context.get(), &m_buffers);
        const V4 v = Velocities()[0];
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(v[a], c.expected[a], 1e-5f) << c.name << " axis " << a;
        EXPECT_EQ(v[3], p.lifespan) << c.name;
    }
}

TEST_F(ParticleForceAffectorsGpuTest, SpringMatchesTheReferenceAfterOneAndTenUpdates)
{
    struct Case {
        const char* name;
        float length, strength, dampening;
    };
    // Each row singles out one term: strength alone, both with slack, damping alone, then the
    // limits on damping and length. The values are small enough for ten compounded updates to stay
    // within the tolerance.
    const Case cases[] = {
        {"pull without slack", 0.0f, 0.02f, 0.0f},
        {"slack and damping", 1.5f, 0.05f, 0.5f},
        {"damping only", 0.0f, 0.0f, 0.9f},
        {"damping 1 acts as 0.9999", 0.5f, 0.01f, 1.0f},
        {"a negative length still skips particles on their emission point", -1.0f, 0.01f, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<ForceParticle> particles = MakeForceParticles();
        // Set before Load, which copies the particles. The offset from emission point to particle
        // now has length 0, and dividing by it to get a direction would give a NaN, so the rule
        // has to leave this particle's pull out.
        particles[5].emitted = particles[5].position; // on its emission point
        Load(particles);
        Fwd::ParticleGPUSpringAffectorNode affector;
        affector.m_springLength.SetValue(c.length);
        affector.m_springStrength.SetValue(c.strength);
        affector.m_springDampening.SetValue(c.dampening);
        Cpu::Spring reference{c.length, c.strength, c.dampening, kForceStep};
        std::vector<V3> expected;
        std::vector<float> w;
        for (const ForceParticle& p : m_particles) {
            expected.push_back(p.velocity);
            w.push_back(p.lifespan);
        }
        ExpectUpdates(
            c.name, 10, 1e-4f, expected, w, [&] { affector.ApplyAffector(m_context.get(), &m_buffers); },
            [&](const ForceParticle& p, uint32_t, const V3& v) { return reference.Velocity(v, p.position, p.emitted); },
            [&] { return Velocities(); });
        // Looks for NaN or infinity in all particles after the last update. One bad value, as from
        // slot 5, would stay in its velocity through the later updates.
        for (const V4& v : Velocities())
            for (int a = 0; a < 3; ++a) ASSERT_TRUE(std::isfinite(v[a])) << c.name;
    }
}

TEST_F(ParticleForceAffectorsGpuTest, SpringWithoutEmissionPositionsDoesNothing)
{
    // Done after SetUp has loaded the particles, so only this one input is absent. The buffer
    // itself lives on in m_owned.
    m_buffers.m_emissionPosition = nullptr;
    Fwd::ParticleGPUSpringAffectorNode affector;
    // Strength and damping are both non-zero, so an affector that ran in spite of the absent
    // buffer would change the velocities. Since nothing may be written, the comparison below is
    // exact.
    affector.m_springStrength.SetValue(1.0f);
    affector.m_springDampening.SetValue(0.5f);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> v = Velocities();
    for (uint32_t i = 0; i < v.size(); ++i)
        for (int a = 0; a < 3; ++a) ASSERT_EQ(v[i][a], m_particles[i].velocity[a]) << i;
}

// A 4 x 4 lattice of springs (rest lengths 1, diagonals ignored) pulled out
// of shape, against the CPU Jacobi steps; twenty per update.
TEST_F(ParticleForceAffectorsGpuTest, ClothMatchesTheReferenceAfterOneAndTenUpdates)
{
    struct Case {
        const char* name;
        float stiffness, dampening;
    };
    const Case cases[] = {{"stiff", 1.0f, 0.0f}, {"soft and damped", 0.3f, 0.5f}};
    for (const Case& c : cases) {
        std::vector<ForceParticle> particles(kForceCount);
        std::vector<V3> x(kForceCount), prev(kForceCount);
        // The reference keeps its constraints as one list per particle, while the GPU side uses
        // flat arrays with an offset and a count per particle. Both are filled in the same loop so
        // that they describe the same springs.
        Cpu::Cloth reference;
        reference.stiffness = c.stiffness;
        reference.dampening = c.dampening;
        reference.constraints.resize(kForceCount);
        std::vector<uint32_t> offsetCounts, others;
        std::vector<float> lengths;
        for (uint32_t i = 0; i < kForceCount; ++i) {
            const float t = float(i);
            // Columns are about 1.3 apart and rows 0.8, against a rest length of 1, so some
            // springs have to contract and others to stretch. Slots from 16 on repeat the lattice
            // positions but get no springs.
            particles[i].position = {float(i % 4) * 1.3f + 0.1f * std::sin(t), float(i / 4 % 4) * 0.8f,
                                     0.2f * std::cos(t)};
            particles[i].velocity = {0, 0, 0};
            x[i] = particles[i].position;
            // The present position minus this one is (0.01 cos t, 0, -0.02), a small motion that
            // gives the damping something to act on.
            prev[i] = {x[i][0] - 0.01f * std::cos(t), x[i][1], x[i][2] + 0.02f};
            // The first half of the pair is the start of this particle's run in others, taken
            // before its neighbours are appended.
            offsetCounts.push_back(uint32_t(others.size()));
            if (i < 16) {
                const int col = int(i % 4), row = int(i / 4);
                // Each spring is listed from both ends, because a step moves only the particle
                // that owns the entry. Slot 0 gets neighbours 1 and 4, hence the pair (0, 2); slot
                // 1 gets 0, 2 and 5, hence (2, 3).
                const int neighbours[4][2] = {{col - 1, row}, {col + 1, row}, {col, row - 1}, {col, row + 1}};
                for (const auto& n : neighbours)
                    if (n[0] >= 0 && n[0] < 4 && n[1] >= 0 && n[1] < 4) {
                        const uint32_t j = uint32_t(n[1] * 4 + n[0]);
                        others.push_back(j);
                        // Two floats per constraint, the rest length first. They have to stay
                        // parallel to others, since one index addresses both arrays.
                        lengths.insert(lengths.end(), {1.0f, 1.0f});
                        reference.constraints[i].push_back({j, 1.0f, 1.0f});
                    }
            }
            // The argument is worked out before the push, so back() is still this particle's
            // offset and the difference is its count. Slots without neighbours get a count of 0.
            offsetCounts.push_back(uint32_t(others.size()) - offsetCounts.back());
        }
        // A constraint on a particle at the same place, and one of rest
        // length 0: both are left out.
        particles[20].position = particles[21].position = {5, 5, 5};
        x[20] = x[21] = prev[20] = prev[21] = {5, 5, 5};
        // Slot 20 has its pair at 2 * 20 = 40. The lattice has 24 springs listed from both ends,
        // so the new run starts at 48 and holds two entries: particle 21, and particle 0 with rest
        // length 0. reference.constraints[20] stays empty, which is how the expectation says that
        // both are skipped. Appending after the loop keeps the earlier offsets right.
        offsetCounts[40] = uint32_t(others.size());
        offsetCounts[41] = 2;
        others.insert(others.end(), {21, 0});
        lengths.insert(lengths.end(), {1.0f, 1.0f, 0.0f, 1.0f});
        Load(particles);
        std::vector<float> previous;
        for (const V3& p : prev) previous.insert(previous.end(), {p[0], p[1], p[2], 1.0f});
        // Has to follow Load, which has just made the previous positions equal to the present
        // ones.
        m_buffers.m_previousPositionLife = Buffer(previous.data(), kForceCount, 16);
        m_buffers.m_constraintOffsetCounts = Buffer(offsetCounts.data(), kForceCount, 8);
        m_buffers.m_constraints = Buffer(others.data(), uint32_t(others.size()), 4);
        // The element count is half the number of floats: 100 floats make 50 constraints, as many
        // as others has entries.
        m_buffers.m_constraintLengths = Buffer(lengths.data(), uint32_t(lengths.size() / 2), 8);

        Fwd::ParticleGPUClothAffectorNode affector;
        EXPECT_TRUE(affector.RunsInStage(2));
        EXPECT_FALSE(affector.RunsInStage(1));
        affector.m_stiffness.SetValue(c.stiffness);
        affector.m_dampening.SetValue(c.dampening);
        std::vector<float> w;
        // The buffer compared is the position buffer, so w is the remaining life here and not the
        // lifespan as in the velocity tests.
        for (const ForceParticle& p : particles) w.push_back(p.remaining);
        for (int update = 1; update <= 10; ++update) {
            affector.ApplyAffector(m_context.get(), &m_buffers);
            // A step reads all positions of the step before and returns a complete new set, so no
            // particle sees a neighbour that has already moved. The CPU takes its iteration count
            // from the node's constant, so the two stay in step if that changes.
            for (uint32_t k = 0; k < Fwd::ParticleGPUClothAffectorNode::kIterations; ++k) x = reference.Step(x, prev);
            if (update == 1 || update == 10)
                ExpectClose(Positions(), x, w, 1e-4f, std::string(c.name) + ", update " + std::to_string(update));
        }
        // Exactly 5, because a skipped constraint adds nothing. Normalising the zero distance
        // between the pair would have left a NaN here.
        EXPECT_EQ(Positions()[20][0], 5.0f) << "the coincident pair stays put";
    }
}

TEST_F(ParticleForceAffectorsGpuTest, ClothRelaxesTwoParticlesToTheRestLength)
{
    std::vector<ForceParticle> particles(2);
    // The pair starts (2.5, 0.5) apart, about 2.55 against a rest length of 1.5, and its x values
    // add up to 0.1.
    particles[0].position = {-1.2f, 0.0f, 0.0f};
    particles[1].position = {1.3f, 0.5f, 0.0f};
    Load(particles);
    // Particle 0 has offset 0 and count 1, particle 1 offset 1 and count 1. Each names the other,
    // so both move by equal and opposite corrections; with an entry on one side only, the centre
    // would drift.
    const uint32_t offsetCounts[4] = {0, 1, 1, 1};
    const uint32_t others[2] = {1, 0};
    const float lengths[4] = {1.5f, 1.0f, 1.5f, 1.0f};
    m_buffers.m_constraintOffsetCounts = Buffer(offsetCounts, 2, 8);
    m_buffers.m_constraints = Buffer(others, 2, 4);
    m_buffers.m_constraintLengths = Buffer(lengths, 2, 8);
    Fwd::ParticleGPUClothAffectorNode affector;
    affector.m_stiffness.SetValue(1.0f);
    affector.m_dampening.SetValue(0.0f);
    for (int update = 0; update < 10; ++update) affector.ApplyAffector(m_context.get(), &m_buffers);
    const std::vector<V4> p = Positions();
    const V3 d = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
    EXPECT_NEAR(Cpu::Length(d), 1.5f, 1e-3f);
    // The sum of the two x values is compared, so the 0.1 of the start must survive all ten
    // updates.
    EXPECT_NEAR(p[0][0] + p[1][0], 0.1f, 1e-4f) << "the pair's centre stays";
}

TEST_F(ParticleForceAffectorsGpuTest, ClothWithoutConstraintsLeavesPositionsAlone)
{
    Fwd::ParticleGPUClothAffectorNode affector;
    affector.m_stiffness.SetValue(1.0f);
    // The fixture is new for each test and Load sets no constraint buffers, so the affector has
    // nothing to work on. An unchanged pointer shows that it did not put another position buffer
    // into the set.
    D3D11::StructuredBuffer* before = m_buffers.m_positionLife;
    affector.ApplyAffector(m_context.get(), &m_buffers);
    EXPECT_EQ(m_buffers.m_positionLife, before);
}

TEST_F(ParticleForceAffectorsGpuTest, ExplodePushesOnceAfterEmissionAsTheReferenceSays)
{
    struct Case {
        const char* name;
        int mode, shape;
        float share, randomness;
        int emitter; // the one linked emitter, or -1
    };
    // Between them the rows use both push modes, all four shapes, a share below 1, and a selection
    // by emitter. With -1 no emitter is linked and the material index does not restrict the
    // choice.
    const Case cases[] = {
        {"random sphere", 0, 0, 1.0f, 0.0f, -1},
        {"from the centre, cylinder, random", 1, 1, 1.0f, 0.6f, -1},
        {"random disc, half the slots", 0, 2, 0.5f, 0.3f, -1},
        {"from the centre, rippled, emitter 2 only", 1, 3, 1.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        Load(MakeForceParticles());
        Fwd::ParticleGPUExplodeAffectorNode affector;
        EXPECT_TRUE(affector.RunsInStage(0));
        EXPECT_FALSE(affector.RunsInStage(1));
        ExplodeTestEmitter linked(2);
        // linked lives only as long as this pass of the loop and is destroyed before affector,
        // hence the ClearLinks at the end of the pass.
        if (c.emitter >= 0) affector.m_affectedEmitters.AddLink(&linked);
        affector.m_explodeMode = c.mode;
        affector.m_explodeShape = c.shape;
        affector.m_affectedParticleAmount.SetValue(c.share);
        affector.m_randomness.SetValue(c.randomness);
        affector.m_velocityScale.SetValue(2.0f);
        affector.m_affectedRadius.SetValue(3.0f);
        affector.m_worldMatrix = ForceTurnX(0.5f, 0.5f, 0, 0);
        Cpu::Explode reference;
        reference.world = affector.m_worldMatrix;
        reference.scale = 2.0f;
        reference.randomness = c.randomness;
        reference.radius = 3.0f;
        reference.share = c.share;
        reference.mode = c.mode;
        reference.shape = c.shape;
        reference.emitter = c.emitter;
        std::vector<V3> expected;
        std::vector<float> w;
        uint32_t selected = 0;
        for (uint32_t i = 0; i < m_particles.size(); ++i) {
            // The slot number goes into the reference along with the position, because the random
            // choices are made from it. Slot order must therefore be the same on both sides.
            const V3 push = reference.Push(m_particles[i].position, i, m_particles[i].material);
            expected.push_back({m_particles[i].velocity[0] + push[0], m_particles[i].velocity[1] + push[1],
                                m_particles[i].velocity[2] + push[2]});
            w.push_back(m_particles[i].lifespan);
            selected += reference.Selects(m_particles[i].position, i, m_particles[i].material) ? 1 : 0;
        }
        // Twice: the second finds every handled particle marked.
        for (int update = 1; update <= 2; ++update) {
            // expected was worked out once and holds for both rounds: if the second pushed again,
            // the velocities would be off by one more push.
            affector.ApplyToEmittedParticles(m_context.get(), &m_buffers);
            ExpectClose(Velocities(), expected, w, 1e-4f, std::string(c.name) + ", update " + std::to_string(update));
        }
        const auto properties = ReadStructuredBuffer<Fwd::ShaderShared::ParticlePropertiesElement>(m_buffers.m_property);
        uint32_t marked = 0;
        for (uint32_t i = 0; i < properties.size(); ++i) {
            // Bit 2048 of the material index is the handled mark, set on top of the index: 2
            // becomes 2050. It must be on just those slots that the reference selects, so a
            // particle left out by share, radius or emitter stays unmarked.
            const bool mark = (properties[i].m_materialIndex & 2048u) != 0;
            EXPECT_EQ(mark, reference.Selects(m_particles[i].position, i, m_particles[i].material))
                << c.name << " slot " << i;
            marked += mark ? 1 : 0;
        }
        // Keeps the case from passing on nothing: if the reference selected no particles,
        // comparing unchanged velocities would succeed without testing a push.
        EXPECT_GT(selected, 10u) << c.name;
        EXPECT_EQ(marked, selected) << c.name;
        affector.m_affectedEmitters.ClearLinks();
    }
}

TEST_F(ParticleForceAffectorsGpuTest, ExplodeSwirlRecordsTheStartThenTurnsEveryUpdate)
{
    ForceParticle p;
    p.position = {1, 0, 0};
    p.velocity = {0, 0, 0};
    // Remaining life equal to the lifespan makes the age 0, which reduces the swirl angle to the
    // closed form worked out below.
    p.remaining = 2.0f;
    p.lifespan = 2.0f; // age 0
    Load({p});
    Fwd::ParticleGPUExplodeAffectorNode affector;
    affector.m_explodeMode = Fwd::ParticleGPUExplodeAffectorNode::kSwirl;
    affector.m_affectedRadius.SetValue(3.0f);
    EXPECT_TRUE(affector.RunsInStage(1));
    // The call after emission only records where the particle started. It has to come before
    // ApplyAffector, which turns the particle from that record.
    affector.ApplyToEmittedParticles(m_context.get(), &m_buffers);
    EXPECT_EQ(Velocities()[0][0], 0.0f) << "no push after emission in the swirl mode";
    const auto property = ReadStructuredBuffer<Fwd::ShaderShared::ParticlePropertiesElement>(m_buffers.m_property)[0];
    EXPECT_EQ(property.m_trailSourceParticleIndex, 0x3C00u) << "x 1 and z 0 as half floats";
    affector.ApplyAffector(m_context.get(), &m_buffers);
    // Age 0: angle 0.41 sin(h) negated (a.x > 0) and scaled; the push keeps
    // unit length in the XZ plane.
    const uint32_t h = Cpu::Hash(1337u);
    // Dividing by 2^32 brings the hash of slot 0 into 0 to 1, so the last factor lies between 0.5
    // and 1.5 and the angle stays within 0.41 * 1.5 = 0.615 either way.
    const float angle = -0.41f * std::sin(Cpu::Unit(h)) * (float(Cpu::Hash(0)) / 4294967296.0f + 0.5f);
    const V4 v = Velocities()[0];
    // The particle was at rest, so its velocity is the push itself: (cos, 0, sin), of length 1 and
    // not scaled by the step of 0.25.
    EXPECT_NEAR(v[0], std::cos(angle), 1e-4f);
    EXPECT_NEAR(v[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v[2], std::sin(angle), 1e-4f);
}

// Writes the points (xyz and alpha, all alive) into a set allocated for
// as many.
void WritePointSource(Fwd::ParticleGPUBufferSet& set, const std::vector<V4>& points)
{
    namespace OC = Tessarine::Fwd::ObjectCompute;
    const uint32_t n = uint32_t(points.size());
    std::vector<float> positions;
    std::vector<uint32_t> shaded;
    // Packs two half floats into one word, a in the low 16 bits and b in the high ones. Two ones
    // give 0x3C003C00.
    auto halves = [](float a, float b) {
        return uint32_t(Core::FloatToHalf(a)) | (uint32_t(Core::FloatToHalf(b)) << 16);
    };
    for (const V4& p : points) {
        // w is the remaining life; a positive value is what makes the point count as alive.
        positions.insert(positions.end(), {p[0], p[1], p[2], 1.0f});
        // Colour halves: red and blue, green and alpha.
        shaded.insert(shaded.end(), {halves(1.0f, 1.0f), halves(1.0f, p[3])});
    }
    // The data goes through temporary buffers and is copied into those the set already has. The
    // set's pointers stay as they were, so a change of contents cannot be told from the pointers,
    // which is just what the grid test needs.
    Core::Ref<D3D11::StructuredBuffer> p(OC::Make(n, 16, positions.data()));
    Core::Ref<D3D11::StructuredBuffer> c(OC::Make(n, 8, shaded.data()));
    OC::Copy(set.m_positionLife, p);
    OC::Copy(set.m_shadedColour, c);
}

// A source system of the given points (xyz and alpha), all alive.
std::unique_ptr<Fwd::ParticleGPUNode> MakePointSource(const std::vector<V4>& points)
{
    // The order counts: the set must have been allocated for n before WritePointSource can copy
    // into its buffers.
    auto system = std::make_unique<Fwd::ParticleGPUNode>();
    const uint32_t n = uint32_t(points.size());
    system->SetParticleCount(n);
    Fwd::ParticleGPUBufferSet& set = *system->GetBufferSet();
    EXPECT_TRUE(set.Allocate(n));
    WritePointSource(set, points);
    return system;
}

// Particles and source points about (10, 10, 10), far from the origin, so
// that the grid's cells each list every one of the (at most three) points.
std::vector<ForceParticle> MakePointParticles()
{
    std::vector<ForceParticle> particles = MakeForceParticles();
    // Halves the spread and moves it, so x and z lie in [8.5, 11.5) and y in [8.75, 11.25). The
    // emission points stay where they were.
    for (ForceParticle& p : particles)
        for (float& c : p.position) c = 10.0f + 0.5f * c;
    return particles;
}

TEST_F(ParticleForceAffectorsGpuTest, PointAffectorMatchesTheReferenceAfterOneAndTenUpdates)
{
    struct Case {
        const char* name;
        std::vector<V4> points;
        float radius, scale, falloffDistance, falloffPower, randomness;
        V4 life;
    };
    const Case cases[] = {
        {"three points, squared falloff", {{10, 10, 10, 1}, {11, 10.5f, 9, 0.7f}, {9, 9, 11, 0.4f}}, 3.0f, 2.0f,
         1.5f, 2.0f, 0.0f, {1, 1, 1, 1}},
        {"random, shaped life, a point of alpha 0 never attracts", {{10.2f, 10, 10, 0}, {9.5f, 10.5f, 10, 1}}, 2.0f,
         1.0f, 2.0f, 1.0f, 0.6f, {1, 0.5f, 0, 0.2f}},
        {"a single point: bounds of the margin only", {{10.5f, 9.5f, 10, 1}}, 4.0f, 1.5f, 1.0f, 0.5f, 0.0f,
         {1, 1, 1, 1}},
        {"points 0.2 apart: an axis without extent", {{10, 10, 10, 1}, {10, 10, 10.2f, 0.5f}}, 4.0f, 1.0f, 1.0f,
         1.0f, 0.0f, {1, 1, 1, 1}},
        {"power 0 acts as 0.001", {{10, 10.5f, 10, 0.8f}}, 4.0f, 1.0f, 1.0f, 0.0f, 0.0f, {1, 1, 1, 1}},
        {"no radius: nothing", {{10, 10, 10, 1}}, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Load(MakePointParticles());
        auto source = MakePointSource(c.points);
        Fwd::ParticleGPUPointAffectorNode affector;
        affector.m_pointSource.AddLink(source.get());
        // An angle of 0 leaves only the move to (10, 10, 10), the middle of particles and points,
        // so the radius is measured from there.
        affector.m_worldMatrix = ForceTurnX(0.0f, 10, 10, 10);
        affector.m_radius.SetValue(c.radius);
        affector.m_velocityAmount.SetValue(c.scale);
        affector.m_pointFalloffDistance.SetValue(c.falloffDistance);
        affector.m_pointFalloffPower.SetValue(c.falloffPower);
        affector.m_randomness.SetValue(c.randomness);
        // Copied element by element, since the node keeps the coefficients in a plain array.
        std::copy(c.life.begin(), c.life.end(), affector.m_lifeEffectCoeffs);
        Cpu::PointPull reference;
        reference.world = affector.m_worldMatrix;
        reference.points = c.points;
        reference.radius = c.radius;
        reference.scale = c.scale;
        reference.falloffDistance = c.falloffDistance;
        reference.falloffPower = c.falloffPower;
        reference.randomness = c.randomness;
        reference.timeDelta = kForceStep;
        reference.life = c.life;
        // Load has cleared the affector velocity, so the expected sums start at zero, and so does
        // w.
        std::vector<V3> expected(m_particles.size(), V3{0, 0, 0});
        const std::vector<float> w(m_particles.size(), 0.0f);
        uint32_t moved = 0;
        // Each update rebuilds the grid (the slow part): ten for the first
        // case, one for the others.
        const int updates = &c == &cases[0] ? 10 : 1;
        // 3e-4: (1 - d / reach) cancels near the reach, raised to a power.
        ExpectUpdates(
            c.name, updates, 3e-4f, expected, w, [&] { affector.ApplyAffector(m_context.get(), &m_buffers); },
            [&](const ForceParticle& p, uint32_t i, const V3& v) {
                const V3 d = reference.Displacement(p.position, p.remaining, p.lifespan, i);
                // Counted in every update, so the total grows with the number of updates; the
                // check after the run scales its limit to match.
                moved += Cpu::Length(d) > 0.0f ? 1 : 0;
                return ForceSum(v, d);
            },
            [&] { return Displacements(); });
        // Compares two truths: more than ten particles moved per update, and the case has a
        // radius. It fails when a case with a radius pulls next to nothing, where zeros would
        // merely match zeros.
        EXPECT_EQ(moved > 10u * uint32_t(updates), c.radius > 0.0f) << c.name << ": " << moved << " moved";
        affector.m_pointSource.ClearLinks();
    }
}

// The grid is kept while the source system's particles are what it was
// made from, and made again, in the same update, when they may have
// changed: each step's pull is the one a fresh affector gives for the
// source as it then stands.
TEST_F(ParticleForceAffectorsGpuTest, PointAffectorMakesItsGridAgainOnlyWhenItsSourceChanges)
{
    // Both sets have two points, so the particle count cannot give a change away; only positions
    // differ.
    const std::vector<V4> here = {{10, 10, 10, 1}, {11, 10.5f, 9, 0.7f}};
    const std::vector<V4> moved = {{9, 9.5f, 11, 1}, {10.5f, 9, 10, 0.7f}};
    auto source = MakePointSource(here);
    // Holds the same points as moved, so switching the link to it has the known result atMoved.
    auto other = MakePointSource(moved);
    Fwd::ParticleGPUBufferSet& set = *source->GetBufferSet();
    Fwd::ParticleGPUPointAffectorNode affector;
    affector.m_pointSource.AddLink(source.get());
    // Shared by the affector under test and the fresh ones, so that a difference in pull can come
    // only from the grid.
    auto place = [](Fwd::ParticleGPUPointAffectorNode& node) {
        node.m_worldMatrix = ForceTurnX(0.0f, 10, 10, 10);
        node.m_radius.SetValue(3.0f);
        node.m_velocityAmount.SetValue(2.0f);
        node.m_pointFalloffDistance.SetValue(1.5f);
    };
    place(affector);
    const std::vector<ForceParticle> particles = MakePointParticles();
    // The pull of one update from a cleared affector velocity.
    auto pull = [&](Fwd::ParticleGPUPointAffectorNode& node) {
        // Clears the affector velocity, so the result is the pull of a single update and not a
        // running sum.
        Load(particles);
        node.ApplyAffector(m_context.get(), &m_buffers);
        return Displacements();
    };
    // What a fresh affector gives for a system of these points.
    auto fresh = [&](const std::vector<V4>& points) {
        // A new system and a new node for the call, so no grid from an earlier call can be in use.
        // The link is cleared before the two go out of scope.
        auto system = MakePointSource(points);
        Fwd::ParticleGPUPointAffectorNode node;
        node.m_pointSource.AddLink(system.get());
        place(node);
        const std::vector<V4> d = pull(node);
        node.m_pointSource.ClearLinks();
        return d;
    };
    const std::vector<V4> atHere = fresh(here), atMoved = fresh(moved);
    // If both sources pulled alike, a grid kept too long would go unnoticed in everything that
    // follows.
    ASSERT_NE(atHere, atMoved) << "the two sources pull differently";
    // The rows are not independent. Each change acts on the state the row before it left, so they
    // must run in this order. builds counts the grids made during the updates of the row and not
    // from the start of the test.
    struct Case {
        const char* name;
        std::function<void()> change;
        int updates;
        uint64_t builds; // over the updates
        const std::vector<V4>* expected;
    };
    const Case cases[] = {
        {"the first update", [] {}, 1, 1, &atHere},
        {"a still source: kept", [] {}, 4, 0, &atHere},
        {"moved and marked changed", [&] { WritePointSource(set, moved); set.MarkContentsChanged(); }, 3, 1,
         &atMoved},
        {"moved back during the system's update: every update",
         [&] {
             // The update is left open on purpose. While it lasts the contents may change at any
             // moment, so three updates need three grids; the next row closes it and expects one
             // last build.
             set.BeginContentsUpdate();
             WritePointSource(set, here);
         },
         3, 3, &atHere},
        {"the update ends: once more", [&] { set.EndContentsUpdate(); }, 2, 1, &atHere},
        {"moved by an update no affector saw",
         [&] {
             // Begins and ends between two updates of the affector, which therefore sees the set
             // closed both before and after. The rebuild has to come from a trace that the
             // finished update leaves behind.
             set.BeginContentsUpdate();
             WritePointSource(set, moved);
             set.EndContentsUpdate();
         },
         2, 1, &atMoved},
        {"allocated again", [&] { ASSERT_TRUE(set.Allocate(2)); WritePointSource(set, here); }, 2, 1, &atHere},
        {"another system", [&] {
             // No particle data changes here, only the link. The grid has to be tied to the system
             // it was made from and not just to a state of the contents.
             affector.m_pointSource.ClearLinks();
             affector.m_pointSource.AddLink(other.get());
         }, 2, 1, &atMoved},
        {"the finder handed out", [&] { (void)affector.GetFinder(); }, 2, 1, &atMoved},
        {"back to the first system", [&] {
             // The first system has not changed since it was last used, but the grid in hand comes
             // from the other one and must be made again.
             affector.m_pointSource.ClearLinks();
             affector.m_pointSource.AddLink(source.get());
         }, 2, 1, &atHere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Read after the change and before the updates, so the difference counts only the grids
        // that the updates made.
        const uint64_t before = affector.GetGridBuildCount();
        // Exact equality, without a tolerance: a grid from the same points has to give the same
        // pull bit for bit.
        for (int u = 0; u < c.updates; ++u) EXPECT_EQ(pull(affector), *c.expected) << "update " << u;
        EXPECT_EQ(affector.GetGridBuildCount() - before, c.builds);
    }
    affector.m_pointSource.ClearLinks();
}

TEST_F(ParticleForceAffectorsGpuTest, PointAffectorWithoutAUsableSourceDoesNothing)
{
    Load(MakePointParticles());
    Fwd::ParticleGPUPointAffectorNode affector;
    affector.m_worldMatrix = ForceTurnX(0.0f, 10, 10, 10);
    affector.m_radius.SetValue(5.0f);
    // First with no link at all, then with a linked system that has no buffers. Both applications
    // write to the same buffer, so one reading after the second covers them.
    affector.ApplyAffector(m_context.get(), &m_buffers);
    Fwd::ParticleGPUNode empty; // a system without buffers
    affector.m_pointSource.AddLink(&empty);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    for (const V4& d : Displacements())
        for (int a = 0; a < 4; ++a) ASSERT_EQ(d[a], 0.0f);
    affector.m_pointSource.ClearLinks();
}

// Knots at (0,0,0), (2,1,0), (3,-1,1) with bending tangents, times 0, 1, 2
// (looping: a closing segment back to the start, times 2 to 3).
void MakeAffectorSpline(Tessarine::Fwd::SplineNode& spline, bool looping)
{
    Tessarine::Scenegraph::SplineKnot knots[3];
    const float p[3][3] = {{0, 0, 0}, {2, 1, 0}, {3, -1, 1}};
    const float t[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, -2, 1}};
    for (int k = 0; k < 3; ++k) {
        // The knot at the far end of the segment. For k = 2 a looping spline goes back to knot 0,
        // while an open one stays at 2, so its last segment begins and ends in the same place.
        const int n = looping ? (k + 1) % 3 : std::min(k + 1, 2);
        knots[k].position = {p[k][0], p[k][1], p[k][2]};
        // A knot also carries the position and tangent of the next one, so a segment can be
        // evaluated from one record. These must agree with the neighbour's own values or the curve
        // would jump at the knot.
        knots[k].nextPosition = {p[n][0], p[n][1], p[n][2]};
        knots[k].tangent = {t[k][0], t[k][1], t[k][2]};
        knots[k].nextTangent = {t[n][0], t[n][1], t[n][2]};
        knots[k].scale = {1, 1, 1};
        knots[k].up = {0, 1, 0};
        knots[k].startTime = float(k);
        // The last knot of an open spline both starts and ends at 2, a segment of no duration. A
        // looping one runs from 2 to 3, which makes its period 3.
        knots[k].endTime = looping || k < 2 ? float(k + 1) : float(k);
    }
    spline.SetKnots(knots, 3);
    spline.m_looping = looping;
    spline.m_endTime = 100000; // in range throughout
}

TEST_F(ParticleForceAffectorsGpuTest, SplineAttractorMatchesTheReferenceAfterOneAndTenUpdates)
{
    struct Case {
        const char* name;
        bool looping;
        float timeMin, timeMax, rate, randomness, radius, scale;
        V4 life;
        Core::Matrix44 world;
    };
    // The open spline ends at time 2, so a range of 1.5 to 4 reaches past it and is held at the
    // last point. The looping one has period 3 and wraps: time 7 falls on 1.
    const Case cases[] = {
        {"open, spread over the whole spline", false, 0.0f, 2.0f, 0.5f, 0.0f, 6.0f, 2.0f, {1, 1, 1, 1},
         ForceIdentity()},
        {"open, held at the last point", false, 1.5f, 4.0f, 1.0f, 0.3f, 8.0f, 1.0f, {1, 0.5f, 0, 0.2f},
         ForceTurnX(0.4f, 0.5f, 0, 0)},
        {"looping, wrapped past the end", true, 2.0f, 7.0f, 0.7f, 0.2f, 8.0f, 1.5f, {1, 1, 1, 1}, ForceIdentity()},
        {"one time, no randomness: same age, same target", false, 1.25f, 1.25f, 0.0f, 0.0f, 6.0f, 1.0f,
         {1, 1, 1, 1}, ForceIdentity()},
        {"no radius: nothing", false, 0.0f, 2.0f, 0.5f, 0.0f, 0.0f, 1.0f, {1, 1, 1, 1}, ForceIdentity()},
    };
    for (const Case& c : cases) {
        Load(MakeForceParticles());
        Tessarine::Fwd::SplineNode spline;
        MakeAffectorSpline(spline, c.looping);
        Fwd::ParticleGPUSplineAffectorNode affector;
        EXPECT_FALSE(affector.HasActiveSpline());
        affector.m_splineNode.AddLink(&spline);
        EXPECT_TRUE(affector.HasActiveSpline());
        affector.m_worldMatrix = c.world;
        affector.m_splineTimeMin.SetValue(c.timeMin);
        affector.m_splineTimeMax.SetValue(c.timeMax);
        affector.m_splineRate.SetValue(c.rate);
        affector.m_randomness.SetValue(c.randomness);
        affector.m_radius.SetValue(c.radius);
        affector.m_velocityAmount.SetValue(c.scale);
        std::copy(c.life.begin(), c.life.end(), affector.m_lifeEffectCoeffs);
        Cpu::SplinePull reference;
        // The reference takes its points from the spline's own records. The test therefore checks
        // how the affector evaluates and applies them, not how the records are made.
        spline.BuildPointRecords(reference.points);
        reference.world = c.world;
        reference.looping = c.looping;
        reference.timeMin = c.timeMin;
        reference.timeMax = c.timeMax;
        reference.rate = c.rate;
        reference.randomness = c.randomness;
        reference.radius = c.radius;
        reference.scale = c.scale;
        reference.timeDelta = kForceStep;
        reference.life = c.life;
        std::vector<V3> expected(m_particles.size(), V3{0, 0, 0});
        const std::vector<float> w(m_particles.size(), 0.0f);
        ExpectUpdates(
            c.name, 10, 2e-4f, expected, w, [&] { affector.ApplyAffector(m_context.get(), &m_buffers); },
            [&](const ForceParticle& p, uint32_t i, const V3& v) {
                return ForceSum(v, reference.Displacement(p.position, p.remaining, p.lifespan, i));
            },
            [&] { return Displacements(); });
        affector.m_splineNode.ClearLinks();
    }
}

TEST_F(ParticleForceAffectorsGpuTest, SplineAttractorWithoutAnEnabledSplineDoesNothing)
{
    Tessarine::Fwd::SplineNode spline;
    MakeAffectorSpline(spline, false);
    // Two ways of having nothing to follow: this spline has valid knots but is switched off, the
    // next has no knots. Both are linked together, so neither may be picked.
    spline.m_enabled = false;
    Tessarine::Fwd::SplineNode empty;
    Fwd::ParticleGPUSplineAffectorNode affector;
    affector.m_radius.SetValue(10.0f);
    affector.m_splineNode.AddLink(&spline);
    affector.m_splineNode.AddLink(&empty);
    affector.ApplyAffector(m_context.get(), &m_buffers);
    for (const V4& d : Displacements())
        for (int a = 0; a < 4; ++a) ASSERT_EQ(d[a], 0.0f);
    affector.m_splineNode.ClearLinks();
}

// A 16 x 16 image whose one filled pixel (11, 4) is orange; the others are
// transparent black.
Core::Ref<D3D11::Texture> MakeAffectorImage(bool empty)
{
    std::vector<uint32_t> texels(16 * 16, 0u);
    // Row 4, column 11 is element 4 * 16 + 11 = 75. The same column and row are given to the image
    // reference as pixelX and pixelY and have to change together with this.
    if (!empty) texels[4 * 16 + 11] = 0xFFFF8040u; // B 0x40, G 0x80, R 0xFF, A 0xFF
    Core::Ref<D3D11::Texture> image(new D3D11::Texture());
    EXPECT_TRUE(image->Create(16, 16, 1, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), 64,
                              Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    return image;
}

TEST_F(ParticleForceAffectorsGpuTest, ImageAffectorMatchesTheReferenceInEveryModeAndBlend)
{
    struct Case {
        const char* name;
        int mode, blend;
        float scale, inner, radius, randomness, luminanceOffset, blendWeight;
        bool flip;
    };
    const Case cases[] = {
        {"attract, add", 1, 0, 2.0f, 0.0f, 6.0f, 0.0f, 0.0f, 1.0f, false},
        {"repel, blend, jittered, lifted by brightness", 0, 1, 1.0f, 0.5f, 4.0f, 0.05f, 1.5f, 0.5f, false},
        {"attract, max, flipped", 1, 2, 3.0f, 0.0f, 5.0f, 0.0f, 0.0f, 1.0f, true},
        {"displace onto the brightness", 3, 0, 1.0f, 0.0f, 6.0f, 0.0f, 2.0f, 0.7f, false},
    };
    const Core::Ref<D3D11::Texture> image = MakeAffectorImage(false);
    // The channels as the shader reads them from the UNORM format: 255 becomes 1, 128 about 0.502
    // and 64 about 0.251.
    const float r = 1.0f, g = float(0x80) / 255.0f, b = float(0x40) / 255.0f;
    for (const Case& c : cases) {
        Load(MakeForceParticles());
        std::vector<float> start;
        std::vector<V3> expected;
        for (uint32_t i = 0; i < m_particles.size(); ++i) {
            // Small values that are not zero and vary with the slot, because the add, blend and
            // max modes differ only when there is already something to combine with.
            const V3 a = {0.01f * float(i % 7), -0.02f * float(i % 5), 0.015f};
            start.insert(start.end(), {a[0], a[1], a[2], 0.0f});
            expected.push_back(a);
        }
        // Replaces the zero buffer that Load has just set, so it has to come after it. expected
        // holds the same values.
        m_buffers.m_affectorVelocity = Buffer(start.data(), uint32_t(m_particles.size()), 16);
        Fwd::ParticleGPUImageAffectorNode affector;
        EXPECT_TRUE(affector.RunsInStage(1));
        affector.SetImageTexture(image.Get(), false);
        affector.m_velocityMode = c.mode;
        affector.m_blendMode = c.blend;
        affector.m_velocityAmount.SetValue(c.scale);
        affector.m_innerRadius.SetValue(c.inner);
        affector.m_radius.SetValue(c.radius);
        affector.m_randomness.SetValue(c.randomness);
        affector.m_luminanceOffsetScale.SetValue(c.luminanceOffset);
        affector.m_blendWeight.SetValue(c.blendWeight);
        affector.m_flip = c.flip ? 1 : 0;
        affector.m_worldMatrix = ForceTurnX(0.3f, 0.5f, 0.0f, 0.0f);
        affector.m_worldMatrix.m[0][0] = 3.0f; // three units wide
        Cpu::ImagePull reference;
        Core::Matrix44 flip = ForceIdentity();
        if (c.flip) flip.m[1][1] = -1.0f;
        // With row vectors the left matrix acts first, so the flip mirrors the image in its own
        // space before it is stretched, turned and moved. Taking the matrix from the affector
        // includes the stretch set just above.
        reference.world = flip * affector.m_worldMatrix;
        reference.pixelX = 11;
        reference.pixelY = 4;
        reference.colourAt = {r / 4.0f, g / 4.0f, b / 4.0f, 0.25f};
        reference.scale = c.scale;
        reference.inner = c.inner;
        reference.radius = c.radius;
        reference.randomness = c.randomness;
        reference.luminanceOffset = c.luminanceOffset;
        reference.blendWeight = c.blendWeight;
        reference.timeDelta = kForceStep;
        reference.mode = c.mode;
        reference.blend = c.blend;
        const std::vector<float> w(m_particles.size(), 0.0f);
        // Displace reads the image between texels: the sampler's filter
        // weights are fixed-point, a little off the exact ones.
        ExpectUpdates(
            c.name, 10, c.mode == 3 ? 5e-3f : 1e-3f, expected, w,
            [&] { affector.ApplyAffector(m_context.get(), &m_buffers); },
            [&](const ForceParticle& p, uint32_t i, const V3& a) {
                if (c.mode == 3) {
                    // The image under the particle: the filled pixel's
                    // bilinear footprint, else nothing.
                    const V3 l = Cpu::Point(p.position, Core::MatrixInverse(nullptr, reference.world));
                    // Takes local -1 to 1 to texels 0 to 16, then shifts by half so that whole
                    // numbers are texel centres. A local x of 0.4375 gives 11.5 - 0.5 = 11, the
                    // middle of the filled column.
                    const float u = (l[0] * 0.5f + 0.5f) * 16.0f - 0.5f, v = (l[1] * 0.5f + 0.5f) * 16.0f - 0.5f;
                    // The bilinear weight of the filled pixel: 1 at its centre, falling to 0 one
                    // texel away on each axis. At u = 11.25 and v = 4 it is 0.75. The clamp
                    // repeats the edge texels outside the image.
                    const float k = std::max(0.0f, 1.0f - std::fabs(std::clamp(u, 0.0f, 15.0f) - 11.0f)) *
                                    std::max(0.0f, 1.0f - std::fabs(std::clamp(v, 0.0f, 15.0f) - 4.0f));
                    // The other texels are zero in all channels, so the filtered colour is the
                    // filled pixel's times k, alpha included. It is stored for the particle at
                    // hand and has to be set before Apply reads it.
                    reference.colourUnder = {r * k, g * k, b * k, k};
                }
                return reference.Apply(a, p.position, p.remaining, p.lifespan, i, {1, 1, 1, 1});
            },
            [&] { return Displacements(); });
    }
}

TEST_F(ParticleForceAffectorsGpuTest, ImageAffectorWithoutFilledPixelsOrImageDoesNothing)
{
    const Core::Ref<D3D11::Texture> empty = MakeAffectorImage(true);
    // The cast gives both list entries the same pointer type, without which the loop's initializer
    // list could not be deduced.
    for (D3D11::Texture* texture : {empty.Get(), static_cast<D3D11::Texture*>(nullptr)}) {
        Load(MakeForceParticles());
        Fwd::ParticleGPUImageAffectorNode affector;
        affector.SetImageTexture(texture, false);
        // A radius of 100 reaches all particles, so a pull towards even one pixel would show in
        // the displacements.
        affector.m_radius.SetValue(100.0f);
        affector.m_velocityMode = Fwd::ParticleGPUImageAffectorNode::kAttract;
        affector.ApplyAffector(m_context.get(), &m_buffers);
        for (const V4& d : Displacements())
            for (int a = 0; a < 4; ++a) ASSERT_EQ(d[a], 0.0f) << (texture ? "empty image" : "no image");
        // An image without filled pixels still gets its nearest-pixel texture; only the absence of
        // an image leaves it null. Doing nothing thus comes about in two different ways.
        EXPECT_EQ(affector.GetNearestPixelTexture() != nullptr, texture != nullptr);
    }
    Fwd::ParticleGPUImageAffectorNode collision;
    // The mode decides the stage: in collision mode the node moves from stage 1 to stage 3, so the
    // mode has to be set before the stages are asked for.
    collision.m_velocityMode = Fwd::ParticleGPUImageAffectorNode::kCollision;
    EXPECT_TRUE(collision.RunsInStage(3));
    EXPECT_FALSE(collision.RunsInStage(1));
}

} // namespace
