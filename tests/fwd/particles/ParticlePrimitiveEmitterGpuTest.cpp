// The primitive emitter and the emitter base on the GPU, seen alone: the
// test makes the particle system's buffers itself and works out the respawn
// list, its count and each emitter's live count on the CPU from the
// particles' lives, as the system's update pass does, then lets emitters
// take dead slots the way the system's emitter step drives them.

#include "FwdTestSupport.h"

#include "core/math/Matrix44.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/shading/ColourRampNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

using namespace TessTest;
using Emitter = Tessarine::Fwd::ParticleGPUPrimitiveEmitterNode;

namespace {

// Length of the per-particle buffers and the particle count given to the set. It also bounds
// emission: a budget of 1000 can fill no more than these 256 slots, and an index such as
// kEmitterParticles + 5 counts as out of range.
constexpr uint32_t kEmitterParticles = 256;

// Sixteen bytes, the stride of the position, velocity and affector buffers, so the same struct
// reads all three. In the velocity buffer the fourth float is the life the particle was born with;
// in the affector buffer the tests look at x, y and z alone.
struct EmittedParticle {
    float x, y, z, life;
};
// Sixteen bytes, one record of m_property. The tests use materialIndex, which ties a particle to
// the emitter that wrote it; the other members keep the stride right.
struct EmitterProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};

// Decodes one 16-bit half float from the low bits of h. With exponent 0 the value is mantissa *
// 2^-24; otherwise the implied leading bit is added as 1024 and the scale is 2^(exponent - 25).
// For example 0x3C00 has exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1, and 0x3800 gives
// 1024 * 2^-11 = 0.5.
float HalfToFloat(uint32_t h)
{
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float v = exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(mantissa | 1024), int(exponent) - 25);
    return sign ? -v : v;
}

// Drives emitters without a particle system. No update pass runs here, so particles never age
// between steps: a live count is the sum of what was emitted since the last KillAll or buffer
// write.
class ParticlePrimitiveEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base goes first because Make clears each buffer on the GPU and so needs the device
        // and context.
        FwdGpuFixture::SetUp();
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        // The strides must agree with what the tests read back: 16 bytes for EmittedParticle and
        // EmitterProperties, 8 bytes for the four half floats of a colour.
        s.m_positionLife = Make(kEmitterParticles, 16);
        s.m_velocityTime = Make(kEmitterParticles, 16);
        s.m_colour = Make(kEmitterParticles, 8);
        s.m_property = Make(kEmitterParticles, 16);
        s.m_emissionPosition = Make(kEmitterParticles, 16);
        s.m_particleNormal = Make(kEmitterParticles, 8);
        // One counter per material record, not per particle. The 256 entries match the mask of 255
        // that ListDeadParticles applies to a record index.
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_respawnOffsets = Make(4, 4);
        s.m_respawnList = Make(kEmitterParticles, 4);
        s.m_affectorVelocity = Make(kEmitterParticles, 16);
        // Four words, with the number of listed slots in the first. It is handed to the set's own
        // holder, so it appears neither in m_own nor among the pointers TearDown sets to null.
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = kEmitterParticles;
        s.ResetMaterials();
        // One whole second of emission per step until Step copies in the fixture's own value.
        s.m_stepDelta = 1.0f;
        // Holds the shared emission effect for the whole test, so that the
        // cases do not make it again each time their emitters go.
        m_keeper = std::make_unique<Emitter>();
        ASSERT_NE(m_keeper->GetActiveShader(), nullptr);
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // Emitters go first, while the device still exists, since each may hold an emission
        // counter lent by the device's cache. The keeper follows, so the shared effect outlives
        // the emitters of the last case.
        m_emitters.clear();
        m_keeper.reset();
        // The buffers are the test's own: the set must not give them to the cache.
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_emitterParticleCounts, &s.m_respawnOffsets, &s.m_respawnList,
              &s.m_affectorVelocity})
            *member = nullptr;
        // With its pointers null the set has none of the test's structured buffers left to hand
        // on. Clearing m_own then drops the references that kept them alive.
        m_set.reset();
        m_own.clear();
        FwdGpuFixture::TearDown();
    }

    // Creates a structured buffer that m_own keeps alive and returns the raw pointer the set
    // stores. The clear to zero matters: a life of 0 means dead, so a new fixture starts with
    // every slot free, and zero properties put unwritten particles on record 0.
    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, nullptr));
        buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }

    // Copies a buffer back to the CPU as an array of T. T may be smaller than the stride: the
    // 8-byte colours are read as uint32_t, two words per particle.
    template <class T>
    std::vector<T> Read(D3D11::StructuredBuffer* b)
    {
        return ReadStructuredBuffer<T>(b);
    }
    // A null box makes UpdateSubresource copy the whole buffer, so data must cover its full byte
    // size. This is why callers build vectors of full length even when they change a few entries.
    template <class T>
    void Write(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }

    // Makes an emitter that can fill its whole budget in one step: with a step delta of 1 the
    // default rate owes 1000 budgets, and the budget caps it. The returned reference stays valid
    // when more emitters are added, because the vector moves the unique_ptr and not the emitter.
    Emitter& AddEmitter(float maxCount, float rate = 1000.0f)
    {
        m_emitters.push_back(std::make_unique<Emitter>());
        Emitter& e = *m_emitters.back();
        // Every envelope at its default, as the node's evaluation leaves them.
        Tessarine::Scenegraph::EnvelopeList envelopes;
        e.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        e.m_maxParticleCount.SetValue(maxCount);
        e.m_emissionRate.SetValue(rate);
        // Without randomness every new particle has a life of exactly 100, which the tests use to
        // tell a fresh particle from one they wrote themselves.
        e.m_life.SetValue(100.0f);
        e.m_lifeRandomness.SetValue(0.0f);
        return e;
    }

    // What the update pass leaves for the emitters: every dead particle
    // listed in ascending order (or the given list and count), the live
    // count of each material record, the respawn offset at 0.
    void ListDeadParticles(const std::vector<uint32_t>* list = nullptr, uint32_t listed = 0)
    {
        // Read back from the GPU at each call, so the list reflects what earlier steps emitted and
        // what a test has just written.
        const auto particles = Read<EmittedParticle>(m_set->m_positionLife);
        const auto properties = Read<EmitterProperties>(m_set->m_property);
        std::vector<uint32_t> dead(kEmitterParticles, 0), live(256, 0);
        uint32_t count = 0;
        // Dead slots are packed at the front in ascending order and the rest of the list stays 0.
        // If slots 3, 50, 51 and 200 are dead, the list begins 3, 50, 51, 200 and count is 4.
        for (uint32_t i = 0; i < kEmitterParticles; ++i) {
            if (particles[i].life <= 0.0f)
                dead[count++] = i;
            else
                ++live[properties[i].materialIndex & 255];
        }
        // A given list replaces the computed one, but the live counts still come from the real
        // particles. The count is passed apart from the list so that a test can leave stale
        // entries behind it, such as 16 entries with 10 listed. The list may hold at most
        // kEmitterParticles entries.
        if (list) {
            std::fill(dead.begin(), dead.end(), 0u);
            std::copy(list->begin(), list->end(), dead.begin());
            count = listed;
        }
        Write(m_set->m_respawnList, dead);
        Write(m_set->m_emitterParticleCounts, live);
        Write(m_set->m_respawnOffsets, std::vector<uint32_t>(4, 0));
        const uint32_t words[4] = {count, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
    }

    // One step of the system's emitter part: registration, the emission
    // counters of active emitters, then emission in list order.
    void Step(const std::vector<uint32_t>* list = nullptr, uint32_t listed = 0)
    {
        // Listed once for the whole step, not once per emitter: the emitters share this list and
        // move along it through the respawn offset, which the call has set back to 0.
        ListDeadParticles(list, listed);
        // Records are taken again in each step, so the table must be emptied before registration;
        // otherwise the indices would grow from step to step and no longer match the particles
        // already emitted.
        m_set->ResetMaterials();
        m_set->m_stepDelta = m_stepDelta;
        // All emitters register before the first one emits, which gives them their record index:
        // it is written into each particle and selects the emitter's live count.
        for (auto& e : m_emitters) e->RegisterMaterial(m_set.get());
        for (auto& e : m_emitters) {
            // A budget of 0.5 or less switches the emitter off and gives its counter back, so a
            // later budget starts from a new count. A budget of 0.6 passes this test and reaches
            // Emit, where it truncates to zero particles.
            if (e->m_maxParticleCount.GetValue() <= 0.5f) {
                e->ReleaseEmissionCounter();
                continue;
            }
            e->EnsureEmissionCounter();
            e->Emit(m_context.get(), m_set.get());
        }
    }

    // Returns the live particles in slot order, without their slot numbers. Tests that need the
    // slot read the buffer themselves.
    std::vector<EmittedParticle> Live()
    {
        std::vector<EmittedParticle> out;
        for (const EmittedParticle& p : Read<EmittedParticle>(m_set->m_positionLife))
            if (p.life > 0.0f) out.push_back(p);
        return out;
    }
    uint32_t LiveCount() { return uint32_t(Live().size()); }

    // Every particle dead again.
    void KillAll() { Write(m_set->m_positionLife, std::vector<EmittedParticle>(kEmitterParticles, EmittedParticle{0, 0, 0, 0})); }

    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    // Owns the structured buffers to which m_set holds plain pointers, so it must be cleared after
    // the set.
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
    std::vector<std::unique_ptr<Emitter>> m_emitters;
    std::unique_ptr<Emitter> m_keeper;
    // Seconds of emission per step. Step copies it into the set each time, so a case changes this
    // member and not the set's.
    float m_stepDelta = 1.0f;
};

