/*
 * Builds the GPU buffers that one emitter needs and runs single emission steps on them. The
 * constructor creates zeroed buffers and gives raw pointers to the particle set, while m_own keeps
 * the references. A test calls Configure on the emitter, then EmitOnce, then reads the result back
 * from the same buffers. EmitOnce rewrites positions, properties, respawn list and counters before
 * it emits, so a second step starts from dead slots again.
 */
#pragma once
// A particle buffer set for the pixel emitters' GPU tests (screen and
// image emitters): N slots, every one dead and listed for respawn before
// each step, deterministic, a step of one second; plus the layouts the
// tests read back.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Envelope.h"

#include <memory>
#include <vector>

namespace TessTest {

// Sixteen bytes, the element size given to the position and velocity buffers; the read-back relies
// on the two agreeing.
struct PixelEmitterFloat4 {
    float x, y, z, w;
};
struct PixelEmitterProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};

class PixelEmitterBuffers {
public:
    explicit PixelEmitterBuffers(uint32_t particles) : m_particles(particles)
    {
        Fwd::ParticleGPUBufferSet& s = m_set;
        for (auto [member, size] : {std::pair{&s.m_positionLife, 16u}, {&s.m_velocityTime, 16u}, {&s.m_colour, 8u},
                                    {&s.m_property, 16u}, {&s.m_emissionPosition, 16u}, {&s.m_particleNormal, 8u},
                                    {&s.m_respawnList, 4u}, {&s.m_affectorVelocity, 16u}})
            *member = Make(particles, size);
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_respawnOffsets = Make(4, 4);
        auto* count = new D3D11::RawBuffer();
        EXPECT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = particles;
        s.m_deterministic = 1;
        s.m_stepDelta = 1.0f;
    }
    // m_own is declared after m_set and is therefore destroyed first. Clearing the pointers here
    // keeps the set from holding released buffers when its own destructor runs. A buffer added to
    // the constructor through Make belongs in this list too; m_respawnCount is held by the set's
    // own reference and does not.
    ~PixelEmitterBuffers()
    {
        Fwd::ParticleGPUBufferSet& s = m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_respawnList, &s.m_emitterParticleCounts, &s.m_respawnOffsets,
              &s.m_affectorVelocity})
            *member = nullptr;
    }

    // The envelopes at their defaults, then a budget of every slot, a high
    // rate, a long fixed life and no jitter.
    static void Configure(Fwd::ParticleGPUEmitterNode& emitter, Tessarine::Scenegraph::Envelope& life,
                          Tessarine::Scenegraph::Envelope& lifeRandomness, Tessarine::Scenegraph::Envelope& randomness,
                          Tessarine::Scenegraph::Envelope& rate, uint32_t particles)
    {
        Tessarine::Scenegraph::EnvelopeList envelopes;
        emitter.GetEnvelopes(envelopes);
        // Evaluation comes before the SetValue calls, so that the test's values are the last ones
        // written.
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        emitter.m_maxParticleCount.SetValue(float(particles));
        rate.SetValue(1000.0f);
        life.SetValue(50.0f);
        lifeRandomness.SetValue(0.0f);
        randomness.SetValue(0.0f);
    }

    // Every slot dead and listed, the emitter's record registered; one step.
    void EmitOnce(Fwd::ParticleGPUEmitterNode& emitter, Fwd::RenderContext* context)
    {
        m_set.ResetMaterials();
        m_set.m_stepDelta = 1.0f;
        emitter.RegisterMaterial(&m_set);
        // Velocities and colours are not rewritten here, so a slot the emitter leaves alone still
        // shows what an earlier step put there.
        Write(m_set.m_positionLife, std::vector<PixelEmitterFloat4>(m_particles, {0, 0, 0, 0}));
        Write(m_set.m_property, std::vector<PixelEmitterProperties>(m_particles, {0, 0, 0, 0}));
        std::vector<uint32_t> dead(m_particles);
        // Entry p names slot p, so each slot is listed exactly once.
        for (uint32_t p = 0; p < m_particles; ++p) dead[p] = p;
        Write(m_set.m_respawnList, dead);
        Write(m_set.m_emitterParticleCounts, std::vector<uint32_t>(256, 0));
        Write(m_set.m_respawnOffsets, std::vector<uint32_t>(4, 0));
        // The first word is the number of listed slots. All four words are needed because the
        // update copies the whole 16-byte buffer.
        const uint32_t words[4] = {m_particles, 0, 0, 0};
        Context()->UpdateSubresource(m_set.m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        // Releasing first forces a new counter, so nothing counted in an earlier step carries
        // over.
        emitter.ReleaseEmissionCounter();
        emitter.EnsureEmissionCounter();
        emitter.Emit(context, &m_set);
    }

    // A null box updates the whole buffer, so data must hold at least as many bytes as the buffer
    // does. With 64 particles, m_positionLife reads 64 x 16 = 1024 bytes from the vector.
    template <class T>
    void Write(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }

    std::vector<PixelEmitterFloat4> Positions() { return ReadStructuredBuffer<PixelEmitterFloat4>(m_set.m_positionLife); }
    std::vector<PixelEmitterFloat4> Velocities() { return ReadStructuredBuffer<PixelEmitterFloat4>(m_set.m_velocityTime); }
    // The colours, from their four halves.
    std::vector<std::array<float, 4>> Colours()
    {
        // Read as bytes because an element is four 16-bit halves, 8 bytes in all, which are
        // widened to floats afterwards.
        const auto words = ReadStructuredBuffer<uint8_t>(m_set.m_colour);
        return HalfFloatTexels(words);
    }

    Fwd::ParticleGPUBufferSet& Set() { return m_set; }

private:
    static Tessarine::Platform::Gpu::Context* Context() { return D3D11::RenderDevice::GetGpuContext(); }
    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, nullptr));
        buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }

    uint32_t m_particles;
    Fwd::ParticleGPUBufferSet m_set;
    // Owns what Make creates; the set only borrows these buffers.
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
};

} // namespace TessTest
