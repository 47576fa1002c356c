// The particle shading nodes over small sets of particles whose buffers the
// tests fill directly: each kernel's shading colours (four halves a
// particle) against CPU evaluations of the same rules
// (ParticleShadingReference.h), the emitter selection, the pass the nodes
// act in, and the order in which a particle system runs them.

#include "FwdTestSupport.h"
#include "ParticleLineTestSupport.h"
#include "ParticleShadingReference.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "fwd/particles/ParticleGPUAttributeShadingNode.h"
#include "fwd/particles/ParticleGPUDensityShadingNode.h"
#include "fwd/particles/ParticleGPUDistanceShadingNode.h"
#include "fwd/particles/ParticleGPUNoiseShadingNode.h"
#include "fwd/particles/ParticleGPUVolumeShadowShadingNode.h"
#include "fwd/particles/ParticleGPUTrailRenderNode.h"
#include "fwd/particles/ParticleGPUVoxelConeShadingNode.h"
#include "scenegraph/lights/LightNode.h"
#include "fwd/shading/ColourRampNode.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "fwd/particles/ParticleGPUImageShadingNode.h"
#include "fwd/particles/ParticleGPUKeyedColourShadingNode.h"
#include "fwd/particles/ParticleGPULifeColourAffectorNode.h"
#include "fwd/particles/ParticleGPULightingShadingNode.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/TextureArray.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/lights/LightRecord.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <memory>
#include <vector>

using namespace TessTest;
namespace ShadingRef = TessTest::ShadingReference;

namespace {

namespace Core = Tessarine::Core;
using ShadingRef::V3;
using ShadingRef::V4;

// CPU copy of one particle, which Load spreads over the buffers of the set. The four-component
// fields from shaded on, except motion, are stored as halves, so a reference that reads them has
// to round them first. Age is lifespan minus remaining: the defaults describe a particle 1 s into
// a life of 2 s.
struct ShadingParticle {
    V3 position{0, 0, 0};
    V3 velocity{0, 0, 0};
    // Seconds left to live. Zero or below counts as dead, which the density test relies on when it
    // leaves such particles out of its count.
    float remaining = 1.0f;
    float lifespan = 2.0f;
    uint32_t emitter = 1;
    V4 shaded{1, 1, 1, 1};
    V4 colour{1, 1, 1, 1};
    V4 motion{0, 0, 0, 0};
    V4 displacement{0, 0, 0, 0};
    V4 normal{0, 0, 1, 1};
};

// An emitter that produces nothing and exists to be linked to: the shading nodes take its index to
// pick out particles and its flags to decide whether the link counts.
class ShadingTestEmitter : public Fwd::ParticleGPUEmitterNode {
public:
    explicit ShadingTestEmitter(uint32_t index)
    {
        // Compared with the emitter number in the particles' property buffer by way of a 32-bit
        // mask, so two indices that differ by 32 select the same bit.
        m_materialIndex = index;
        m_flags = 1; // evaluated this frame
    }
    // Emission would overwrite the particles that the tests place by hand, so it is left empty.
    void Emit(Fwd::RenderContext*, Fwd::ParticleGPUBufferSet*) override {}
};

// A grid of n particles over [-2, 2]^2 at z from -1 to 1, with ages spread
// over their lives and shading colours that are not all white.
std::vector<ShadingParticle> ShadingGrid(uint32_t n)
{
    std::vector<ShadingParticle> particles;
    for (uint32_t i = 0; i < n; ++i) {
        ShadingParticle p;
        // x and y walk an 8 by 8 grid from -1.75 to 1.75 and start again after 64 particles, while
        // z has a period of 5 and so differs between the repeats. Particle 10 lands at (-0.75,
        // -1.25, -1); particles 0 and 64 share x and y but lie at z -1 and 1.
        p.position = {float(i % 8) * 0.5f - 1.75f, float((i / 8) % 8) * 0.5f - 1.75f, float(i % 5) * 0.5f - 1.0f};
        p.velocity = {float(i % 3) - 1.0f, float(i % 7) * 0.5f - 1.5f, 0.25f};
        p.lifespan = 1.0f + float(i % 4);
        // 101 is prime, so the first 101 particles get 101 different fractions of their life, from
        // 0 to 1. Particle 10 has (370 % 101) / 100 = 0.67 of its 3 s left, 2.01 s. Particles 0
        // and 101 come out with exactly 0 left, which the density test treats as dead.
        p.remaining = p.lifespan * float((i * 37) % 101) / 100.0f;
        // The channels repeat with different periods (10, 17, 6 and 8), so a kernel that swaps
        // channels or reads a neighbouring particle gives a visible mismatch. The values stay
        // between 0.2 and 1.
        p.shaded = {0.5f + 0.05f * float(i % 10), 1.0f - 0.03f * float(i % 17), 0.25f + 0.1f * float(i % 6),
                    0.2f + 0.1f * float(i % 8)};
        // Motion starts out equal to velocity; the attribute test replaces it to tell the two
        // buffers apart.
        p.motion = {p.velocity[0], p.velocity[1], p.velocity[2], 0.0f};
        particles.push_back(p);
    }
    return particles;
}

// The shared frame of the tests. A test calls Load, applies a node straight to m_buffers, and then
// compares the read-back colours with a CPU rule through ExpectShaded. The nodes write their
// result over the shaded colours they read, so each case has to call Load again to start from
// known input.
class ParticleShadingGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because the lines below use the context it provides.
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        // Some nodes change the context's world matrix while they work. Starting from identity
        // lets the tests check afterwards that its translation is back at 0.
        m_context->m_world.SetIdentity();
        m_context->m_deltaTime = 0.04f;
        // The same step as in the context, so a node gets 0.04 s whichever of the two it reads.
        m_buffers.m_stepDelta = 0.04f;
        m_buffers.m_systemTransform.SetIdentity();
    }
    void TearDown() override
    {
        // The GPU buffers have to be released while the device still exists, hence before the
        // base's TearDown.
        m_owned.clear();
        m_buffers.m_materialBuffer = nullptr; // made by UploadMaterials; goes before the device
        FwdGpuFixture::TearDown();
    }

    // Makes a structured buffer of count elements of size bytes, filled from data, which must hold
    // count * size bytes. m_owned keeps a reference, so buffers from earlier Load calls in the
    // same test stay alive until TearDown.
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    // Two halves in one word, the first in the low 16 bits. Pack(1, 0.5) gives 0x38003C00, since 1
    // is 0x3C00 and 0.5 is 0x3800.
    static uint32_t Pack(float low, float high)
    {
        return uint32_t(Core::FloatToHalf(low)) | (uint32_t(Core::FloatToHalf(high)) << 16);
    }
    static void PackInto(std::vector<uint32_t>& words, const V4& c)
    {
        // The channels are interleaved: the first word holds red and blue, the second green and
        // alpha. {1, 0.5, 0, 1} becomes 0x00003C00, 0x3C003800. Shaded undoes the same order, so
        // the two have to change together.
        words.insert(words.end(), {Pack(c[0], c[2]), Pack(c[1], c[3])});
    }

    void Load(const std::vector<ShadingParticle>& particles)
    {
        // Kept as the untouched input from which ExpectShaded works out the expected colours after
        // a node has overwritten the GPU copy.
        m_particles = particles;
        const uint32_t n = uint32_t(particles.size());
        std::vector<float> positions, velocities, motions;
        std::vector<uint32_t> shaded, colours, displacements, normals;
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(n);
        for (uint32_t i = 0; i < n; ++i) {
            const ShadingParticle& p = particles[i];
            // The fourth component carries the remaining life; the velocity buffer below carries
            // the lifespan in the same place. A kernel therefore needs both buffers to work out an
            // age.
            positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2], p.remaining});
            velocities.insert(velocities.end(), {p.velocity[0], p.velocity[1], p.velocity[2], p.lifespan});
            motions.insert(motions.end(), p.motion.begin(), p.motion.end());
            PackInto(shaded, p.shaded);
            PackInto(colours, p.colour);
            PackInto(displacements, p.displacement);
            PackInto(normals, p.normal);
            // The emitter number goes into the first of the four property words, where the emitter
            // selection reads it.
            properties[i] = {p.emitter, 0, 0, 0};
        }
        m_buffers.m_positionLife = Buffer(positions.data(), n, 16);
        // Previous positions equal the current ones, so a node that compared the two would see
        // particles at rest.
        m_buffers.m_previousPositionLife = Buffer(positions.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
        m_buffers.m_motion = Buffer(motions.data(), n, 16);
        m_buffers.m_property = Buffer(properties.data(), n, 16);
        // From here to the normals an element is two words of packed halves, 8 bytes, against 16
        // for the four-component buffers above.
        m_buffers.m_shadedColour = Buffer(shaded.data(), n, 8);
        m_buffers.m_colour = Buffer(colours.data(), n, 8);
        m_buffers.m_displacement = Buffer(displacements.data(), n, 8);
        m_buffers.m_particleNormal = Buffer(normals.data(), n, 8);
        m_buffers.m_particleCount = n;
        // Every emitter's record: opaque white, no fading.
        for (Fwd::ParticleMaterialRecord& r : m_buffers.m_materials) {
            // Reset before the colour is set, so that nothing but opaque white and the fade-out
            // time differs from a default record and no material tints the result.
            r = {};
            for (float& c : r.m_colour) c = 1.0f;
            r.m_fadeOutTime = 1.0f;
        }
        // Comes after the loop because it sends the records as they stand; a later change to
        // m_materials would need another upload.
        m_buffers.UploadMaterials();
    }

    // Reads the shading colours back and unpacks them in red, green, blue, alpha order. Two words
    // make one particle, and the loop bound i + 1 < size also copes with an empty buffer.
    std::vector<V4> Shaded()
    {
        const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(m_buffers.m_shadedColour);
        std::vector<V4> out;
        for (size_t i = 0; i + 1 < words.size(); i += 2)
            out.push_back({Core::HalfToFloat(uint16_t(words[i] & 0xFFFF)),
                           Core::HalfToFloat(uint16_t(words[i + 1] & 0xFFFF)),
                           Core::HalfToFloat(uint16_t(words[i] >> 16)), Core::HalfToFloat(uint16_t(words[i + 1] >> 16))});
        return out;
    }

    // Half-float storage: within tolerance x max(1, |expected|).
    template <class Expected>
    void ExpectShaded(Expected expected, const char* what, float tolerance = 4e-3f)
    {
        // The rule is evaluated from the loaded particles, not from the read-back, and rounded to
        // halves as the GPU storage does. The tolerance grows with values above 1: with 4e-3, an
        // expected 0.5 may be off by 0.004 and an expected 2 by 0.008.
        const std::vector<V4> actual = Shaded();
        // Guards the indexing below. A failed ASSERT leaves this helper, not the test that called
        // it, so the remaining cases of a table still run and report.
        ASSERT_EQ(actual.size(), m_particles.size()) << what;
        for (uint32_t i = 0; i < actual.size(); ++i) {
            const V4 e = ShadingRef::ToHalf(expected(m_particles[i], i));
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(actual[i][c], e[c], tolerance * std::max(1.0f, std::fabs(e[c])))
                        << what << ": particle " << i << " channel " << c;
        }
    }

    // The set handed to the nodes. Its shaded colours are both their input and their output.
    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<ShadingParticle> m_particles;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// ---- life colour

