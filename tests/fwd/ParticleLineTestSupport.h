#pragma once
// A particle buffer set filled by hand for the line and trail renderer
// tests: positions, lives, emitters and spawn counts of each slot, no
// displacement, white shading and one white material. The buffers are the
// test's own (not the cache's), so the cache counts that the tests take
// show only what the renderers borrow.
#include "FwdTestSupport.h"
#include "ParticleLineReference.h"

#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <vector>

namespace TessTest {

class ParticleLineBuffers {
public:
    ~ParticleLineBuffers() { Clear(); }

    // count slots (a multiple of 64); slots past the given particles are dead.
    void Load(const std::vector<LineReference::ConnectionParticle>& particles, uint32_t count, float lifespan = 20.0f)
    {
        Clear();
        std::vector<float> positions(count * 4, 0.0f), velocities(count * 4, 0.0f);
        std::vector<Fwd::ShaderShared::ParticlePropertiesElement> properties(count);
        std::vector<uint32_t> zeros(count * 2, 0u), ones(count * 2, 0x3C003C00u);
        for (uint32_t i = 0; i < count; ++i) {
            LineReference::ConnectionParticle p;
            p.remaining = -1.0f;
            if (i < particles.size()) p = particles[i];
            positions[i * 4 + 0] = p.position[0];
            positions[i * 4 + 1] = p.position[1];
            positions[i * 4 + 2] = p.position[2];
            positions[i * 4 + 3] = p.remaining;
            velocities[i * 4 + 3] = lifespan;
            properties[i] = {p.emitter, 0, p.spawnCount, 0};
        }
        m_set.m_positionLife = Make(positions.data(), count, 16);
        m_set.m_previousPositionLife = Make(positions.data(), count, 16);
        m_set.m_velocityTime = Make(velocities.data(), count, 16);
        m_set.m_property = Make(properties.data(), count, 16);
        m_set.m_displacement = Make(zeros.data(), count, 8);
        m_set.m_colour = Make(ones.data(), count, 8);
        m_set.m_shadedColour = Make(ones.data(), count, 8);
        m_set.m_particleCount = count;
        m_set.m_updateEnabled = 1;
        m_set.m_systemTransform.SetIdentity();
        m_set.ResetMaterials();
        Fwd::ParticleMaterialRecord* white = m_set.AppendMaterial();
        *white = Fwd::ParticleMaterialRecord{};
        for (float& c : white->m_colour) c = 1.0f;
        white->m_particleScale = 1.0f;
        white->m_fadeInTime = 0.0f;
        white->m_fadeOutTime = 1.0f;
        EXPECT_TRUE(m_set.UploadMaterials());
    }

    // Every per-particle pointer emptied (the buffers are the test's).
    void Clear()
    {
        for (D3D11::StructuredBuffer** b :
             {&m_set.m_positionLife, &m_set.m_previousPositionLife, &m_set.m_velocityTime, &m_set.m_property,
              &m_set.m_displacement, &m_set.m_colour, &m_set.m_shadedColour})
            *b = nullptr;
        m_owned.clear();
    }

    Fwd::ParticleGPUBufferSet m_set;

private:
    D3D11::StructuredBuffer* Make(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

// Structured buffers the cache has lent out.
inline int LentStructuredBuffers()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    int lent = 0;
    if (cache)
        for (const D3D11::RenderTargetCache::CacheEntry* e : cache->GetStructuredBufferList())
            lent += e->IsLocked() ? 1 : 0;
    return lent;
}

} // namespace TessTest
