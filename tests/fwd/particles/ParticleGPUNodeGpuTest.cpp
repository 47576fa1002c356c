// The GPU particle system on the device: the update step against a CPU
// reference of its formula, the respawn list and its dispatch words, the
// per-emitter offsets and index lists, preroll, shading against its
// reference, interpolation, the render-target cache's buffers, and Parent
// To Vertex nodes that follow a particle.
#include "FwdTestSupport.h"
#include "ParticleTestNodes.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/rigs/ParentToVertexNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "platform/gpu/Device.h"
#include "fwd/particles/ParticleGPUVelocityAffectorNode.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessarine;
using TessTest::TestAffector;
using TessTest::TestEmitter;

namespace {

constexpr uint32_t kCount = 256;
// Frames of 1/64 s: every time and delta is exact in binary.
constexpr float kFrame = 1.0f / 64.0f;

struct NodeFloat4 {
    float x, y, z, w;
};
struct NodeProperties {
    uint32_t material, line, spawn, trail;
};

template <class T>
std::vector<T> Read(D3D11::StructuredBuffer* buffer)
{
    std::vector<T> out;
    if (!buffer) return out;
    const auto* data = static_cast<const uint8_t*>(buffer->LockDebugBuffer());
    if (!data) return out;
    out.resize(size_t(buffer->GetElementCount()) * buffer->GetElementSize() / sizeof(T));
    std::memcpy(out.data(), data, out.size() * sizeof(T));
    buffer->GetDebugBuffer()->Unlock();
    return out;
}

uint32_t ReadWord(D3D11::RawBuffer* buffer)
{
    const auto* data = buffer ? static_cast<const uint32_t*>(buffer->LockDebugBuffer()) : nullptr;
    if (!data) return ~0u;
    const uint32_t word = data[0];
    buffer->GetDebugBuffer()->Unlock();
    return word;
}

template <class T>
void Upload(D3D11::StructuredBuffer* destination, const std::vector<T>& data)
{
    ASSERT_NE(destination, nullptr);
    ASSERT_EQ(data.size() * sizeof(T), size_t(destination->GetElementCount()) * destination->GetElementSize());
    Core::Ref<D3D11::StructuredBuffer> source(
        Fwd::ObjectCompute::Make(destination->GetElementCount(), destination->GetElementSize(), data.data()));
    Fwd::ObjectCompute::Copy(destination, source);
}

float Half(uint32_t bits)
{
    const uint32_t sign = (bits >> 15) & 1, exponent = (bits >> 10) & 31, mantissa = bits & 1023;
    float value = exponent == 0 ? std::ldexp(float(mantissa), -24)
                                : std::ldexp(float(mantissa | 1024), int(exponent) - 25);
    return sign ? -value : value;
}

// The four halves of the two-word packing: x, y, z, w.
NodeFloat4 Unpack(uint32_t first, uint32_t second)
{
    return {Half(first & 0xFFFF), Half(second & 0xFFFF), Half(first >> 16), Half(second >> 16)};
}

// Rounds to the nearest half, as f32tof16 stores it (normal range only).
uint32_t ToHalf(float value)
{
    if (value == 0.0f) return 0;
    int exponent = 0;
    const float m = std::frexp(std::fabs(value), &exponent); // value = m x 2^exponent, m in [0.5, 1)
    const uint32_t mantissa = uint32_t(std::lround(m * 2048.0f)) - 1024;
    return (value < 0 ? 0x8000u : 0u) | (uint32_t(exponent + 14) << 10) | (mantissa & 1023);
}

void Pack(const NodeFloat4& c, uint32_t& first, uint32_t& second)
{
    first = ToHalf(c.x) | (ToHalf(c.z) << 16);
    second = ToHalf(c.y) | (ToHalf(c.w) << 16);
}

class ParticleSystemGpuTest : public TessTest::FwdGpuFixture {
protected:
    void SetUp() override
    {
        TessTest::FwdGpuFixture::SetUp();
        m_system.SetEndTime(1000000);
        m_system.m_worldMatrix.SetIdentity();
        Settle(m_system);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
    }
    void TearDown() override
    {
        // The test's nodes are gone: forget them, then let the system give
        // back its buffers and effect while the device still exists.
        m_system.ClearChildren();
        m_system.CollectNodes();
        m_holder.reset();
        TessTest::FwdGpuFixture::TearDown();
    }

    // Envelopes without keys take their defaults, as evaluation gives them.
    static void Settle(Scenegraph::BaseNode& node)
    {
        Scenegraph::EnvelopeList envelopes;
        node.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    }
    template <class T>
    T& Adopt(T& node)
    {
        node.SetEndTime(1000000);
        Settle(node);
        m_system.AddChild(&node);
        return node;
    }
    void Start(uint32_t count = kCount)
    {
        m_system.CollectNodes();
        m_system.SetParticleCount(count);
    }
    // Takes the node out of the system before it goes.
    void Drop(Scenegraph::BaseNode& node)
    {
        m_system.RemoveChild(&node);
        m_system.ReleaseSimulationBuffers();
        m_system.CollectNodes();
    }
    // One frame at the time with the frame delta: the system's own part of
    // the scene traversal, then its pre-render job.
    void Frame(float time, float delta = kFrame)
    {
        m_context->m_time = time;
        m_context->m_absoluteTime = time;
        m_context->m_deltaTime = delta;
        m_system.Render(m_context.get(), nullptr);
        Job()->Execute(m_context.get(), m_manager);
    }
    Fwd::ParticleGPUPreRender* Job() { return m_system.GetPreRenderJob(); }
    Fwd::ParticleGPUBufferSet& Buffers() { return *m_system.GetBufferSet(); }