TEST_F(ParticleShadingGpuTest, LifeColourBlendsTheTableColourOfEachParticlesAge)
{
    const std::vector<ShadingParticle> particles = ShadingGrid(128);
    // The reference object doubles as the parameter set: the loop copies keys, sharpness, scales
    // and weight from it into the node, so the two sides cannot drift apart.
    struct Case {
        const char* name;
        ShadingRef::LifeColour reference;
    };
    ShadingRef::LifeColour documentDefaults;
    ShadingRef::LifeColour keyed;
    keyed.keys[0] = {1, 0, 0, 1};
    keyed.keys[1] = {0, 1, 0, 0.5f};
    keyed.keys[2] = {0, 0, 1, 1};
    keyed.keys[3] = {1, 1, 0, 0};
    // Four unequal sharpness values and one scale other than 1 make the result depend on which key
    // a parameter is applied to.
    keyed.sharpness[0] = 11;
    keyed.sharpness[1] = 6;
    keyed.sharpness[2] = 5.7f;
    keyed.sharpness[3] = 5.2f;
    keyed.scales[0] = 2;
    // The copies are taken once keys, sharpness and scales are complete, so these four cases
    // differ from the keyed one in weight alone. Weights of 1.6 and -0.5 would show a clamp to
    // 0..1 present on just one side.
    ShadingRef::LifeColour half = keyed, none = keyed, beyond = keyed, below = keyed;
    half.weight = 0.5f;
    none.weight = 0.0f;
    beyond.weight = 1.6f;
    below.weight = -0.5f;
    const Case cases[] = {{"white keys, document defaults", documentDefaults},
                          {"four keys, weight 1", keyed},
                          {"weight 0.5", half},
                          {"weight 0 leaves the colour", none},
                          {"weight above 1 extrapolates", beyond},
                          {"weight below 0 extrapolates", below}};
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPULifeColourAffectorNode node;
        for (int k = 0; k < 4; ++k) node.SetKeyColour(k, c.reference.keys[k].data());
        node.SetKeySharpness(c.reference.sharpness);
        node.SetKeyScales(c.reference.scales);
        node.m_weight.SetValue(c.reference.weight);
        // The last argument is the pass. The node acts in pass 1; the emitter test below shows
        // that pass 0 leaves the colours alone.
        node.Apply(m_context.get(), &m_buffers, 1);
        // The 8e-3 is twice the default tolerance, as the result goes through a table lookup as
        // well as half storage.
        ExpectShaded([&](const ShadingParticle& p, uint32_t) { return c.reference.Shade(p.shaded, p.remaining, p.lifespan); },
                     c.name, 8e-3f);
    }
}

TEST_F(ParticleShadingGpuTest, LifeColourTableIsRebuiltOnlyAfterAChange)
{
    Fwd::ParticleGPULifeColourAffectorNode node;
    const float defaults[4] = {8, 8, 8, 8}, ones[4] = {1, 1, 1, 1};
    node.SetKeySharpness(defaults);
    node.SetKeyScales(ones);
    // Baked by hand, so the table can be checked on the CPU without running a kernel.
    node.BakeTable();
    ASSERT_FALSE(node.IsTableDirty());
    // White keys: the sum of the four weights, above 1 near the keys.
    ShadingRef::LifeColour reference;
    // Both ends and two inner entries are compared. Entries are four floats apart, and with white
    // keys the red channel of the reference is enough.
    for (uint32_t i : {0u, 77u, 128u, 255u})
        EXPECT_NEAR(node.GetTable()[i * 4], reference.Entry(i)[0], 1e-5f) << i;
    EXPECT_GT(node.GetTable()[0], 1.0f);
    // The order of the two changes matters. The small one, 0.000005, has to come first while the
    // table is still up to date; after the change to 0.5 the dirty flag is set and would hide
    // whether the small one had been ignored.
    const float tiny[4] = {1.000005f, 1, 1, 1}, real[4] = {0.5f, 1, 1, 1};
    node.SetKeyColour(2, tiny);
    EXPECT_FALSE(node.IsTableDirty()) << "a change below 0.00001 keeps the table";
    node.SetKeyColour(2, real);
    EXPECT_TRUE(node.IsTableDirty());
}

// ---- the base: pass, emitter selection, walk order

TEST_F(ParticleShadingGpuTest, ShadingActsInPassOneOnTheSelectedEmittersOnly)
{
    std::vector<ShadingParticle> particles = ShadingGrid(96);
    // A third of the particles, 32 of 96, goes to each of the emitters 2, 3 and 37. The last has
    // an index above 31, which a 32-bit mask has to fold.
    for (uint32_t i = 0; i < particles.size(); ++i) particles[i].emitter = i % 3 == 0 ? 2 : (i % 3 == 1 ? 3 : 37);
    // Declared outside the case loop so that the emitters outlive the nodes that link to them. The
    // inactive one has index 5, the same mask bit as 37: if its link were not ignored, the
    // particles of 37 alone would change instead of all of them.
    ShadingTestEmitter second(2), third(3), inactive(5);
    inactive.m_flags = 0;
    ShadingRef::LifeColour red;
    red.keys[0] = red.keys[1] = red.keys[2] = red.keys[3] = {1, 0, 0, 1};
    auto shade = [&](const ShadingParticle& p) { return red.Shade(p.shaded, p.remaining, p.lifespan); };
    struct Case {
        const char* name;
        std::vector<Fwd::ParticleGPUEmitterNode*> linked;
        Fwd::ParticleGPUEmitterNode* owner;
        int32_t pass;
        // The emitters whose particles should come out red-shaded. The others must keep their
        // loaded colour, and an empty list means that nothing may change.
        std::vector<uint32_t> shadedEmitters;
    };
    const Case cases[] = {
            {"pass 0 does nothing", {}, nullptr, 0, {}},
            {"no emitter: all", {}, nullptr, 1, {2, 3, 37}},
            {"linked emitter 2", {&second}, nullptr, 1, {2}},
            {"owner emitter 3 with linked 2", {&second}, &third, 1, {2, 3}},
            {"an inactive link alone falls back to all", {&inactive}, nullptr, 1, {2, 3, 37}},
    };
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPULifeColourAffectorNode node;
        for (int k = 0; k < 4; ++k) node.SetKeyColour(k, red.keys[k].data());
        const float defaults[4] = {8, 8, 8, 8}, ones[4] = {1, 1, 1, 1};
        node.SetKeySharpness(defaults);
        node.SetKeyScales(ones);
        for (auto* e : c.linked) node.m_affectedEmitters.AddLink(e);
        // An owner adds to the links and does not replace them: with 2 linked and 3 as owner, the
        // particles of both are shaded.
        node.SetOwnerEmitter(c.owner);
        node.Apply(m_context.get(), &m_buffers, c.pass);
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t) {
                    for (uint32_t e : c.shadedEmitters)
                        if (e == p.emitter) return shade(p);
                    return p.shaded;
                },
                c.name, 8e-3f);
    }
    // Emitter 37 answers to bit 5, as emitter 5 does.
    ShadingTestEmitter thirtySeventh(37);
    // Checks the mask alone, without buffers: 37 % 32 = 5, so the mask is 32.
    Fwd::ParticleGPULifeColourAffectorNode node;
    node.m_affectedEmitters.AddLink(&thirtySeventh);
    EXPECT_EQ(node.GetEmitterMask(), 1u << 5);
}