// A point relative to the emitter's origin, in units of its size.
struct ShapeCase {
    const char* name;
    uint32_t type;
    uint32_t onSurface;
    uint32_t uniform;
    // Takes the position after the emitter's origin is subtracted and the size divided out, so a
    // shape of any size reaches from -1 to 1.
    std::function<bool(float x, float y, float z)> inside;
};

// The tolerance is absolute, which suits the normalised coordinates compared here, all of about
// unit size.
bool Near(float a, float b) { return std::fabs(a - b) < 2e-3f; }

TEST_F(ParticlePrimitiveEmitterGpuTest, EachShapeEmitsInsideItsShape)
{
    // Neither size 1 nor the origin, so an emitter that ignored its size or its matrix would fail.
    // A particle at x = 2.5 becomes (2.5 - 2) / 0.5 = 1, the edge of the shape.
    const float kScale = 0.5f, kAt[3] = {2.0f, -1.0f, 3.0f};
    // Maps -1..1 onto grid steps 0..side - 1 and asks for a whole number. With 15 points, -1 gives
    // 0, 0 gives 7 and 1 gives 14; with 6 points, 0.2 gives 1.2 * 0.5 * 5 = 3. The sides are the
    // smallest that hold 200 particles: 14 * 14 is 196 and 5 * 5 * 5 is 125, both too few.
    const auto grid = [](float v, int side) {
        const float t = (v + 1.0f) * 0.5f * float(side - 1);
        return std::fabs(t - std::round(t)) < 2e-3f;
    };
    const ShapeCase cases[] = {
        {"sphere", Emitter::kSphere, 0, 1, [](float x, float y, float z) { return x * x + y * y + z * z <= 1.0001f; }},
        {"sphere surface", Emitter::kSphere, 1, 0,
         [](float x, float y, float z) { return Near(std::sqrt(x * x + y * y + z * z), 1.0f); }},
        {"box", Emitter::kBox, 0, 0,
         [](float x, float y, float z) { return std::max({std::fabs(x), std::fabs(y), std::fabs(z)}) <= 1.0001f; }},
        {"box surface", Emitter::kBox, 1, 0,
         [](float x, float y, float z) { return Near(std::max({std::fabs(x), std::fabs(y), std::fabs(z)}), 1.0f); }},
        {"cylinder", Emitter::kCylinder, 0, 1,
         [](float x, float y, float z) { return x * x + z * z <= 1.0001f && std::fabs(y) <= 1.0001f; }},
        {"cylinder wall", Emitter::kCylinder, 1, 0,
         [](float x, float y, float z) { return Near(x * x + z * z, 1.0f) && std::fabs(y) <= 1.0001f; }},
        {"plane", Emitter::kPlane, 0, 0,
         [](float x, float y, float z) { return Near(y, 0) && std::fabs(x) <= 1.0001f && std::fabs(z) <= 1.0001f; }},
        {"2D grid", Emitter::kGrid2D, 0, 0,
         [&](float x, float y, float z) { return Near(y, 0) && grid(x, 15) && grid(z, 15); }},
        {"3D grid", Emitter::kGrid3D, 0, 0, [&](float x, float y, float z) { return grid(x, 6) && grid(y, 6) && grid(z, 6); }},
        {"point", Emitter::kPoint, 0, 0, [](float x, float y, float z) { return Near(x, 0) && Near(y, 0) && Near(z, 0); }},
        {"circle", Emitter::kCircle, 0, 0, [](float x, float y, float z) { return Near(y, 0) && x * x + z * z <= 1.0001f; }},
        {"ring", Emitter::kCircle, 1, 0, [](float x, float y, float z) { return Near(y, 0) && Near(x * x + z * z, 1.0f); }},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        KillAll();
        m_emitters.clear();
        // 200 particles: a 15 x 15 2D grid and a 6 x 6 x 6 3D grid.
        Emitter& e = AddEmitter(200.0f);
        e.m_emitterType = c.type;
        e.m_emitOnSurface = c.onSurface;
        e.m_uniformDistribution = c.uniform;
        e.m_size.SetValue(kScale);
        e.m_worldMatrix.SetIdentity();
        // The translation is in the fourth row of the matrix.
        e.m_worldMatrix.m[3][0] = kAt[0];
        e.m_worldMatrix.m[3][1] = kAt[1];
        e.m_worldMatrix.m[3][2] = kAt[2];
        Step();
        const auto live = Live();
        ASSERT_EQ(live.size(), 200u);
        float spread = 0.0f;
        for (const EmittedParticle& p : live) {
            const float x = (p.x - kAt[0]) / kScale, y = (p.y - kAt[1]) / kScale, z = (p.z - kAt[2]) / kScale;
            ASSERT_TRUE(c.inside(x, y, z)) << "at " << x << ", " << y << ", " << z;
            // The farthest particle from the centre. The solid shapes would accept a cloud
            // collapsed onto the origin, so the shape test alone does not show that the particles
            // are spread out.
            spread = std::max(spread, std::sqrt(x * x + y * y + z * z));
            ASSERT_FLOAT_EQ(p.life, 100.0f);
        }
        // Not all in one place (except the point).
        if (c.type != Emitter::kPoint) {
            EXPECT_GT(spread, 0.5f);
        }
    }
}

