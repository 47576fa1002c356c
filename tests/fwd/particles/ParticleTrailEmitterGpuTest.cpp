// The trail emitter on the GPU, seen alone: the test makes the particle
// system's buffers, places four live source particles of another emitter
// (with their previous positions and the per-emitter index list the
// system's update pass would leave), lets the trail emitter take dead
// slots, then kills one source and runs the follow pass; a mask image
// keeps trails off the sources it shows dark.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwd/particles/ParticleGPUTrailEmitterNode.h"

#include <cmath>
#include <vector>

using namespace TessTest;
using TrailEmitter = Tessarine::Fwd::ParticleGPUTrailEmitterNode;

namespace {

// Sources fill slots 0..3, so 60 dead slots remain, and a budget of 8 births gives each source two
// of them, in slots 4..11.
constexpr uint32_t kTrailParticles = 64, kTrailSources = 4, kTrailBirths = 8;

// Matches a 16-byte buffer element. In the position buffers w is the remaining life, and the tests
// read a w of 0 as a dead slot.
struct TrailFloat4 {
    float x, y, z, w;
};
// One 16-byte element of the property buffer. materialIndex carries the bit 0x400 beside the
// emitter's number while a trail particle follows its source; trailSource is the source's slot
// plus one, which leaves 0 free for particles without a source.
struct TrailProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};
// Two words per element: either offset and count of an emitter's run in the index list, or a
// colour as four half floats, red and blue in the first word, green and alpha in the second.
struct TrailPair {
    uint32_t first, second;
};