// Two life colour nodes whose weights do not commute: the one met first in
// the system's walk acts first, and swapping them changes the result.
TEST_F(ParticleShadingGpuTest, ShadingNodesActInWalkOrder)
{
    const std::vector<ShadingParticle> particles = ShadingGrid(64);
    ShadingRef::LifeColour blue, yellow;
    blue.keys[0] = blue.keys[1] = blue.keys[2] = blue.keys[3] = {0, 0, 1, 1};
    yellow.keys[0] = yellow.keys[1] = yellow.keys[2] = yellow.keys[3] = {1, 1, 0, 1};
    blue.weight = 0.5f;
    yellow.weight = 0.75f;
    // Both orders run over the same particles, so a walk that ignored the order of the children
    // would fail in one of them.
    for (bool blueFirst : {true, false}) {
        Load(particles);
        Fwd::ParticleGPUNode system;
        auto a = std::make_unique<Fwd::ParticleGPULifeColourAffectorNode>();
        auto b = std::make_unique<Fwd::ParticleGPULifeColourAffectorNode>();
        // a is always given the parameters of first and is added before b. The expected colour
        // below relies on this pairing.
        const ShadingRef::LifeColour& first = blueFirst ? blue : yellow;
        const ShadingRef::LifeColour& second = blueFirst ? yellow : blue;
        for (auto [node, reference] : {std::pair{a.get(), &first}, std::pair{b.get(), &second}}) {
            for (int k = 0; k < 4; ++k) node->SetKeyColour(k, reference->keys[k].data());
            node->SetKeySharpness(reference->sharpness);
            node->SetKeyScales(reference->scales);
            node->m_weight.SetValue(reference->weight);
            // Gives the node a time range that covers the current frame. The third node below
            // starts at 50000 and is therefore outside its range.
            node->SetEndTime(100000);
            system.AddChild(node);
        }
        // Outside its time range a node is not called.
        auto late = std::make_unique<Fwd::ParticleGPULifeColourAffectorNode>();
        late->SetStartTime(50000);
        late->SetEndTime(100000);
        system.AddChild(late.get());
        // Gathers the shading nodes from the children, so it has to follow the AddChild calls.
        system.CollectNodes();
        // The late node is counted too: collecting ignores time ranges, and it is the run that
        // skips a node.
        ASSERT_EQ(system.GetShadingNodes().GetCount(), 3);
        // Both passes are run as in a frame. If a node also acted in pass 0, its blend would be
        // applied twice and the comparison would fail.
        system.RunShadingNodes(m_context.get(), nullptr, &m_buffers, 0);
        system.RunShadingNodes(m_context.get(), nullptr, &m_buffers, 1);
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t) {
                    // The first result is rounded to halves before it goes into the second rule,
                    // because the second node reads what the first one stored.
                    return second.Shade(ShadingRef::ToHalf(first.Shade(p.shaded, p.remaining, p.lifespan)), p.remaining,
                                        p.lifespan);
                },
                blueFirst ? "blue, then yellow" : "yellow, then blue", 8e-3f);
        // The nodes are declared after the system and so are destroyed before it; taking them off
        // first leaves it without children that are gone.
        for (auto* node : {a.get(), b.get(), late.get()}) system.RemoveChild(node);
    }
}

} // namespace

namespace {

// ---- keyed colour

// A one-channel track with keys (hundredths, value), read in seconds.
void KeyedColourTrack(Tessarine::Scenegraph::Envelope& envelope, std::initializer_list<std::pair<int32_t, float>> keys)
{
    // Fills channel 0 of the envelope. Key times are whole hundredths, and the time scale of 100
    // turns them into seconds, so a key at 200 is read at 2 s.
    auto* track = new Tessarine::Core::Keyframe();
    track->SetNumChannels(1, false);
    for (const auto& [time, value] : keys) {
        Tessarine::Core::KeyframeKey* key = track->CreateKey();
        key->SetTime(time);
        key->m_values[0] = value;
        track->AddKey(key, false);
    }
    // Done once after the last key, so callers may list their keys in any order.
    track->SortKeys();
    envelope.SetTrack(track, 0);
    envelope.SetTimeScale(100.0f);
}

TEST_F(ParticleShadingGpuTest, KeyedColourReadsTheKeysAtEachParticlesTimeOrLife)
{
    // Red at 0 s, blue at 2 s; green constant 0.5, alpha from 1 to 0.5.
    Fwd::ParticleGPUKeyedColourShadingNode node;
    KeyedColourTrack(node.m_red, {{0, 1.0f}, {200, 0.0f}});
    KeyedColourTrack(node.m_blue, {{0, 0.0f}, {200, 1.0f}});
    KeyedColourTrack(node.m_alpha, {{0, 1.0f}, {100, 0.5f}});
    node.m_green.SetDefaultValue(0.5f); // no keys: the value throughout
    // Baked here so that the test can read the table and the last key time before a particle is
    // shaded.
    node.BakeKeyTable();
    // The table spans the latest key of the channels: 200 / 100 = 2 s from red and blue, although
    // alpha's last key is at 1 s.
    ASSERT_NEAR(node.GetMaxKeyTime(), 2.0f, 1e-6f);
    // The expected colours use the node's own table, so the GPU cases test the lookup and the
    // blend. The table's contents are checked separately by the middle sample.
    std::vector<V4> table;
    for (uint32_t i = 0; i < Fwd::ParticleGPUKeyedColourShadingNode::kTableSize; ++i)
        table.push_back({node.GetKeyTable()[i * 4], node.GetKeyTable()[i * 4 + 1], node.GetKeyTable()[i * 4 + 2],
                         node.GetKeyTable()[i * 4 + 3]});
    // Halfway between the keys at 1 s.
    const V4 middle = ShadingRef::SampleEntries(table, 0.5f);
    EXPECT_NEAR(middle[0], 0.5f, 0.01f);
    EXPECT_NEAR(middle[2], 0.5f, 0.01f);
    EXPECT_NEAR(middle[1], 0.5f, 1e-6f);

    std::vector<ShadingParticle> particles = ShadingGrid(128);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        particles[i].lifespan = 3.0f;
        // Ages run in steps of 0.1 s, so those above 2 s read beyond the last key. At 3.1 s the
        // remaining life is -0.1, slightly past the end of the 3 s life.
        particles[i].remaining = 3.0f - float(i % 32) * 0.1f; // ages 0 to 3.1 s (past the last key)
    }
    // Hand-worked: a particle 1 s old in time mode reads halfway.
    particles[10].remaining = 2.0f;
    particles[10].shaded = {1, 1, 1, 1};
    // One node serves the eight combinations. The expected values come from the table copied
    // above, so they also rely on these two settings leaving the table as it was.
    for (int mode : {0, 1})
        for (int blend : {0, 1, 2, 7}) {
            Load(particles);
            node.m_keyTimeMode = mode;
            node.m_colourBlendMode = blend;
            node.Apply(m_context.get(), &m_buffers, 1);
            const std::string name = "mode " + std::to_string(mode) + ", blend " + std::to_string(blend);
            ExpectShaded(
                    [&](const ShadingParticle& p, uint32_t) {
                        return ShadingRef::KeyedColour(table, node.GetMaxKeyTime(), mode, blend, p.shaded, p.remaining,
                                                p.lifespan);
                    },
                    name.c_str(), 8e-3f);
            if (mode == 0 && blend == 0) {
                const V4 halfway = Shaded()[10];
                EXPECT_NEAR(halfway[0], 0.5f, 0.01f);
                EXPECT_NEAR(halfway[2], 0.5f, 0.01f);
            }
        }
}

} // namespace