    std::unique_ptr<Fwd::ParticleGPUNode> m_holder{new Fwd::ParticleGPUNode()};
    Fwd::ParticleGPUNode& m_system = *m_holder;
};

// ---- the update step

struct NodeParticle {
    NodeFloat4 positionLife, velocityTime, motion;
    uint32_t material;
};

// One step of the update's formula.
void ReferenceStep(std::vector<NodeParticle>& particles, const std::vector<NodeFloat4>& affector, float dt, float damping,
                   float smoothing)
{
    for (size_t i = 0; i < particles.size(); ++i) {
        NodeParticle& p = particles[i];
        const NodeFloat4 a = affector[i];
        const float px = p.positionLife.x + a.x + p.velocityTime.x * dt;
        const float py = p.positionLife.y + a.y + p.velocityTime.y * dt;
        const float pz = p.positionLife.z + a.z + p.velocityTime.z * dt;
        const float life = p.positionLife.w - dt;
        const float sx = px - p.positionLife.x, sy = py - p.positionLife.y, sz = pz - p.positionLife.z;
        const float k = dt < 0.0001f ? 1.0f : smoothing;
        NodeFloat4 m{sx + k * (p.motion.x - sx), sy + k * (p.motion.y - sy), sz + k * (p.motion.z - sz), 0};
        m.w = p.motion.w + std::sqrt(m.x * m.x * dt * dt + m.y * m.y * dt * dt + m.z * m.z * dt * dt);
        if (life <= 0.0f) m = {0, 0, 0, 0};
        p.positionLife = {px, py, pz, life};
        p.velocityTime = {p.velocityTime.x * (1.0f - dt * damping), p.velocityTime.y * (1.0f - dt * damping),
                          p.velocityTime.z * (1.0f - dt * damping), p.velocityTime.w};
        p.motion = m;
    }
}

TEST_F(ParticleSystemGpuTest, StepsMatchTheUpdateFormulaAndListParticlesByEmitter)
{
    TestAffector pushing("push");
    std::vector<NodeFloat4> push(kCount);
    for (uint32_t i = 0; i < kCount; ++i) push[i] = {0.0f, 0.01f * float(i % 4), -0.002f, 0.0f};
    pushing.m_onApply = [&](Fwd::RenderContext*, Fwd::ParticleGPUBufferSet* buffers) {
        Upload(buffers->m_affectorVelocity, push);
    };
    Adopt(pushing);
    m_system.m_physicsVelocityDampening.SetValue(0.5f);
    m_system.m_motionSmoothing.SetValue(0.25f);
    Start();
    Frame(0.0f); // the restart: every particle dead
    ASSERT_TRUE(Buffers().HasParticleBuffers());

    // Particles of materials 1 to 3, some dead already, some dying in the
    // second step, and a few whose record lies past the material table.
    std::vector<NodeParticle> particles(kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        float life = 2.0f + 0.01f * float(i);
        if (i % 7 == 0) life = 0.0f;
        if (i % 11 == 0) life = 1.5f * kFrame;
        particles[i].positionLife = {0.1f * float(i), -0.05f * float(i), 1.0f, life};
        particles[i].velocityTime = {1.0f, 2.0f, -0.5f + 0.01f * float(i), 3.0f};
        particles[i].motion = {0.1f, 0.0f, -0.2f, 0.5f};
        particles[i].material = i % 13 == 0 ? 200 : 1 + i % 3;
    }
    std::vector<NodeFloat4> positions, velocities, motions;
    std::vector<NodeProperties> properties;
    for (const NodeParticle& p : particles) {
        positions.push_back(p.positionLife);
        velocities.push_back(p.velocityTime);
        motions.push_back(p.motion);
        properties.push_back({p.material, 0, 0, 0});
    }
    Upload(Buffers().m_positionLife, positions);
    Upload(Buffers().m_velocityTime, velocities);
    Upload(Buffers().m_motion, motions);
    Upload(Buffers().m_property, properties);

    for (int step = 1; step <= 3; ++step) {
        Frame(float(step) * kFrame);
        ReferenceStep(particles, push, kFrame, 0.5f, 0.25f);
    }
    const auto gotPositions = Read<NodeFloat4>(Buffers().m_positionLife);
    const auto gotVelocities = Read<NodeFloat4>(Buffers().m_velocityTime);
    const auto gotMotions = Read<NodeFloat4>(Buffers().m_motion);
    ASSERT_EQ(gotPositions.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        const NodeParticle& p = particles[i];
        EXPECT_NEAR(gotPositions[i].x, p.positionLife.x, 1e-4f) << i;
        EXPECT_NEAR(gotPositions[i].y, p.positionLife.y, 1e-4f) << i;
        EXPECT_NEAR(gotPositions[i].z, p.positionLife.z, 1e-4f) << i;
        EXPECT_NEAR(gotPositions[i].w, p.positionLife.w, 1e-5f) << i;
        EXPECT_NEAR(gotVelocities[i].x, p.velocityTime.x, 1e-5f) << i;
        EXPECT_NEAR(gotVelocities[i].z, p.velocityTime.z, 1e-5f) << i;
        EXPECT_EQ(gotVelocities[i].w, p.velocityTime.w) << i;
        EXPECT_NEAR(gotMotions[i].x, p.motion.x, 1e-4f) << i;
        EXPECT_NEAR(gotMotions[i].y, p.motion.y, 1e-4f) << i;
        EXPECT_NEAR(gotMotions[i].w, p.motion.w, 1e-4f) << i;
    }

    // Live particles by emitter: counts, offsets in record order, and each
    // emitter's range of the index list holding exactly its particles.
    std::vector<std::set<uint32_t>> live(Fwd::ParticleGPUBufferSet::kMaxMaterials);
    for (uint32_t i = 0; i < kCount; ++i)
        if (particles[i].positionLife.w > 0.0f && particles[i].material < live.size()) live[particles[i].material].insert(i);
    const auto counts = Read<uint32_t>(Buffers().m_emitterParticleCounts);
    const auto offsets = Read<uint32_t>(Buffers().m_emitterOffsetCounts);
    const auto indices = Read<uint32_t>(Buffers().m_emitterParticleIndex);
    ASSERT_EQ(counts.size(), 256u);
    EXPECT_EQ(counts[200], 0u); // a record past the table has no list
    uint32_t offset = 0;
    for (uint32_t e = 0; e < 4; ++e) {
        EXPECT_EQ(counts[e], live[e].size()) << e;
        EXPECT_EQ(offsets[2 * e], offset) << e;
        EXPECT_EQ(offsets[2 * e + 1], live[e].size()) << e;
        std::set<uint32_t> listed(indices.begin() + offset, indices.begin() + offset + live[e].size());
        EXPECT_EQ(listed, live[e]) << e;
        offset += uint32_t(live[e].size());
    }
}

// The per-emitter lists whichever emitters' particles live, through the
// system's own integration and through a lone velocity affector's fused
// pass: the first emitter's particles are listed by the integration, the
// others by the list pass, which every live particle of the reserved record
// 0 sends back to listing all of them. The cases run one after the other on
// the same system, so a step whose list pass is left out follows one that
// needed it and the other way round.
TEST_F(ParticleSystemGpuTest, EveryEmittersRangeListsExactlyItsLiveParticles)
{
    struct Case {
        const char* name;
        uint32_t (*material)(uint32_t i);
    };
    const Case cases[] = {
        {"three emitters and a record past the table", [](uint32_t i) { return i % 13 == 0 ? 200u : 1 + i % 3; }},
        {"the first emitter alone", [](uint32_t) { return 1u; }},
        {"the second emitter alone", [](uint32_t) { return 2u; }},
        {"the first emitter and the reserved record", [](uint32_t i) { return i % 5 == 0 ? 0u : 1u; }},
        {"the first emitter again", [](uint32_t) { return 1u; }},
        {"the reserved record alone", [](uint32_t) { return 0u; }},
    };
    std::vector<NodeFloat4> positions(kCount), velocities(kCount), motions(kCount, {0, 0, 0, 0});
    for (uint32_t i = 0; i < kCount; ++i) {
        float life = 2.0f + 0.01f * float(i);
        if (i % 7 == 0) life = 0.0f;
        if (i % 11 == 0) life = 1.5f * kFrame;
        positions[i] = {0.01f * float(i), 0.0f, 0.0f, life};
        velocities[i] = {0.0f, 1.0f, 0.0f, 3.0f};
    }
    Fwd::ParticleGPUVelocityAffectorNode velocity;
    for (const bool fused : {false, true}) {
        if (fused) Adopt(velocity);
        Start();
        Frame(0.0f);
        ASSERT_TRUE(Buffers().HasParticleBuffers());
        EXPECT_EQ(m_system.GetAffectorWithUpdate(m_context.get(), nullptr), fused ? &velocity : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fused ? ", fused with the affector" : ", the system's integration"));
            std::vector<NodeProperties> properties(kCount);
            for (uint32_t i = 0; i < kCount; ++i) properties[i] = {c.material(i), 0, 0, 0};
            Upload(Buffers().m_positionLife, positions);
            Upload(Buffers().m_velocityTime, velocities);
            Upload(Buffers().m_motion, motions);
            Upload(Buffers().m_property, properties);
            Frame(kFrame);
            Frame(2.0f * kFrame);
            const auto lives = Read<NodeFloat4>(Buffers().m_positionLife);
            const auto counts = Read<uint32_t>(Buffers().m_emitterParticleCounts);
            const auto offsets = Read<uint32_t>(Buffers().m_emitterOffsetCounts);
            const auto indices = Read<uint32_t>(Buffers().m_emitterParticleIndex);
            ASSERT_EQ(lives.size(), kCount);
            ASSERT_EQ(counts.size(), 256u);
            std::vector<std::set<uint32_t>> live(256);
            uint32_t living = 0;
            for (uint32_t i = 0; i < kCount; ++i)
                if (lives[i].w > 0.0f) {
                    live[properties[i].material].insert(i);
                    ++living;
                }
            EXPECT_GT(living, kCount / 2);
            uint32_t offset = 0;
            for (uint32_t e = 0; e < 256; ++e) {
                const size_t expected = e < Fwd::ParticleGPUBufferSet::kMaxMaterials ? live[e].size() : 0;
                EXPECT_EQ(counts[e], expected) << e;
                if (e >= Fwd::ParticleGPUBufferSet::kMaxMaterials) continue;
                EXPECT_EQ(offsets[2 * e], offset) << e;
                EXPECT_EQ(offsets[2 * e + 1], expected) << e;
                ASSERT_LE(offset + expected, indices.size());
                EXPECT_EQ(std::set<uint32_t>(indices.begin() + offset, indices.begin() + offset + expected), live[e])
                    << e;
                offset += uint32_t(expected);
            }
        }
        if (fused) Drop(velocity);
    }
}