// On a sphere of size 1 at the origin a surface point is also its own unit normal, so the expected
// velocity is simply 3 times the position. The check therefore relies on the emitter's default
// size and placement.
TEST_F(ParticlePrimitiveEmitterGpuTest, EmissionVelocityLeavesAlongTheShapeNormal)
{
    Emitter& e = AddEmitter(100.0f);
    e.m_emitterType = Emitter::kSphere;
    e.m_emitOnSurface = 1;
    e.m_emissionVelocity.SetValue(3.0f);
    Step();
    const auto particles = Read<EmittedParticle>(m_set->m_positionLife);
    const auto velocities = Read<EmittedParticle>(m_set->m_velocityTime);
    uint32_t checked = 0;
    for (uint32_t i = 0; i < kEmitterParticles; ++i) {
        if (particles[i].life <= 0.0f) continue;
        const EmittedParticle& v = velocities[i];
        EXPECT_NEAR(v.x, 3.0f * particles[i].x, 1e-3f);
        EXPECT_NEAR(v.y, 3.0f * particles[i].y, 1e-3f);
        EXPECT_NEAR(v.z, 3.0f * particles[i].z, 1e-3f);
        EXPECT_FLOAT_EQ(v.life, particles[i].life) << "born life";
        ++checked;
    }
    // Shows that the loop did compare the whole budget; with nothing alive it would have skipped
    // each slot and passed.
    EXPECT_EQ(checked, 100u);
}

struct CountCase {
    const char* name;
    float maxCount;
    // Budgets per second: a step owes maxCount * rate * stepDelta particles, and the part below
    // one whole is carried to the next step.
    float rate;
    float stepDelta;
    int steps;
    uint32_t expected;
    // Cases that leave it out get a fully active emitter; the last two cases set it to either side
    // of the 0.5 threshold.
    float active = 1.0f; // "Emitter Active"
};

TEST_F(ParticlePrimitiveEmitterGpuTest, EmissionFollowsTheBudgetAndTheRate)
{
    // The first case owes 100 * 1 * 0.25 = 25 particles. The cases with rate 1/32 owe 8 / 32 =
    // 0.25 a step: 0.75 after three steps emits none, 1.0 after four emits one and 2.0 after eight
    // emits two. Quarters add up exactly in floating point, so the whole numbers are met without
    // rounding.
    const CountCase cases[] = {
        {"a quarter of the budget a step", 100, 1, 0.25f, 1, 25},
        {"the budget after four steps", 100, 1, 0.25f, 4, 100},
        {"held at the budget", 100, 1, 0.25f, 6, 100},
        {"budget 0.6 truncates to none", 0.6f, 1000, 1, 2, 0},
        {"budget above the system's count", 1000, 1000, 1, 1, kEmitterParticles},
        {"a quarter particle a step owes none for three steps", 8, 1.0f / 32, 1, 3, 0},
        {"the fourth step's whole particle", 8, 1.0f / 32, 1, 4, 1},
        {"one each time the fraction crosses a whole", 8, 1.0f / 32, 1, 8, 2},
        {"paused: no step delta", 100, 1000, 0, 3, 0},
        {"an enormous rate still emits only the budget", 100, 1e30f, 1, 2, 100},
        {"inactive below one half", 100, 1000, 1, 2, 0, 0.3f},
        {"active from one half", 100, 1000, 1, 2, 100, 0.5f},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Killing the particles is not enough between cases: the emission count and the carried
        // fraction belong to the emitter, so the emitter is replaced too.
        KillAll();
        m_emitters.clear();
        AddEmitter(c.maxCount, c.rate).m_emitterActive.SetValue(c.active);
        m_stepDelta = c.stepDelta;
        for (int i = 0; i < c.steps; ++i) Step();
        EXPECT_EQ(LiveCount(), c.expected);
    }
}