namespace {

// ---- distance shading

Core::Matrix44 ShadingPlacement(float turnY, float scale, float x, float y, float z)
{
    // A turn about y with a uniform scale, for row vectors: the translation sits in the fourth
    // row. A local (1, 0, 0) goes to (cos, 0, -sin) times the scale plus the translation, and the
    // inverse divides distances by the scale.
    Core::Matrix44 m;
    m.SetIdentity();
    m.m[0][0] = std::cos(turnY) * scale;
    m.m[0][2] = -std::sin(turnY) * scale;
    m.m[1][1] = scale;
    m.m[2][0] = std::sin(turnY) * scale;
    m.m[2][2] = std::cos(turnY) * scale;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST_F(ParticleShadingGpuTest, DistanceShadingWeightsItsColourByTheFalloff)
{
    std::vector<ShadingParticle> particles = ShadingGrid(128);
    // Some particles are drawn away from their stored position: every fourth along x, every sixth
    // along z, every twelfth along both. A falloff measured from the undisplaced position would
    // fail for them.
    for (uint32_t i = 0; i < particles.size(); ++i)
        particles[i].displacement = {i % 4 == 0 ? 0.5f : 0.0f, 0.0f, i % 6 == 0 ? -0.25f : 0.0f, 0.0f};
    struct Case {
        const char* name;
        int mode, blend;
        bool invert, linked;
        float amount, radius, inner, power;
    };
    // The cases cover each distance mode, the blends 0 to 4 and an unknown one. In the hard step
    // case radius minus inner radius is 1 - 1.5 = -0.5, so a plain division by the width of the
    // falloff would not give a usable ramp.
    const Case cases[] = {
            {"point, multiply", 0, 0, false, false, 1, 3, 1, 1},
            {"line, add, by a linked node", 1, 1, false, true, 0.5f, 2, 0.5f, 2},
            {"plane, subtract", 2, 2, false, false, 0.7f, 1.5f, 0, 1},
            {"point, blend, inverted", 0, 3, true, true, 0.8f, 2.5f, 0.5f, 0.5f},
            {"scale alpha", 0, 4, false, false, 1, 2, 1, 1},
            {"radius not above inner: a hard step", 0, 0, false, false, 1, 1, 1.5f, 1},
            {"unknown mode leaves the colour", 0, 9, false, false, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUDistanceShadingNode node;
        Tessarine::Scenegraph::Node reference;
        // The linked node and the shading node are placed differently, so using the wrong one of
        // the two gives different distances.
        reference.m_worldMatrix = ShadingPlacement(0.4f, 1.5f, 0.5f, -0.25f, 0.3f);
        node.m_worldMatrix = ShadingPlacement(-0.3f, 1.0f, -0.5f, 0.5f, 0.0f);
        if (c.linked) node.m_positionNode.AddLink(&reference);
        node.m_distanceMode = c.mode;
        node.m_colourBlendMode = c.blend;
        node.m_invertDistance = c.invert ? 1 : 0;
        const float colour[4] = {0.2f, 0.9f, 0.4f, 1.0f};
        for (int k = 0; k < 4; ++k) node.m_distanceColour[k] = colour[k];
        node.m_blendAmount.SetValue(c.amount);
        node.m_radius.SetValue(c.radius);
        node.m_innerRadius.SetValue(c.inner);
        node.m_falloffPower.SetValue(c.power);
        node.Apply(m_context.get(), &m_buffers, 1);
        ShadingRef::Distance ref;
        // Takes world positions into the space of the node that sets the distance. With the linked
        // node's scale of 1.5, a particle 3 units from its origin comes out 2 units away, so the
        // radii count in that node's units.
        ref.positionTransform =
                Core::MatrixInverse(nullptr, c.linked ? reference.m_worldMatrix : node.m_worldMatrix);
        ref.colour = {colour[0], colour[1], colour[2], colour[3]};
        ref.mode = c.mode;
        ref.blend = c.blend;
        ref.invert = c.invert;
        ref.amount = c.amount;
        ref.radius = c.radius;
        ref.inner = c.inner;
        ref.power = c.power;
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t) {
                    // The position at which the particle is drawn. The displacement is rounded
                    // because its buffer holds halves, while the position is stored in full
                    // floats.
                    const V3 drawn = {p.position[0] + ShadingRef::ToHalf(p.displacement[0]),
                                      p.position[1] + ShadingRef::ToHalf(p.displacement[1]),
                                      p.position[2] + ShadingRef::ToHalf(p.displacement[2])};
                    return ref.Shade(p.shaded, drawn);
                },
                c.name);
        // The reference node is declared after the shading node and so is destroyed first; the
        // link must be gone before that.
        if (c.linked) node.m_positionNode.RemoveLink(&reference);
    }
}

// Hand-worked: inner 1, outer 3, power 1, a particle 2 units out gets half
// of the red multiply.
TEST_F(ParticleShadingGpuTest, DistanceShadingHalfWayBetweenTheRadii)
{
    std::vector<ShadingParticle> particles(64);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        // Odd particles sit between the radii and even ones inside the inner radius, so the checks
        // read index 1 for the falloff and index 0 for the untouched side.
        particles[i].position = {i % 2 ? 2.0f : 0.5f, 0.0f, 0.0f};
        particles[i].shaded = {1, 1, 1, 1};
    }
    Load(particles);
    Fwd::ParticleGPUDistanceShadingNode node;
    const float red[4] = {1, 0, 0, 1};
    // The weight at distance 2 is (2 - 1) / (3 - 1) = 0.5. Green goes from 1 halfway to 0, giving
    // 0.5, while red is multiplied by 1 at either end. Distance mode, blend mode and blend amount
    // stay at the node's defaults, which the expected numbers depend on.
    for (int k = 0; k < 4; ++k) node.m_distanceColour[k] = red[k];
    node.m_radius.SetValue(3.0f);
    node.m_innerRadius.SetValue(1.0f);
    node.m_falloffPower.SetValue(1.0f);
    node.Apply(m_context.get(), &m_buffers, 1);
    const std::vector<V4> shaded = Shaded();
    EXPECT_NEAR(shaded[1][1], 0.5f, 1e-3f) << "half way: green halved";
    EXPECT_NEAR(shaded[1][0], 1.0f, 1e-3f);
    EXPECT_NEAR(shaded[0][1], 1.0f, 1e-3f) << "inside the inner radius: unchanged";
}

} // namespace

namespace {

// ---- lighting shading

Tessarine::Scenegraph::LightRecord ShadingLight(int32_t kind, V3 position, V3 direction, V4 colour)
{
    // A light with common radii and cone angles for the cases to adjust. In the test below, kind 1
    // serves as the point light, 2 as the spot light and 4 as the ambient light.
    Tessarine::Scenegraph::LightRecord light;
    light.kind = kind;
    light.position = {position[0], position[1], position[2]};
    light.direction = {direction[0], direction[1], direction[2]};
    for (int c = 0; c < 4; ++c) light.colour[c] = colour[c];
    light.innerAttenuation = 1.0f;
    light.attenuation = 6.0f;
    light.falloffPower = 1.0f;
    light.innerCone = 0.4f;
    light.cone = 1.2f;
    light.range = 20.0f;
    // Identity matrices are enough here because the shadow map is cleared to a single value, which
    // makes the place where it is sampled irrelevant to the value read.
    light.view.SetIdentity();
    light.projection.SetIdentity();
    return light;
}

TEST_F(ParticleShadingGpuTest, LightingSumsTheFramesForwardLights)
{
    std::vector<ShadingParticle> particles = ShadingGrid(128);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        const float a = float(i) * 0.7f;
        // Unit normals that circle around +z: 0.6 squared plus 0.8 squared is 1, so the facing
        // term needs no further normalising.
        particles[i].normal = {std::cos(a) * 0.6f, std::sin(a) * 0.6f, 0.8f, 1.0f};
    }
    struct Case {
        const char* name;
        std::vector<Tessarine::Scenegraph::LightRecord> lights;
        float useNormal, amount;
        int blend;
        bool shadows;      // deferred frame: the spot light has a shadow map
        float moment;      // what the shadow map holds
    };
    const auto ambient = ShadingLight(4, {0, 0, 0}, {0, 0, 1}, {0.2f, 0.2f, 0.2f, 1});
    const auto point = ShadingLight(1, {1.5f, 0.5f, -2.0f}, {0, 0, 1}, {1.0f, 0.6f, 0.2f, 1});
    const auto spot = ShadingLight(2, {0, 0, -4.0f}, {0, 0, 1}, {0.3f, 0.5f, 1.0f, 1});
    auto inverseSquare = point;
    inverseSquare.falloffMode = 1;
    auto shadowed = spot;
    // The flag that sets this light apart from the plain spot; together with a deferred frame it
    // leads to a shadow map.
    shadowed.castsShadows = 1;
    auto hardCone = spot;
    // Equal inner and outer limits leave a falloff of zero width, and the next light does the same
    // with its radii. These cases pin the result where a plain ramp would divide by 0.
    hardCone.innerCone = hardCone.cone = 0.8f;
    auto hardRadii = point;
    hardRadii.innerAttenuation = hardRadii.attenuation = 3.0f;
    const Case cases[] = {
            {"ambient alone, multiply", {ambient}, 0, 1, 0, false, 0},
            {"ambient and a point light, add, facing", {ambient, point}, 0.7f, 0.5f, 1, false, 0},
            {"spot light without a shadow map, blend", {spot}, 0, 0.8f, 3, false, 0},
            {"spot light, its map in front of nothing", {shadowed}, 0, 1, 0, true, 1e30f},
            {"spot light, its map in front of everything", {shadowed}, 0, 1, 0, true, 0.0f},
            {"inverse square, subtract", {inverseSquare, ambient}, 1, 0.3f, 2, false, 0},
            {"equal cone angles and radii", {hardCone, hardRadii}, 0, 1, 1, false, 0},
            {"scale alpha leaves the colour", {ambient, point}, 0, 1, 4, false, 0},
    };
    for (const Case& c : cases) {
        Load(particles);
        m_context->m_renderManager = m_manager;
        // Set before UploadLights, as is the list of lights, so that the upload sees the state of
        // this case and not that of the one before.
        m_manager->m_deferredShading = c.shadows;
        m_context->m_lights.SetCount(0);
        for (const auto& light : c.lights) m_context->m_lights.PushBack(light);
        m_manager->UploadLights(m_context.get());
        if (c.shadows) {
            ASSERT_TRUE(m_manager->m_spotShadowArray) << c.name;
            D3D11::RenderTarget* slice = m_manager->m_spotShadowArray->GetSliceRenderTarget(0);
            ASSERT_TRUE(slice) << c.name;
            // One value fills the whole map. 1e30 lies behind the particles, so they are lit; 0
            // lies in front of them, so they are in shadow.
            slice->Clear(c.moment, 0.0f, 0.0f, 0.0f);
        }
        Fwd::ParticleGPULightingShadingNode node;
        node.m_facingDirectionAmount.SetValue(c.useNormal);
        node.m_blendAmount.SetValue(c.amount);
        node.m_colourBlendMode = c.blend;
        node.Apply(m_context.get(), &m_buffers, 1);
        ShadingRef::Lighting ref;
        // The reference reads the light record that the manager uploaded, so both sides work from
        // the same packed lights and the comparison is about the shading sum.
        ref.record = &m_manager->GetLightBuffer();
        ref.useNormal = c.useNormal;
        ref.amount = c.amount;
        ref.blend = c.blend;
        ref.shadowMoment = c.moment;
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t) {
                    // The normal went through half storage, so the reference has to see the
                    // rounded one.
                    const V4 n = ShadingRef::ToHalf(p.normal);
                    return ref.Shade(p.shaded, p.position, {n[0], n[1], n[2]});
                },
                c.name, 6e-3f);
        // Ends the frame in the manager, so the next case uploads its lights into a fresh one.
        m_manager->ResetFrame();
    }
    // Under pure ambient (0.2) a multiply with amount 1 leaves a fifth.
    Load(particles);
    // Particle 3 starts with red 0.5 + 0.05 * 3 = 0.65, and the ambient 0.2 leaves 0.13. The new
    // node keeps its default blend mode and amount, so the number also depends on those.
    m_context->m_lights.SetCount(0);
    m_context->m_lights.PushBack(ambient);
    m_manager->UploadLights(m_context.get());
    Fwd::ParticleGPULightingShadingNode node;
    node.Apply(m_context.get(), &m_buffers, 1);
    EXPECT_NEAR(Shaded()[3][0], particles[3].shaded[0] * 0.2f, 2e-3f);
}

} // namespace