// The buffer set holds plain pointers while m_own holds the references, so TearDown has to empty
// the set itself. Tests call PlaceSourcesAndEmit first, then read the buffers back or change them
// for a further pass.
class ParticleTrailEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        // Pairs each per-particle buffer with its element size in bytes. The sizes have to agree
        // with the structs written and read through these buffers, such as 16 for TrailFloat4 and
        // 8 for TrailPair.
        for (auto [member, size] : {std::pair{&s.m_positionLife, 16u}, {&s.m_previousPositionLife, 16u},
                                    {&s.m_velocityTime, 16u}, {&s.m_colour, 8u}, {&s.m_property, 16u},
                                    {&s.m_emissionPosition, 16u}, {&s.m_particleNormal, 8u}, {&s.m_motion, 16u},
                                    {&s.m_respawnList, 4u}, {&s.m_affectorVelocity, 16u},
                                    {&s.m_emitterParticleIndex, 4u}})
            *member = Make(kTrailParticles, size);
        // These two tables are indexed by emitter record, not by particle; the sources use entry
        // 1.
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_emitterOffsetCounts = Make(256, 8);
        s.m_respawnOffsets = Make(4, 4);
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = kTrailParticles;
        s.m_deterministic = 1;
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;

        m_trail = std::make_unique<TrailEmitter>();
        ASSERT_NE(m_trail->GetActiveShader(), nullptr);
        // Evaluating the envelopes at time 0 gives both emitters' parameters their values. The
        // SetValue calls below come afterwards, so the test's own numbers are the last ones
        // written.
        for (Tessarine::Fwd::ParticleGPUEmitterNode* e :
             {static_cast<Tessarine::Fwd::ParticleGPUEmitterNode*>(&m_source),
              static_cast<Tessarine::Fwd::ParticleGPUEmitterNode*>(m_trail.get())}) {
            Tessarine::Scenegraph::EnvelopeList envelopes;
            e->GetEnvelopes(envelopes);
            for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        }
        // A rate of 1000 a second asks for more than 16 births even in 1/60 s, so it is this
        // budget of 8 that settles the number of births.
        m_trail->m_maxParticleCount.SetValue(float(kTrailBirths));
        m_trail->m_emissionRate.SetValue(1000.0f);
        // With both randomness values at 0 a birth's life is exactly 50, which also tells it from
        // a source, whose life is 10.
        m_trail->m_life.SetValue(50.0f);
        m_trail->m_lifeRandomness.SetValue(0.0f);
        m_trail->m_randomness.SetValue(0.0f);
        m_trail->m_sourceParticleNode.AddLink(&m_source);
    }
    // The trail emitter goes first because it is linked to m_source and works on the set. The
    // set's pointers are then cleared before the set is destroyed, and the buffers themselves are
    // let go last, through m_own.
    void TearDown() override
    {
        m_trail.reset();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_previousPositionLife, &s.m_velocityTime, &s.m_colour, &s.m_property,
              &s.m_emissionPosition, &s.m_particleNormal, &s.m_motion, &s.m_respawnList, &s.m_affectorVelocity,
              &s.m_emitterParticleIndex, &s.m_emitterParticleCounts, &s.m_emitterOffsetCounts, &s.m_respawnOffsets})
            *member = nullptr;
        m_set.reset();
        m_own.clear();
        FwdGpuFixture::TearDown();
    }

    // Returns a borrowed pointer; m_own keeps the buffer alive until TearDown. The clear to zero
    // matters, since a life of 0 makes all slots start out dead.
    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, nullptr));
        buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }
    // With no destination box the upload covers the whole buffer, so data needs at least as many
    // bytes as the buffer has. This is why the callers fill vectors for all 64 particles or all
    // 256 records, even when few entries matter.
    template <class T>
    void Write(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }

    // Sources 0..3 of record 1 at (s, 0, 0), a step ago at (s, 1, 0); the
    // other particles dead and listed for respawn.
    void PlaceSourcesAndEmit()
    {
        // The order of registration fixes the numbers: after the reset the source emitter gets 1
        // and the trail emitter 2, and the tables and expectations below rely on both.
        m_set->ResetMaterials();
        m_set->m_stepDelta = 1.0f;
        m_source.RegisterMaterial(m_set.get());
        m_trail->RegisterMaterial(m_set.get());
        ASSERT_EQ(m_source.GetMaterialIndex(), 1u);
        std::vector<TrailFloat4> positions(kTrailParticles, {0, 0, 0, 0}), previous(kTrailParticles, {0, 0, 0, 0});
        std::vector<TrailFloat4> velocities(kTrailParticles, {0, 0, 0, 0});
        std::vector<TrailProperties> properties(kTrailParticles, {0, 0, 0, 0});
        std::vector<uint32_t> colours(kTrailParticles * 2, 0), dead, list(kTrailParticles, 0);
        for (uint32_t s = 0; s < kTrailSources; ++s) {
            positions[s] = {float(s), 0, 0, 10.0f};
            // One unit away in y from the present position, so that a birth placed along the last
            // step shows a y between 0 and 1.
            previous[s] = {float(s), 1, 0, 10.5f};
            velocities[s] = {0, 0, 0, 20.0f};
            // Emitter record 1, third life. The 3 comes back in the upper half of the births'
            // spawnCount.
            properties[s] = {1, 0, 3, 0};
            colours[2 * s] = 0x3C00u;            // red 1, blue 0
            colours[2 * s + 1] = 0x3C000000u;    // green 0, alpha 1
            list[s] = s;
        }
        // Lists slots 4..63 in rising order, so birth t lands in slot 4 + t. The zeros appended
        // afterwards only fill the buffer up; the respawn count of 60 written below keeps them
        // from being taken as slot 0.
        for (uint32_t p = kTrailSources; p < kTrailParticles; ++p) dead.push_back(p);
        dead.resize(kTrailParticles, 0);
        Write(m_set->m_positionLife, positions);
        Write(m_set->m_previousPositionLife, previous);
        Write(m_set->m_velocityTime, velocities);
        Write(m_set->m_property, properties);
        Write(m_set->m_colour, colours);
        Write(m_set->m_respawnList, dead);
        Write(m_set->m_emitterParticleIndex, list);
        std::vector<TrailPair> offsets(256, {0, 0});
        // Record 1's run starts at entry 0 of the index list and is 4 long; the other records stay
        // empty.
        offsets[1] = {0, kTrailSources};
        Write(m_set->m_emitterOffsetCounts, offsets);
        std::vector<uint32_t> live(256, 0);
        live[1] = kTrailSources;
        Write(m_set->m_emitterParticleCounts, live);
        Write(m_set->m_respawnOffsets, std::vector<uint32_t>(4, 0));
        const uint32_t words[4] = {kTrailParticles - kTrailSources, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        // Dropping the counter and making it anew lets the emission start without a remainder from
        // earlier use.
        m_trail->ReleaseEmissionCounter();
        m_trail->EnsureEmissionCounter();
        m_trail->Emit(m_context.get(), m_set.get());
    }

    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    // Owns what Make creates; the pointers in m_set are only borrowed from here.
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
    std::unique_ptr<TrailEmitter> m_trail;
    Tessarine::Fwd::ParticleGPUPrimitiveEmitterNode m_source;
};