// A lone velocity affector runs inside the integration's pass; with any
// other affector beside it (here one that does nothing after the update)
// it runs as its own pass before the integration. The two give the same
// particles, the same per-emitter lists and the same respawn count.
TEST_F(ParticleSystemGpuTest, AVelocityAffectorRunInsideTheUpdateMovesParticlesAsItsOwnPassDoes)
{
    using Velocity = Fwd::ParticleGPUVelocityAffectorNode;
    struct Case {
        const char* name;
        int32_t mode, shape;
        float amount, spread, randomness, inner, radius;
        float offsetX, turn; // the affector's place and its turn about y
    };
    const Case cases[] = {
        {"directional cone in a sphere", Velocity::kDirectional, Velocity::kPoint, 2.0f, 30.0f, 0.5f, 1.0f, 9.0f, 0, 0},
        {"repel about a line", Velocity::kRepel, Velocity::kLine, 3.0f, 0.0f, 0.0f, 0.0f, 6.0f, 2.0f, 0.4f},
        {"attract to a turned plane", Velocity::kAttract, Velocity::kPlane, 1.5f, 0.0f, 0.25f, 0.5f, 4.0f, -1.0f, 1.1f},
    };
    std::vector<NodeFloat4> positions(kCount), velocities(kCount), motions(kCount);
    std::vector<NodeProperties> properties(kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        float life = 2.0f + 0.01f * float(i);
        if (i % 7 == 0) life = 0.0f;
        if (i % 11 == 0) life = 1.5f * kFrame;
        positions[i] = {0.05f * float(i % 64) - 1.6f, 0.3f * float(i / 64) - 0.5f, 0.02f * float(i % 9), life};
        velocities[i] = {1.0f, -0.5f, 0.01f * float(i % 17), 3.0f};
        motions[i] = {0.1f, 0.0f, -0.2f, 0.5f};
        properties[i] = {i % 13 == 0 ? 200u : 1 + i % 3, 0, 0, 0};
    }
    struct Result {
        std::vector<NodeFloat4> positions, velocities, motions;
        std::vector<uint32_t> counts, offsets, indices;
        uint32_t respawnCount = 0;
    };
    auto run = [&](const Case& c, bool alone, Result& out) {
        Velocity affector;
        TestAffector idle("idle after the update");
        idle.m_stages = {2};
        Adopt(affector);
        if (!alone) Adopt(idle);
        affector.m_velocityMode = c.mode;
        affector.m_falloffShape = c.shape;
        affector.m_velocityAmount.SetValue(c.amount);
        affector.m_spreadAngle.SetValue(c.spread);
        affector.m_randomness.SetValue(c.randomness);
        affector.m_innerRadius.SetValue(c.inner);
        affector.m_radius.SetValue(c.radius);
        affector.m_worldMatrix.SetIdentity();
        affector.m_worldMatrix.SetRotationY(c.turn);
        affector.m_worldMatrix.m[3][0] = c.offsetX;
        m_system.m_physicsVelocityDampening.SetValue(0.5f);
        m_system.m_motionSmoothing.SetValue(0.25f);
        Start();
        Frame(0.0f);
        Upload(Buffers().m_positionLife, positions);
        Upload(Buffers().m_velocityTime, velocities);
        Upload(Buffers().m_motion, motions);
        Upload(Buffers().m_property, properties);
        EXPECT_EQ(m_system.GetAffectorWithUpdate(m_context.get(), nullptr), alone ? &affector : nullptr);
        for (int step = 1; step <= 3; ++step) Frame(float(step) * kFrame);
        out.positions = Read<NodeFloat4>(Buffers().m_positionLife);
        out.velocities = Read<NodeFloat4>(Buffers().m_velocityTime);
        out.motions = Read<NodeFloat4>(Buffers().m_motion);
        out.counts = Read<uint32_t>(Buffers().m_emitterParticleCounts);
        out.offsets = Read<uint32_t>(Buffers().m_emitterOffsetCounts);
        out.indices = Read<uint32_t>(Buffers().m_emitterParticleIndex);
        out.respawnCount = ReadWord(Buffers().GetRespawnCountBuffer());
        if (!alone) Drop(idle);
        Drop(affector);
    };
    auto near = [](const NodeFloat4& a, const NodeFloat4& b) {
        auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(y)); };
        return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z) && close(a.w, b.w);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result fused, plain;
        run(c, true, fused);
        run(c, false, plain);
        ASSERT_EQ(fused.positions.size(), kCount);
        ASSERT_EQ(plain.positions.size(), kCount);
        uint32_t pushed = 0;
        for (uint32_t i = 0; i < kCount; ++i) {
            EXPECT_TRUE(near(fused.positions[i], plain.positions[i])) << i;
            EXPECT_TRUE(near(fused.velocities[i], plain.velocities[i])) << i;
            EXPECT_TRUE(near(fused.motions[i], plain.motions[i])) << i;
            // Where the particle would be without the push (damped velocity).
            const float f = 1.0f - 0.5f * kFrame, steps = kFrame * (1.0f + f + f * f);
            const float dx = plain.positions[i].x - (positions[i].x + steps * velocities[i].x);
            const float dy = plain.positions[i].y - (positions[i].y + steps * velocities[i].y);
            const float dz = plain.positions[i].z - (positions[i].z + steps * velocities[i].z);
            if (positions[i].w > 3.0f * kFrame && dx * dx + dy * dy + dz * dz > 1e-6f) ++pushed;
        }
        EXPECT_GT(pushed, kCount / 8) << "the affector must move particles for the comparison to mean anything";
        EXPECT_EQ(fused.counts, plain.counts);
        EXPECT_EQ(fused.offsets, plain.offsets);
        EXPECT_EQ(fused.respawnCount, plain.respawnCount);
        // Each emitter's range lists the same particles.
        for (uint32_t e = 1; e < 4; ++e) {
            const uint32_t from = fused.offsets[2 * e], n = fused.offsets[2 * e + 1];
            ASSERT_LE(from + n, fused.indices.size());
            EXPECT_EQ(std::set<uint32_t>(fused.indices.begin() + from, fused.indices.begin() + from + n),
                      std::set<uint32_t>(plain.indices.begin() + from, plain.indices.begin() + from + n))
                << e;
        }
    }
}