namespace {

// ---- image shading

struct ImageShadingTexel {
    // Byte order of the B8G8R8A8 format in memory. Four bytes a texel make the row pitch of 16
    // passed for the 4 texel wide picture.
    uint8_t b, g, r, a;
};

TEST_F(ParticleShadingGpuTest, ImageShadingBlendsTheProjectedImageInEveryWrapAndBlendMode)
{
    std::vector<ImageShadingTexel> texels;
    // Sixteen different texels, so that a lookup one texel off shows up. Texel 5, at (1, 1), has
    // blue 180, green 265 % 256 = 9, red 80 and alpha 105.
    for (int i = 0; i < 16; ++i)
        texels.push_back({uint8_t(255 - i * 15), uint8_t((i * 53) % 256), uint8_t(i * 16), uint8_t(40 + i * 13)});
    // Turns the stored blue, green, red order into the red, green, blue, alpha order of the
    // references and scales bytes to 0..1.
    auto colourOf = [&](int x, int y) {
        const ImageShadingTexel& t = texels[size_t(y * 4 + x)];
        return V4{t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
    };
    Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    ASSERT_TRUE(picture->Create(4, 4, 1, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), 16,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.SetEndTime(100000);
    plane.m_worldMatrix = ShadingPlacement(0.4f, 3, 1, 0.5f, -1);
    Core::Matrix44 mapping;
    // Also writes the matrix that places the image in the world, so it has to run before the
    // particles are laid out with that matrix.
    ASSERT_NE(Fwd::ImageNodeInput::YieldOf(&plane, &mapping, m_context.get()), nullptr);

    // Particles at the 16 texel centres, then the same one image width to
    // the right (outside the image along x).
    std::vector<ShadingParticle> particles = ShadingGrid(64);
    // The 64 particles are 16 texels, times inside or one width outside, times two depths. The
    // depth of -0.5 or 0.5 off the plane has no part in the expected colour, as the image is
    // projected.
    for (uint32_t i = 0; i < 64; ++i) {
        const int x = int(i % 4), y = int((i / 4) % 4);
        const float outside = (i / 16) % 2 ? 2.0f : 0.0f;
        // In image space the picture spans -1 to 1 with y upwards, so row 0 is at the top. Texel
        // (0, 0) has its centre at (-0.75, 0.75), and at 1.25 along x when moved outside. At a
        // centre, filtering returns the texel unmixed.
        particles[i].position = TessTest::AffectorReference::Point(
                {(x + 0.5f) * 0.5f - 1.0f + outside, 1.0f - (y + 0.5f) * 0.5f, float(i / 32) - 0.5f}, mapping);
    }
    for (int wrap : {0, 1, 2, 3, 4})
        for (int blend : {0, 1, 2, 3, 4, 9}) {
            Load(particles);
            Fwd::ParticleGPUImageShadingNode node;
            node.m_imageNode.AddLink(&plane);
            node.m_wrapModeX = wrap;
            node.m_colourBlendMode = blend;
            node.m_blendAmount.SetValue(0.7f);
            node.Apply(m_context.get(), &m_buffers, 1);
            const std::string name = "wrap " + std::to_string(wrap) + ", blend " + std::to_string(blend);
            ExpectShaded(
                    [&](const ShadingParticle& p, uint32_t i) {
                        const int x = int(i % 4), y = int((i / 4) % 4);
                        // Inside the image the wrap mode makes no difference.
                        if (!((i / 16) % 2)) return ShadingRef::ImageShade(p.shaded, colourOf(x, y), blend, 0.7f);
                        // Column 0 moved outside has u = (1.25 + 1) / 2 = 1.125. Clamping gives
                        // column 3, repeating gives u 0.125 and column 0, mirroring gives u 0.875
                        // and column 3. The border mode sends transparent black through the blend,
                        // whereas clipping keeps the particle's own colour.
                        switch (wrap) {
                        case 0: return ShadingRef::ImageShade(p.shaded, colourOf(3, y), blend, 0.7f);     // clamped
                        case 1: return ShadingRef::ImageShade(p.shaded, colourOf(x, y), blend, 0.7f);     // repeated
                        case 2: return ShadingRef::ImageShade(p.shaded, colourOf(3 - x, y), blend, 0.7f); // mirrored
                        case 3: return ShadingRef::ImageShade(p.shaded, {0, 0, 0, 0}, blend, 0.7f);       // border
                        default: return p.shaded;                                                  // clipped
                        }
                    },
                    name.c_str(), 1e-2f);
        }
    // Without an image nothing changes.
    Load(particles);
    // A node without a link has no texture to read; the pass still runs and has to leave the
    // colours as they were loaded.
    Fwd::ParticleGPUImageShadingNode unlinked;
    unlinked.Apply(m_context.get(), &m_buffers, 1);
    ExpectShaded([](const ShadingParticle& p, uint32_t) { return p.shaded; }, "no image");
}

} // namespace

namespace {

// ---- noise shading

TEST_F(ParticleShadingGpuTest, NoiseShadingMatchesTheCpuNoiseOnTheSamePermutation)
{
    std::vector<ShadingParticle> particles = ShadingGrid(128);
    // A third of the particles is displaced along y, to show that the noise and falloff use the
    // drawn position. 0.25 is exact as a half, so the reference below adds it unrounded.
    for (uint32_t i = 0; i < particles.size(); ++i)
        particles[i].displacement = {0.0f, i % 3 == 0 ? 0.25f : 0.0f, 0.0f, 0.0f};
    // Same time as given to the reference; the animation rate multiplies the noise movement by it,
    // and the case with rate 0 has to ignore it.
    m_context->m_time = 1.25f;
    struct Case {
        const char* name;
        int blend, octaves, channel;
        float amount, radius, inner, scale, rate, intensity;
    };
    // With an inner radius of 10 the whole grid lies inside, since its particles are less than 3
    // units from the origin. Those cases therefore show the noise without a falloff; the others
    // combine both.
    const Case cases[] = {
            {"four octaves of position, multiply", 0, 4, 0, 1, 3, 1, 1.3f, 0.5f, 2},
            {"life, add, frozen in time", 1, 2, 1, 0.8f, 100, 10, 0.7f, 0, 1.5f},
            {"life with random offset, subtract", 2, 3, 2, 0.5f, 100, 10, 2.1f, 1, 1},
            {"blend", 3, 1, 0, 0.9f, 2.5f, 0.5f, 1.7f, 1, 3},
            {"scale alpha", 4, 2, 0, 1, 2, 1, 1.1f, 1, 2},
            {"0 octaves act as 1", 0, 0, 0, 1, 100, 10, 1.5f, 1, 2},
    };
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUNoiseShadingNode node;
        node.m_worldMatrix = ShadingPlacement(0.3f, 1.2f, 0.2f, -0.1f, 0.4f);
        node.m_colourBlendMode = c.blend;
        node.m_numOctaves = c.octaves;
        node.m_inputChannel = c.channel;
        const float colour[4] = {0.9f, 0.4f, 0.2f, 1};
        for (int k = 0; k < 4; ++k) node.m_noiseColour[k] = colour[k];
        node.m_blendAmount.SetValue(c.amount);
        node.m_radius.SetValue(c.radius);
        node.m_innerRadius.SetValue(c.inner);
        // This power, the lacunarity and the gain are not passed to the reference, which uses
        // values of its own for them. A change to one of the three here needs the same change
        // there.
        node.m_falloffPower.SetValue(2);
        node.m_noiseScale.SetValue(c.scale);
        node.m_animationRate.SetValue(c.rate);
        node.m_lacunarity.SetValue(2);
        node.m_gain.SetValue(0.5f);
        node.m_intensityScale.SetValue(c.intensity);
        node.Apply(m_context.get(), &m_buffers, 1);
        ShadingRef::Noise ref;
        ref.positionTransform = Core::MatrixInverse(nullptr, node.m_worldMatrix);
        ref.colour = {colour[0], colour[1], colour[2], colour[3]};
        ref.blend = c.blend;
        ref.octaves = c.octaves;
        ref.channel = c.channel;
        ref.amount = c.amount;
        ref.radius = c.radius;
        ref.inner = c.inner;
        ref.scale = c.scale;
        ref.rate = c.rate;
        ref.intensity = c.intensity;
        ref.time = 1.25f;
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t i) {
                    const V3 drawn = {p.position[0], p.position[1] + p.displacement[1], p.position[2]};
                    // The index goes in as well, because the channel with a random offset depends
                    // on which particle is being shaded.
                    return ref.Shade(p.shaded, drawn, p.remaining, i);
                },
                c.name, 6e-3f);
    }
}

