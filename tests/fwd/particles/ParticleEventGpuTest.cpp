// The particle event node on a small set of particles whose buffers the
// tests fill directly. Which slots a cause fires on is compared with a CPU
// evaluation of the same rules (age and time crossings, speed, trigger,
// probability, emitter mask); the time causes are checked on the CPU side
// (once per crossing, re-armed by a jump back). The emitting kinds hand a
// recording target emitter the list of (free slot, source) pairs and the
// dispatch words, take free slots from the top of the respawn list without
// passing its count, and kill the sources for kind 4.
#include "FwdTestSupport.h"
#include "ParticleRespawnTestSupport.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUEventNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
using Event = Fwd::ParticleGPUEventNode;
using EventPair = std::array<uint32_t, 2>;

constexpr uint32_t kEventCount = 100; // not a multiple of 64: the last group runs past it
// Used as the step on the GPU side and in EventFiresCpu; the crossings agree only while the two
// are the same.
constexpr float kEventStep = 0.25f;
// Differs from the ordinary materials 0 to 3, so a slot that changed to it can be recognised.
constexpr uint32_t kEventTarget = 5;

// One slot as the tests describe it. Load puts the speed on the velocity's y axis and the push on
// the affector's x axis, at right angles to each other, so adding their lengths differs from
// taking the length of their sum.
struct EventParticle {
    float remaining = 1.0f; // seconds of life left (dead at or below 0)
    float span = 2.0f;
    float speed = 0.0f;
    float push = 0.0f;
    uint32_t material = 1;
    uint32_t spawnCount = 0;
};

// Fills the slots by fixed patterns with different periods, so that the conditions of the causes
// meet in many combinations and the result is the same in each run.
std::vector<EventParticle> EventParticles()
{
    std::vector<EventParticle> out(kEventCount);
    for (uint32_t i = 0; i < kEventCount; ++i) {
        EventParticle& p = out[i];
        p.span = 2.0f;
        // Remaining lives from 2 down in steps of 0.05, so the age and the
        // age one step earlier straddle the thresholds for some slots.
        p.remaining = 2.0f - 0.05f * float(i % 40);
        // Slots 3, 20, 37, 54, 71 and 88. They must not fire under any cause.
        if (i % 17 == 3) p.remaining = -1.0f; // dead
        p.speed = 0.1f * float(i % 23);
        p.push = i % 2 ? 0.3f : 0.0f;
        // Material 0 belongs to no emitter and takes no part; the other slots go round emitters 1
        // to 3.
        p.material = i % 29 == 7 ? 0u : 1u + i % 3;
        // Comes after the assignment above because it overrides it, for slots 11, 42 and 73.
        if (i % 31 == 11) p.material = kEventTarget; // already the target's
        p.spawnCount = i * 3;
    }
    return out;
}

// Has to match the shader's integer hash bit for bit. It depends on products wrapping modulo 2 to
// the 32, which uint32_t does by definition; a signed or wider type would give other draws.
uint32_t EventHashCpu(uint32_t h)
{
    h = h ^ (h << 13);
    return h * (h * h * 15731u + 789221u) + 1376312589u;
}

// The settings of an event in a form both sides can use. A mask left out of an initialiser lets
// every emitter through. Cause 255 stands for a time cause that has already passed its check on
// the CPU, so the slots have nothing left to test.
struct EventSettings {
    uint32_t cause = 0;
    float probability = 1.0f, timeValue = 0.0f, lifeValue = 0.0f, trigger = 0.0f;
    uint32_t mask = 0xFFFFFFFFu;
};