TEST_F(ParticleTrailEmitterGpuTest, BirthsLieOnTheirSourcesLastStep)
{
    PlaceSourcesAndEmit();
    const auto positions = ReadStructuredBuffer<TrailFloat4>(m_set->m_positionLife);
    const auto properties = ReadStructuredBuffer<TrailProperties>(m_set->m_property);
    const auto colours = ReadStructuredBuffer<TrailPair>(m_set->m_colour);
    for (uint32_t t = 0; t < kTrailBirths; ++t) {
        SCOPED_TRACE(t);
        // Births go round the sources in turn: t = 5 sits in slot 9 and belongs to source 1.
        const uint32_t p = kTrailSources + t, s = t % kTrailSources;
        EXPECT_FLOAT_EQ(positions[p].w, 50.0f);
        EXPECT_NEAR(positions[p].x, float(s), 1e-5f);
        EXPECT_GE(positions[p].y, 0.0f);
        EXPECT_LE(positions[p].y, 1.0f);
        // The trail emitter's number 2 together with the following bit.
        EXPECT_EQ(properties[p].materialIndex, 2u | 0x400u);
        EXPECT_EQ(properties[p].lineIndex, s);
        EXPECT_EQ(properties[p].trailSource, s + 1);
        // The lower half is the slot's own first life, the upper half the source's spawn count of
        // 3, which ties the birth to that life of the source.
        EXPECT_EQ(properties[p].spawnCount, 1u | (3u << 16));
        EXPECT_EQ(colours[p].first, 0x3C00u) << "the source's red";
        EXPECT_EQ(colours[p].second >> 16, 0x3C00u) << "the source's alpha";
    }
    // Slot 12 is the first one past the budget and still holds the zero it was cleared to.
    EXPECT_EQ(positions[kTrailSources + kTrailBirths].w, 0.0f) << "no more than the budget";
}

TEST_F(ParticleTrailEmitterGpuTest, FollowingStopsWhenTheSourceDies)
{
    PlaceSourcesAndEmit();
    // Source 1 dies; the others move 0.2 along z.
    auto positions = ReadStructuredBuffer<TrailFloat4>(m_set->m_positionLife);
    // The positions were read back after the emission, so writing the whole array again keeps the
    // trail particles where they were born and changes just the sources.
    for (uint32_t s = 0; s < kTrailSources; ++s) positions[s].z = 0.2f;
    positions[1].w = 0.0f;
    Write(m_set->m_positionLife, positions);
    // Zeroed beforehand, so that whatever is found after the pass was put there by the pass.
    Write(m_set->m_affectorVelocity, std::vector<TrailFloat4>(kTrailParticles, {0, 0, 0, 0}));
    m_trail->m_parentTransformWeight.SetValue(1.0f);
    m_trail->ApplyAffector(m_context.get(), m_set.get());
    const auto properties = ReadStructuredBuffer<TrailProperties>(m_set->m_property);
    const auto affector = ReadStructuredBuffer<TrailFloat4>(m_set->m_affectorVelocity);
    for (uint32_t t = 0; t < kTrailBirths; ++t) {
        SCOPED_TRACE(t);
        const uint32_t p = kTrailSources + t, s = t % kTrailSources;
        // The followers of source 1 are births 1 and 5, in slots 5 and 9. They lose the following
        // bit and get no pull.
        if (s == 1) {
            EXPECT_EQ(properties[p].materialIndex & 0x400u, 0u) << "let go";
            EXPECT_FLOAT_EQ(affector[p].z, 0.0f);
        } else {
            EXPECT_EQ(properties[p].materialIndex & 0x400u, 0x400u);
            // The births lie at z = 0 and their source now at 0.2, so the pull has to point along
            // positive z.
            EXPECT_GT(affector[p].z, 0.0f) << "drawn towards the source";
        }
    }
}