// ---- attribute shading

TEST_F(ParticleShadingGpuTest, AttributeShadingColoursByEachAttribute)
{
    std::vector<ShadingParticle> particles = ShadingGrid(128);
    // Motion now differs from velocity, so a kernel that read the velocity buffer for the motion
    // channels would not match.
    for (uint32_t i = 0; i < particles.size(); ++i)
        particles[i].motion = {float(i % 9) * 0.5f - 2.0f, float(i % 5) - 2.0f, i % 7 == 0 ? 0.0f : 1.5f, 0};
    particles[7].motion = {0, 0, 0, 0}; // no motion: facing counts it as +z
    Fwd::ColourRampNode ramp;
    ramp.m_numColours = 2;
    const float rampColours[2][4] = {{0, 0, 1, 1}, {1, 0.5f, 0, 1}};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 4; ++c) ramp.m_colours[k][c] = rampColours[k][c];
    // The colours are written straight into the fields, so the texture has to be marked as out of
    // date by hand before Update builds it.
    ramp.m_texturesDirty = true;
    static_cast<Fwd::ColourRampTexture&>(ramp).Update();
    // Takes the ramp's texels as bytes, so the reference works with the same 8-bit rounding as the
    // texture.
    std::vector<V4> rampTexels;
    for (uint32_t x = 0; x < Fwd::ColourRampTexture::kRampWidth; ++x) {
        uint8_t t[4];
        ramp.RampTexel(x, t);
        rampTexels.push_back({t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f});
    }
    struct Case {
        const char* name;
        int channel, blend;
        bool absolute, withRamp;
        float scale, bias, amount;
    };
    const Case cases[] = {
            {"velocity x, multiply", 0, 0, false, false, 0.3f, 0.5f, 1},
            {"velocity y, absolute, add", 1, 1, true, false, 0.4f, 0, 0.7f},
            {"velocity z, subtract", 2, 2, false, false, 0.5f, 0.1f, 0.5f},
            {"along the node's z axis, blend", 3, 3, false, false, 0.3f, 0.5f, 1},
            {"facing the node's z axis, ramp", 4, 3, false, true, 0.5f, 0.5f, 1},
            {"speed through the ramp, multiply", 5, 0, false, true, 0.1f, 0, 1},
            {"life, scale alpha", 6, 4, false, false, 0.5f, 0, 0.8f},
            {"time", 7, 3, false, false, 0.4f, 0, 1},
            {"normalised life", 8, 0, false, false, 1, 0, 1},
            {"unknown channel reads 0", 12, 3, false, false, 1, 0, 1},
    };
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUAttributeShadingNode node;
        node.m_worldMatrix = ShadingPlacement(0.7f, 1.0f, 0.3f, 0.2f, 0.1f);
        node.m_inputChannel = c.channel;
        node.m_colourBlendMode = c.blend;
        node.m_useAbsValue = c.absolute ? 1 : 0;
        const float target[4] = {0.1f, 0.8f, 0.3f, 1};
        for (int k = 0; k < 4; ++k) node.m_targetColour[k] = target[k];
        node.m_attributeScale.SetValue(c.scale);
        node.m_attributeBias.SetValue(c.bias);
        node.m_blendAmount.SetValue(c.amount);
        node.m_radius.SetValue(2.5f);
        node.m_innerRadius.SetValue(0.5f);
        node.m_falloffPower.SetValue(1.5f);
        if (c.withRamp) node.m_colourRamp.AddLink(&ramp);
        node.Apply(m_context.get(), &m_buffers, 1);
        ShadingRef::Attribute ref;
        ref.worldInverse = Core::MatrixInverse(nullptr, node.m_worldMatrix);
        float facing[3];
        // The node supplies the facing axis, so kernel and reference compare the motion with the
        // same vector.
        node.FacingDirection(facing);
        ref.facing = {facing[0], facing[1], facing[2]};
        ref.target = {target[0], target[1], target[2], target[3]};
        ref.ramp = c.withRamp ? &rampTexels : nullptr;
        ref.blend = c.blend;
        ref.channel = c.channel;
        ref.absolute = c.absolute;
        ref.amount = c.amount;
        ref.radius = 2.5f;
        ref.inner = 0.5f;
        ref.power = 1.5f;
        ref.scale = c.scale;
        ref.bias = c.bias;
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t) {
                    return ref.Shade(p.shaded, p.position, p.motion, p.remaining, p.lifespan);
                },
                c.name, 8e-3f);
        if (c.withRamp) node.m_colourRamp.RemoveLink(&ramp);
        // A tolerance of 0 asks for an exact match. The node's own matrix has 0.3 in this place,
        // so leaving it in the context would be noticed.
        EXPECT_NEAR(m_context->m_world.m[3][0], 0.0f, 0.0f) << c.name << ": the context's world is restored";
    }
}

} // namespace

namespace {

// ---- density shading

TEST_F(ParticleShadingGpuTest, DensityShadingScalesByTheBlurredCountOfEachCell)
{
    // Clusters of particles close together, a few alone, some outside the
    // box and some dead (not counted).
    std::vector<ShadingParticle> particles = ShadingGrid(128);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        const float cluster = float(i % 4) * 0.4f - 0.6f;
        // i % 4 and (i / 4) % 4 choose one of 16 clusters, 0.4 apart in x and 0.3 in y, with 8
        // particles each. Within a cluster they are at most 0.024 apart in x and 0.04 in y, close
        // enough to add up in the density.
        particles[i].position = {cluster + float(i % 3) * 0.012f, float((i / 4) % 4) * 0.3f - 0.45f + float(i % 5) * 0.01f,
                                 float(i % 2) * 0.02f};
    }
    particles[5].position = {5.0f, 0, 0};   // outside the box: black
    particles[9].remaining = -0.5f;         // dead: not counted, still shaded
    Tessarine::Scenegraph::Node bounds;
    bounds.m_worldMatrix = ShadingPlacement(0.3f, 1.5f, 0.2f, 0.1f, 0.0f);
    struct Case {
        const char* name;
        bool linked;
        float scale;
    };
    const Case cases[] = {{"the node's own frame", false, 1.0f}, {"a bounds node", true, 2.5f}, {"scale 0", true, 0.0f}};
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUDensityShadingNode node;
        node.m_worldMatrix = ShadingPlacement(-0.2f, 2.0f, 0.0f, 0.0f, 0.1f);
        if (c.linked) node.m_boundsNode.AddLink(&bounds);
        node.m_densityScale.SetValue(c.scale);
        node.Apply(m_context.get(), &m_buffers, 1);
        ShadingRef::Density ref;
        // A linked bounds node replaces the node's own frame as the box of the grid. The inverse
        // takes world positions into that box.
        ref.gridInverse = Core::MatrixInverse(nullptr, c.linked ? bounds.m_worldMatrix : node.m_worldMatrix);
        ref.scale = c.scale;
        // Particle 9 is left out, and so are 0 and 101, whose remaining life is exactly 0. They
        // still get a colour from the cells the 125 others fill.
        std::vector<V3> live;
        for (const ShadingParticle& p : particles)
            if (p.remaining > 0.0f) live.push_back(p.position);
        ref.Build(live);
        ExpectShaded([&](const ShadingParticle& p, uint32_t) { return ref.Shade(p.shaded, p.position); }, c.name,
                     6e-3f);
        if (c.linked) node.m_boundsNode.RemoveLink(&bounds);
        EXPECT_NEAR(m_context->m_world.m[3][0], 0.0f, 0.0f) << c.name << ": the context's world is restored";
    }
}