TEST_F(ParticleSystemGpuTest, TheRespawnListHoldsExactlyTheDeadParticles)
{
    for (bool deterministic : {false, true}) {
        SCOPED_TRACE(deterministic ? "deterministic" : "in GPU order");
        TestEmitter emitter("reader");
        std::vector<uint32_t> list;
        uint32_t respawnCount = 0;
        std::vector<uint32_t> words;
        emitter.m_onEmit = [&](Fwd::RenderContext*, Fwd::ParticleGPUBufferSet* buffers) {
            respawnCount = ReadWord(buffers->GetRespawnCountBuffer());
            list = Read<uint32_t>(buffers->m_respawnList);
            words = Read<uint32_t>(buffers->GetRespawnArguments()->GetTwin());
        };
        // After the update, the list is turned around, and ordered again
        // when the system is deterministic.
        TestAffector reverser("reverser");
        reverser.m_stages = {2};
        reverser.m_onApply = [&](Fwd::RenderContext* context, Fwd::ParticleGPUBufferSet* buffers) {
            std::vector<uint32_t> entries = Read<uint32_t>(buffers->m_respawnList);
            const uint32_t n = std::min<uint32_t>(ReadWord(buffers->GetRespawnCountBuffer()), uint32_t(entries.size()));
            std::reverse(entries.begin(), entries.begin() + n);
            Upload(buffers->m_respawnList, entries);
            Job()->MakeRespawnListDeterministic(context);
        };
        Adopt(emitter);
        Adopt(reverser);
        m_system.m_deterministic = deterministic;
        Start();
        Frame(0.0f);
        // The restart leaves every particle dead: all are listed.
        EXPECT_EQ(respawnCount, kCount);

        std::vector<NodeFloat4> positions(kCount);
        std::set<uint32_t> dead;
        for (uint32_t i = 0; i < kCount; ++i) {
            const bool dies = i % 3 == 0 || i > 200;
            positions[i] = {0, 0, 0, dies ? 0.5f * kFrame : 10.0f};
            if (dies) dead.insert(i);
        }
        Upload(Buffers().m_positionLife, positions);
        Frame(kFrame);
        ASSERT_EQ(respawnCount, dead.size());
        ASSERT_GE(list.size(), dead.size());
        std::vector<uint32_t> listed(list.begin(), list.begin() + respawnCount);
        EXPECT_EQ(std::set<uint32_t>(listed.begin(), listed.end()), dead);
        EXPECT_EQ(std::is_sorted(listed.begin(), listed.end()), deterministic);
        ASSERT_EQ(words.size(), 4u);
        EXPECT_EQ(words, (std::vector<uint32_t>{(respawnCount + 63) / 64, 1, 1, 0}));
        Drop(reverser);
        Drop(emitter);
    }
}

