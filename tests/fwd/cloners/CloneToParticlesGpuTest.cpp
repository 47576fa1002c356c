// The kernels of "Clone To Particles" over particle buffers made here:
// gathering the particles that may be taken (alive, visible, free, of the
// right emitter and age, the tail of a count that is not a multiple of 64
// included; or one emitter's particles through its tables), handing free
// slots the candidates and keeping taken particles, and the clones the
// followed particles make, each compared with what the rules give on the
// CPU. The node's slot count and limit are checked too.
#include "SourceClonerTestSupport.h"

#include "core/renderer/ExrWriter.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/ShaderParam.h"
#include "fwd/cloners/CloneToParticlesNode.h"
#include "fwd/render/BaseShader.h"

#include <set>

using namespace TessTest;

namespace {

namespace OC = Tessarine::Fwd::ObjectCompute;
using Tessarine::Fwd::CloneToParticlesNode;
using ParticleBufferRef = Tessarine::Core::Ref<D3D11::StructuredBuffer>;

// Puts the first value in the low 16 bits and the second in the high 16, the order in which the
// colour and normal words below are packed.
uint32_t ParticlePackHalves(float low, float high)
{
    return uint32_t(Tessarine::Core::FloatToHalf(low)) | (uint32_t(Tessarine::Core::FloatToHalf(high)) << 16);
}

// Particle data as flat arrays, one per buffer that BindParticles makes. Each particle takes four
// floats in positions and velocities, two words in colours and normals and four in properties, so
// the arrays have to grow together to match the 16 and 8 byte strides used there.
struct ParticleSet {
    uint32_t count = 0;
    std::vector<float> positions;  // x, y, z, remaining life
    std::vector<float> velocities; // lifetime in w
    std::vector<uint32_t> colours; // r | b << 16, g | a << 16
    std::vector<uint32_t> normals; // size in the high half of word 1
    std::vector<uint32_t> properties;
    // 7 and 10 share no factor, so alpha is 0 exactly for the multiples of 10: 0, 10, 20 and so
    // on. The CPU expectations call this too, which keeps them in step with the packed colours.
    float alpha(uint32_t p) const { return p * 7 % 10 == 0 ? 0.0f : 1.0f; }
};

// Particle p at (p, 2p, 0) with life (p mod 4) x 0.25 of lifetime 1 (dead at
// 0), invisible when p x 7 mod 10 is 0, emitter p mod 2, size 0.5.
ParticleSet MakeParticles(uint32_t count)
{
    ParticleSet s;
    s.count = count;
    for (uint32_t p = 0; p < count; ++p) {
        // Life runs 0, 0.25, 0.5, 0.75 and repeats. These are exact in binary, so an age limit of
        // 0.5 can be compared without rounding trouble.
        s.positions.insert(s.positions.end(), {float(p), 2.0f * p, 0, float(p % 4) * 0.25f});
        s.velocities.insert(s.velocities.end(), {0, 0, 1, 1});
        s.colours.insert(s.colours.end(), {ParticlePackHalves(0.5f, 0.25f), ParticlePackHalves(1.0f, s.alpha(p))});
        s.normals.insert(s.normals.end(), {0, ParticlePackHalves(0, 0.5f)});
        // The emitter number is the first of the four words. A particle matches an emitter mask
        // when bit (p mod 2) is set, so a mask of 2 picks the odd particles.
        s.properties.insert(s.properties.end(), {p % 2, 0, 0, 0});
    }
    return s;
}

class CloneToParticlesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        m_effect = Tessarine::Fwd::AcquireObjectEffect(Tessarine::Fwd::ObjectEffect::kCloneToParticles);
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // the pointer before releasing the effect.
        ASSERT_NE(m_effect, nullptr);
    }
    void TearDown() override
    {
        if (m_effect) Tessarine::Fwd::ReleaseObjectEffect(Tessarine::Fwd::ObjectEffect::kCloneToParticles);
        // The buffers go before the base fixture is torn down, so none of them outlives what it
        // sets up.
        m_buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // Keeps a reference until TearDown and hands the same pointer back, so a buffer can be made,
    // held and bound in one expression. Tests may then use the raw pointers until they end.
    D3D11::StructuredBuffer* Hold(D3D11::StructuredBuffer* b)
    {
        m_buffers.emplace_back(b);
        return b;
    }
    void BindParticles(const ParticleSet& s)
    {
        OC::Bind(m_effect, "PARTICLEPOSITIONBUFFER", Hold(OC::Make(s.count, 16, s.positions.data())));
        OC::Bind(m_effect, "PARTICLEVELOCITYBUFFER", Hold(OC::Make(s.count, 16, s.velocities.data())));
        OC::Bind(m_effect, "PARTICLESHADEDCOLOURBUFFER", Hold(OC::Make(s.count, 8, s.colours.data())));
        OC::Bind(m_effect, "PARTICLENORMALBUFFER", Hold(OC::Make(s.count, 8, s.normals.data())));
        OC::Bind(m_effect, "PARTICLEPROPERTYBUFFER", Hold(OC::Make(s.count, 16, s.properties.data())));
        OC::BindUInt(m_effect, "MAXNUMPARTICLES", s.count);
    }
    // An append buffer of the capacity with its counter at 0.
    D3D11::StructuredBuffer* Appendable(uint32_t capacity, uint32_t size)
    {
        auto* b = new D3D11::StructuredBuffer();
        // A non-fatal check, because the ASSERT macros need a function that returns void and this
        // one returns the buffer.
        EXPECT_TRUE(b->CreateAppend(capacity, size, true));
        b->ResetCounter();
        return Hold(b);
    }
    // The number of appended elements is kept in the buffer's hidden counter, not in its contents.
    // It is copied into a small buffer on the GPU and the first word of that is read back.
    uint32_t CounterOf(D3D11::StructuredBuffer* b)
    {
        D3D11::StructuredBuffer* count = Hold(OC::Make(4, 4, std::vector<uint32_t>(4, 0).data(), true));
        b->CopyCountTo(count);
        return ReadStructuredBuffer<uint32_t>(count)[0];
    }
    // Runs the gather over the particles; the candidates in ascending order.
    std::vector<uint32_t> Gather(const ParticleSet& s, uint32_t emitterMask, float minAge, float maxAge,
                                 const std::vector<uint32_t>& followed)
    {
        BindParticles(s);
        // One bit per particle, rounded up to whole words: 1000 particles need 32 words. Particle
        // 998 is bit 6 of word 31, as 31 x 32 is 992.
        std::vector<uint32_t> mask((s.count + 31) / 32, 0);
        for (uint32_t p : followed) mask[p / 32] |= 1u << (p % 32);
        OC::Bind(m_effect, "USEDPARTICLEINDEXBUFFER", Hold(OC::Make(uint32_t(mask.size()), 4, mask.data())));
        OC::BindUInt(m_effect, "PARTICLEEMITTERIDMASK", emitterMask);
        OC::BindFloat(m_effect, "PARTICLEMINAGE", minAge);
        OC::BindFloat(m_effect, "PARTICLEMAXAGE", maxAge);
        // Room for all the particles, so the list cannot overflow as long as each is appended at
        // most once.
        D3D11::StructuredBuffer* candidates = Appendable(s.count, 4);
        OC::Bind(m_effect, "RWPARTICLEINDEXBUFFER", candidates);
        EXPECT_TRUE(OC::Run(m_effect, "GatherActiveParticleIndices", s.count, m_context.get()));
        std::vector<uint32_t> out = ReadStructuredBuffer<uint32_t>(candidates);
        // The clamp keeps resize from growing the list should the counter exceed the capacity; the
        // added zeros would read as particle 0.
        out.resize(std::min<size_t>(CounterOf(candidates), out.size()));
        // Threads append in no fixed order, so the list is sorted before it is compared with the
        // ascending CPU list.
        std::sort(out.begin(), out.end());
        return out;
    }

    Tessarine::Fwd::BaseShader* m_effect = nullptr;
    std::vector<ParticleBufferRef> m_buffers;
};

