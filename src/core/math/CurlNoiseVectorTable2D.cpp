/*
 * Two-dimensional counterpart without axes: Init seeds the inherited vectors, copies them as bases
 * and hashes a speed for each; Animate then rewrites the inherited vectors from those bases for an
 * absolute time, so calls may come in any time order.
 */
#include "core/math/CurlNoiseVectorTable2D.h"

#include "core/math/Random.h"

namespace Tessarine::Core {

namespace {
constexpr float CurlNoiseVectorTable2DTwoPi = 2.0f * 3.1415927f;
constexpr float CurlNoiseVectorTable2DTwoToMinus32 = 2.3283064365386963e-10f;
} // namespace

void CurlNoiseVectorTable2D::Init(uint32_t seed, float speedVariation)
{
    static_cast<GradientNoise2D&>(*this) = GradientNoise2D(seed);
    const float lo = 1.0f - speedVariation * 0.5f;
    const float hi = 1.0f + speedVariation * 0.5f;
    for (uint32_t i = 0; i < TableSize; ++i) {
        m_bases[i] = m_vectors[i];
        const float u = float(HashIndex(seed + 256 + i)) * CurlNoiseVectorTable2DTwoToMinus32;
        m_speeds[i] = (lo + (hi - lo) * u) * CurlNoiseVectorTable2DTwoPi;
    }
}

void CurlNoiseVectorTable2D::Animate(float time)
{
    for (int i = 0; i < TableSize; ++i) {
        const float theta = time * m_speeds[i];
        const float c = Cos(theta), s = Sin(theta);
        const Vector2& b = m_bases[i];
        // Positive theta turns clockwise: base (1, 0) after a quarter turn becomes (0, -1).
        m_vectors[i] = Vector2(b.x * c + b.y * s, b.y * c - b.x * s);
    }
}

} // namespace Tessarine::Core