// Respawn dispatch words for more dead particles than one row of 65,535
// groups holds: the update effect folds them into rows as the CPU folds its
// own particle dispatches, and a pass dispatched over the folded words
// reaches the last dead particle. The counts stand in the count buffer
// alone, so no particle buffers of that size are made; only the bucket pass
// runs over a list just past the limit.
TEST_F(ParticleSystemGpuTest, RespawnDispatchWordsFoldCountsPastOneRow)
{
    Fwd::BaseShader* effect = Fwd::AcquireObjectEffect(Fwd::ObjectEffect::kParticleUpdate);
    ASSERT_NE(effect, nullptr);
    Core::Ref<D3D11::RawBuffer> count(new D3D11::RawBuffer());
    ASSERT_TRUE(count->Create(16, false, true));
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
    ASSERT_TRUE(arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch));
    auto writeWords = [&](uint32_t dead) {
        auto* word = static_cast<uint32_t*>(count->Lock());
        ASSERT_NE(word, nullptr);
        word[0] = dead;
        count->Unlock();
        ASSERT_EQ(effect->GetVariableBySemantic("RESPAWNCOUNTBUFFER")->SetRawBuffer(count), 0);
        Fwd::ObjectCompute::BindUInt(effect, "NUMPARTICLES", dead);
        Fwd::ObjectCompute::Bind(effect, "RWDRAWCALLBUFFER", arguments->GetTwin());
        ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("GenerateRespawnListDispatchCall")));
        effect->DispatchAllPasses(*m_context, 1, 1, 1);
        Fwd::ObjectCompute::Bind(effect, "RWDRAWCALLBUFFER", nullptr);
    };

    constexpr uint32_t kOneRow = 65535u * 64u;
    for (uint32_t dead : {1u, 64u, kOneRow, kOneRow + 1, 16777216u}) {
        SCOPED_TRACE(dead);
        writeWords(dead);
        const Fwd::ParticleDispatchSize folded = Fwd::FoldParticleDispatch(dead);
        EXPECT_EQ(Read<uint32_t>(arguments->GetTwin()), (std::vector<uint32_t>{folded.x, folded.y, 1, 0}));
        EXPECT_LE(folded.x, 65535u);
    }

    // One pass over the folded words of kOneRow + 1 dead particles, listed
    // in order: each bucket of 64 gets its own, the last bucket the last one.
    const uint32_t dead = kOneRow + 1, buckets = (dead + 63) / 64;
    writeWords(dead);
    ASSERT_TRUE(arguments->UpdateCountBuffer());
    std::vector<uint32_t> list(dead);
    for (uint32_t i = 0; i < dead; ++i) list[i] = i;
    Core::Ref<D3D11::StructuredBuffer> listed(Fwd::ObjectCompute::Make(dead, 4, list.data()));
    D3D11::StructuredBuffer* counters = Fwd::ObjectCompute::Borrow(buckets, 4);
    D3D11::StructuredBuffer* slots = Fwd::ObjectCompute::Borrow(dead, 4);
    ASSERT_TRUE(listed && counters && slots);
    counters->ClearUnorderedAccessView(0);
    slots->ClearUnorderedAccessView(~0u);
    Fwd::ObjectCompute::Bind(effect, "RESPAWNLISTBUFFER", listed);
    Fwd::ObjectCompute::Bind(effect, "RWBUCKETCOUNTERBUFFER", counters);
    Fwd::ObjectCompute::Bind(effect, "RWBUCKETBUFFER", slots);
    ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("SendIndicesToBuckets")));
    effect->DispatchAllPassesIndirect(*m_context, arguments);
    Fwd::ObjectCompute::Bind(effect, "RWBUCKETCOUNTERBUFFER", nullptr);
    Fwd::ObjectCompute::Bind(effect, "RWBUCKETBUFFER", nullptr);
    Fwd::ObjectCompute::Bind(effect, "RESPAWNLISTBUFFER", nullptr);

    const std::vector<uint32_t> perBucket = Read<uint32_t>(counters);
    ASSERT_EQ(perBucket.size(), buckets);
    EXPECT_EQ(std::count(perBucket.begin(), perBucket.end() - 1, 64u), ptrdiff_t(buckets - 1));
    EXPECT_EQ(perBucket.back(), 1u);
    const std::vector<uint32_t> placed = Read<uint32_t>(slots);
    ASSERT_EQ(placed.size(), dead);
    EXPECT_EQ(placed.back(), dead - 1);
    Fwd::ObjectCompute::GiveBack(counters);
    Fwd::ObjectCompute::GiveBack(slots);
    Fwd::ReleaseObjectEffect(Fwd::ObjectEffect::kParticleUpdate);
}