TEST_F(ParticlePrimitiveEmitterGpuTest, WithoutRespawningTheBudgetIsEmittedOnce)
{
    // With respawning the budget limits the particles alive at one time; without it, the budget
    // limits the particles emitted since the counter was made.
    const struct {
        uint32_t respawn;
        uint32_t afterDeath;
        uint32_t afterRestart;
    } cases[] = {{1, 100, 100}, {0, 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.respawn);
        KillAll();
        m_emitters.clear();
        Emitter& e = AddEmitter(100.0f);
        e.m_respawn = c.respawn;
        Step();
        ASSERT_EQ(LiveCount(), 100u);
        KillAll();
        // Two steps, so that respawning is also seen to stop at the budget: the first refills 100
        // slots and the second finds them alive and adds none.
        Step();
        Step();
        EXPECT_EQ(LiveCount(), c.afterDeath);
        // The counter is a running total and does not fall when particles die: 100 + 100 = 200
        // with respawning, 100 + 0 = 100 without.
        EXPECT_EQ(Read<uint32_t>(e.GetEmissionCounter())[0], 100u + c.afterDeath) << "emission counter";
        // A restart gives the counter back: the budget is owed again.
        KillAll();
        // Step then takes a new counter through EnsureEmissionCounter, so the emitter without
        // respawning owes its 100 particles once more.
        e.ReleaseFrameResources();
        Step();
        EXPECT_EQ(LiveCount(), c.afterRestart);
    }
}

TEST_F(ParticlePrimitiveEmitterGpuTest, OnlyListedDeadSlotsAreWritten)
{
    // Every particle alive with a marker life, except four.
    std::vector<EmittedParticle> all(kEmitterParticles, EmittedParticle{9, 9, 9, 7.0f});
    // Slots at both ends of the range, two of them adjacent, so a write that is off by one lands
    // on a live neighbour and changes its marker life of 7.
    const std::set<uint32_t> dead = {3, 50, 51, 200};
    for (uint32_t i : dead) all[i].life = 0.0f;
    Write(m_set->m_positionLife, all);
    // The budget is far above the four free slots, so the list is what limits emission. The marker
    // particles have zero properties and are counted on record 0, not on this emitter's record.
    AddEmitter(1000.0f);
    Step();
    auto after = Read<EmittedParticle>(m_set->m_positionLife);
    for (uint32_t i = 0; i < kEmitterParticles; ++i) {
        if (dead.count(i))
            EXPECT_FLOAT_EQ(after[i].life, 100.0f) << "dead slot " << i << " refilled";
        else
            EXPECT_FLOAT_EQ(after[i].life, 7.0f) << "live particle " << i << " untouched";
    }
    // A list that names a live particle: it is skipped, the dead one written.
    all.assign(kEmitterParticles, EmittedParticle{9, 9, 9, 7.0f});
    all[10].life = 0.0f;
    Write(m_set->m_positionLife, all);
    const std::vector<uint32_t> list = {20, 10};
    // Both entries are listed, but slot 20 still has life 7. The emitter must look at the
    // particle's life before writing and not rely on the list alone.
    Step(&list, 2);
    after = Read<EmittedParticle>(m_set->m_positionLife);
    EXPECT_FLOAT_EQ(after[20].life, 7.0f);
    EXPECT_FLOAT_EQ(after[10].life, 100.0f);
    // Four from the first step and one from the second: the skipped live slot takes no number from
    // the counter.
    EXPECT_EQ(Read<uint32_t>(m_emitters[0]->GetEmissionCounter())[0], 4u + 1u) << "serials taken";
}

TEST_F(ParticlePrimitiveEmitterGpuTest, TwoEmittersShareTheDeadSlotsInListOrder)
{
    // Ten dead slots listed; stale entries after the count repeat some of them.
    std::vector<EmittedParticle> all(kEmitterParticles, EmittedParticle{9, 9, 9, 7.0f});
    std::vector<uint32_t> list;
    for (uint32_t i = 0; i < 10; ++i) {
        all[100 + i].life = 0.0f;
        list.push_back(100 + i);
    }
    // These six entries lie beyond the count of 10 passed to Step. An emitter that read past the
    // count would take slots 106 to 109 twice, and the second emitter's counter would exceed 4.
    list.insert(list.end(), {106, 107, 108, 109, 106, 107});
    Write(m_set->m_positionLife, all);
    Emitter& first = AddEmitter(6.0f);
    Emitter& second = AddEmitter(10.0f);
    // Without respawning the counter decides what is still owed. Had it been raised by the 10
    // wanted instead of the 4 written, six particles would never be emitted.
    second.m_respawn = 0;
    Step(&list, 10);
    const auto after = Read<EmittedParticle>(m_set->m_positionLife);
    const auto properties = Read<EmitterProperties>(m_set->m_property);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(after[100 + i].life, 100.0f);
        // The first emitter takes list entries 0 to 5, slots 100 to 105, and the second continues
        // at entry 6, slots 106 to 109.
        EXPECT_EQ(properties[100 + i].materialIndex, i < 6 ? first.GetMaterialIndex() : second.GetMaterialIndex())
            << "slot " << 100 + i;
    }
    // The second takes only the four slots left over: its count of emitted
    // particles is exactly what it wrote.
    EXPECT_EQ(Read<uint32_t>(first.GetEmissionCounter())[0], 6u);
    EXPECT_EQ(Read<uint32_t>(second.GetEmissionCounter())[0], 4u);
    // The shared offset ends at 6 + 4 = 10, the listed count, not at the 16 particles the two
    // budgets ask for.
    EXPECT_EQ(Read<uint32_t>(m_set->m_respawnOffsets)[0], 10u);
}