float EventSaturate(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Whether slot i takes part and its cause fires.
bool EventFiresCpu(const EventParticle& p, uint32_t i, const EventSettings& s)
{
    // The draw depends on the slot and its spawn count, not on any state, so it can be repeated
    // here. It is never below 0, which is why a probability of 0 admits no particle.
    const float r = float(EventHashCpu(p.spawnCount * 1000u + i) & 0x7FFFFFFFu) * (1.0f / 2147483648.0f);
    // A slot takes part if its emitter's bit is set, it is alive, its draw is below the
    // probability and its material is not 0. The low five bits of the material choose the mask
    // bit.
    if (((1u << (p.material & 31u)) & s.mask) == 0u || !(p.remaining > 0.0f) || !(r < s.probability) ||
        (p.material & 255u) == 0u)
        return false;
    const float life = p.remaining, span = p.span, dt = kEventStep;
    switch (s.cause) {
    case 1: {
        // Fires in the step in which the age fraction reaches the threshold. With a span of 2, a
        // step of 0.25 and a threshold of 0.5, a remaining life of 1.0 gives 0.5 now and 0.375
        // before, which fires; 0.75 gives 0.625 and 0.5, which does not fire again.
        const float age = 1.0f - EventSaturate(life / span), before = 1.0f - EventSaturate((life + dt) / span);
        return age >= s.lifeValue && before < s.lifeValue;
    }
    // The same crossing in seconds: with 1.3 of 2 left and a threshold of 0.6, the age went from
    // 0.45 to 0.7.
    case 2: return span - life >= s.timeValue && span - (life + dt) < s.timeValue;
    // The life value serves as the speed limit here. The two lengths are added: speed 1.0 with
    // push 0.3 passes a limit of 1.2, although the two vectors together are only 1.04 long.
    case 6: return p.speed + p.push > s.lifeValue;
    case 7: return s.trigger > 0.5f;
    case 255: return true;
    default: return false;
    }
}

class ParticleEventGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = kEventStep;
        m_buffers.m_stepDelta = kEventStep;
        Load(EventParticles());
    }
    // Clears the pointer to the respawn count before the references in m_owned are dropped and the
    // base fixture tears down.
    void TearDown() override
    {
        m_buffers.m_respawnCount = nullptr;
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        m_owned.emplace_back(Fwd::ObjectCompute::Make(count, size, data, true));
        EXPECT_NE(m_owned.back().Get(), nullptr);
        return m_owned.back();
    }

    // Makes new buffers from the particles and keeps them for the CPU side. The element count is
    // fixed at kEventCount, so the vector must hold at least that many.
    void Load(const std::vector<EventParticle>& particles)
    {
        m_particles = particles;
        std::vector<float> positions, velocities, pushes;
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties;
        for (const EventParticle& p : particles) {
            positions.insert(positions.end(), {1.0f, 2.0f, 3.0f, p.remaining});
            velocities.insert(velocities.end(), {0.0f, p.speed, 0.0f, p.span});
            pushes.insert(pushes.end(), {p.push, 0.0f, 0.0f, 0.0f});
            properties.push_back({p.material, 0, p.spawnCount, 0});
        }
        m_buffers.m_positionLife = Buffer(positions.data(), kEventCount, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), kEventCount, 16);
        m_buffers.m_affectorVelocity = Buffer(pushes.data(), kEventCount, 16);
        m_buffers.m_property = Buffer(properties.data(), kEventCount, 16);
        m_buffers.m_particleCount = kEventCount;
    }

    void SetFreeSlots(const std::vector<uint32_t>& slots) { SetRespawnFreeSlots(m_buffers, kEventCount, slots, m_owned); }

    std::vector<uint32_t> Materials()
    {
        std::vector<uint32_t> out;
        for (const auto& p : ReadStructuredBuffer<Fwd::ShaderShared::ParticlePropertiesElement>(m_buffers.m_property))
            out.push_back(p.m_materialIndex);
        return out;
    }
    std::vector<float> Lives()
    {
        std::vector<float> out;
        for (const auto& p : ReadStructuredBuffer<std::array<float, 4>>(m_buffers.m_positionLife)) out.push_back(p[3]);
        return out;
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<EventParticle> m_particles;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// Carries the settings over to the node. The mask is not among them: it follows from the linked
// emitters, so a test that uses one has to set up matching links. Cause 255 becomes the layer time
// cause.
void ConfigureEvent(Event& event, const EventSettings& s, int32_t kind)
{
    event.m_eventKind = kind;
    event.m_cause = int32_t(s.cause == 255 ? uint32_t(Event::kLayerTime) : s.cause);
    event.m_particleUseAmount.SetValue(s.probability);
    event.m_timeValue.SetValue(s.timeValue);
    event.m_particleLifeValue.SetValue(s.lifeValue);
    event.m_triggerValue.SetValue(s.trigger);
}

TEST_F(ParticleEventGpuTest, CausesFireOnTheSlotsTheRulesSelect)
{
    const struct {
        const char* name;
        EventSettings settings;
        bool expectSome;
    } cases[] = {
        {"life fraction crossing one half", {1, 1.0f, 0.0f, 0.5f, 0.0f}, true},
        {"age in seconds crossing 0.6", {2, 1.0f, 0.6f, 0.0f, 0.0f}, true},
        {"speed above 1.2 with the affector push", {6, 1.0f, 0.0f, 1.2f, 0.0f}, true},
        {"trigger held high", {7, 1.0f, 0.0f, 0.0f, 0.8f}, true},
        {"trigger low", {7, 1.0f, 0.0f, 0.0f, 0.4f}, false},
        {"layer time passed: every particle", {255, 1.0f, 0.5f, 0.0f, 0.0f}, true},
        {"half the particles take part", {7, 0.5f, 0.0f, 0.0f, 0.8f}, true},
        {"no particle takes part", {7, 0.0f, 0.0f, 0.0f, 0.8f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event rewrites materials in place, so the next case needs the original ones back.
        Load(EventParticles());
        Event event;
        ListTargetEmitter target(kEventTarget, false);
        event.AddChild(&target);
        ConfigureEvent(event, c.settings, Event::kChangeEmitter);
        m_context->m_absoluteTime = 1.0f; // passes a "Time Value" of 0.5 once
        event.ApplyEvent(m_context.get(), &m_buffers);
        const std::vector<uint32_t> materials = Materials();
        ASSERT_EQ(materials.size(), kEventCount);
        uint32_t fired = 0;
        for (uint32_t i = 0; i < kEventCount; ++i) {
            const EventParticle& p = m_particles[i];
            const bool fires = EventFiresCpu(p, i, c.settings);
            fired += fires ? 1 : 0;
            // A slot that fires takes the target's material and the rest must keep theirs. For
            // slots that already belong to the target both outcomes look the same.
            ASSERT_EQ(materials[i], fires ? kEventTarget : p.material) << "slot " << i;
        }
        // Catches a table row whose settings select nothing, or something, against its intent; the
        // slot comparison alone would pass either way.
        EXPECT_EQ(fired > 0, c.expectSome);
        // The target was declared after the event and is destroyed first, so it has to leave the
        // child list before that.
        event.RemoveChild(&target);
    }
}

TEST_F(ParticleEventGpuTest, OnlyTheAffectedAndParentEmittersParticlesTakePart)
{
    ListTargetEmitter target(kEventTarget, false), affected(2, false), parent(3, false), disabled(1, false);
    disabled.m_flags = 0; // not evaluated this frame
    Event event;
    event.m_targetEmitter.AddLink(&target);
    event.m_affectedEmitters.AddLink(&affected);
    event.m_affectedEmitters.AddLink(&disabled);
    event.SetParentEmitter(&parent);
    // Bits 2 and 3 make 12. Emitter 1 is linked too but not evaluated this frame, so its bit has
    // to be missing.
    EXPECT_EQ(event.GetEmitterMask(), (1u << 2) | (1u << 3));
    const EventSettings s{7, 1.0f, 0.0f, 0.0f, 0.8f, (1u << 2) | (1u << 3)};
    ConfigureEvent(event, s, Event::kChangeEmitter);
    event.ApplyEvent(m_context.get(), &m_buffers);
    const std::vector<uint32_t> materials = Materials();
    for (uint32_t i = 0; i < kEventCount; ++i)
        ASSERT_EQ(materials[i], EventFiresCpu(m_particles[i], i, s) ? kEventTarget : m_particles[i].material)
                << "slot " << i;
    event.m_targetEmitter.RemoveLink(&target);
    event.m_affectedEmitters.RemoveLink(&affected);
    event.m_affectedEmitters.RemoveLink(&disabled);
}

TEST_F(ParticleEventGpuTest, EmissionPairsFreeSlotsWithSourcesAndKillsForKindFour)
{
    // Free slots 1..12 (every one dead); slot 0 may never be handed out.
    std::vector<uint32_t> free;
    // Builds 0, 61, 62 and so on up to 71. Slots are taken from the end, so the 0 at the front is
    // reached only when all 12 are taken.
    for (uint32_t s = 0; s < 12; ++s) free.push_back(s == 0 ? 0u : 60u + s);
    const struct {
        const char* name;
        int32_t kind;
        float newParticles;
        float trigger;
        size_t expectedPairs; // before the list's own bound
    } cases[] = {
        {"one each, sources kept", Event::kEmitNew, 1.0f, 0.8f, 0},
        {"many each: stops at the respawn count", Event::kEmitNewAndKill, 1000.0f, 0.8f, 0},
        {"none: sources die without replacement", Event::kEmitNewAndKill, 0.0f, 0.8f, 0},
        {"nothing fires", Event::kEmitNewAndKill, 1.0f, 0.2f, 0},
    };
    const EventSettings fireAll{7, 1.0f, 0.0f, 0.0f, 0.8f};
    uint32_t qualifying = 0;
    for (uint32_t i = 0; i < kEventCount; ++i)
        qualifying += EventFiresCpu(m_particles[i], i, fireAll) && m_particles[i].material != kEventTarget;
    // There have to be more sources than free slots, or the case with one new particle each would
    // not reach the end of the list.
    ASSERT_GT(qualifying, 12u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(EventParticles());
        SetFreeSlots(free);
        Event event;
        ListTargetEmitter target(kEventTarget, true);
        event.m_targetEmitter.AddLink(&target);
        EventSettings s = fireAll;
        s.trigger = c.trigger;
        ConfigureEvent(event, s, c.kind);
        event.m_numNewParticles.SetValue(c.newParticles);
        event.ApplyEvent(m_context.get(), &m_buffers);
        ASSERT_EQ(target.m_calls, 1);

        const bool fires = c.trigger > 0.5f;
        // Each free slot is taken at most once, from the top, and never past
        // the count; slot 0 is taken but not listed.
        const uint32_t wanted = fires ? qualifying * uint32_t(c.newParticles) : 0u;
        // With one particle each the sources ask for more than 12 slots, so 12 are taken and 11
        // listed; with none asked for, or nothing firing, both numbers are 0.
        const uint32_t taken = std::min<uint32_t>(wanted, uint32_t(free.size()));
        EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_buffers.m_respawnOffsets)[0], taken);
        const uint32_t listed = taken == free.size() ? taken - 1 : taken;
        std::set<uint32_t> slots;
        std::map<uint32_t, uint32_t> perSource;
        size_t valid = 0;
        for (const EventPair& e : target.m_entries) {
            // This value marks an entry that was not filled; such entries are skipped when
            // counting.
            if (e[0] == 0xFFFFFFFFu) continue;
            ++valid;
            EXPECT_TRUE(slots.insert(e[0]).second) << "slot " << e[0] << " listed twice";
            // The search starts after the first element because slot 0 must not appear in a pair.
            EXPECT_NE(std::find(free.begin() + 1, free.end(), e[0]), free.end()) << "slot " << e[0];
            ASSERT_LT(e[1], kEventCount);
            EXPECT_TRUE(EventFiresCpu(m_particles[e[1]], e[1], s)) << "source " << e[1];
            EXPECT_NE(m_particles[e[1]].material, kEventTarget) << "the target's own particles raise nothing";
            EXPECT_LE(++perSource[e[1]], uint32_t(c.newParticles));
        }
        EXPECT_EQ(valid, listed);
        EXPECT_EQ(target.m_entries.size(), kEventCount / Event::kEmitListDivisor);
        ASSERT_GE(target.m_words.size(), 4u);
        // Thread groups of 64 entries, rounded up: 11 entries need 1 group, 0 entries need none.
        EXPECT_EQ(target.m_words[0], (listed + 63) / 64);
        EXPECT_EQ(target.m_words[1], 1u);
        EXPECT_EQ(target.m_words[2], 1u);

        const std::vector<float> lives = Lives();
        for (uint32_t i = 0; i < kEventCount; ++i) {
            const EventParticle& p = m_particles[i];
            // Death depends on the source having fired, not on whether it got a slot, so sources
            // die even when the list ran out or no new particle was asked for.
            const bool dies = c.kind == Event::kEmitNewAndKill && EventFiresCpu(p, i, s) && p.material != kEventTarget;
            ASSERT_EQ(lives[i], dies ? -1.0f : p.remaining) << "slot " << i;
        }
        event.m_targetEmitter.RemoveLink(&target);
    }
}

// In a "Deterministic" system the k-th ask in particle order gets entry k
// and the k-th free slot from the top of the list (after the slots taken
// before), so the pairing and the cut where slots or entries run out follow
// particle order, not thread timing.
TEST_F(ParticleEventGpuTest, DeterministicEmissionRanksAsksInParticleOrder)
{
    const struct {
        const char* name;
        uint32_t freeSlots;
        uint32_t takenBefore;
        float newParticles;
    } cases[] = {
        {"free slots run out first", 12, 0, 1.0f},
        {"list entries run out first", 40, 0, 1.0f},
        {"several asks a particle", 40, 0, 3.0f},
        {"slots taken before the event", 12, 5, 2.0f},
        {"no slot left", 12, 12, 1.0f},
    };
    const EventSettings fireAll{7, 1.0f, 0.0f, 0.0f, 0.8f};
    const uint32_t entries = kEventCount / Event::kEmitListDivisor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(EventParticles());
        std::vector<uint32_t> free;
        for (uint32_t s = 0; s < c.freeSlots; ++s) free.push_back(s == 0 ? 0u : 60u + s);
        SetFreeSlots(free);
        const uint32_t offsets[4] = {c.takenBefore, 0, 0, 0};
        // Replaces the offsets set up by SetFreeSlots, so it has to come after that call. The
        // first word is the number of slots already taken.
        m_buffers.m_respawnOffsets = Buffer(offsets, 4, 4);
        m_buffers.m_deterministic = 1;
        Event event;
        ListTargetEmitter target(kEventTarget, true);
        event.m_targetEmitter.AddLink(&target);
        ConfigureEvent(event, fireAll, Event::kEmitNew);
        event.m_numNewParticles.SetValue(c.newParticles);
        event.ApplyEvent(m_context.get(), &m_buffers);
        ASSERT_EQ(target.m_calls, 1);

        std::vector<uint32_t> asks; // the source of each ask, in particle order
        for (uint32_t i = 0; i < kEventCount; ++i)
            if (EventFiresCpu(m_particles[i], i, fireAll) && m_particles[i].material != kEventTarget)
                asks.insert(asks.end(), uint32_t(c.newParticles), i);
        ASSERT_GT(asks.size(), size_t(entries));
        // The smallest of the three limits decides. The subtraction cannot wrap, as no case takes
        // more slots than it has: 12 with 5 taken leaves 7, 12 with 12 taken leaves 0.
        const uint32_t served =
                std::min({uint32_t(asks.size()), c.freeSlots - c.takenBefore, entries});
        EXPECT_EQ(ReadStructuredBuffer<uint32_t>(m_buffers.m_respawnOffsets)[0], c.takenBefore + served);
        ASSERT_EQ(target.m_entries.size(), size_t(entries));
        for (uint32_t k = 0; k < entries; ++k) {
            EventPair expected{0xFFFFFFFFu, 0xFFFFFFFFu};
            if (k < served) {
                // With 12 slots and 5 taken, entry 0 gets free[6], slot 66, and entry 6 reaches
                // free[0]. That one is slot 0, so the entry stays unfilled although it counts as
                // served.
                const uint32_t slot = free[c.freeSlots - 1 - (c.takenBefore + k)];
                if (slot != 0) expected = {slot, asks[k]}; // slot 0 is never handed out
            }
            EXPECT_EQ(target.m_entries[k], expected) << "entry " << k;
        }
        ASSERT_GE(target.m_words.size(), 1u);
        EXPECT_EQ(target.m_words[0], (served + 63) / 64);
        event.m_targetEmitter.RemoveLink(&target);
    }
}