TEST_F(CloneToParticlesGpuTest, GatheringTakesEveryEligibleParticle)
{
    const ParticleSet s = MakeParticles(1000);
    struct Case {
        const char* name;
        uint32_t mask;
        float minAge, maxAge;
        std::vector<uint32_t> followed;
    };
    const Case cases[] = {
        {"every emitter, any age: the tail past 960 too", 0xFFFFFFFFu, 0, 1, {}},
        {"emitter 1 only", 2u, 0, 1, {}},
        {"past half their life", 0xFFFFFFFFu, 0.5f, 1, {}},
        {"followed particles are left", 0xFFFFFFFFu, 0, 1, {1, 2, 3, 998, 999}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> want;
        for (uint32_t p = 0; p < s.count; ++p) {
            // Lifetime is 1, so age is one minus the remaining life. With a minimum age of 0.5,
            // particle 2 (life 0.5) is just old enough, while particle 3 (life 0.75, age 0.25) is
            // too young.
            const float life = float(p % 4) * 0.25f, age = 1.0f - life;
            const bool followed = std::find(c.followed.begin(), c.followed.end(), p) != c.followed.end();
            if (life > 0 && s.alpha(p) > 0 && !followed && ((1u << (p % 2)) & c.mask) && age >= c.minAge &&
                age <= c.maxAge)
                want.push_back(p);
        }
        EXPECT_EQ(Gather(s, c.mask, c.minAge, c.maxAge, c.followed), want) << c.name;
    }
    EXPECT_EQ(Gather(s, 0xFFFFFFFFu, 0, 1, {}).back(), 999u) << "the last particle is looked at";

    // One emitter's particles, through the emitter tables: emitter 1 owns
    // the listed particles (of either emitter bit); the other tests hold.
    const std::vector<uint32_t> owned = {3, 4, 10, 11, 12, 998, 999};
    // An offset and a count for each emitter: emitter 0 has nothing, emitter 1 has seven entries
    // starting at 2.
    const std::vector<uint32_t> ranges = {0, 0, 2, uint32_t(owned.size())};
    // Two filler entries make emitter 1's offset non-zero. A kernel that ignored the offset would
    // read 0, 0, 3, 4, 10, 11, 12 and lose 998 and 999.
    std::vector<uint32_t> table = {0, 0};
    table.insert(table.end(), owned.begin(), owned.end());
    OC::Bind(m_effect, "EMITTERPARTICLEOFFSETCOUNTSBUFFER", Hold(OC::Make(2, 8, ranges.data())));
    OC::Bind(m_effect, "EMITTERPARTICLEINDEXBUFFER", Hold(OC::Make(uint32_t(table.size()), 4, table.data())));
    OC::BindUInt(m_effect, "PARTICLEEMITTERINDEX", 1);
    BindParticles(s);
    // 32 words cover 1024 bits, enough for the 1000 particles, and all zero means that none is
    // followed yet.
    OC::Bind(m_effect, "USEDPARTICLEINDEXBUFFER", Hold(OC::Make(32, 4, std::vector<uint32_t>(32, 0).data())));
    OC::BindFloat(m_effect, "PARTICLEMINAGE", 0);
    OC::BindFloat(m_effect, "PARTICLEMAXAGE", 1);
    D3D11::StructuredBuffer* candidates = Appendable(64, 4);
    OC::Bind(m_effect, "RWPARTICLEINDEXBUFFER", candidates);
    // 64 is more than the seven entries owned, so the count in the table has to stop the surplus
    // threads from appending.
    ASSERT_TRUE(OC::Run(m_effect, "GatherActiveParticleIndicesEmitter", 64, m_context.get()));
    std::vector<uint32_t> got = ReadStructuredBuffer<uint32_t>(candidates);
    got.resize(CounterOf(candidates));
    std::sort(got.begin(), got.end());
    // 4 and 12 are dead (life 0), 10 is invisible.
    EXPECT_EQ(got, (std::vector<uint32_t>{3, 11, 998, 999}));
}

TEST_F(CloneToParticlesGpuTest, SlotsKeepTheirParticlesAndTakeFreeOnes)
{
    const ParticleSet s = MakeParticles(64);
    BindParticles(s);
    // Slots: 0 follows living 1, 1 follows dead 4, 2 follows invisible 10,
    // the rest are free; the candidates are 5, 6, 9, 13.
    std::vector<uint32_t> slots(256, 0xFFFFFFFFu);
    slots[0] = 1;
    slots[1] = 4;
    slots[2] = 10;
    // All four are alive and visible under MakeParticles, with lives of 0.25, 0.5, 0.25 and 0.25,
    // as the gather would deliver them.
    const std::vector<uint32_t> candidates = {5, 6, 9, 13};
    D3D11::StructuredBuffer* slotBuffer = Hold(OC::Make(256, 4, slots.data(), true));
    D3D11::StructuredBuffer* candidateBuffer = Hold(OC::Make(4, 4, candidates.data()));
    // Held by a local reference, since Hold takes structured buffers; it has to last until the
    // kernel has run.
    Tessarine::Core::Ref<D3D11::RawBuffer> candidateCount(new D3D11::RawBuffer());
    ASSERT_TRUE(candidateCount->Create(16, false, true));
    if (auto* words = static_cast<uint32_t*>(candidateCount->Lock())) {
        // The first word tells the kernel how many candidates there are.
        words[0] = 4;
        candidateCount->Unlock();
    }
    D3D11::StructuredBuffer* taken = Hold(OC::Make(4, 4, std::vector<uint32_t>(4, 0).data(), true));
    // Two words of 32 bits, one bit for each of the 64 particles.
    D3D11::StructuredBuffer* used = Hold(OC::Make(2, 4, std::vector<uint32_t>(2, 0).data(), true));
    // 7 is a marker the kernel is not expected to write, so a reset rotation can be told from an
    // untouched one.
    std::vector<float> rotations(64 * 4, 7.0f);
    D3D11::StructuredBuffer* rotationBuffer = Hold(OC::Make(64, 16, rotations.data(), true));
    // Five clones use slots 0 to 4. Slot 0 keeps its particle, leaving four slots for four
    // candidates; the run still covers all 256, and those from 5 up must stay empty.
    OC::BindUInt(m_effect, "CLONECOUNT", 5);
    OC::Bind(m_effect, "PARTICLEINDEXBUFFER", candidateBuffer);
    if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("COUNTERBUFFER")) p->SetRawBuffer(candidateCount.Get());
    OC::Bind(m_effect, "RWCOUNTERBUFFER", taken);
    OC::Bind(m_effect, "RWUSEDPARTICLEINDEXBUFFER", used);
    OC::Bind(m_effect, "RWPARTICLEINDEXBUFFER", slotBuffer);
    OC::Bind(m_effect, "RWPARTICLEROTATIONBUFFER", rotationBuffer);
    ASSERT_TRUE(OC::Run(m_effect, "UpdateParticleIndices", 256, m_context.get()));

    const std::vector<uint32_t> after = ReadStructuredBuffer<uint32_t>(slotBuffer);
    EXPECT_EQ(after[0], 1u) << "a living particle stays followed";
    // Which slot gets which candidate depends on thread order, so the slots are compared as a set.
    // Four different values also show that no candidate was handed out twice.
    const std::set<uint32_t> handed = {after[1], after[2], after[3], after[4]};
    EXPECT_EQ(handed, (std::set<uint32_t>{5, 6, 9, 13})) << "four free slots take the four candidates";
    for (uint32_t c = 5; c < 256; ++c) EXPECT_EQ(after[c], 0xFFFFFFFFu) << c;
    const std::vector<uint32_t> mask = ReadStructuredBuffer<uint32_t>(used);
    // Bits for the kept particle and the four new ones. Particles 4 and 10, which were dropped,
    // must not be marked.
    EXPECT_EQ(mask[0], (1u << 1) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 13));
    const std::vector<float> turned = ReadStructuredBuffer<float>(rotationBuffer);
    // Four floats per particle, so this is the last component of particle 5, at index 23.
    EXPECT_EQ(turned[5 * 4 + 3], 0.0f) << "a newly taken particle starts unturned";
    EXPECT_EQ(turned[1 * 4 + 3], 7.0f) << "a kept particle keeps its rotation";
}