TEST_F(ParticlePrimitiveEmitterGpuTest, MaterialRecordsAreTakenInOrderUntilTheTableIsFull)
{
    // The three colours differ, as do the lives 2, 3 and 4 set below, so a record filled from the
    // wrong emitter is noticed.
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0.2f, 0.4f, 0.6f, 1}};
    for (int i = 0; i < 3; ++i) {
        Emitter& e = AddEmitter(10.0f);
        e.m_materialRed.SetValue(colours[i][0]);
        e.m_materialGreen.SetValue(colours[i][1]);
        e.m_materialBlue.SetValue(colours[i][2]);
        e.m_materialAlpha.SetValue(colours[i][3]);
        e.m_life.SetValue(2.0f + float(i));
        e.m_fadeInTime.SetValue(0.25f);
    }
    Step();
    // Three records plus the reserved record 0.
    ASSERT_EQ(m_set->m_materialCount, 4u);
    EXPECT_FLOAT_EQ(m_set->m_materials[0].m_colour[3], 0.0f) << "record 0 stays reserved";
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_emitters[i]->GetMaterialIndex(), i + 1);
        const auto& r = m_set->m_materials[i + 1];
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(r.m_colour[c], colours[i][c]);
        EXPECT_FLOAT_EQ(r.m_emitterLife, 2.0f + float(i));
        EXPECT_FLOAT_EQ(r.m_fadeInTime, 0.25f);
        EXPECT_FLOAT_EQ(r.m_glossiness, 1.0f);
    }
    // Each emitter's particles carry its record.
    std::vector<uint32_t> perRecord(4, 0);
    const auto properties = Read<EmitterProperties>(m_set->m_property);
    const auto particles = Read<EmittedParticle>(m_set->m_positionLife);
    for (uint32_t i = 0; i < kEmitterParticles; ++i)
        if (particles[i].life > 0.0f) ++perRecord[std::min(properties[i].materialIndex, 3u)];
    // An index above 3 was folded into the last entry to stay inside the vector; it would show
    // here as more than 10 in record 3.
    EXPECT_EQ(perRecord, (std::vector<uint32_t>{0, 10, 10, 10}));

    // 70 emitters: records 1 to 63, the rest get none and emit nothing.
    KillAll();
    m_emitters.clear();
    // The table has 64 records and the first is reserved, which leaves 63. The last seven emitters
    // get index 0, meaning no record, so 63 * 2 = 126 particles live although 140 were asked for
    // and 256 slots were free.
    for (int i = 0; i < 70; ++i) AddEmitter(2.0f);
    Step();
    EXPECT_EQ(m_set->m_materialCount, 64u);
    for (uint32_t i = 0; i < 70; ++i) EXPECT_EQ(m_emitters[i]->GetMaterialIndex(), i < 63 ? i + 1 : 0u) << i;
    EXPECT_EQ(LiveCount(), 63u * 2u);
}

TEST_F(ParticlePrimitiveEmitterGpuTest, EmissionColourComesFromTheColourControlNodes)
{
    Fwd::ColourRampNode ramp;
    ramp.SetEndTime(100 * 100);
    // Both colours also differ in alpha, so the fourth channel is tested along with the others.
    ramp.m_numColours = 2;
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 0.5f};
    std::copy(red, red + 4, ramp.m_colours[0]);
    std::copy(blue, blue + 4, ramp.m_colours[1]);
    const struct {
        const char* name;
        bool linked;
        bool enabled;
        uint32_t selectionMode;
        float expected[4];
    } cases[] = {
        {"no node: white", false, true, 0, {1, 1, 1, 1}},
        // Individual colours, one a second: at 1.5 s the second colour.
        {"ramp colour at the time", true, true, 0, {0, 0, 1, 0.5f}},
        {"disabled ramp ignored", true, false, 0, {1, 1, 1, 1}},
        // Selected single colour, parameter 0: the ramp texture's left end.
        {"ramp texture", true, true, 1, {1, 0, 0, 1}},
    };
    // Set before the cases and left alone, since only the ramp with individual colours is expected
    // to depend on it.
    m_context->m_time = m_context->m_absoluteTime = 1.5f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KillAll();
        m_emitters.clear();
        Emitter& e = AddEmitter(20.0f);
        if (c.linked) e.m_colourControlNodes.AddLink(&ramp);
        // The link stays in place when the ramp is disabled, so that case tests the flag and not a
        // missing node.
        ramp.m_enabled = c.enabled ? 1 : 0;
        e.m_colourSelectionMode = c.selectionMode;
        e.m_colourSelectionParameter.SetValue(0.0f);
        Step();
        const auto particles = Read<EmittedParticle>(m_set->m_positionLife);
        const auto colours = Read<uint32_t>(m_set->m_colour);
        uint32_t checked = 0;
        for (uint32_t i = 0; i < kEmitterParticles; ++i) {
            if (particles[i].life <= 0.0f) continue;
            // Two words hold four halves. The first word has red in its low half and blue in its
            // high half, the second has green and alpha, so in memory the order is red, blue,
            // green, alpha.
            const uint32_t a = colours[2 * i], b = colours[2 * i + 1];
            const float rgba[4] = {HalfToFloat(a & 0xFFFF), HalfToFloat(b & 0xFFFF), HalfToFloat(a >> 16),
                                   HalfToFloat(b >> 16)};
            // The tolerance leaves room for half precision and for sampling the ramp texture near
            // its end.
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(rgba[k], c.expected[k], 2e-2f) << "channel " << k;
            ++checked;
        }
        EXPECT_EQ(checked, 20u);
    }
}

