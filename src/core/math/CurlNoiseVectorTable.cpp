/*
 * Spins a table of noise gradients, each about its own axis, and lays them out as shader texels.
 * Init seeds the inherited vectors and stores them as the rest pose with axes and speeds. Animate
 * overwrites the inherited vectors from that pose, and FillFlowTexels copies whatever they hold at
 * the time.
 */
#include "core/math/CurlNoiseVectorTable.h"

#include "core/math/Random.h"

namespace Tessarine::Core {

namespace {
constexpr float TwoPi = 2.0f * 3.1415927f;
constexpr float TwoToMinus32 = 2.3283064365386963e-10f;
} // namespace

void CurlNoiseVectorTable::Init(uint32_t seed, float speedVariation)
{
    static_cast<GradientNoise3D&>(*this) = GradientNoise3D(seed);
    uint32_t counter = seed + 2048;
    // With speedVariation 0.5, lo is 0.75 and speeds spread from 0.75 to 1.25 turns per time unit,
    // stored in radians.
    const float lo = 1.0f - speedVariation * 0.5f;
    for (uint32_t i = 0; i < TableSize; ++i) {
        m_bases[i] = m_vectors[i];
        RandomUnitVector3(m_axes[i], counter);
        const float u = float(HashIndex(counter++)) * TwoToMinus32;
        m_speeds[i] = (lo + speedVariation * u) * TwoPi;
    }
}

void CurlNoiseVectorTable::Animate(float time)
{
    for (int i = 0; i < TableSize; ++i) {
        const float theta = time * m_speeds[i];
        const float c = Cos(theta), s = Sin(theta), d = 1.0f - c;
        const float ax = m_axes[i].x, ay = m_axes[i].y, az = m_axes[i].z;
        const float bx = m_bases[i].x, by = m_bases[i].y, bz = m_bases[i].z;
        // Rodrigues rotation, length-preserving only for a unit axis. Starting from the base, not
        // the previous result, keeps rounding errors from accumulating over frames.
        m_vectors[i] = Vector3(bx * (c + d * ax * ax) + by * (d * ax * ay - az * s) + bz * (d * ax * az + ay * s),
                               bx * (d * ax * ay + az * s) + by * (c + d * ay * ay) + bz * (d * ay * az - ax * s),
                               bx * (d * ax * az - ay * s) + by * (d * ay * az + ax * s) + bz * (c + d * az * az));
    }
}

void CurlNoiseVectorTable::FillFlowTexels(float* texels) const
{
    for (int i = 0; i < TableSize; ++i) {
        const Vector3& a = m_vectors[i];
        const Vector3& b = m_vectors[(i + 37) % TableSize];
        const Vector3& c = m_vectors[(i + 69) % TableSize];
        const float row[kFlowColumns * 4] = {a.x, a.y, a.z, 0, b.y, b.z, b.x, 0, c.z, c.x, c.y, 0, 0, 0, 0, 0};
        for (int k = 0; k < kFlowColumns * 4; ++k) texels[i * kFlowColumns * 4 + k] = row[k];
    }
}

} // namespace Tessarine::Core