// An image plane linked as "Mask Node", dark on its left half and bright
// on its right, spread over x = -0.5..3.5: sources 0 and 1 lie on the dark
// half and get no trail, sources 2 and 3 get theirs.
TEST_F(ParticleTrailEmitterGpuTest, AMaskImageKeepsTrailsOffDarkSources)
{
    std::vector<uint32_t> texels(64);
    // The column i % 8 decides: columns 0..3 are opaque black, 4..7 opaque white.
    for (uint32_t i = 0; i < 64; ++i) texels[i] = i % 8 < 4 ? 0xFF000000u : 0xFFFFFFFFu;
    Tessarine::Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    ASSERT_TRUE(picture->Create(8, 8, 1, Tessarine::Platform::Gpu::FORMAT_B8G8R8A8_UNORM, false, texels.data(), 32,
                                Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    Fwd::ImagePlaneNode plane;
    plane.SetOwnTexture(picture.Get());
    plane.m_worldMatrix.SetIdentity();
    // Scale 2 and shift 1.5 stretch the plane's -1..1 over x = -0.5..3.5, before any aspect
    // scaling.
    plane.m_worldMatrix.m[0][0] = 2.0f;
    plane.m_worldMatrix.m[3][0] = 1.5f;
    Tessarine::Core::Matrix44 aspect;
    plane.GetAspectScaleMatrix(aspect, picture.Get());
    // Uses the plane's own aspect matrix, so the expected side of each source follows the same
    // placement as the image.
    const Tessarine::Core::Matrix44 toPlane = Tessarine::Core::MatrixInverse(nullptr, aspect * plane.m_worldMatrix);
    bool bright[kTrailSources];
    for (uint32_t s = 0; s < kTrailSources; ++s) {
        // Row-vector transform into the plane, then from -1..1 to 0..1. With an aspect of 1 the
        // sources 0..3 give u = 0.125, 0.375, 0.625 and 0.875.
        const float u = (float(s) * toPlane.m[0][0] + toPlane.m[3][0]) * 0.5f + 0.5f;
        bright[s] = u > 0.5f;
        // The distance of 0.1 is 0.8 of a texel, more than the half texel over which linear
        // filtering would blend dark and bright.
        ASSERT_GT(std::fabs(u - 0.5f), 0.1f) << "source " << s << " clear of the edge";
    }
    ASSERT_FALSE(bright[0]);
    ASSERT_TRUE(bright[3]);
    m_trail->m_maskNode.AddLink(&plane);
    PlaceSourcesAndEmit();
    // The plane is a local and dies before the emitter does, so the link is taken out as soon as
    // the births are made.
    m_trail->m_maskNode.RemoveLink(&plane);
    const auto positions = ReadStructuredBuffer<TrailFloat4>(m_set->m_positionLife);
    const auto properties = ReadStructuredBuffer<TrailProperties>(m_set->m_property);
    uint32_t born = 0;
    for (uint32_t p = kTrailSources; p < kTrailParticles; ++p) {
        if (positions[p].w <= 0.0f) continue;
        ++born;
        // Stops the test before a wrong index could read past the end of bright.
        ASSERT_LT(properties[p].lineIndex, kTrailSources);
        EXPECT_TRUE(bright[properties[p].lineIndex]) << "slot " << p << " behind a dark source";
    }
    // Of 8 births, two per source, those of sources 0 and 1 fall away and are not handed to the
    // bright ones.
    EXPECT_EQ(born, 4u) << "the births of the two bright sources";
}

} // namespace