TEST_F(ParticlePrimitiveEmitterGpuTest, RepeatableRandomsPlaceASlotTheSameWayEachTime)
{
    const struct {
        uint32_t repeatable;
        bool same;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeatable);
        KillAll();
        m_emitters.clear();
        Emitter& e = AddEmitter(50.0f);
        e.m_repeatableRandoms = c.repeatable;
        // Respawning must be on, or the second step would emit nothing and the comparison would be
        // with the zeros that KillAll wrote.
        e.m_respawn = 1;
        Step();
        const auto first = Read<EmittedParticle>(m_set->m_positionLife);
        KillAll();
        // A later time lets randoms that depend on it change. The emission counter has also moved
        // on to 50, so equal positions mean that the placement depends on neither.
        m_context->m_time += 0.5f;
        Step();
        const auto second = Read<EmittedParticle>(m_set->m_positionLife);
        bool same = true;
        // All slots are dead and listed in ascending order, so a budget of 50 fills slots 0 to 49.
        // Exact equality is right here, because repeatable randoms run the same arithmetic on the
        // same input.
        for (uint32_t i = 0; i < 50; ++i)
            same = same && first[i].x == second[i].x && first[i].y == second[i].y && first[i].z == second[i].z;
        EXPECT_EQ(same, c.same);
    }
}

TEST_F(ParticlePrimitiveEmitterGpuTest, BorrowedBuffersGoBackToTheCache)
{
    D3D11::RenderTargetCache* cache = m_device->GetRenderTargetCache();
    ASSERT_NE(cache, nullptr);
    // Counted after SetUp, so whatever the fixture and the keeper have on loan drops out of the
    // comparison.
    const int before = CountLent(*cache);
    Emitter& e = AddEmitter(40.0f);
    Step();
    // Only the emission counter stays lent between steps.
    EXPECT_EQ(CountLent(*cache), before + 1);
    ASSERT_NE(e.GetEmissionCounter(), nullptr);
    e.ReleaseFrameResources();
    // Asking for the counter after the release gives null and not a stale pointer, so callers can
    // test for it.
    EXPECT_EQ(e.GetEmissionCounter(), nullptr);
    EXPECT_EQ(CountLent(*cache), before);
}