TEST_F(ParticleSystemGpuTest, PrerollRunsItsStepsBeforeTheFirstFrame)
{
    struct Case {
        float preroll;
        float updateEnabled;
        int emits;
    } cases[] = {{0.0f, 1, 1}, {0.5f, 1, 11}, {0.12f, 1, 4}, {0.0f, 0, 0}, {0.25f, 0, 5}};
    for (const Case& c : cases) {
        TestEmitter emitter("counter");
        Adopt(emitter);
        m_system.m_prerollTime.SetValue(c.preroll);
        m_system.m_masterUpdateEnabled.SetValue(c.updateEnabled);
        Start();
        Frame(0.0f);
        EXPECT_EQ(emitter.m_emitCalls, c.emits) << "preroll " << c.preroll << ", update " << c.updateEnabled;
        Drop(emitter);
    }
}

TEST_F(ParticleSystemGpuTest, EveryBorrowedBufferGoesBackToTheCache)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = TessTest::CountLent(cache);
    TestEmitter emitter("emitter");
    Adopt(emitter);
    m_system.m_deterministic = 1;
    m_system.m_shadingSmoothing.SetValue(0.5f); // shaded colours alternate between two buffers
    Start();
    for (int frame = 0; frame < 4; ++frame) Frame(float(frame) * kFrame);
    EXPECT_NE(emitter.GetEmissionCounter(), nullptr);
    EXPECT_GT(TessTest::CountLent(cache), before);
    m_system.ReleaseSimulationBuffers();
    EXPECT_EQ(emitter.GetEmissionCounter(), nullptr);
    EXPECT_EQ(TessTest::CountLent(cache), before);
    // A restart borrows them again.
    Frame(4 * kFrame);
    EXPECT_TRUE(Buffers().HasParticleBuffers());
    Drop(emitter);
}

TEST_F(ParticleSystemGpuTest, AStandingDocumentStepsOnlyForACacheEmitterOrWhenAllNodesRender)
{
    struct Case {
        bool cacheEmitter, allNodes;
        int emits;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}};
    for (const Case& c : cases) {
        TestEmitter emitter("emitter");
        TessTest::KindNode cache(Fwd::ParticleGPUKind::kCacheEmitter);
        Adopt(emitter);
        if (c.cacheEmitter) Adopt(cache);
        Start();
        Frame(1.0f, 0.0f); // restart while paused
        Frame(1.0f, 0.0f); // no time passed since
        const int afterRestart = emitter.m_emitCalls;
        m_manager->m_renderOutOfRange = c.allNodes ? 1 : 0;
        Frame(1.0f, 0.0f);
        m_manager->m_renderOutOfRange = 0;
        EXPECT_EQ(emitter.m_emitCalls - afterRestart, c.emits) << c.cacheEmitter << " " << c.allNodes;
        if (c.cacheEmitter) Drop(cache);
        Drop(emitter);
    }
}

TEST_F(ParticleSystemGpuTest, MetricsReadLiveCountsBackFourFramesLate)
{
    TestEmitter first("first"), second("second");
    Adopt(first);
    Adopt(second);
    second.m_maxParticleCount.SetValue(40.0f);
    m_system.m_showMetrics = 1;
    Start();
    Frame(0.0f);
    // 30 live particles of record 1 (the first emitter), 12 of record 2.
    std::vector<NodeFloat4> positions(kCount, NodeFloat4{0, 0, 0, 0});
    std::vector<NodeProperties> properties(kCount, NodeProperties{0, 0, 0, 0});
    for (uint32_t i = 0; i < 42; ++i) {
        positions[i].w = 100.0f;
        properties[i].material = i < 30 ? 1 : 2;
    }
    Upload(Buffers().m_positionLife, positions);
    Upload(Buffers().m_property, properties);
    // The first four frames (the restart's included) read nothing back.
    for (int frame = 1; frame <= 3; ++frame) {
        Frame(float(frame) * kFrame);
        EXPECT_EQ(m_system.m_metricLineCount, 0u) << frame;
    }
    Frame(4 * kFrame);
    ASSERT_EQ(m_system.m_metricLineCount, 2u);
    EXPECT_EQ(m_system.m_metrics[0].m_name, "first");
    EXPECT_EQ(m_system.m_metrics[0].m_active, 30u);
    EXPECT_EQ(m_system.m_metrics[0].m_requested, kCount);
    EXPECT_EQ(m_system.m_metrics[1].m_active, 12u);
    EXPECT_EQ(m_system.m_metrics[1].m_requested, 40u);
    EXPECT_FLOAT_EQ(first.m_numParticlesActive.GetDefaultValue(), 30.0f);
    EXPECT_FLOAT_EQ(second.m_numParticlesActive.GetDefaultValue(), 12.0f);
    // The overlay draws its lines without complaint.
    m_system.DrawMetrics(m_context.get());
    Drop(first);
    Drop(second);
}

// ---- shading

