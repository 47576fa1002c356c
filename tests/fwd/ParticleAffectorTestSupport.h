#pragma once
// A fixture for the GPU affector tests: a buffer set filled directly from
// a list of particles (position, remaining life, lifespan, emitter; zero
// displacements; a particle normal buffer whose scale channel the test may
// set), the context at a fixed step, and transforms to place affectors by.

#include "FwdTestSupport.h"
#include "ParticleAffectorReference.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace TessTest {

struct AffectorTestParticle {
    AffectorReference::V3 position;
    float remaining = 1.0f; // seconds of life left
    float lifespan = 2.0f;
    uint32_t emitter = 1;
};

// A turn about Y by a (x goes to (cos a, 0, -sin a)), a uniform scale,
// then a move.
inline Tessarine::Core::Matrix44 AffectorPlace(float a, float scale, float x, float y, float z)
{
    Tessarine::Core::Matrix44 m;
    m.SetIdentity();
    m.m[0][0] = std::cos(a) * scale;
    m.m[0][2] = -std::sin(a) * scale;
    m.m[2][0] = std::sin(a) * scale;
    m.m[2][2] = std::cos(a) * scale;
    m.m[1][1] = scale;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Half-float bits of a value with few mantissa bits (exact), and back.
inline uint32_t AffectorHalfBits(float v)
{
    if (v == 0.0f) return 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    const uint32_t exponent = ((bits >> 23) & 0xFF) - 127 + 15;
    return ((bits >> 16) & 0x8000u) | (exponent << 10) | ((bits >> 13) & 0x3FFu);
}
inline float AffectorHalfValue(uint32_t h)
{
    const uint32_t exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    const float sign = (h & 0x8000u) ? -1.0f : 1.0f;
    if (exponent == 0) return sign * std::ldexp(float(mantissa), -24);
    return sign * std::ldexp(1.0f + float(mantissa) / 1024.0f, int(exponent) - 15);
}

class ParticleAffectorFixture : public FwdGpuFixture {
protected:
    // Call from SetUp after FwdGpuFixture::SetUp.
    void StartFrame(float step)
    {
        m_context->BeginFrame();
        m_context->m_world.SetIdentity();
        m_context->m_deltaTime = step;
        m_buffers.m_stepDelta = step;
    }
    void TearDown() override
    {
        m_owned.clear();
        FwdGpuFixture::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(const void* data, uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, data));
        m_owned.emplace_back(buffer);
        return buffer;
    }

    // Fresh buffers for the particles; the normal buffer holds 0.25, 0.5,
    // 0.75 and the scale scales[i] (1 when not given).
    void Load(const std::vector<AffectorTestParticle>& particles, const std::vector<float>& scales = {})
    {
        m_particles = particles;
        const uint32_t n = uint32_t(particles.size());
        std::vector<float> positions, velocities, zeros(n * 4, 0.0f);
        std::vector<Tessarine::Fwd::ShaderShared::ParticlePropertiesElement> properties(n);
        std::vector<uint32_t> normals;
        for (uint32_t i = 0; i < n; ++i) {
            const AffectorTestParticle& p = particles[i];
            positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2], p.remaining});
            velocities.insert(velocities.end(), {0.0f, 0.0f, 0.0f, p.lifespan});
            properties[i] = {p.emitter, 0, 0, 0};
            normals.push_back(AffectorHalfBits(0.25f) | (AffectorHalfBits(0.75f) << 16));
            normals.push_back(AffectorHalfBits(0.5f) | (AffectorHalfBits(scales.empty() ? 1.0f : scales[i]) << 16));
        }
        m_buffers.m_positionLife = Buffer(positions.data(), n, 16);
        m_buffers.m_velocityTime = Buffer(velocities.data(), n, 16);
        m_buffers.m_property = Buffer(properties.data(), n, 16);
        m_buffers.m_affectorVelocity = Buffer(zeros.data(), n, 16);
        m_buffers.m_particleNormal = Buffer(normals.data(), n, 8);
        m_buffers.m_particleCount = n;
    }

    std::vector<AffectorReference::V4> Displacements()
    {
        return ReadStructuredBuffer<AffectorReference::V4>(m_buffers.m_affectorVelocity);
    }

    Tessarine::Fwd::ParticleGPUBufferSet m_buffers;
    std::vector<AffectorTestParticle> m_particles;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_owned;
};

} // namespace TessTest
