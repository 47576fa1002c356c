#pragma once
// A particle system's buffers for emitters tested alone: every slot dead
// and listed for respawn before each step, deterministic, one step of one
// second. Used by the SDF, field and video feature emitter tests.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Envelope.h"

#include <memory>
#include <vector>

namespace TessTest {

struct BirthFloat4 {
    float x, y, z, w;
};
struct BirthProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};

class ParticleBirthGpuFixture : public FwdGpuFixture {
protected:
    void MakeParticleBuffers(uint32_t particles)
    {
        m_particles = particles;
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (auto [member, size] : {std::pair{&s.m_positionLife, 16u},
                                    {&s.m_velocityTime, 16u},
                                    {&s.m_colour, 8u},
                                    {&s.m_property, 16u},
                                    {&s.m_emissionPosition, 16u},
                                    {&s.m_particleNormal, 8u},
                                    {&s.m_respawnList, 4u},
                                    {&s.m_affectorVelocity, 16u}})
            *member = MakeBirthBuffer(particles, size);
        s.m_emitterParticleCounts = MakeBirthBuffer(256, 4);
        s.m_respawnOffsets = MakeBirthBuffer(4, 4);
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = particles;
        s.m_deterministic = 1;
        s.m_stepDelta = 1.0f;
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        if (m_set) {
            Fwd::ParticleGPUBufferSet& s = *m_set;
            for (D3D11::StructuredBuffer** member :
                 {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
                  &s.m_particleNormal, &s.m_respawnList, &s.m_affectorVelocity, &s.m_emitterParticleCounts,
                  &s.m_respawnOffsets})
                *member = nullptr;
        }
        m_set.reset();
        m_birthBuffers.clear();
        FwdGpuFixture::TearDown();
    }

    // Evaluates every envelope at 0 (so that set values stand) and sets the
    // common emission settings: the whole budget each step, a long exact
    // life, no randomness.
    static void PrepareEmitter(Fwd::ParticleGPUEmitterNode& emitter, uint32_t budget)
    {
        Tessarine::Scenegraph::EnvelopeList envelopes;
        emitter.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        emitter.m_maxParticleCount.SetValue(float(budget));
    }

    // Every slot dead and listed, the emitter's material registered and
    // (unless kept) its count of births cleared; then emit() runs one step.
    template <class EmitStep>
    void Step(Fwd::ParticleGPUEmitterNode& emitter, EmitStep&& emit, bool keepEmissionCounter = false)
    {
        m_set->ResetMaterials();
        m_set->m_stepDelta = 1.0f;
        emitter.RegisterMaterial(m_set.get());
        WriteBirthBuffer(m_set->m_positionLife, std::vector<BirthFloat4>(m_particles, {0, 0, 0, 0}));
        WriteBirthBuffer(m_set->m_property, std::vector<BirthProperties>(m_particles, {0, 0, 0, 0}));
        WriteBirthBuffer(m_set->m_affectorVelocity, std::vector<BirthFloat4>(m_particles, {0, 0, 0, 0}));
        std::vector<uint32_t> dead(m_particles);
        for (uint32_t p = 0; p < m_particles; ++p) dead[p] = p;
        WriteBirthBuffer(m_set->m_respawnList, dead);
        WriteBirthBuffer(m_set->m_emitterParticleCounts, std::vector<uint32_t>(256, 0));
        WriteBirthBuffer(m_set->m_respawnOffsets, std::vector<uint32_t>(4, 0));
        const uint32_t words[4] = {m_particles, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        if (!keepEmissionCounter) emitter.ReleaseEmissionCounter();
        emitter.EnsureEmissionCounter();
        emit();
    }

    std::vector<BirthFloat4> Positions() { return ReadStructuredBuffer<BirthFloat4>(m_set->m_positionLife); }
    static uint32_t Born(const std::vector<BirthFloat4>& positions)
    {
        uint32_t n = 0;
        for (const BirthFloat4& p : positions) n += p.w > 0.0f ? 1 : 0;
        return n;
    }

    template <class T>
    void WriteBirthBuffer(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }
    D3D11::StructuredBuffer* MakeBirthBuffer(uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, nullptr));
        buffer->ClearUnorderedAccessView(0);
        m_birthBuffers.emplace_back(buffer);
        return buffer;
    }

    uint32_t m_particles = 0;
    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_birthBuffers;
};

} // namespace TessTest