// One particle alone in the middle of the box keeps 0.55^3 of its colour.
TEST_F(ParticleShadingGpuTest, DensityOfAnIsolatedParticle)
{
    std::vector<ShadingParticle> particles(64);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        particles[i].position = {0, 0, 0};
        // The dead particles lie on the same spot as the live one, so counting even one of them
        // would at least double the density there.
        particles[i].remaining = i == 0 ? 1.0f : -1.0f; // one live particle
        particles[i].shaded = {1, 1, 1, 1};
    }
    Load(particles);
    Fwd::ParticleGPUDensityShadingNode node;
    node.m_worldMatrix.SetIdentity();
    node.m_densityScale.SetValue(3.0f);
    node.Apply(m_context.get(), &m_buffers, 1);
    // 0.55 cubed is about 0.166, and the density scale of 3 brings it to 0.499. The factor of 3
    // keeps the result well away from both 0 and 1.
    const float expected = 0.55f * 0.55f * 0.55f * 3.0f;
    EXPECT_NEAR(Shaded()[0][0], expected, 2e-3f);
    EXPECT_NEAR(Shaded()[0][3], 1.0f, 0.0f) << "alpha unchanged";
}

} // namespace

namespace {

// ---- volume shadow shading

// A spot light at the origin looking along +z: x / z and y / z across the
// view, w the depth.
Tessarine::Scenegraph::LightRecord VolumeShadowLight(int32_t kind, Tessarine::Scenegraph::LightNode* node)
{
    Tessarine::Scenegraph::LightRecord light;
    light.kind = kind;
    // Ties the record to the light node that the shading node links to, which is how the two are
    // matched in the test.
    light.lightNode = node;
    light.view.SetIdentity();
    const float n = 0.1f, f = 20.0f;
    Core::Matrix44 p;
    p.SetIdentity();
    // Row-vector perspective: w becomes z, and depth runs from 0 at z = 0.1 to 1 at z = 20. With 1
    // left in the x and y scale, the view ends where |x| or |y| equals z.
    p.m[2][2] = f / (f - n);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -n * f / (f - n);
    p.m[3][3] = 0.0f;
    light.projection = p;
    return light;
}

TEST_F(ParticleShadingGpuTest, VolumeShadowDarkensByTheOpacitiesInFrontOfEachParticle)
{
    // Eight rays from the light, eight particles along each (the last ray
    // twenty, one rank behind another), with opacities from their colours'
    // alpha; a ninth ray's particles lie outside the light's view.
    std::vector<ShadingParticle> particles;
    // Parallel to particles: the ray a particle lies on and its place along it, counted from the
    // light. The expected darkening is worked out from these two and not from positions.
    std::vector<int> ray, rank;
    for (int r = 0; r < 9; ++r) {
        const int count = r == 7 ? 20 : (r == 8 ? 4 : 8);
        for (int m = 0; m < count; ++m) {
            ShadingParticle p;
            const float z = 2.0f + 0.25f * float(m);
            // x and y are multiplied by z below, so x / z and y / z stay constant along a ray and
            // its particles fall into one cell. Ray 2 at rank 4 has z = 3 and x = -0.9, still -0.3
            // across. Ray 8 has x / z = 3, outside the view's limit of 1.
            const float dx = r == 8 ? 3.0f : -0.7f + 0.2f * float(r), dy = r % 2 ? 0.31f : -0.27f;
            p.position = {dx * z, dy * z, z};
            // Opacities on the normal rays vary from 0.1 to 0.4, so their order matters. On the
            // crowded ray they are all 0.1, which makes the darkening depend on how many samples
            // are kept and not on which.
            p.colour = {1, 1, 1, r == 7 ? 0.1f : 0.1f + 0.05f * float((m * 3 + r) % 7)};
            p.shaded = {0.9f, 0.8f, 0.7f, 0.6f};
            particles.push_back(p);
            ray.push_back(r);
            rank.push_back(m);
        }
    }
    // The rays give 7 * 8 + 20 + 4 = 80 particles, so 48 dead ones fill up to 128. Ray -1 marks
    // them as belonging to none.
    while (particles.size() % 64) { // dead slots to a whole group
        ShadingParticle p;
        p.remaining = -1.0f;
        particles.push_back(p);
        ray.push_back(-1);
        rank.push_back(0);
    }
    Tessarine::Scenegraph::LightNode spot;
    // The share of light that reaches particle i: the product of 1 - opacity over those nearer the
    // light on the same ray. On ray 0 the first opacities are 0.1 and 0.25, so rank 2 gets 0.9 *
    // 0.75 = 0.675 and rank 0 gets 1.
    auto transmittance = [&](uint32_t i) {
        float t = 1.0f;
        for (uint32_t j = 0; j < particles.size(); ++j)
            if (ray[j] == ray[i] && rank[j] < rank[i]) t *= 1.0f - ShadingRef::ToHalf(particles[j].colour[3]);
        return t;
    };
    // Kind 2 is the one that casts the shadow here; with kinds 1 and 0 the colours must stay as
    // loaded.
    for (int kind : {2, 1, 0}) {
        Load(particles);
        m_context->m_lights.SetCount(0);
        m_context->m_lights.PushBack(VolumeShadowLight(kind, &spot));
        Fwd::ParticleGPUVolumeShadowShadingNode node;
        node.m_lightNode.AddLink(&spot);
        node.Apply(m_context.get(), &m_buffers, 1);
        const std::vector<V4> shaded = Shaded();
        for (uint32_t i = 0; i < particles.size(); ++i) {
            // Stays 1 for the ray outside the view, the dead slots and the other light kinds, so
            // these are checked for no change.
            float expected = 1.0f;
            if (kind == 2 && ray[i] >= 0 && ray[i] < 7) expected = transmittance(i);
            if (kind == 2 && ray[i] == 7) {
                // At most 16 samples a cell, whichever the atomics keep: never
                // darker than 16 in front, and the last one of the twenty has
                // 15 or 16 of them in front.
                const float most = std::pow(0.9f, float(std::min(rank[i], 16)));
                EXPECT_GE(shaded[i][0], particles[i].shaded[0] * most - 4e-3f) << "particle " << i;
                if (rank[i] == 19) {
                    EXPECT_LE(shaded[i][0], particles[i].shaded[0] * std::pow(0.9f, 15.0f) + 4e-3f);
                }
                continue;
            }
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(shaded[i][c], ShadingRef::ToHalf(particles[i].shaded[c] * expected), 4e-3f)
                        << "light kind " << kind << ", particle " << i << " (ray " << ray[i] << ", rank " << rank[i]
                        << ") channel " << c;
            ASSERT_NEAR(shaded[i][3], ShadingRef::ToHalf(particles[i].shaded[3]), 1e-6f) << "alpha stays";
        }
        if (kind == 2) {
            EXPECT_TRUE(node.GetSampleBuffer()) << "the grid is held until the next pass";
        }
    }
}

} // namespace