TEST(ParticleEventTest, TimeCausesFireOncePerCrossingAndJumpsBackRearm)
{
    struct Step {
        float t;
        bool fires;
    };
    const struct {
        const char* name;
        int32_t cause;
        // The value is 1.0 and reaching it exactly counts. A step back to 0.2 or 0.9 makes the
        // crossing due again, while the node time reached cause stays true for as long as the time
        // is past the value.
        std::vector<Step> steps;
    } cases[] = {
        {"layer time", Event::kLayerTime, {{0.5f, false}, {1.0f, true}, {1.5f, false}, {0.2f, false}, {1.2f, true}}},
        {"event node time", Event::kEventNodeTime, {{1.1f, true}, {2.0f, false}, {0.9f, false}, {1.0f, true}}},
        {"node time reached", Event::kNodeTimeReached, {{0.5f, false}, {1.0f, true}, {3.0f, true}}},
        {"particle causes go on", Event::kParticleLife, {{0.0f, true}, {5.0f, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event remembers the crossing between calls, so the steps of a case share one event
        // and the cases do not.
        Event event;
        event.m_cause = c.cause;
        event.m_timeValue.SetValue(1.0f);
        for (const Step& s : c.steps) {
            // The layer cause reads the layer time, the node causes the node's.
            const float nodeTime = c.cause == Event::kLayerTime ? -7.0f : s.t;
            // The clock the cause should not read is held at -7, below the value, so reading the
            // wrong one would not fire.
            const float layerTime = c.cause == Event::kLayerTime ? s.t : -7.0f;
            EXPECT_EQ(event.PassesTimeCause(nodeTime, layerTime), s.fires) << "t " << s.t;
        }
    }
}

// The kind an event reports is the one it can carry out: emitting needs a target that accepts a
// list, changing the emitter needs some target, and the triangle kind needs none. Otherwise the
// result is 0.
TEST(ParticleEventTest, KindsNeedATargetThatCanTakeThem)
{
    ListTargetEmitter listing(4, true), plain(6, false);
    struct Case {
        int32_t kind;
        ListTargetEmitter* target;
        int32_t expected;
    } cases[] = {
        {Event::kChangeEmitter, nullptr, 0},   {Event::kChangeEmitter, &plain, 1},
        {Event::kEmitNew, &plain, 0},          {Event::kEmitNew, &listing, 2},
        {Event::kEmitNewAndKill, &plain, 0},   {Event::kEmitNewAndKill, &listing, 4},
        {Event::kLightHitTriangles, nullptr, 3}, {Event::kNoEvent, &listing, 0},
    };
    for (const Case& c : cases) {
        Event event;
        event.m_eventKind = c.kind;
        if (c.target) event.AddChild(c.target);
        EXPECT_EQ(event.GetEventKind(), c.expected) << "kind " << c.kind;
        // The target is still reported when the kind falls back to 0.
        EXPECT_EQ(event.GetTargetEmitter(), c.target);
        if (c.target) event.RemoveChild(c.target);
    }
    // A linked target wins over a child.
    Event event;
    event.AddChild(&plain);
    event.m_targetEmitter.AddLink(&listing);
    EXPECT_EQ(event.GetTargetEmitter(), &listing);
    event.m_targetEmitter.RemoveLink(&listing);
    event.RemoveChild(&plain);
}

} // namespace