TEST_F(ParticlePrimitiveEmitterGpuTest, InTheAffectorPassTheEmitterDragsItsOwnLiveParticles)
{
    // The expected shift is the move of 1 times weight times life coefficient, for example 1 * 1 *
    // 0.25 = 0.25. The activity value does not scale the drag: 0.3 still drags fully, while 0.04
    // turns it off.
    const struct {
        const char* name;
        float active;
        float weight;
        float lifeCoefficient;
        float expectedShift; // of the emitter's move by 1 along x
    } cases[] = {
        {"full weight", 1.0f, 1.0f, 1.0f, 1.0f},
        {"half weight", 1.0f, 0.5f, 1.0f, 0.5f},
        {"life curve at birth", 1.0f, 1.0f, 0.25f, 0.25f},
        {"inactive for emission still drags", 0.3f, 1.0f, 1.0f, 1.0f},
        {"almost off: no drag", 0.04f, 1.0f, 1.0f, 0.0f},
        {"no weight", 1.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KillAll();
        m_emitters.clear();
        // Another emitter's particles, which this one must leave alone.
        AddEmitter(30.0f);
        Emitter& e = AddEmitter(40.0f);
        // Particles do not age in this fixture, so they stay at the start of their life and the
        // first coefficient is the one that counts.
        e.m_parentTransformLifeCoeffs[0] = c.lifeCoefficient;
        Step();
        // Cleared after the step, so the shifts read below come from ApplyAffector alone.
        m_set->m_affectorVelocity->ClearUnorderedAccessView(0);
        // Changed only after Step has emitted with full activity; set earlier, 0.3 or 0.04 would
        // leave no particles to drag.
        e.m_emitterActive.SetValue(c.active);
        e.m_parentTransformWeight.SetValue(c.weight);
        // The move comes after the step, so the affector pass sees a matrix 1 further along x than
        // the one used for emission.
        e.m_worldMatrix.m[3][0] += 1.0f;
        e.ApplyAffector(m_context.get(), m_set.get());
        const auto shifts = Read<EmittedParticle>(m_set->m_affectorVelocity);
        const auto properties = Read<EmitterProperties>(m_set->m_property);
        const auto particles = Read<EmittedParticle>(m_set->m_positionLife);
        uint32_t own = 0;
        for (uint32_t i = 0; i < kEmitterParticles; ++i) {
            // Both emitters' particles are alive, so the record index tells them apart: the other
            // emitter's 30 must show a shift of 0.
            const bool mine = particles[i].life > 0.0f && properties[i].materialIndex == e.GetMaterialIndex();
            own += mine;
            ASSERT_NEAR(shifts[i].x, mine ? c.expectedShift : 0.0f, 1e-4f) << "particle " << i;
            ASSERT_NEAR(shifts[i].y, 0.0f, 1e-4f);
            ASSERT_NEAR(shifts[i].z, 0.0f, 1e-4f);
        }
        EXPECT_EQ(own, 40u);
    }
}

// Unlike the drag, which goes to the affector buffer, this result appears in the particles'
// velocity buffer. The sphere of size 1 at the origin again makes the position the normal.
TEST_F(ParticlePrimitiveEmitterGpuTest, InTheAffectorPassTheEmissionVelocityIsGivenBack)
{
    Emitter& e = AddEmitter(60.0f);
    e.m_emitterType = Emitter::kSphere;
    e.m_emitOnSurface = 1;
    Step();
    // The particles have no speed yet; the pass gives them 2 along the normal.
    e.m_emissionVelocity.SetValue(2.0f);
    e.ApplyAffector(m_context.get(), m_set.get());
    const auto particles = Read<EmittedParticle>(m_set->m_positionLife);
    const auto velocities = Read<EmittedParticle>(m_set->m_velocityTime);
    uint32_t checked = 0;
    for (uint32_t i = 0; i < kEmitterParticles; ++i) {
        if (particles[i].life <= 0.0f) continue;
        EXPECT_NEAR(velocities[i].x, 2.0f * particles[i].x, 1e-3f);
        EXPECT_NEAR(velocities[i].y, 2.0f * particles[i].y, 1e-3f);
        EXPECT_NEAR(velocities[i].z, 2.0f * particles[i].z, 1e-3f);
        // The pass changes the velocity but must keep the born life stored beside it.
        EXPECT_FLOAT_EQ(velocities[i].life, 100.0f);
        ++checked;
    }
    EXPECT_EQ(checked, 60u);
}

TEST_F(ParticlePrimitiveEmitterGpuTest, EmissionFromParticlesStartsAtTheParentParticles)
{
    // Parents alive at known places; the list pairs dead slots with them,
    // and names a live slot and a parent out of range, which are skipped.
    std::vector<EmittedParticle> all(kEmitterParticles, EmittedParticle{0, 0, 0, 0});
    all[1] = {1, 2, 3, 5};
    all[2] = {-4, 0, 1, 5};
    all[9] = {7, 7, 7, 5};
    Write(m_set->m_positionLife, all);
    Emitter& e = AddEmitter(100.0f);
    e.m_emitterType = Emitter::kPoint;
    e.m_worldMatrix.m[3][0] = 50.0f; // the point shape adds no offset, wherever the emitter is
    // Step is not used, as no respawn list takes part here. Its preparation is done by hand in the
    // same order: empty table, registration for the record index, then the counter that the
    // emission raises.
    m_set->ResetMaterials();
    e.RegisterMaterial(m_set.get());
    e.EnsureEmissionCounter();
    // Each pair is the slot to fill, then its parent. Slots 40 and 42 share parent 1, slot 9 is
    // alive, and the last parent index is 261 where 255 is the highest.
    const uint32_t pairs[][2] = {{40, 1}, {41, 2}, {42, 1}, {9, 2}, {43, kEmitterParticles + 5}};
    Tessarine::Core::Ref<D3D11::StructuredBuffer> list(new D3D11::StructuredBuffer());
    ASSERT_TRUE(list->Create(5, 8, false, false, pairs));
    Tessarine::Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
    // One thread group in each direction, which is enough for the five pairs.
    const uint32_t words[4] = {1, 1, 1, 0};
    ASSERT_TRUE(arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, words));
    ASSERT_TRUE(e.CanEmitFromParticles());
    e.EmitFromParticles(m_context.get(), m_set.get(), list, arguments);
    const auto after = Read<EmittedParticle>(m_set->m_positionLife);
    // Filled slots take the parent's position but the emitter's life of 100, not the parent's 5.
    // Slot 9 keeps its old values and slot 43 stays dead.
    const struct {
        uint32_t slot;
        EmittedParticle expected;
    } expected[] = {{40, {1, 2, 3, 100}}, {41, {-4, 0, 1, 100}}, {42, {1, 2, 3, 100}}, {9, {7, 7, 7, 5}},
                    {43, {0, 0, 0, 0}}};
    for (const auto& x : expected) {
        EXPECT_FLOAT_EQ(after[x.slot].x, x.expected.x) << x.slot;
        EXPECT_FLOAT_EQ(after[x.slot].y, x.expected.y) << x.slot;
        EXPECT_FLOAT_EQ(after[x.slot].z, x.expected.z) << x.slot;
        EXPECT_FLOAT_EQ(after[x.slot].life, x.expected.life) << x.slot;
    }
    // Five pairs are listed but the two skipped ones are not counted.
    EXPECT_EQ(Read<uint32_t>(e.GetEmissionCounter())[0], 3u);
}

// The emitter inside a real particle system: the system's update pass ages
// the particles and lists the dead ones, the emitter refills them.
class PrimitiveEmitterInASystemGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_system = std::make_unique<Fwd::ParticleGPUNode>();
        m_emitter = std::make_unique<Emitter>();
        // The system gets a plain pointer while the fixture owns both nodes. The child must be
        // added before CollectNodes below, which gathers the system's nodes.
        m_system->AddChild(m_emitter.get());
        for (Tessarine::Scenegraph::BaseNode* node : {static_cast<Tessarine::Scenegraph::BaseNode*>(m_system.get()),
                                                     static_cast<Tessarine::Scenegraph::BaseNode*>(m_emitter.get())}) {
            Tessarine::Scenegraph::EnvelopeList envelopes;
            node->GetEnvelopes(envelopes);
            for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
            node->SetEndTime(1000 * 100);
        }
        m_emitter->m_maxParticleCount.SetValue(100.0f);
        m_emitter->m_life.SetValue(0.5f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_system->CollectNodes();
        m_system->SetParticleCount(kEmitterParticles);
    }
    void TearDown() override
    {
        // The manager holds the system's jobs until its frame is reset.
        m_manager->ResetFrame();
        // The nodes are owned separately, so the link is cut first and neither is destroyed while
        // the other still refers to it.
        m_system->RemoveChild(m_emitter.get());
        m_system.reset();
        m_emitter.reset();
        FwdGpuFixture::TearDown();
    }
    // Frames of 1/30 s from the current time on.
    void Play(int frames)
    {
        // m_time carries over from call to call, so time also keeps rising from one case to the
        // next. Within a frame the order is fixed: drop the last frame's jobs, let Render prepare
        // the new one, then execute that job directly.
        for (int i = 0; i < frames; ++i) {
            m_time += 1.0f / 30.0f;
            m_context->m_time = m_context->m_absoluteTime = m_time;
            m_context->m_deltaTime = 1.0f / 30.0f;
            m_manager->ResetFrame();
            m_system->Render(m_context.get(), m_manager);
            m_system->GetPreRenderJob()->Execute(m_context.get(), m_manager);
        }
    }
    // Needs the system's buffer set, which the test asserts to be present before it calls this.
    uint32_t Live()
    {
        uint32_t n = 0;
        for (const EmittedParticle& p : ReadStructuredBuffer<EmittedParticle>(m_system->GetBufferSet()->m_positionLife))
            n += p.life > 0.0f;
        return n;
    }
    uint32_t Emitted()
    {
        D3D11::StructuredBuffer* counter = m_emitter->GetEmissionCounter();
        // Without a counter there is nothing to read, and the emitted total is taken as 0.
        return counter ? ReadStructuredBuffer<uint32_t>(counter)[0] : 0u;
    }

    std::unique_ptr<Fwd::ParticleGPUNode> m_system;
    std::unique_ptr<Emitter> m_emitter;
    float m_time = 0.0f;
};