TEST_F(CloneToParticlesGpuTest, FollowedParticlesMakeTheirClones)
{
    const ParticleSet s = MakeParticles(64);
    BindParticles(s);
    // Slots follow 1, 2, 5 (dead by now: life 0 at p mod 4 = 0 is 4, so 5
    // lives) and 20 (dead), one slot empty.
    const std::vector<uint32_t> slots = {1, 2, 0xFFFFFFFFu, 5, 20, 0xFFFFFFFFu};
    std::vector<float> rotations(64 * 4, 0.0f);
    for (uint32_t p = 0; p < 64; ++p) {
        rotations[p * 4] = 0.1f * p;
        rotations[p * 4 + 3] = 2.0f;
    }
    OC::Bind(m_effect, "PARTICLEINDEXBUFFER", Hold(OC::Make(uint32_t(slots.size()), 4, slots.data())));
    OC::Bind(m_effect, "PARTICLEROTATIONBUFFER", Hold(OC::Make(64, 16, rotations.data())));
    struct Case {
        const char* name;
        uint32_t rotation, scale;
        float sizeRandomness, luminanceRandomness;
    };
    // With no randomness both factors are 1, and the plain scale is 1 x 2 x 1.5 = 3. In the second
    // case the size factor is the random value r itself and the luminance factor is 0.5 + 0.5r,
    // with rotation and scale switched off.
    const Case cases[] = {{"plain", 1, 1, 0, 0}, {"random size and luminance", 0, 0, 1, 0.5f}};
    for (const Case& c : cases) {
        OC::BindUInt(m_effect, "CLONECOUNT", uint32_t(slots.size()));
        OC::BindUInt(m_effect, "ROTATIONAFFECTSCLONES", c.rotation);
        OC::BindUInt(m_effect, "SCALEAFFECTSCLONES", c.scale);
        OC::BindFloat(m_effect, "CLONESCALE", 1.5f);
        OC::BindFloat(m_effect, "CLONESIZERANDOMNESS", c.sizeRandomness);
        OC::BindFloat(m_effect, "CLONELUMINANCERANDOMNESS", c.luminanceRandomness);
        Tessarine::Core::Matrix44 identity;
        // With an identity transform the clones are expected at the particles' own positions.
        identity.SetIdentity();
        if (D3D11::ShaderParam* p = m_effect->GetVariableBySemantic("CHILDCLONERTRANSFORM")) p->SetMatrix(identity);
        // A new buffer for each case, so the counter starts at 0 again. The records are read back
        // as SourceClone, whose layout has to match these 184 bytes.
        D3D11::StructuredBuffer* records = Appendable(16, 184);
        OC::Bind(m_effect, "RWCLONEINSTANCEBUFFER", records);
        ASSERT_TRUE(OC::Run(m_effect, "GenerateParticleClones", uint32_t(slots.size()), m_context.get()));
        std::vector<SourceClone> got = ReadStructuredBuffer<SourceClone>(records);
        got.resize(CounterOf(records));
        std::sort(got.begin(), got.end(), [](const SourceClone& a, const SourceClone& b) { return a.m_index < b.m_index; });
        std::vector<SourceCloneExpectation> want;
        // Slots 2 and 5 are empty and slot 4 follows the dead particle 20. The index of a clone is
        // its slot, not its place in the output, so a gap remains at 2.
        for (uint32_t slot : {0u, 1u, 3u}) {
            const uint32_t p = slots[slot];
            // The seeds come from the slot and not from the particle: slot 3 uses 1376 for size
            // and 932 for luminance. They must agree with those in the kernel.
            const float size = std::max(0.0f, 1 + c.sizeRandomness * (SourceNormalisedRand(13 * slot + 1337) - 1));
            const float lum = std::max(0.0f, 1 + c.luminanceRandomness * (SourceNormalisedRand(7 * slot + 911) - 1));
            const float scale = size * (c.scale ? 2.0f : 1.0f) * 1.5f;
            // Slot 3 follows particle 5, so the plain case wants position (5, 10, 0), rotation 0.5
            // about x, scale 3 and colour (0.5, 1, 0.25). Luminance scales the three colours but
            // leaves alpha at 1.
            want.push_back({slot, {float(p), 2.0f * p, 0}, {c.rotation ? 0.1f * p : 0.0f, 0, 0},
                            {scale, scale, scale}, {0.5f * lum, 1.0f * lum, 0.25f * lum, 1.0f}});
        }
        ExpectSourceClones(got, want, c.name);
    }
}