TEST_F(ParticleSystemGpuTest, ShadingFadesByAgeWithTheEmittersMaterial)
{
    TestEmitter emitter("material");
    Adopt(emitter);
    emitter.m_materialRed.SetValue(0.5f);
    emitter.m_materialAlpha.SetValue(0.8f);
    emitter.m_materialDiffuse.SetValue(0.75f);
    emitter.m_materialEmissiveness.SetValue(0.25f);
    emitter.m_fadeInTime.SetValue(0.2f);
    emitter.m_fadeOutTime.SetValue(0.6f);
    emitter.m_fadeFalloffCoefficient.SetValue(2.0f);
    Start();
    Frame(0.0f);

    // Remaining life over a birth life of 1 s: just born, fading in, full,
    // fading out, nearly dead; and one particle of a record past the table.
    const float lives[] = {1.0f, 0.9f, 0.5f, 0.3f, 0.05f, 0.5f};
    const uint32_t materials[] = {1, 1, 1, 1, 1, 200};
    const NodeFloat4 colour{0.5f, 0.25f, 1.0f, 0.75f};
    std::vector<NodeFloat4> positions(kCount, NodeFloat4{0, 0, 0, 0}), velocities(kCount, NodeFloat4{0, 0, 0, 1});
    std::vector<NodeProperties> properties(kCount, NodeProperties{1, 0, 0, 0});
    std::vector<uint32_t> colours(kCount * 2, 0);
    for (uint32_t i = 0; i < 6; ++i) {
        positions[i].w = lives[i] + kFrame; // the step takes one frame off
        properties[i].material = materials[i];
        Pack(colour, colours[2 * i], colours[2 * i + 1]);
    }
    Upload(Buffers().m_positionLife, positions);
    Upload(Buffers().m_velocityTime, velocities);
    Upload(Buffers().m_property, properties);
    Upload(Buffers().m_colour, colours);
    Frame(kFrame);

    const auto shaded = Read<uint32_t>(Buffers().m_shadedColour);
    const auto after = Read<NodeFloat4>(Buffers().m_positionLife);
    ASSERT_EQ(shaded.size(), kCount * 2);
    for (uint32_t i = 0; i < 6; ++i) {
        // Record 1 holds the emitter's material; a record past the table
        // reads the table's last record, which keeps its initial values.
        const bool own = materials[i] == 1;
        const float red = own ? 0.5f : 1.0f, alpha = own ? 0.8f : 1.0f, diffuse = own ? 0.75f : 1.0f;
        const float emissive = own ? 0.25f : 0.0f, fi = own ? 0.2f : 0.1f, fo = own ? 0.6f : 0.9f;
        const float power = own ? 2.0f : 1.0f;
        const float age = 1.0f - std::clamp(after[i].w / 1.0f, 0.0f, 1.0f);
        float x = age < fi ? age / fi : age > fo ? 1.0f - (age - fo) / (1.0f - fo) : 1.0f;
        x = std::clamp(x, 0.0f, 1.0f);
        const float fade = std::pow(x * x * (3.0f - 2.0f * x), power);
        const NodeFloat4 got = Unpack(shaded[2 * i], shaded[2 * i + 1]);
        EXPECT_NEAR(got.x, (1.0f * diffuse + emissive) * colour.x * red, 4e-3f) << i;
        EXPECT_NEAR(got.y, (1.0f * diffuse + emissive) * colour.y, 4e-3f) << i;
        EXPECT_NEAR(got.w, colour.w * fade * alpha, 4e-3f) << i;
    }
    Drop(emitter);
}

// Without a shading node acting before the system's kernel, the kernel
// takes the shading colour as white instead of resetting and reading it:
// both kernels give the same bits over a table of lives, birth lives,
// material records and colours, whatever the colour buffer held before.
TEST_F(ParticleSystemGpuTest, ShadingFromWhiteMatchesShadingOverAResetColour)
{
    TestEmitter emitter("material");
    Adopt(emitter);
    emitter.m_materialRed.SetValue(0.5f);
    emitter.m_materialAlpha.SetValue(0.8f);
    emitter.m_materialDiffuse.SetValue(0.75f);
    emitter.m_materialEmissiveness.SetValue(0.25f);
    emitter.m_fadeInTime.SetValue(0.2f);
    emitter.m_fadeOutTime.SetValue(0.6f);
    emitter.m_fadeFalloffCoefficient.SetValue(2.0f);
    Start();
    Frame(0.0f);

    const float lives[] = {1.0f, 0.95f, 0.5f, 0.3f, 0.01f, 0.0f, -0.5f, 2.0f};
    const float birthLives[] = {1.0f, 0.0f, 4.0f};
    const uint32_t materials[] = {1, 0, 200, 1 | (7u << 8)};
    const NodeFloat4 colours[] = {{0.5f, 0.25f, 1.0f, 0.75f}, {0, 0, 0, 0}, {3.0f, -1.0f, 0.125f, 1.0f}};
    std::vector<NodeFloat4> positions(kCount, NodeFloat4{0, 0, 0, 0}), velocities(kCount, NodeFloat4{0, 0, 0, 1});
    std::vector<NodeProperties> properties(kCount, NodeProperties{1, 0, 0, 0});
    std::vector<uint32_t> packed(kCount * 2, 0);
    for (uint32_t i = 0; i < kCount; ++i) {
        positions[i].w = lives[i % 8];
        velocities[i].w = birthLives[(i / 8) % 3];
        properties[i].material = materials[(i / 24) % 4];
        Pack(colours[(i / 96) % 3], packed[2 * i], packed[2 * i + 1]);
    }
    Upload(Buffers().m_positionLife, positions);
    Upload(Buffers().m_velocityTime, velocities);
    Upload(Buffers().m_property, properties);
    Upload(Buffers().m_colour, packed);

    Buffers().m_shadedColour->ClearUnorderedAccessView(0x3C003C00u);
    ASSERT_TRUE(Job()->ShadeParticles(m_context.get(), false));
    const auto plain = Read<uint32_t>(Buffers().m_shadedColour);
    Buffers().m_shadedColour->ClearUnorderedAccessView(0x7BFF8001u);
    ASSERT_TRUE(Job()->ShadeParticles(m_context.get(), true));
    const auto fast = Read<uint32_t>(Buffers().m_shadedColour);
    ASSERT_EQ(plain.size(), kCount * 2);
    ASSERT_EQ(fast.size(), plain.size());
    for (uint32_t i = 0; i < kCount * 2; ++i) EXPECT_EQ(fast[i], plain[i]) << "slot " << i / 2;
    // The table's first slot is shaded at all: (0.75 + 0.25) x 0.5 x 0.5.
    EXPECT_NEAR(Unpack(plain[0], plain[1]).x, 0.25f, 1e-3f);
    EXPECT_FALSE(m_system.ShadingActsInPass(m_context.get(), nullptr, 0));
    Drop(emitter);
}