namespace {

// ---- voxel cone shading

void VoxelConePointLight(Tessarine::Scenegraph::LightNode& light, V3 position, V3 colour, float inner, float outer)
{
    // Sets up an omni light through its node, whose position is the translation row of its world
    // matrix. The end time makes it active in the test's frame.
    light.m_lightKind = Tessarine::Scenegraph::kLightOmni;
    light.m_worldMatrix.SetIdentity();
    for (int a = 0; a < 3; ++a) light.m_worldMatrix.m[3][a] = position[a];
    light.m_colourR.SetValue(colour[0]);
    light.m_colourG.SetValue(colour[1]);
    light.m_colourB.SetValue(colour[2]);
    light.m_brightness.SetValue(1.0f);
    light.m_innerAttenuationDistance.SetValue(inner);
    light.m_attenuationDistance.SetValue(outer);
    light.SetEndTime(100000);
}

TEST_F(ParticleShadingGpuTest, VoxelConeShadingLightsThroughTheParticleCloud)
{
    // A slab of particles at x = 0 between a light at x = -1.5 and
    // particles behind it, others beside it in the open.
    std::vector<ShadingParticle> particles;
    for (uint32_t i = 0; i < 128; ++i) {
        ShadingParticle p;
        if (i < 96) {
            // The slab is 2 by 8 by 6 particles, 0.03 thick in x, with y from -0.2 to 0.15 and z
            // from -0.15 to 0.1.
            p.position = {float(i % 2) * 0.03f, float((i / 2) % 8) * 0.05f - 0.2f, float(i / 16) * 0.05f - 0.15f};
            p.shaded = {1, 1, 1, 1};
        } else {
            // Odd particles lie behind the slab as seen from the light. Even ones are moved 1.2
            // down, where the line to the light passes below it.
            p.position = {0.6f, float(i % 8) * 0.05f - 0.2f - (i % 2 ? 0.0f : 1.2f), float(i % 4) * 0.1f - 0.15f};
            p.shaded = {0.8f, 0.9f, 1.0f, 0.5f};
        }
        particles.push_back(p);
    }
    std::vector<std::pair<V3, float>> splat;
    // The opacity of a particle in the grid is the alpha of its shading colour, as stored in
    // halves: 1 in the slab and 0.5 behind it.
    for (const ShadingParticle& p : particles) splat.push_back({p.position, ShadingRef::ToHalf(p.shaded[3])});
    Tessarine::Scenegraph::LightNode light;
    VoxelConePointLight(light, {-1.5f, 0.0f, 0.0f}, {1.0f, 0.7f, 0.4f}, 1.0f, 6.0f);
    Tessarine::Scenegraph::Node bounds;
    bounds.m_worldMatrix = ShadingPlacement(0, 2.0f, 0, 0, 0);
    struct Case {
        const char* name;
        bool lit;
        float densityScale;
    };
    const Case cases[] = {{"no light: black", false, 1}, {"through the slab", true, 1.5f}, {"density scale 0", true, 0}};
    for (const Case& c : cases) {
        Load(particles);
        Fwd::ParticleGPUVoxelConeShadingNode node;
        node.m_gridResolution = 32;
        node.m_boundsNode.AddLink(&bounds);
        if (c.lit) node.m_lights.AddLink(&light);
        node.m_densityScale.SetValue(c.densityScale);
        node.Apply(m_context.get(), &m_buffers, 1);
        ShadingRef::VoxelCone ref;
        ref.gridInverse = Core::MatrixInverse(nullptr, bounds.m_worldMatrix);
        ref.densityScale = c.densityScale;
        // The same light written out for the reference; position, colour and radii have to follow
        // VoxelConePointLight's arguments above.
        if (c.lit) ref.lights.push_back({{-1.5f, 0, 0}, {1.0f, 0.7f, 0.4f}, 1.0f, 6.0f});
        ref.Build(splat);
        ExpectShaded(
                [&](const ShadingParticle& p, uint32_t) {
                    const V3 l = ref.Light(p.position);
                    // The light multiplies the colour and leaves alpha alone, so without a light
                    // the particles turn black but keep their opacity.
                    return V4{p.shaded[0] * l[0], p.shaded[1] * l[1], p.shaded[2] * l[2], p.shaded[3]};
                },
                c.name, 2e-2f);
        node.m_boundsNode.RemoveLink(&bounds);
        if (c.lit) node.m_lights.RemoveLink(&light);
    }
    // Behind the slab a particle gets less of the light than one in the open.
    Load(particles);
    Fwd::ParticleGPUVoxelConeShadingNode node;
    node.m_gridResolution = 32;
    node.m_boundsNode.AddLink(&bounds);
    node.m_lights.AddLink(&light);
    node.m_densityScale.SetValue(4.0f);
    node.Apply(m_context.get(), &m_buffers, 1);
    const std::vector<V4> shaded = Shaded();
    // Dividing by the starting red of 0.8 compares the light itself. Particle 97 is nearer to the
    // light than 96, 2.11 against 2.53 units, so attenuation alone would make it the brighter one;
    // being at least a tenth darker has to come from the slab.
    EXPECT_LT(shaded[97][0] / 0.8f, 0.9f * shaded[96][0] / 0.8f) << "shadowed behind the slab, lit beside it";
    node.m_boundsNode.RemoveLink(&bounds);
    node.m_lights.RemoveLink(&light);
}

// Seventeen point lights: the record takes sixteen.
TEST_F(ParticleShadingGpuTest, VoxelConeLightRecordHoldsSixteenOfEachKind)
{
    std::vector<std::unique_ptr<Tessarine::Scenegraph::LightNode>> lights;
    Fwd::ParticleGPUVoxelConeShadingNode node;
    for (int i = 0; i < 17; ++i) {
        lights.push_back(std::make_unique<Tessarine::Scenegraph::LightNode>());
        // The x position doubles as the light's number, so the record shows which lights were
        // taken.
        VoxelConePointLight(*lights.back(), {float(i), 0, 0}, {1, 1, 1}, 1, 2);
        node.m_lights.AddLink(lights.back().get());
    }
    Fwd::ShaderShared::ForwardLightingConstantBufferStruct record{};
    Core::Matrix44 grid;
    // An identity grid leaves light positions unchanged in the record.
    grid.SetIdentity();
    node.FillLightRecord(*m_context, grid, record);
    EXPECT_EQ(record.m_numPointLights, 16u);
    EXPECT_EQ(record.m_numSpotLights, 0u);
    EXPECT_EQ(record.m_numDirectionalLights, 0u);
    // The last place holds light 15, so lights enter in link order and it is the seventeenth that
    // is dropped.
    EXPECT_EQ(record.m_pointLights[15].m_position.x, 15.0f);
    for (auto& l : lights) node.m_lights.RemoveLink(l.get());
}

} // namespace

namespace {

// ---- voxel cone shading of trails

// A trail renderer with a voxel cone child: the working copy of its trail
// points is relit (no linked light: black, the alpha byte kept) and the
// stored points are not.
TEST_F(ParticleShadingGpuTest, VoxelConeShadingRelightsTheTrailRenderersWorkingCopies)
{
    m_context->m_renderManager = m_manager;
    std::vector<TessTest::LineReference::ConnectionParticle> particles(3);
    ParticleLineBuffers buffers;
    Fwd::ParticleGPUTrailRenderNode trail;
    // The lowest flag bit marks a node as evaluated this frame; trail and child both need it here.
    trail.m_flags |= 1;
    trail.m_trailVertices = 8;
    trail.m_sort = 0;
    trail.m_trailDecay.SetValue(1.0f);
    Fwd::ParticleGPUVoxelConeShadingNode voxelCone;
    voxelCone.m_gridResolution = 32;
    voxelCone.m_flags |= 1;
    voxelCone.SetEndTime(100000);
    // The child has to be in place before the updates, because a shading child is what makes the
    // trail keep working copies of its points.
    trail.AddChild(&voxelCone);
    for (int update = 0; update < 3; ++update) {
        for (int p = 0; p < 3; ++p)
            particles[size_t(p)].position = {-0.5f + 0.1f * float(update) + 0.3f * float(p), 0.1f * float(p), 1.0f};
        buffers.Load(particles, 64);
        m_context->m_deltaTime = 0.1f;
        trail.SetParticleBuffers(m_context.get(), &buffers.m_set);
        trail.UpdateTrails(m_context.get(), m_manager);
    }
    ASSERT_NE(trail.GetPointsCopy(), nullptr) << "shading children get working copies";
    const std::vector<uint32_t> stored = ReadStructuredBuffer<uint32_t>(trail.GetPoints());
    const std::vector<uint32_t> copied = ReadStructuredBuffer<uint32_t>(trail.GetPointsCopy());
    ASSERT_EQ(stored.size(), copied.size());
    int relit = 0;
    // A point is two words, the first with colour in the low 24 bits and alpha in the top 8.
    for (size_t i = 0; i + 1 < stored.size(); i += 2) {
        if ((stored[i] & 0x00FFFFFFu) == 0) continue; // no colour to relight
        EXPECT_EQ(copied[i] & 0x00FFFFFFu, 0u) << "point " << i / 2 << ": no light, black";
        EXPECT_EQ(copied[i] >> 24, stored[i] >> 24) << "point " << i / 2 << ": alpha kept";
        ++relit;
    }
    // Points without colour are skipped above, so this makes sure the loop did compare something.
    EXPECT_GT(relit, 0);
    // The child is declared after the trail and destroyed first, so it has to leave the trail
    // before the scope ends.
    trail.RemoveChild(&voxelCone);
}

} // namespace

namespace {

// Structured buffers and volumes the render-target cache has lent out.
int ShadingLentResources()
{
    // A locked entry is one in use. Comparing the count before and after a pass tells whether the
    // pass returned what it took.
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
    int lent = 0;
    for (const auto* e : cache->GetStructuredBufferList()) lent += e->IsLocked() ? 1 : 0;
    for (const auto* e : cache->GetVolumeTextureList()) lent += e->IsLocked() ? 1 : 0;
    return lent;
}

// The grid nodes give back what they borrow: density and voxel cone within
// the pass, volume shadow (which holds its grid into the next frame) when
// it goes.
TEST_F(ParticleShadingGpuTest, GridShadingNodesGiveTheirBuffersBack)
{
    Load(ShadingGrid(64));
    Tessarine::Scenegraph::LightNode spot;
    m_context->m_lights.SetCount(0);
    m_context->m_lights.PushBack(VolumeShadowLight(2, &spot));
    // Taken after Load and before the first node, so that whatever is already lent out is not
    // blamed on a node.
    const int before = ShadingLentResources();
    {
        Fwd::ParticleGPUDensityShadingNode density;
        density.m_gridResolution = 32;
        density.Apply(m_context.get(), &m_buffers, 1);
        EXPECT_EQ(ShadingLentResources(), before) << "density";
        Fwd::ParticleGPUVoxelConeShadingNode voxelCone;
        voxelCone.m_gridResolution = 32;
        voxelCone.Apply(m_context.get(), &m_buffers, 1);
        EXPECT_EQ(ShadingLentResources(), before) << "voxel cone";
        Fwd::ParticleGPUVolumeShadowShadingNode volumeShadow;
        volumeShadow.m_lightNode.AddLink(&spot);
        // Three passes without a release in between would hold three sets of buffers. The limits
        // of 2 and 3 below allow for one set, so each pass has to give back the grid of the one
        // before.
        for (int frame = 0; frame < 3; ++frame) volumeShadow.Apply(m_context.get(), &m_buffers, 1);
        EXPECT_GE(ShadingLentResources(), before + 2) << "the grid held into the next frame";
        EXPECT_LE(ShadingLentResources(), before + 3) << "the grid and the sorted indices, once";
        volumeShadow.m_lightNode.RemoveLink(&spot);
    }
    // The inner scope has ended, so the destructors have run; the volume shadow node returns its
    // held grid there.
    EXPECT_EQ(ShadingLentResources(), before) << "everything back once the nodes are gone";
}

} // namespace
