// The particle cache emitter playing a recorded cache (particle k of frame
// f at (f, k mod 4, 0.5)) into a buffer set whose slots the test fills:
// dead slots take the cached particle of the same index at the playback
// time, mixed between two frames and moved by the emitter, live slots and
// slots past the cache's particles stay as they were, the last frame mixes
// towards the first, and the affector pass pulls only the emitter's own
// particles onto the cached positions.
#include "FwdTestSupport.h"

#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleCacheStream.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUCacheEmitterNode.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"
#include "support/DataFiles.h"
#include "support/TempFolder.h"

#include <array>
#include <vector>

using namespace TessTest;

namespace {

namespace Core = Tessarine::Core;
using CacheVec4 = std::array<float, 4>;
constexpr float kCacheRate = Fwd::ParticleCacheStream::kFramesPerSecond;

constexpr uint32_t kCachedParticles = 48, kCacheSlots = 64, kCacheFrames = 3, kCacheEmitterIndex = 3;

class ParticleCacheEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_folder.Write("sparks.pcache", PlayableParticleCache(kCachedParticles, kCacheFrames));
        ASSERT_TRUE(m_stream.Open(m_folder.Engine("sparks.pcache"), true));
        m_emitter.m_cacheStream = &m_stream;
        m_emitter.m_playbackRate.SetValue(1.0f);
        m_emitter.m_emitterActive.SetValue(1.0f); // as evaluated without keys
        m_emitter.m_materialIndex = kCacheEmitterIndex;
        m_emitter.m_worldMatrix.SetIdentity();
        m_emitter.m_worldMatrix.m[3][2] = 10.0f; // the emitter moved along z
        m_buffers.m_stepDelta = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        m_owned.clear();
        m_stream.Close();
        FwdGpuFixture::TearDown();
    }
    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        m_owned.emplace_back(Fwd::ObjectCompute::Make(count, size, data, true));
        EXPECT_NE(m_owned.back().Get(), nullptr);
        return m_owned.back();
    }
    // Even slots dead, odd slots alive at (-5, -5, -5) of emitter 9, or of
    // this emitter when ownOdd.
    void Load(bool ownOdd)
    {
        std::vector<CacheVec4> positions(kCacheSlots), velocities(kCacheSlots, {0, 0, 0, 1}), zeros(kCacheSlots);
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(kCacheSlots);
        std::vector<uint32_t> colours(2 * kCacheSlots, 0);
        for (uint32_t i = 0; i < kCacheSlots; ++i) {
            positions[i] = i % 2 ? CacheVec4{-5, -5, -5, 1} : CacheVec4{-5, -5, -5, -1};
            properties[i] = {i % 2 && !ownOdd ? 9u : kCacheEmitterIndex, 0, 7, 0};
        }
        m_buffers.m_positionLife = Buffer(positions.data(), kCacheSlots, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), kCacheSlots, 16);
        m_buffers.m_property = Buffer(properties.data(), kCacheSlots, 16);
        m_buffers.m_colour = Buffer(colours.data(), kCacheSlots, 8);
        m_buffers.m_affectorVelocity = Buffer(zeros.data(), kCacheSlots, 16);
        m_buffers.m_particleCount = kCacheSlots;
    }

    TempFolder m_folder;
    Fwd::ParticleCacheStream m_stream;
    Fwd::ParticleGPUCacheEmitterNode m_emitter;
    Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

TEST_F(ParticleCacheEmitterGpuTest, DeadSlotsTakeTheCachedParticleOfTheirIndex)
{
    const struct {
        const char* name;
        float time; // context seconds
        float offset;
        float x; // the cached x at that time
    } cases[] = {
        {"between frames 1 and 2", 1.25f / kCacheRate, 0.0f, 1.25f},
        {"the last frame mixes towards the first", 2.5f / kCacheRate, 0.0f, 1.0f},
        {"a negative time plays frame 0", 0.0f, -3.0f, 0.0f},
        {"times past the cache wrap", 4.0f / kCacheRate, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(false);
        m_emitter.m_playbackTimeOffset.SetValue(c.offset);
        m_context->m_time = c.time;
        m_emitter.Emit(m_context.get(), &m_buffers);
        const auto positions = ReadStructuredBuffer<CacheVec4>(m_buffers.m_positionLife);
        const auto velocities = ReadStructuredBuffer<CacheVec4>(m_buffers.m_velocityTime);
        const auto properties = ReadStructuredBuffer<Fwd::ShaderShared::ParticlePropertiesElement>(m_buffers.m_property);
        ASSERT_EQ(positions.size(), size_t(kCacheSlots));
        for (uint32_t i = 0; i < kCacheSlots; ++i) {
            const bool born = i % 2 == 0 && i < kCachedParticles;
            if (!born) {
                EXPECT_EQ(positions[i], (CacheVec4{-5, -5, -5, i % 2 ? 1.0f : -1.0f})) << "slot " << i;
                EXPECT_EQ(properties[i].m_spawnCount, 7u) << "slot " << i;
                continue;
            }
            EXPECT_NEAR(positions[i][0], c.x, 1e-4f) << "slot " << i;
            EXPECT_FLOAT_EQ(positions[i][1], float(i % 4)) << "slot " << i;
            EXPECT_FLOAT_EQ(positions[i][2], 10.5f) << "slot " << i;
            EXPECT_FLOAT_EQ(positions[i][3], Fwd::ParticleGPUCacheEmitterNode::kBirthLife);
            EXPECT_FLOAT_EQ(velocities[i][3], Fwd::ParticleGPUCacheEmitterNode::kNominalLife);
            EXPECT_EQ(properties[i].m_materialIndex, kCacheEmitterIndex);
            EXPECT_EQ(properties[i].m_lineIndex, 0xFFFFFFFFu);
            EXPECT_EQ(properties[i].m_spawnCount, 8u);
        }
    }
}

TEST_F(ParticleCacheEmitterGpuTest, TheAffectorPassPullsOnlyTheEmittersParticles)
{
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        Load(own);
        m_emitter.m_playbackTimeOffset.SetValue(0.0f);
        m_context->m_time = 0.5f / kCacheRate;
        m_emitter.Emit(m_context.get(), &m_buffers);
        m_emitter.ApplyAffector(m_context.get(), &m_buffers);
        const auto pulls = ReadStructuredBuffer<CacheVec4>(m_buffers.m_affectorVelocity);
        const auto positions = ReadStructuredBuffer<CacheVec4>(m_buffers.m_positionLife);
        for (uint32_t i = 1; i < kCacheSlots; i += 2) {
            const bool pulled = own && i < kCachedParticles;
            const CacheVec4 expected =
                    pulled ? CacheVec4{0.5f + 5.0f, float(i % 4) + 5.0f, 10.5f + 5.0f, 0} : CacheVec4{0, 0, 0, 0};
            for (int a = 0; a < 4; ++a) EXPECT_NEAR(pulls[i][a], expected[a], 1e-4f) << "slot " << i << " axis " << a;
        }
        // The slots just born sit on their targets already.
        for (uint32_t i = 0; i < kCachedParticles; i += 2) {
            EXPECT_NEAR(positions[i][0], 0.5f, 1e-4f);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(pulls[i][a], 0.0f, 1e-4f) << "slot " << i;
        }
    }
}

} // namespace
