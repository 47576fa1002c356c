#pragma once
// Animated gradient vectors for two-dimensional curl noise: each vector turns
// at its own speed from its base direction.

#include "core/math/GradientNoise2D.h"

namespace Tessarine::Core {

class CurlNoiseVectorTable2D : public GradientNoise2D {
public:
    // Builds the vectors from the seed and keeps them as the bases; speeds in
    // turns per time unit spread over [1 - v/2, 1 + v/2].
    void Init(uint32_t seed, float speedVariation);
    // Turns each base by time * its speed into the current vectors.
    void Animate(float time);

    const Vector2* GetBases() const { return m_bases; }
    const float* GetSpeeds() const { return m_speeds; }

private:
    Vector2 m_bases[TableSize];
    float m_speeds[TableSize] = {};
};

} // namespace Tessarine::Core
