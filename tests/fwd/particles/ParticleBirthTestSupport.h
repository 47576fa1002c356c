#pragma once
// A particle system's buffers for emitters tested alone: N slots, every one
// dead and listed for respawn before each step, deterministic, a step of
// one second unless given; plus the layouts the tests read back. Used by
// the SDF, field, video feature, image, screen and procedural emitter
// tests.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Envelope.h"

#include <array>
#include <memory>
#include <vector>

namespace TessTest {

struct BirthFloat4 {
    float x, y, z, w;
};
struct BirthProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};

class ParticleBirthBuffers {
public:
    explicit ParticleBirthBuffers(uint32_t particles) : m_particles(particles)
    {
        Fwd::ParticleGPUBufferSet& s = m_set;
        for (auto [member, size] : {std::pair{&s.m_positionLife, 16u},
                                    {&s.m_velocityTime, 16u},
                                    {&s.m_colour, 8u},
                                    {&s.m_property, 16u},
                                    {&s.m_emissionPosition, 16u},
                                    {&s.m_particleNormal, 8u},
                                    {&s.m_respawnList, 4u},
                                    {&s.m_affectorVelocity, 16u}})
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
    ~ParticleBirthBuffers()
    {
        Fwd::ParticleGPUBufferSet& s = m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_respawnList, &s.m_affectorVelocity, &s.m_emitterParticleCounts,
              &s.m_respawnOffsets})
            *member = nullptr;
    }
    ParticleBirthBuffers(const ParticleBirthBuffers&) = delete;
    ParticleBirthBuffers& operator=(const ParticleBirthBuffers&) = delete;

    // Evaluates every envelope at 0 (so that set values stand) and gives
    // the emitter a budget.
    static void PrepareEmitter(Fwd::ParticleGPUEmitterNode& emitter, uint32_t budget)
    {
        Tessarine::Scenegraph::EnvelopeList envelopes;
        emitter.GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        emitter.m_maxParticleCount.SetValue(float(budget));
    }

    // PrepareEmitter with a budget of every slot, then a high rate, a long
    // fixed life and no jitter.
    static void Configure(Fwd::ParticleGPUEmitterNode& emitter, Tessarine::Scenegraph::Envelope& life,
                          Tessarine::Scenegraph::Envelope& lifeRandomness, Tessarine::Scenegraph::Envelope& randomness,
                          Tessarine::Scenegraph::Envelope& rate, uint32_t particles)
    {
        PrepareEmitter(emitter, particles);
        rate.SetValue(1000.0f);
        life.SetValue(50.0f);
        lifeRandomness.SetValue(0.0f);
        randomness.SetValue(0.0f);
    }

    // Every slot dead and listed, the emitter's material registered and
    // (unless kept) its count of births cleared.
    void Reset(Fwd::ParticleGPUEmitterNode& emitter, bool keepEmissionCounter = false, float stepDelta = 1.0f)
    {
        m_set.ResetMaterials();
        m_set.m_stepDelta = stepDelta;
        emitter.RegisterMaterial(&m_set);
        Write(m_set.m_positionLife, std::vector<BirthFloat4>(m_particles, {0, 0, 0, 0}));
        Write(m_set.m_property, std::vector<BirthProperties>(m_particles, {0, 0, 0, 0}));
        Write(m_set.m_affectorVelocity, std::vector<BirthFloat4>(m_particles, {0, 0, 0, 0}));
        std::vector<uint32_t> dead(m_particles);
        for (uint32_t p = 0; p < m_particles; ++p) dead[p] = p;
        Write(m_set.m_respawnList, dead);
        Write(m_set.m_emitterParticleCounts, std::vector<uint32_t>(256, 0));
        Write(m_set.m_respawnOffsets, std::vector<uint32_t>(4, 0));
        const uint32_t words[4] = {m_particles, 0, 0, 0};
        Context()->UpdateSubresource(m_set.m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        if (!keepEmissionCounter) emitter.ReleaseEmissionCounter();
        emitter.EnsureEmissionCounter();
    }

    // Reset, then one step of the emitter.
    void EmitOnce(Fwd::ParticleGPUEmitterNode& emitter, Fwd::RenderContext* context)
    {
        Reset(emitter);
        emitter.Emit(context, &m_set);
    }

    template <class T>
    void Write(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }

    std::vector<BirthFloat4> Positions() { return ReadStructuredBuffer<BirthFloat4>(m_set.m_positionLife); }
    std::vector<BirthFloat4> Velocities() { return ReadStructuredBuffer<BirthFloat4>(m_set.m_velocityTime); }
    // The colours (r, g, b, a) as the renderers read their four halves: r
    // and b in the first word, g and a in the second, low half first.
    std::vector<std::array<float, 4>> Colours()
    {
        std::vector<std::array<float, 4>> colours = HalfFloatTexels(ReadStructuredBuffer<uint8_t>(m_set.m_colour));
        for (auto& c : colours) c = {c[0], c[2], c[1], c[3]};
        return colours;
    }
    static uint32_t Born(const std::vector<BirthFloat4>& positions)
    {
        uint32_t n = 0;
        for (const BirthFloat4& p : positions) n += p.w > 0.0f ? 1 : 0;
        return n;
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
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
};

// A GPU fixture with one such set (m_set), the context at a time of one
// second and a 60 Hz frame.
class ParticleBirthGpuFixture : public FwdGpuFixture {
protected:
    void MakeParticleBuffers(uint32_t particles)
    {
        m_buffers = std::make_unique<ParticleBirthBuffers>(particles);
        m_set = &m_buffers->Set();
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        m_set = nullptr;
        m_buffers.reset();
        FwdGpuFixture::TearDown();
    }

    static void PrepareEmitter(Fwd::ParticleGPUEmitterNode& emitter, uint32_t budget)
    {
        ParticleBirthBuffers::PrepareEmitter(emitter, budget);
    }

    // The set reset for the emitter (ParticleBirthBuffers::Reset); then
    // emit() runs one step.
    template <class EmitStep>
    void Step(Fwd::ParticleGPUEmitterNode& emitter, EmitStep&& emit, bool keepEmissionCounter = false,
              float stepDelta = 1.0f)
    {
        m_buffers->Reset(emitter, keepEmissionCounter, stepDelta);
        emit();
    }

    std::vector<BirthFloat4> Positions() { return m_buffers->Positions(); }
    static uint32_t Born(const std::vector<BirthFloat4>& positions) { return ParticleBirthBuffers::Born(positions); }

    std::unique_ptr<ParticleBirthBuffers> m_buffers;
    Fwd::ParticleGPUBufferSet* m_set = nullptr;
};

} // namespace TessTest