TEST_F(ParticleSystemGpuTest, InterpolationPlacesParticlesBetweenFixedSteps)
{
    m_system.m_fixedUpdateEnabled = 1;
    m_system.m_fixedUpdateMode = Fwd::ParticleGPUNode::kInterpolate;
    m_system.m_fixedUpdateRate.SetValue(8.0f); // steps of 1/8 s: one every eight frames
    Start();
    Frame(0.0f);
    std::vector<NodeFloat4> positions(kCount), velocities(kCount);
    for (uint32_t i = 0; i < kCount; ++i) {
        positions[i] = {0, 0, 0, 100.0f};
        velocities[i] = {float(i % 5), -1.0f, 0.5f, 100.0f};
    }
    Upload(Buffers().m_positionLife, positions);
    Upload(Buffers().m_velocityTime, velocities);
    int steps = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        const auto before = Read<NodeFloat4>(Buffers().m_positionLife);
        Frame(float(frame) * kFrame);
        const auto now = Read<NodeFloat4>(Buffers().m_positionLife);
        const auto previous = Read<NodeFloat4>(Buffers().m_previousPositionLife);
        const auto displacement = Read<uint32_t>(Buffers().m_displacement);
        const bool stepped = now[3].x != before[3].x;
        steps += stepped;
        const float fraction = stepped ? 0.0f : Job()->m_fixedStepAccumulator / 0.125f;
        EXPECT_GE(fraction, 0.0f);
        EXPECT_LT(fraction, 1.0f);
        for (uint32_t i : {0u, 3u, 4u}) {
            const NodeFloat4 d = Unpack(displacement[2 * i], displacement[2 * i + 1]);
            EXPECT_NEAR(d.x, (fraction - 1.0f) * (now[i].x - previous[i].x), 2e-3f) << frame << " " << i;
            EXPECT_NEAR(d.y, (fraction - 1.0f) * (now[i].y - previous[i].y), 2e-3f) << frame << " " << i;
        }
    }
    EXPECT_EQ(steps, 2);
}

// ---- Parent To Vertex

TEST_F(ParticleSystemGpuTest, ParentToVertexNodesFollowAParticle)
{
    Fwd::ParentToVertexNode child;  // a direct child of the system
    Fwd::ParentToVertexNode linked; // elsewhere, with the system as "Source"
    Adopt(child);
    child.m_vertexIndex.SetValue(5.0f);
    linked.SetEndTime(1000000);
    Settle(linked);
    linked.m_vertexIndex.SetValue(100000.0f); // past the end: the last particle
    linked.m_source.AddLink(&m_system);
    m_system.m_worldMatrix.SetTranslation(10.0f, 0.0f, 0.0f);
    Start();
    Frame(0.0f);
    std::vector<NodeFloat4> positions(kCount);
    for (uint32_t i = 0; i < kCount; ++i) positions[i] = {float(i), 2.0f, -1.0f, 100.0f};
    Upload(Buffers().m_positionLife, positions);
    for (int frame = 1; frame <= 5; ++frame) {
        Frame(float(frame) * kFrame);
        linked.Render(m_context.get(), nullptr);
        linked.SetWorldTransform(m_context.get(), nullptr);
    }
    EXPECT_EQ(child.m_vertexActive.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(child.m_worldMatrix.m[3][0], 15.0f); // particle 5 in the system's space, moved by it
    EXPECT_FLOAT_EQ(child.m_worldMatrix.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(child.m_worldMatrix.m[3][2], -1.0f);
    EXPECT_EQ(linked.m_vertexActive.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(linked.m_worldMatrix.m[3][0], 10.0f + float(kCount - 1));
    EXPECT_FLOAT_EQ(linked.m_worldMatrix.m[3][1], 2.0f);
    Drop(child);
}

} // namespace

// The particle buffers keep within their memory budget: the most particles
// allowed fit it, one more is refused with a record before anything is
// borrowed (a count of 16 million once asked for 3 GB).
TEST_F(ParticleSystemGpuTest, BuffersBeyondTheMemoryBudgetAreRefusedBeforeAnythingIsBorrowed)
{
    using Fwd::ParticleGPUBufferSet;
    // On a device whose views hold the widest per-particle buffer at the
    // budget's count, the budget sets the most.
    Platform::Gpu::Device* gpu = D3D11::RenderDevice::GetGpuDevice();
    ASSERT_NE(gpu, nullptr);
    const uint64_t bindable = gpu->m_maxStorageBufferSize;
    gpu->m_maxStorageBufferSize = uint64_t(1) << 30;
    const uint32_t most = ParticleGPUBufferSet::GetMaxParticles();
    EXPECT_LE(uint64_t(most) * ParticleGPUBufferSet::GetBytesPerParticle(), ParticleGPUBufferSet::kMemoryBudget);
    EXPECT_GT(uint64_t(most + 1) * ParticleGPUBufferSet::GetBytesPerParticle(), ParticleGPUBufferSet::kMemoryBudget);
    // Every per-particle buffer counts: sixteen of them, 176 bytes.
    EXPECT_EQ(ParticleGPUBufferSet::GetBytesPerParticle(), 176u);

    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    const int before = TessTest::CountLent(cache);
    TessTest::LogCapture log(true);
    ParticleGPUBufferSet set;
    for (uint32_t count : {most + 1, 16777216u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(set.Allocate(count)) << count;
        EXPECT_FALSE(set.HasParticleBuffers()) << count;
        EXPECT_EQ(TessTest::CountLent(cache), before) << count;
    }
    EXPECT_TRUE(log.Contains("beyond the 512 MB budget"));
    EXPECT_TRUE(set.Allocate(64));
    EXPECT_TRUE(set.HasParticleBuffers());

    // A device that binds smaller views than the budget fills: the count
    // stops where the widest per-particle buffer of any node (64 bytes a
    // particle, the mesh renderer's transforms) still binds whole.
    gpu->m_maxStorageBufferSize = 1u << 20;
    EXPECT_EQ(ParticleGPUBufferSet::GetMaxParticles(), 16384u);
    EXPECT_FALSE(set.Allocate(16385));
    EXPECT_TRUE(log.Contains("beyond the 1048576 bytes a storage buffer view binds on this device (16384 particles"))
            << log.Output();
    EXPECT_TRUE(set.Allocate(16384));
    set.Release();
    // This device's own views: the point renderer's 52-byte records of the
    // budget's count (158,620,904 bytes) would not bind in 128 MB.
    gpu->m_maxStorageBufferSize = bindable;
    const D3D11::ItemLimit limit = ParticleGPUBufferSet::GetParticleLimit();
    EXPECT_LE(limit.m_most * ParticleGPUBufferSet::kWidestParticleElement, bindable);
    EXPECT_LE(limit.m_most * ParticleGPUBufferSet::GetBytesPerParticle(), ParticleGPUBufferSet::kMemoryBudget);
}