TEST_F(PrimitiveEmitterInASystemGpuTest, DeadParticlesAreRefilledOnlyWhileRespawning)
{
    const struct {
        uint32_t respawn;
        uint32_t liveAfterTwoSeconds;
        uint32_t emittedAfterTwoSeconds;
    } cases[] = {
        // A budget of 100 a second, each living half a second: about 50 alive
        // at any time and 200 emitted over two seconds (the first within a frame).
        {1, 50, 200},
        // Without respawning: the budget once, all dead after its life.
        {0, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.respawn);
        m_emitter->m_respawn = c.respawn;
        // Drops the particles and counts of the case before, so the second case starts from
        // nothing although it uses the same nodes.
        m_system->ResetSimulation();
        // 60 frames of 1/30 s make two seconds. Without respawning the budget is used up after one
        // second and its last particles die at about 1.5 s, so none should be left.
        Play(60);
        ASSERT_NE(m_system->GetBufferSet(), nullptr);
        // About 100 / 30 = 3.3 particles are emitted a frame, so the tolerance of 6 is less than
        // two frames' worth.
        EXPECT_NEAR(double(Live()), double(c.liveAfterTwoSeconds), 6.0);
        EXPECT_NEAR(double(Emitted()), double(c.emittedAfterTwoSeconds), 6.0);
    }
}

// The editor's outline of each shape, drawn straight into the fixture's
// target: the orthographic view looks down +z over (-1, -1)..(1, 1).
class PrimitiveEmitterOutlineGpuTest : public FwdDirectDrawFixture {
protected:
    // The extent of the lit pixels in view units (-1..1), as the largest
    // |x| and |y| of their centres; -1 when nothing is lit.
    void LitExtent(float& x, float& y)
    {
        // No pixel centre has a negative distance, so -1 stays behind only when nothing was drawn
        // and cannot pass for an outline through the centre.
        x = y = -1.0f;
        const std::vector<Rgba> pixels = ReadPixels();
        for (int row = 0; row < int(kSize); ++row)
            for (int column = 0; column < int(kSize); ++column) {
                const Rgba& p = pixels[size_t(row) * kSize + size_t(column)];
                // Alpha is left out because the target is cleared with alpha 1, which would make
                // the background count as lit.
                if (p.r + p.g + p.b == 0) continue;
                // Uses the pixel's centre: in a target 4 pixels wide, column 3 gives 3.5 / 4 * 2 -
                // 1 = 0.75. The absolute value makes both sides count alike, so it does not matter
                // whether rows run up or down.
                x = std::max(x, std::fabs((float(column) + 0.5f) / float(kSize) * 2.0f - 1.0f));
                y = std::max(y, std::fabs((float(row) + 0.5f) / float(kSize) * 2.0f - 1.0f));
            }
    }
};

TEST_F(PrimitiveEmitterOutlineGpuTest, EachShapeIsOutlinedAtItsSize)
{
    // The width of one pixel in view units, since the view is 2 wide. The checks allow one and a
    // half pixels for centres and line rasterisation.
    const float kPixel = 2.0f / float(kSize);
    const struct {
        const char* name;
        uint32_t type;
        float x, y; // extent of the outline seen down z, size 0.5
    } cases[] = {
        {"sphere", Emitter::kSphere, 0.5f, 0.5f},   {"box", Emitter::kBox, 0.5f, 0.5f},
        {"cylinder", Emitter::kCylinder, 0.5f, 0.5f}, {"3D grid", Emitter::kGrid3D, 0.5f, 0.5f},
        // The xz plane seen edge-on: a line through the centre.
        {"plane", Emitter::kPlane, 0.5f, 0.0f},     {"2D grid", Emitter::kGrid2D, 0.5f, 0.0f},
        {"circle", Emitter::kCircle, 0.5f, 0.0f},
        // A small marker whatever the size.
        {"point", Emitter::kPoint, 0.05f, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Emitter e;
        e.m_emitterType = c.type;
        e.m_size.SetValue(0.5f);
        e.m_worldMatrix.SetIdentity();
        // Moves the shape along the view direction, so with size 0.5 it spans z from 1.5 to 2.5.
        // The view is orthographic, so the distance does not change the outline's extent.
        e.m_worldMatrix.m[3][2] = 2.0f;
        // Cleared for each case; otherwise an earlier, larger outline would still be lit and hide
        // the small extent of the point marker.
        m_target->Clear(0, 0, 0, 1);
        e.DrawInViewport(m_context.get());
        ASSERT_NE(e.GetEditorRenderer(), nullptr);
        float x = 0, y = 0;
        LitExtent(x, y);
        // The largest distance is compared, so the outline has to reach its edge and must not pass
        // it. For the flat shapes y is expected near 0, which also fails if nothing was drawn and
        // LitExtent left -1.
        EXPECT_NEAR(x, c.x, 1.5f * kPixel);
        EXPECT_NEAR(y, c.y, 1.5f * kPixel);
    }
}

} // namespace