TEST(CloneToParticlesSlotsTest, SlotsAreTheMultipleOf256AboveTheCountWithinTheLimit)
{
    struct Case {
        int64_t clones;
        uint32_t slots;
    };
    // The multiple is strictly above the count: 255 gives 256, but 256 already gives 512. At
    // 262144 the next multiple would be 262400, so the limit holds it at 262144.
    for (const Case& c : {Case{5, 256}, Case{255, 256}, Case{256, 512}, Case{1000, 1024},
                          Case{262143, 262144}, Case{262144, 262144}, Case{1000000000, 262144}})
        EXPECT_EQ(CloneToParticlesNode::GetSlotCount(c.clones), c.slots) << c.clones;
    CloneToParticlesNode node;
    // The node's own count is clamped at both ends: a huge value stops at the slot limit and a
    // negative one becomes 0.
    node.m_numClones.SetValue(1e9f);
    EXPECT_EQ(node.GetCloneCount(), 262144);
    node.m_numClones.SetValue(-3);
    EXPECT_EQ(node.GetCloneCount(), 0);
    // The type id has to be divisible by the class's prime, and the next check makes sure it is
    // not simply the base node's id.
    EXPECT_EQ(node.GetTypeId() % CloneToParticlesNode::kPrime, 0u);
    EXPECT_NE(node.GetTypeId(), Tessarine::Scenegraph::Node::kTypeId) << "a kind of its own";
}

} // namespace
